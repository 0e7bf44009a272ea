/*
 * Defines the two request words; the writer refuses each record with FX_MEDIA_NOT_OPEN.
 */
#include "legacy/LegacyFatLog.h"

#include "fx_api.h"

volatile uint32_t gIsNewLoadLogRecords;
volatile uint32_t gIsEraseAllLogRecords;

uint32_t saveLogRecord(const S_LogRecord* record) {
    (void)record;
    return FX_MEDIA_NOT_OPEN;
}
