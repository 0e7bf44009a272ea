// Body of the thread: for now it marks its start-up and idles.
#include "core/AppVariables.h"
#include "synergy_gen/Thread_Usb.h"
#include "synergy_gen/common_data.h"

UINT usb_host_plug_event_notification(ULONG event, UX_HOST_CLASS* host_class, VOID* instance) {
    (void)event;
    (void)host_class;
    (void)instance;
    return UX_SUCCESS;
}

void ux_v2_err_callback(void* p_instance, void* p_data) {
    (void)p_instance;
    (void)p_data;
}

void Thread_Usb_entry(void) {
    AppPowerOnStatusSet(POWER_ON_USB_OK);
    for (;;) {
        tx_thread_sleep(TX_TIMER_TICKS_PER_SECOND);
    }
}
