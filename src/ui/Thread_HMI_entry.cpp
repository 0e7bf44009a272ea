// Body of the thread: for now it idles.
#include "core/AppVariables.h"
#include "synergy_gen/Thread_HMI.h"

void touch_panel_0_callback(sf_touch_panel_v2_callback_args_t* p_args) {
    (void)p_args;
}

void Thread_HMI_entry(void) {
    for (;;) {
        tx_thread_sleep(TX_TIMER_TICKS_PER_SECOND);
    }
}
