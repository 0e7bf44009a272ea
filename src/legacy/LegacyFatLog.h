// The legacy FAT hour-file log and the earlier release's log requests. The SD card service never
// keeps a FAT volume in this release, so none of it runs. Not built yet.
#pragma once

#include <stdint.h>

#include "chamber/AppLogRecord.h"

// Request of the legacy log load (cleared by the SD Card Thread).
extern volatile uint32_t gIsNewLoadLogRecords;
// The earlier release's erase-all-log-records request (refused by the SD Card Thread).
extern volatile uint32_t gIsEraseAllLogRecords;

// Writes a record into the hour files of a FAT card; the file system's status.
uint32_t saveLogRecord(const S_LogRecord* record);
