// How log records reach the earlier release's SD Card Thread: no queue, one staging record per
// kind (gLogRecordToSave for the periodic record, gEventLogRecordToSave for events) and its request
// word. A record whose word is still set when the next one of its kind is built is replaced by it
// (and counted as dropped). The producers call the same functions as in the current release.
#include "chamber/PeriodicLogRecord.h"
#include "core/AppVariables.h"
#include "earlier/EarlierSdCard.h"
#include "sdcard/SdCardService.h"
#include "supervision/Supervision.h"

volatile uint32_t gIsSavePeriodicLog;
volatile uint32_t gSdLogRecordsQueued;
volatile uint32_t gSdLogRecordsDropped;
volatile uint32_t gSdLogRecordsCompleted;

namespace {

// Puts `record` into `staged` (unless it is built there) and sets the request word. Runs on the
// producer's thread, which the SD Card Thread (lower priority) never preempts; the SD Card Thread
// takes the record and clears the word under an interrupt lock.
void stage(const S_LogRecord* record, S_LogRecord& staged, volatile uint32_t& request) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    if (request == 1u) {
        gSdLogRecordsDropped = gSdLogRecordsDropped + 1u;
    }
    if (record != &staged) {
        staged = *record;
    }
    request = 1;
    gSdLogRecordsQueued = gSdLogRecordsQueued + 1u;
    tx_interrupt_control(posture);
}

} // namespace

UINT SdCardSubmitLogRecord(const S_LogRecord* record) {
    if (record == nullptr) {
        SdCardCountDroppedLogRecord();
        return SD_LOG_SUBMIT_NOT_READY;
    }
    if (record->Start == EVNT) {
        stage(record, gEventLogRecordToSave, gIsSaveEventLog);
    } else {
        stage(record, gLogRecordToSave, gIsSavePeriodicLog);
    }
    return TX_SUCCESS;
}

bool SdCardWaitForLogCompletion(uint32_t completed_at_start, uint32_t budget_ticks) {
    while (gSdLogRecordsCompleted == completed_at_start && budget_ticks > 0) {
        (void)tx_thread_sleep(1);
        --budget_ticks;
    }
    return gSdLogRecordsCompleted != completed_at_start;
}

void SdCardCountDroppedLogRecord(void) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    gSdLogRecordsDropped = gSdLogRecordsDropped + 1u;
    tx_interrupt_control(posture);
}
