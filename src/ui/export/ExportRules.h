// What the data-log export dialogue decides, as plain functions: whether a start or a range may be
// exported at a given clock reading, how far the start moves forward to the oldest data that can
// be exported, the messages that explain both, and the proposed file name. All times are Unix
// seconds (signed 64 bits); nothing here reads the clock or touches the GUI layer.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "core/AppRelease.h"

typedef enum E_DataLogExportRangeStatus {
    DATA_LOG_EXPORT_RANGE_VALID = 0,
    DATA_LOG_EXPORT_START_NOT_IN_PAST = 1,
    DATA_LOG_EXPORT_END_NOT_AFTER_START = 2,
    DATA_LOG_EXPORT_RANGE_TOO_SHORT = 3,
    DATA_LOG_EXPORT_END_IN_FUTURE = 4,
    DATA_LOG_EXPORT_NO_RETAINED_DATA = 5,
} E_DataLogExportRangeStatus;

typedef enum E_DataLogExportStartAdjustment {
    DATA_LOG_EXPORT_START_UNCHANGED = 0,
    DATA_LOG_EXPORT_START_ADJUSTED_TO_RETENTION = 1,
    DATA_LOG_EXPORT_START_ADJUSTED_TO_90_DAYS = 2,
} E_DataLogExportStartAdjustment;

#define DATA_LOG_EXPORT_MAX_AGE_SECONDS 7776000LL // 90 days
#define DATA_LOG_EXPORT_MIN_RANGE_SECONDS 300LL   // 5 minutes
// How far in the future the end may lie: none, or 5 s in the earlier release.
inline constexpr int64_t kDataLogExportEndFutureSeconds = kAppEarlierRelease ? 5 : 0;

// The proposed file name is cut at this many characters; ".csv" makes at most 49 of the 50 bytes.
#define DATA_LOG_EXPORT_NAME_CHARS 45u
#define DATA_LOG_EXPORT_NAME_BYTES 50u
#define DATA_LOG_EXPORT_ADJUSTED_MESSAGE_BYTES 256u

// Status 1 when the start is not earlier than `now`, else 0.
E_DataLogExportRangeStatus validateDataLogExportStartAt(int64_t start, int64_t now);
// The first failing test of: start not earlier than now (1), end later than now plus
// kDataLogExportEndFutureSeconds (4), start not earlier than end (2), shorter than five minutes
// (3); else 0. An end equal to now and a range of exactly five minutes are allowed.
E_DataLogExportRangeStatus validateDataLogExportRangeAt(int64_t start, int64_t end, int64_t now);

// Where the start goes: unchanged while the retained bounds are not known (`bounds_known` false);
// else a start earlier than the later of now minus 90 days (rounded up to a whole minute) and the
// oldest retained record (`oldest_jrw`, system time) moves to that bound, written to `*start`.
// Returns 1 when the oldest record was the later bound, 2 when the 90 days were (also on a tie).
E_DataLogExportStartAdjustment dataLogExportStartBoundary(int64_t* start, int64_t now, bool bounds_known,
                                                          uint32_t oldest_jrw);

// The message of a failed check; "" for 0 and any unknown status.
const char* dataLogExportRangeMessage(E_DataLogExportRangeStatus status);
// "\rStart changed to <new start>.\r\r<reason>\r\rPress Next to enter the end date." into `text`.
void dataLogExportStartAdjustedMessage(E_DataLogExportStartAdjustment adjustment, int64_t new_start,
                                       char* text, size_t size);
// A time as the file name shows it: "%Y%m%dt%H%M" (20260305t1323).
void dataLogExportFileNameTime(int64_t utc, char* text, size_t size);
// "<model>_<serial, 8 digits>_<start>-<end>" cut at DATA_LOG_EXPORT_NAME_CHARS characters (and
// within `size`), into `text`.
void dataLogExportProposedName(const char* model, uint32_t serial, const char* start, const char* end,
                               char* text, size_t size);
// Appends ".csv" to the name in `name` (a buffer of `size` bytes); a name too long for the
// extension is cut first, so the extension always stays whole.
void dataLogExportAppendExtension(char* name, size_t size);
