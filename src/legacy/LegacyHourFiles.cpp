// The hour files' names and their writer: each record is appended to the hour file of mirror A,
// then of mirror B.
#include <stdio.h>

#include "clock/RtcCalendar.h"
#include "core/AppVariables.h"
#include "fx_api.h"
#include "legacy/LegacyFatLog.h"
#include "sdcard/SdCardDetection.h"

// Incremented by saveLogRecord when the append to mirror A fails; a failure of mirror A alone
// still lets saveLogRecord return 0.
volatile uint32_t gSdLogMirrorAFailures;
volatile uint32_t gSdLogMirrorBFailures;
volatile uint32_t mSdErrorCount;
volatile uint32_t mYearCount_A;
volatile uint32_t mYearCount_B;
volatile uint32_t mYearFails;
volatile uint32_t mHourDebug;
volatile uint32_t gIsEraseAllLogRecords;

namespace {

FX_FILE mLogFile;
S_LogRecord mRecordToWrite;

} // namespace

// Both bounds are inclusive, so a record stamped exactly LEGACY_LOG_FIRST_SECOND or
// LEGACY_LOG_LAST_SECOND is accepted.
bool legacyLogTimeAccepted(uint32_t seconds2017) {
    return seconds2017 >= LEGACY_LOG_FIRST_SECOND && seconds2017 <= LEGACY_LOG_LAST_SECOND;
}

bool legacyLogRecordAccepted(const S_LogRecord* record) {
    return (record->Start == STRT || record->Start == EVNT) && record->End == ENDR &&
           legacyLogTimeAccepted(record->JrwTimeStamp);
}

// Example: tm_year 124, mirror 'A', tm_yday 5, tm_hour 7 gives the directory "\2024A" and the file
// "\2024A\005_07.kvg". tm_yday counts from 0, so 1 January is 000. The directory is built first
// because the file name embeds it. Returns false when either snprintf fails or would be cut short.
bool buildLogFileName(char* directory, char mirror, char* file, const struct tm* time) {
    const int year = time->tm_year + 1900;
    const int d = snprintf(directory, LEGACY_LOG_DIRECTORY_CHARS, "\\%04d%c", year, mirror);
    if (d < 0 || static_cast<uint32_t>(d) >= LEGACY_LOG_DIRECTORY_CHARS) {
        return false;
    }
    const int f =
        snprintf(file, LEGACY_LOG_PATH_CHARS, "%s\\%03d_%02d.kvg", directory, time->tm_yday, time->tm_hour);
    return f >= 0 && static_cast<uint32_t>(f) < LEGACY_LOG_PATH_CHARS;
}

// Every path that opens mLogFile also closes it before returning. The status from the close
// replaces only a success, so an earlier seek or write error is the one reported. The media is
// flushed only when the seek, the write and the close all succeed.
uint32_t appendLogAtPath(const S_LogRecord* record, const char* directory, const char* file) {
    FX_MEDIA* media = sdCard_ptr;
    UINT status = fx_directory_name_test(media, directory);
    if (status == FX_NOT_FOUND) {
        status = fx_directory_create(media, directory);
    }
    if (status != FX_SUCCESS && status != FX_ALREADY_CREATED) {
        return status;
    }
    status = fx_file_open(media, &mLogFile, file, FX_OPEN_FOR_WRITE);
    if (status == FX_NOT_FOUND) {
        status = fx_file_create(media, file);
        if (status != FX_SUCCESS && status != FX_ALREADY_CREATED) {
            return status;
        }
        status = fx_file_open(media, &mLogFile, file, FX_OPEN_FOR_WRITE);
    }
    if (status != FX_SUCCESS) {
        return status;
    }
    // An open for writing starts at the beginning of the file: the record goes after the last one.
    status = fx_file_relative_seek(&mLogFile, 0, FX_SEEK_END);
    if (status == FX_SUCCESS) {
        status = fx_file_write(&mLogFile, record, sizeof(*record));
    }
    const UINT close = fx_file_close(&mLogFile);
    if (status == FX_SUCCESS) {
        status = close;
    }
    if (status != FX_SUCCESS) {
        return status;
    }
    return fx_media_flush(media);
}

uint32_t appendLogMirror(const S_LogRecord* record, char mirror) {
    struct tm time;
    // JrwTimeStamp counts seconds from 2017; it is widened to 64 bits before the offset is added,
    // so the Unix-time sum cannot wrap.
    PopulateTimeDateFromUtc(&time, static_cast<int64_t>(record->JrwTimeStamp) + RTC_UNIX_SECONDS_AT_2017);
    char directory[LEGACY_LOG_DIRECTORY_CHARS];
    char file[LEGACY_LOG_PATH_CHARS];
    if (!buildLogFileName(directory, mirror, file, &time)) {
        return FX_INVALID_NAME;
    }
    return appendLogAtPath(record, directory, file);
}

uint32_t saveLogRecord(const S_LogRecord* record) {
    mRecordToWrite = *record;
    // Both mirrors are written from this file-scope copy, and the checks run on the same copy.
    if (!legacyFatLogCardReady() || !legacyLogRecordAccepted(&mRecordToWrite)) {
        return LEGACY_LOG_RECORD_REFUSED;
    }
    const uint32_t a = appendLogMirror(&mRecordToWrite, LEGACY_LOG_MIRROR_A);
    if (a != FX_SUCCESS) {
        gSdLogMirrorAFailures = gSdLogMirrorAFailures + 1u;
    }
    const uint32_t b = appendLogMirror(&mRecordToWrite, LEGACY_LOG_MIRROR_B);
    if (b != FX_SUCCESS) {
        gSdLogMirrorBFailures = gSdLogMirrorBFailures + 1u;
    }
    // The card is marked failed only when both mirrors fail; A's status is then the one reported.
    if (a != FX_SUCCESS && b != FX_SUCCESS) {
        legacyFatLogCardFailed(a);
        return a;
    }
    // With exactly one mirror failing, this holds that mirror's failure status; with both
    // succeeding it holds FX_SUCCESS.
    gSdCardLastStatus = a != FX_SUCCESS ? a : b;
    return 0;
}
