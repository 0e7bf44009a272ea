/*
 * Creates the RS485 thread on a static, 8-byte-aligned stack; its function runs the common
 * start-up init, then the entry.
 */
#include "synergy_gen/Thread_Com485.h"

#include "synergy_gen/common_data.h"

TX_THREAD Thread_Com485;
uint8_t Thread_Com485_stack[THREAD_COM485_STACK_BYTES] __attribute__((aligned(8)));

namespace {

void Thread_Com485_func(ULONG thread_input) {
    (void)thread_input;
    tx_startup_common_init();
    Thread_Com485_entry();
}

} // namespace

void Thread_Com485_create(void) {
    g_ssp_common_thread_count = g_ssp_common_thread_count + 1u;
    // Equal priority and preemption threshold turn threshold preemption off; one-tick time slice;
    // auto-started, so ready at once.
    const UINT err = tx_thread_create(&Thread_Com485, "Comm Interface PCB RS485", Thread_Com485_func, 0,
                                      Thread_Com485_stack, sizeof(Thread_Com485_stack),
                                      THREAD_COM485_PRIORITY, THREAD_COM485_PRIORITY, 1, TX_AUTO_START);
    if (err != TX_SUCCESS) {
        synergy_gen_error_trap(&Thread_Com485, err);
    }
}
