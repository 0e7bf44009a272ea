/*
 * Creates the door switch thread on a static 8-byte-aligned stack, counting it in the common
 * thread count; the thread runs common start-up init, then its entry.
 */
#include "synergy_gen/Thread_DoorSw.h"

#include "synergy_gen/common_data.h"

TX_THREAD Thread_DoorSw;
uint8_t Thread_DoorSw_stack[THREAD_DOOR_SW_STACK_BYTES] __attribute__((aligned(8)));

namespace {

void Thread_DoorSw_func(ULONG thread_input) {
    (void)thread_input;
    tx_startup_common_init();
    Thread_DoorSw_entry();
}

} // namespace

void Thread_DoorSw_create(void) {
    g_ssp_common_thread_count = g_ssp_common_thread_count + 1u;
    // One-tick time slice and a threshold equal to the priority; auto-started.
    const UINT err = tx_thread_create(&Thread_DoorSw, "Door Switch Thread", Thread_DoorSw_func, 0,
                                      Thread_DoorSw_stack, sizeof(Thread_DoorSw_stack),
                                      THREAD_DOOR_SW_PRIORITY, THREAD_DOOR_SW_PRIORITY, 1, TX_AUTO_START);
    if (err != TX_SUCCESS) {
        synergy_gen_error_trap(&Thread_DoorSw, err);
    }
}
