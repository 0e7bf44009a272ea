// The SD log queue and its producers' side.
#include "core/AppGlobalDefs.h"
#include "core/AppVariables.h"
#include "sdcard/SdCardService.h"

TX_QUEUE gSdLogQueue;
// Each queue slot holds one record: 16 slots of 16 ULONGs each, 256 words in all.
ULONG gSdLogQueueStorage[SD_LOG_QUEUE_DEPTH * SD_LOG_QUEUE_MESSAGE_WORDS];
volatile bool gSdLogQueueReady;
volatile uint32_t gSdLogRecordsQueued;
volatile uint32_t gSdLogRecordsDropped;
volatile uint32_t gSdLogRecordsCompleted;

namespace {

// The producers (control thread, System Monitor) and the SD Card Thread all count.
void countUnderLock(volatile uint32_t& counter) {
    // Interrupts are off for the read-modify-write, so two counting threads cannot both read the
    // same old value and lose an increment. The earlier posture is restored rather than forced on.
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    counter = counter + 1u;
    tx_interrupt_control(posture);
}

} // namespace

UINT SdCardCreateLogQueue(void) {
    const UINT status = tx_queue_create(&gSdLogQueue, "SD log queue", TX_16_ULONG, gSdLogQueueStorage,
                                        sizeof(gSdLogQueueStorage));
    // Producers test this flag before sending. It stays false after a failed create, so every
    // later submission is refused and counted as dropped.
    gSdLogQueueReady = status == TX_SUCCESS;
    if (status != TX_SUCCESS) {
        AppSystemErrorSet(SYS_ERR_BIT_SD_CARD_SYSTEM);
    }
    return status;
}

void SdCardCountDroppedLogRecord(void) {
    countUnderLock(gSdLogRecordsDropped);
}

UINT SdCardSubmitLogRecord(const S_LogRecord* record) {
    if (record == nullptr || !gSdLogQueueReady) {
        SdCardCountDroppedLogRecord();
        return SD_LOG_SUBMIT_NOT_READY;
    }
    // With TX_NO_WAIT a full queue fails at once (TX_QUEUE_FULL) instead of blocking the producer.
    // The record is then counted as dropped below.
    const UINT status = tx_queue_send(&gSdLogQueue, record, TX_NO_WAIT);
    if (status == TX_SUCCESS) {
        countUnderLock(gSdLogRecordsQueued);
    } else {
        SdCardCountDroppedLogRecord();
    }
    return status;
}

bool SdCardWaitForLogCompletion(uint32_t completed_at_start, uint32_t budget_ticks) {
    // The caller reads gSdLogRecordsCompleted before submitting and passes that value in. For
    // example, start 7 and budget 3 means at most 3 one-tick sleeps; a budget of 0 only compares
    // once.
    while (gSdLogRecordsCompleted == completed_at_start && budget_ticks != 0u) {
        tx_thread_sleep(1);
        budget_ticks = budget_ticks - 1u;
    }
    return gSdLogRecordsCompleted != completed_at_start;
}
