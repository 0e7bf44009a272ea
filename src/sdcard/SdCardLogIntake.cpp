// Intake of one queued log record on the SD Card Thread: stored when a commissioned store is open,
// otherwise dropped and counted.
#include "core/AppVariables.h"
#include "legacy/LegacyFatLog.h"
#include "legacy/SdRetiredServices.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardService.h"
#include "store/JrwLogStoreQualification.h"

namespace {

S_LogRecord mIntakeRecord;

bool storeIsOpen(void) {
    return gJrwMediaStatus.State == JRW_MEDIA_STATE_JRW_READY &&
           gJrwQualification.result.state == JRW_LOG_QUALIFICATION_STORE_OPEN &&
           gJrwQualification.store.is_open;
}

uint32_t appendToStore(const S_LogRecord* record) {
    uint64_t sequence = 0;
    const jrw_status status =
        JrwLogQualificationAppend(&gJrwQualification, record->JrwTimeStamp, record->Start,
                                  reinterpret_cast<const uint8_t*>(record), sizeof(*record), &sequence);
    if (status != JRW_STATUS_OK) {
        // The record is lost: no store took it. The card is not shown as logging any longer, and
        // not taken back until a write to it succeeds.
        SdCardCountDroppedLogRecord();
        const uint32_t driver_status = gJrwQualification.result.last_ssp_status;
        sdCardRememberFailedWrite(&gSdCardIdentity);
        sdCardRefuseUnwritableCard(status, driver_status,
                                   driver_status == static_cast<uint32_t>(SSP_ERR_CARD_WRITE_PROTECTED));
        return SD_LOG_OUTCOME_APPEND_FAILED;
    }
    if (jrwChartRetainedStartOutdated(&gJrwQualification.store)) {
        refreshJrwRetainedExportStart();
    }
    publishIncrementalJrwChartRecord(record);
    copyJrwQualificationStatus(classifyJrwOpenStatus(status), status);
    return SD_LOG_OUTCOME_STORED;
}

// The card state says a store is open but it is not (the last append failed): the card leaves
// the logging state and the session lets the card go, so that re-detection can open it afresh.
uint32_t leaveLoggingState(void) {
    sdCardStatusWriteBegin();
    gSdCardState = SD_CARD_STATE_UNAVAILABLE;
    if (gJrwMediaStatus.State == JRW_MEDIA_STATE_JRW_READY) {
        gJrwMediaStatus.State = JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN;
        gJrwMediaStatus.JrwStatus = JRW_STATUS_INVALID_ARGUMENT;
    }
    sdCardStatusWriteEnd();
    (void)JrwLogQualificationEnd(&gJrwQualification);
    // The record is lost: it counts as dropped like every other record no store took.
    SdCardCountDroppedLogRecord();
    return SD_LOG_OUTCOME_NOT_STORED;
}

} // namespace

bool serviceQueuedLogRecord(void) {
    if (!gSdLogQueueReady || tx_queue_receive(&gSdLogQueue, &mIntakeRecord, TX_NO_WAIT) != TX_SUCCESS) {
        return false;
    }
    uint32_t outcome;
    if (gSdCardState == SD_CARD_STATE_RAW_JRW && storeIsOpen()) {
        outcome = appendToStore(&mIntakeRecord);
    } else if (gSdCardState == SD_CARD_STATE_RAW_JRW) {
        outcome = leaveLoggingState();
    } else if (gSdCardState == SD_CARD_STATE_READY) {
        outcome = saveLogRecord(&mIntakeRecord);
    } else {
        SdCardCountDroppedLogRecord();
        outcome = SD_LOG_OUTCOME_NOT_STORED;
    }
    recordSdSoakLogCompletion(&mIntakeRecord, outcome);
    gSdLogRecordsCompleted = gSdLogRecordsCompleted + 1u;
    if (mIntakeRecord.Start == EVNT) {
        gIsSaveEventLog = 0;
    }
    return true;
}
