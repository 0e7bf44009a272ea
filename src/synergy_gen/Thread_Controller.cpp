/*
 * Creates the control thread, priority 6, on a static 8-byte-aligned stack; common start-up init
 * runs in the thread before its entry.
 */
#include "synergy_gen/Thread_Controller.h"

#include "synergy_gen/common_data.h"

TX_THREAD Thread_Controller;
uint8_t Thread_Controller_stack[THREAD_CONTROLLER_STACK_BYTES] __attribute__((aligned(8)));

namespace {

void Thread_Controller_func(ULONG thread_input) {
    (void)thread_input;
    tx_startup_common_init();
    Thread_Controller_entry();
}

} // namespace

void Thread_Controller_create(void) {
    g_ssp_common_thread_count = g_ssp_common_thread_count + 1u;
    // A threshold equal to the priority means no threshold preemption; one-tick slice; a failure
    // goes to the error trap.
    const UINT err =
        tx_thread_create(&Thread_Controller, "Control Thread", Thread_Controller_func, 0,
                         Thread_Controller_stack, sizeof(Thread_Controller_stack), THREAD_CONTROLLER_PRIORITY,
                         THREAD_CONTROLLER_PRIORITY, 1, TX_AUTO_START);
    if (err != TX_SUCCESS) {
        synergy_gen_error_trap(&Thread_Controller, err);
    }
}
