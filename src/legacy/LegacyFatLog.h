// The hour-file log of a FAT-formatted SD card (docs/legacy-log.md): one file per UTC hour,
// written twice into two mirror directory trees, each file a plain sequence of 64-byte log
// records. Its writer, the per-day loader with its mirror fallback, the sort and the two
// consumers built on the loader: the chart load from hour files and the export of a time range
// into the SDRAM staging area.
//
// Layout on the card's FAT volume (sdCard_ptr):
//   \YYYYM\DDD_HH.kvg   YYYY the UTC year, M the mirror 'A' or 'B', DDD the day of the year from
//                       000 for 1 January, HH the hour 00 to 23; e.g. \2024B\044_13.kvg holds the
//                       records of 14 February 2024, 13:00 to 13:59 UTC.
//
// Every function runs on the SD Card Thread only and acts only while the card is a ready FAT
// volume (legacyFatLogCardReady). In the current release the SD card service never keeps a card
// open as a FAT volume, so none of it runs; in the earlier release 00.04.11 this is the log.
#pragma once

#include <stdbool.h>
#include <stdint.h>
#include <time.h>

#include "bsp_sdram_section.h"
#include "chamber/AppLogRecord.h"
#include "sdcard/SdCardChartCache.h"

// ----- records and names -----
// Records outside this window (2018-01-01 00:00:01 to 2049-12-31 23:59:59 UTC) are refused.
#define LEGACY_LOG_FIRST_SECOND 31536001u
#define LEGACY_LOG_LAST_SECOND 1041379199u
// Status of a refused record.
#define LEGACY_LOG_RECORD_REFUSED 13u
#define LEGACY_LOG_MIRROR_A 'A'
#define LEGACY_LOG_MIRROR_B 'B'
#define LEGACY_LOG_DIRECTORY_CHARS 20u
#define LEGACY_LOG_PATH_CHARS 30u

// True for a record the hour files take: start code "Strt" or "Evnt", end code "EndR" and a
// time inside the window.
bool legacyLogRecordAccepted(const S_LogRecord* record);
// True when a time lies inside the window.
bool legacyLogTimeAccepted(uint32_t seconds2017);
// Formats "\YYYYM" into `directory` (LEGACY_LOG_DIRECTORY_CHARS) and "\YYYYM\DDD_HH.kvg" into
// `file` (LEGACY_LOG_PATH_CHARS) for the calendar fields `time`. False when a name does not fit.
bool buildLogFileName(char* directory, char mirror, char* file, const struct tm* time);

// ----- the writer -----
// Failed writes per mirror (current release's writer).
extern volatile uint32_t gSdLogMirrorAFailures;
extern volatile uint32_t gSdLogMirrorBFailures;
// Diagnostics without a reader: card errors, open failures of the loader per mirror, hours with a
// failed mirror B, the last hour visited, failed chart-day loads.
extern volatile uint32_t mSdErrorCount;
extern volatile uint32_t mYearCount_A;
extern volatile uint32_t mYearCount_B;
extern volatile uint32_t mYearFails;
extern volatile uint32_t mHourDebug;

// Creates the directory when it is missing, opens or creates the file, appends the 64 bytes at its
// end, closes it and flushes the media. The first failing status, else the flush's.
uint32_t appendLogAtPath(const S_LogRecord* record, const char* directory, const char* file);
// The names of the record's hour for `mirror`, then appendLogAtPath.
uint32_t appendLogMirror(const S_LogRecord* record, char mirror);
// Writes one record to mirror A, then B: 0 when at least one mirror took it,
// LEGACY_LOG_RECORD_REFUSED for a record not accepted or a card that is not a ready FAT volume,
// else mirror A's status (both failed: the card leaves service as failing).
uint32_t saveLogRecord(const S_LogRecord* record);

// ----- the loader -----
#define LEGACY_LOG_BUFFER_RECORDS 2049u
// The loader fills at most this many entries with one day's records.
#define LEGACY_LOG_LOAD_RECORDS 2048u
// One day's records, in the SDRAM section .tlq_legacy_log.
TLQ_SDRAM_ARRAY_EXTERN(S_LogRecord, gLogBuf, LEGACY_LOG_BUFFER_RECORDS);
extern volatile uint32_t gNumberOfLogRecordsInBuffer;
// Hours of the last load that were not kept because the buffer could not take them whole.
extern volatile uint32_t gLogBufHoursNotKept;
// The calendar day the loader reads (its year and day of the year).
extern struct tm gCurrentLogTimeStruct;
// Progress of a load with progress (percent, published capped at 99).
extern float mfCurrentProgress;
// Request of a day load (served by the SD Card Thread).
extern volatile uint32_t gIsNewLoadLogRecords;

// Loads the day of gCurrentLogTimeStruct into gLogBuf, hour by hour, each hour from mirror A or,
// when A does not deliver it whole, from mirror B. With `update_progress` 1 each hour adds
// `progress_per_hour` to mfCurrentProgress, publishes it in gGenericProgressPercent and sleeps a
// tick. Ends with gLoadLogStatus LOGS_LOADED_OK, or ERROR_LOADING_LOGS after a card error (which
// also takes the card out of service) or when an hour did not fit the buffer
// (gLogBufHoursNotKept).
void LoadLogRecords(uint32_t update_progress, float progress_per_hour);
// Sorts the loaded records by time, oldest first; records of equal time keep their order.
void SortLogRecords(void);

// ----- consumers -----
// The chart window's days 0 to 29 from hour files (a history load while the card is a ready FAT
// volume): days already loaded are skipped, day 29 (today) is always read again. `load_day` loads
// the day of gCurrentLogTimeStruct into gLogBuf (loadLegacyLogDay, or a load that first claims
// the card). The window's slots of those days must exist (laid out from `window_start`).
void loadChartDaysFromHourFiles(uint32_t window_start, void (*load_day)(void));
// LoadLogRecords of gCurrentLogTimeStruct's day without progress.
void loadLegacyLogDay(void);

// The export's day cursor (the range in UTC seconds, gStartTimeUtcSeconds and gEndTimeUtcSeconds,
// is written by the export screens: usb/UsbExportWriter.h).
extern volatile int64_t mxCurrentLogUtcSeconds;
extern volatile uint32_t mxCurrentJrw2017Seconds;
// Stages the records of [gStartTimeJrwSeconds, gEndTimeJrwSeconds] from the hour files in
// gExportDataSdram and hands them to the USB Thread (gIsNewSaveLogRecordsFromSdToUsb). An export
// that cannot be staged whole (a day that did not fit the day buffer, more records than the
// staging area holds) is not handed over: it ends with the progress word at 900.
void loadExportLogDataToSdram(void);
// Tests: the number of records the staging area takes (MAX_EXPORT_LOG_RECORDS by default).
void legacyExportSetStagingLimit(uint32_t records);

// The SD Card Thread's state work in a pass while the card is a ready FAT volume (current
// release's loop).
void serviceLegacyFatCardWork(void);

// ----- release -----
// True while the card is a ready FAT volume the hour files may be read and written on.
bool legacyFatLogCardReady(void);
// The card failed as a FAT volume under the log (a load or a double write failure).
void legacyFatLogCardFailed(uint32_t status);

// The earlier release's erase-all-log-records request (this release refuses it).
extern volatile uint32_t gIsEraseAllLogRecords;
