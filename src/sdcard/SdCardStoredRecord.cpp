/*
 * Tells whether the store is ready for logging, gathers the adapter's and store's read counters,
 * and turns a stored record back into an S_LogRecord only after its header and payload agree.
 */
#include "sdcard/SdCardStoredRecord.h"

#include <string.h>

#include "core/AppVariables.h"
#include "sdcard/SdCardStatus.h"
#include "store/JrwLogStoreQualification.h"

bool sdCardJrwStoreUsable(void) {
    // These are the same conditions the intake uses to append, plus the card state being RAW_JRW.
    return gSdCardState == SD_CARD_STATE_RAW_JRW && gJrwMediaStatus.State == JRW_MEDIA_STATE_JRW_READY &&
           gJrwQualification.result.state == JRW_LOG_QUALIFICATION_STORE_OPEN &&
           gJrwQualification.store.is_open;
}

S_SdCardReadCounts sdCardReadCountsNow(void) {
    const jrw_log_qualification& s = gJrwQualification;
    return S_SdCardReadCounts{s.adapter.read_commands,        s.adapter.read_blocks,
                              s.adapter.max_read_blocks,      s.store.read_stats.bulk_refills,
                              s.store.read_stats.bulk_blocks, s.store.read_stats.bulk_fallbacks};
}

bool jrwIsLogRecordType(uint32_t type) {
    return type == STRT || type == EVNT;
}

E_JrwStoredRecordCheck jrwCheckStoredLogRecord(const jrw_tc_record* record, const uint8_t* payload,
                                               S_LogRecord* out) {
    if (!jrwIsLogRecordType(record->view.type)) {
        return JRW_STORED_RECORD_OTHER_TYPE;
    }
    // A wrong payload size or a timestamp above 32 bits rejects the record before the payload is
    // read.
    if (record->view.payload_length != sizeof(S_LogRecord) || record->view.timestamp > 0xFFFFFFFFull) {
        return JRW_STORED_RECORD_REJECTED;
    }
    S_LogRecord log;
    // The payload is copied into a local first, so its alignment does not matter and out is
    // written only on acceptance.
    memcpy(&log, payload, sizeof(log));
    const uint32_t lanes = record->valid_lane_mask;
    // lanes & (lanes - 1) is nonzero when more than one lane bit is set. For example, a degraded
    // record with mask 0b101 gives 0b100 and is rejected, while mask 0b100 gives 0 and passes.
    const bool lanes_disagree = record->health == JRW_TC_HEALTH_DEGRADED && (lanes & (lanes - 1u)) != 0;
    if (log.Start != record->view.type || log.JrwTimeStamp != record->view.timestamp || log.End != ENDR ||
        lanes_disagree) {
        return JRW_STORED_RECORD_REJECTED;
    }
    *out = log;
    return JRW_STORED_RECORD_ACCEPTED;
}
