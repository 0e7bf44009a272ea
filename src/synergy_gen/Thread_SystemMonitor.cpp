/*
 * Creates the system monitor thread at priority 8 with a 1024-byte stack. Its wrapper waits at the
 * start-up gate, so the body runs only after the common platform start has finished.
 */
#include "synergy_gen/Thread_SystemMonitor.h"

#include "synergy_gen/common_data.h"

TX_THREAD Thread_SystemMonitor;
uint8_t Thread_SystemMonitor_stack[THREAD_SYSTEM_MONITOR_STACK_BYTES] __attribute__((aligned(8)));

namespace {

void Thread_SystemMonitor_func(ULONG thread_input) {
    (void)thread_input;
    tx_startup_common_init();
    Thread_SystemMonitor_entry();
}

} // namespace

void Thread_SystemMonitor_create(void) {
    // Counted before creation so the gate releases this thread too.
    g_ssp_common_thread_count = g_ssp_common_thread_count + 1u;
    const UINT err =
        tx_thread_create(&Thread_SystemMonitor, "System Monitor Thread", Thread_SystemMonitor_func, 0,
                         Thread_SystemMonitor_stack, sizeof(Thread_SystemMonitor_stack),
                         THREAD_SYSTEM_MONITOR_PRIORITY, THREAD_SYSTEM_MONITOR_PRIORITY, 1, TX_AUTO_START);
    if (err != TX_SUCCESS) {
        synergy_gen_error_trap(&Thread_SystemMonitor, err);
    }
}
