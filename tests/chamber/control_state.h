// The control thread's state as after a reset, for tests that run many cases in one process: the
// controller, the tuning buffers and words, the periodic record's minute and the SD log queue.
#pragma once

#include <cstring>

#include "core/AppVariables.h"
#include "chamber/HeaterControl.h"
#include "chamber/PeriodicLogRecord.h"
#include "chamber/PidTuneRecording.h"
#include "sdcard/SdCardService.h"

namespace tlq::test {

inline void reset_control_state() {
    main_PidErrValue = main_pTerm = main_iTerm = main_dTerm = main_Ilim = 0.0f;
    std::memset(mMainTempHistory, 0, sizeof(mMainTempHistory));
    mCurrentSlope = 0.0f;
    calculatedTicks = 0;
    mPidFreezeDoorOpenSeconds = 0;
    mHeaterInhibit = 0;
    mLastPidStatusFlags = 0;
    mMainTempHistoryStale = 0;
    gTlqKpTicks = 0;
    gTlqKiTicks = 0;
    gTlqKdTicks = 0;
    gTlqTotalTicks = 0;
    gTlqMainHeaterOnTicks = 0;
    gMainHeaterOnTicks = 0;
    std::memset(gTuneRecBuf_1, 0, sizeof(gTuneRecBuf_1));
    std::memset(gTuneRecBuf_2, 0, sizeof(gTuneRecBuf_2));
    for (volatile uint32_t* word :
         {&gIsRecordingPidTuneValues, &gIsActiveTuneBuffer, &gTuneRecordIndex, &gRecordTuneSeconds,
          &gBufferToSave, &gRecordsToSave, &gIsWritePidTuningFile, &gTuneBufferSaving, &gTuneRecordsDropped,
          &gPidTuneRequest, &gSeconds2017, &gTuneBufferStartsRecording, &gTuneBufferRecordingStart}) {
        *word = 0;
    }
    mTuneWaitingBuffer = {};
    mTuneRecordingNotYetHandedOver = 0;
    mTuneRecordingStart = 0;
    mLastPeriodicLogJrwSecond = 0;
    mIsPeriodicLogStarted = false;
    gIsDoorOpen = 0;
    gCurrentEventFlags = 0;
    gIsNewComIoSecond = 0;
}

// The SD log queue, created once per process and emptied for each case.
inline bool empty_log_queue() {
    if (!gSdLogQueueReady && SdCardCreateLogQueue() != TX_SUCCESS) {
        return false;
    }
    S_LogRecord r;
    while (tx_queue_receive(&gSdLogQueue, &r, TX_NO_WAIT) == TX_SUCCESS) {
    }
    gSdLogRecordsQueued = 0;
    gSdLogRecordsDropped = 0;
    return true;
}

} // namespace tlq::test
