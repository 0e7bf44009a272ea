// Body of the thread: for now it marks its start-up and idles.
#include "AppVariables.h"
#include "Thread_Com485.h"

void Thread_Com485_entry(void) {
    AppPowerOnStatusSet(POWER_ON_TEMPERATURE_OK);
    for (;;) {
        tx_thread_sleep(TX_TIMER_TICKS_PER_SECOND);
    }
}
