// Body of the thread: for now it marks its start-up and idles.
#include "core/AppVariables.h"
#include "synergy_gen/Thread_SystemMonitor.h"

void Thread_SystemMonitor_entry(void) {
    AppPowerOnStatusSet(POWER_ON_MONITOR_OK);
    for (;;) {
        tx_thread_sleep(TX_TIMER_TICKS_PER_SECOND);
    }
}
