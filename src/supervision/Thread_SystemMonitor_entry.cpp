// The System Monitor Thread: start-up (NV RAM, the clock, the last-alive time, the watchdog, the
// alarms), then once a second, released by the control timer after the control pass: liveness
// and the watchdog, the alarms and the alarm output, the log records, and the NV RAM's time.
#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "supervision/AppAlarms.h"
#include "supervision/NvRam.h"
#include "supervision/Supervision.h"
#include "synergy_gen/Thread_SystemMonitor.h"
#include "synergy_gen/hal_data.h"

volatile uint32_t mUnitInAlarm;

void monitorStartup(void) {
    if (tx_semaphore_create(&g_system_monitor_semaphore, "SystemMonitorSemaphore", 0) == TX_SUCCESS) {
        gSystemMonitorSemaphoreReady = 1;
    }
    nvRamStart();
    while (gIsClockInitialized == 0u) {
        tx_thread_sleep(1);
    }
    PowerOnGetNvRam();
    readResetCause();
    watchdogStart();
    alarmsStart();
    AppPowerOnStatusSet(POWER_ON_MONITOR_OK);
}

void monitorSecond(void) {
    gIsMonitorThreadRunning = gIsMonitorThreadRunning + 1u;
    (void)watchdogRefreshIfAlive(true);
    serviceDoorAlarmMonitor();
    serviceMainTempAlarmMonitor();
    mUnitInAlarm = alarmsAnyInAlarm() ? 1u : 0u;
    (void)g_ioport.p_api->pinWrite(TLQ_ALARM_OUT, mUnitInAlarm == 1u ? IOPORT_LEVEL_HIGH : IOPORT_LEVEL_LOW);
    serviceMonitorLogRecords();
    writeNvRamBlock();
}

void Thread_SystemMonitor_entry(void) {
    monitorStartup();
    for (;;) {
        (void)tx_semaphore_get(&g_system_monitor_semaphore, TX_WAIT_FOREVER);
        monitorSecond();
    }
}
