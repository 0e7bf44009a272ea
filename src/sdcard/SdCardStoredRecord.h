// Log records read back from the store (SD Card Thread): whether the store can be read, and the
// acceptance test every reader of log records applies (the chart load, the search of the oldest
// retained record, the export).
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "chamber/AppLogRecord.h"
#include "store/JrwTripleCircular.h"

// True while the card is in service with its store open: card state RAW_JRW, media ready, the
// session's store open.
bool sdCardJrwStoreUsable(void);

// The card adapter's reads and the store's bulk reads so far, for the figures of a job.
typedef struct S_SdCardReadCounts {
    uint32_t ReadCommands;
    uint32_t ReadBlocks;
    uint32_t MaxReadBlocks; // the largest read so far
    uint32_t BulkRefills;
    uint32_t BulkBlocks;
    uint32_t BulkFallbacks;
} S_SdCardReadCounts;
S_SdCardReadCounts sdCardReadCountsNow(void);

// Sets a status block's read figures: the reads since `start`, the largest read so far.
template <typename Status> void sdCardSetReadFigures(Status* status, const S_SdCardReadCounts& start) {
    const S_SdCardReadCounts now = sdCardReadCountsNow();
    status->ReadCommands = now.ReadCommands - start.ReadCommands;
    status->ReadBlocks = now.ReadBlocks - start.ReadBlocks;
    status->MaxReadBlocks = now.MaxReadBlocks;
    status->BulkRefills = now.BulkRefills - start.BulkRefills;
    status->BulkBlocks = now.BulkBlocks - start.BulkBlocks;
    status->BulkFallbacks = now.BulkFallbacks - start.BulkFallbacks;
}

// What a record read from the store is to a reader of log records.
typedef enum E_JrwStoredRecordCheck : uint8_t {
    JRW_STORED_RECORD_OTHER_TYPE = 0, // not a periodic or event record (the commissioning record)
    JRW_STORED_RECORD_ACCEPTED = 1,
    JRW_STORED_RECORD_REJECTED = 2, // a periodic or event record that fails the acceptance test
} E_JrwStoredRecordCheck;

// True for the record types of log records ("Strt" and "Evnt").
bool jrwIsLogRecordType(uint32_t type);

// The acceptance test of a periodic or event record: a 64-byte payload whose start code is the
// record's type, whose time is the record's timestamp (which fits in 32 bits), which ends with
// "EndR", and which is not a degraded record whose lanes disagree. `payload` holds the record's
// payload_length bytes (at most 64 are looked at); `out` receives the log record when accepted.
E_JrwStoredRecordCheck jrwCheckStoredLogRecord(const jrw_tc_record* record, const uint8_t* payload,
                                               S_LogRecord* out);
