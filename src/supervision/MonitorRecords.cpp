// The log records of the System Monitor: an event record on every change of the event bits once
// start-up is complete, and at start-up the power-off record (stamped with the last-alive time
// from the NV RAM) followed by the power-on record, each waited for until the SD card service
// has stored it or a time budget ran out.
#include "core/AppVariables.h"
#include "sdcard/SdCardService.h"
#include "chamber/ChamberTemperature.h"
#include "supervision/NvRam.h"
#include "supervision/Supervision.h"

volatile uint32_t gLastEventFlags;
S_LogRecord gEventLogRecordToSave;
uint32_t mStartupRecordsGivenUp;

namespace {

void submitEvent(uint32_t seconds2017, uint32_t flags) {
    const S_ChamberTemperature chamber = ChamberTemperatureGet();
    AppLogRecordFill(&gEventLogRecordToSave, EVNT, seconds2017, gRamConfig.MainTemp_SetPoint,
                     AppLogRecordTempFor(&chamber), flags, gCurrentSystemConfig);
    gIsSaveEventLog = SdCardSubmitLogRecord(&gEventLogRecordToSave) == 0u ? 1u : 0u;
}

// Waits for the start-up record just queued: in slices, refreshing the watchdog before each while
// the sensor and Misc threads show life, within one total budget. A record that is not finished
// in time is given up and counted as dropped.
void waitForStartupRecord(void) {
    const ULONG started = tx_time_get();
    while (gIsSaveEventLog == 1u) {
        const ULONG waited = tx_time_get() - started;
        if (waited >= MONITOR_RECORD_WAIT_TICKS) {
            gIsSaveEventLog = 0;
            SdCardCountDroppedLogRecord();
            mStartupRecordsGivenUp = mStartupRecordsGivenUp + 1u;
            return;
        }
        (void)watchdogRefreshIfAlive(false);
        const ULONG left = MONITOR_RECORD_WAIT_TICKS - waited;
        (void)SdCardWaitForLogCompletion(gSdLogRecordsCompleted, left < MONITOR_RECORD_WAIT_SLICE_TICKS
                                                                     ? left
                                                                     : MONITOR_RECORD_WAIT_SLICE_TICKS);
    }
}

} // namespace

void serviceMonitorLogRecords(void) {
    if (IsPowerOnComplete() && gCurrentEventFlags != gLastEventFlags) {
        gLastEventFlags = gCurrentEventFlags;
        submitEvent(gSeconds2017, gCurrentEventFlags);
        return;
    }
    if (gPowerOnStatus == POWER_ON_SAVE_POWER_OFF_MASK) {
        gCurrentEventFlags = LOG_SYSTEM_POWER_OFF;
        submitEvent(gPowerOffSeconds2017, LOG_SYSTEM_POWER_OFF);
        waitForStartupRecord();
        AppPowerOnStatusSet(POWER_ON_POWER_OFF_LOG_SAVED);
        return;
    }
    if (gPowerOnStatus == POWER_ON_SAVE_POWER_ON_MASK) {
        gCurrentEventFlags = LOG_SYSTEM_POWER_TURNED_ON;
        submitEvent(gSeconds2017, LOG_SYSTEM_POWER_TURNED_ON);
        waitForStartupRecord();
        gCurrentEventFlags = 0;
        AppPowerOnStatusSet(POWER_ON_POWER_ON_LOG_SAVED);
    }
}
