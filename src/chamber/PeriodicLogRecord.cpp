#include "chamber/PeriodicLogRecord.h"

#include "core/AppVariables.h"
#include "sdcard/SdCardService.h"

S_LogRecord gLogRecordToSave;
uint32_t mLastPeriodicLogJrwSecond;
bool mIsPeriodicLogStarted;

void periodicLogRecordPass(void) {
    if (!IsPowerOnComplete()) {
        return;
    }
    const uint32_t now = gSeconds2017;
    const uint32_t minute = now - now % PERIODIC_LOG_SECONDS;
    const bool set_back = mIsPeriodicLogStarted && now < mLastPeriodicLogJrwSecond &&
                          mLastPeriodicLogJrwSecond - now > PERIODIC_LOG_SET_BACK_SECONDS;
    if (!mIsPeriodicLogStarted || set_back) {
        mIsPeriodicLogStarted = true;
        if (now != minute) {
            // Joined within a minute: its start passed unlogged, the first record is the next one.
            mLastPeriodicLogJrwSecond = minute;
            return;
        }
    } else if (minute <= mLastPeriodicLogJrwSecond) {
        return;
    }
    mLastPeriodicLogJrwSecond = minute;
    const S_ChamberTemperature chamber = ChamberTemperatureGet();
    AppLogRecordFill(&gLogRecordToSave, STRT, minute, gRamConfig.MainTemp_SetPoint,
                     AppLogRecordTempFor(&chamber), gCurrentEventFlags, gCurrentSystemConfig);
    // A refused record is counted by the queue; there is nothing else to do with it.
    (void)SdCardSubmitLogRecord(&gLogRecordToSave);
}
