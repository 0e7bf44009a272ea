/*
 * Creates the USB thread at priority 13 with an 8192-byte stack. Its wrapper waits at the start-up
 * gate, where the USB host stack is brought up, before the body runs.
 */
#include "synergy_gen/Thread_Usb.h"

#include "synergy_gen/common_data.h"

TX_THREAD Thread_Usb;
uint8_t Thread_Usb_stack[THREAD_USB_STACK_BYTES] __attribute__((aligned(8)));

namespace {

void Thread_Usb_func(ULONG thread_input) {
    (void)thread_input;
    tx_startup_common_init();
    Thread_Usb_entry();
}

} // namespace

void Thread_Usb_create(void) {
    // Counted before creation so the gate releases this thread too.
    g_ssp_common_thread_count = g_ssp_common_thread_count + 1u;
    const UINT err = tx_thread_create(&Thread_Usb, "USB Thread", Thread_Usb_func, 0, Thread_Usb_stack,
                                      sizeof(Thread_Usb_stack), THREAD_USB_PRIORITY, THREAD_USB_PRIORITY, 1,
                                      TX_AUTO_START);
    if (err != TX_SUCCESS) {
        synergy_gen_error_trap(&Thread_Usb, err);
    }
}
