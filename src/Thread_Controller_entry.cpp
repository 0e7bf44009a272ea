// Body of the thread: for now it marks its start-up and idles.
#include "AppVariables.h"
#include "Thread_Controller.h"
#include "hal_data.h"

void ControlTimerIsr(timer_callback_args_t* p_args) {
    (void)p_args;
}

void Thread_Controller_entry(void) {
    AppPowerOnStatusSet(POWER_ON_CONTROL_OK);
    for (;;) {
        tx_thread_sleep(TX_TIMER_TICKS_PER_SECOND);
    }
}
