/*
 * Implements the export dialogue's decisions as pure functions over Unix seconds. The range checks
 * return the first failing status, and that status indexes the message table. The start boundary
 * moves a too-early start forward to the later of a minute-aligned 90-day limit and the oldest
 * retained record. Formatted times feed the adjusted-start message and the proposed file name,
 * which is cut short before ".csv" is appended. Only formatUtc converts times, and no function
 * reads the clock.
 */
#include "ui/export/ExportRules.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "clock/RtcCalendar.h"

namespace {

// Indexed by E_DataLogExportRangeStatus, so the entries must stay in the enum's order; entry 0
// belongs to the valid status.
const char* const kRangeMessages[] = {
    "",
    ("\rStart time must be before the current time.\r\rPress Back and enter a range within the previous 90 "
     "days."),
    "\rEnd time must be after start time.\r\rPress Back and re-enter the date range.",
    "\rThe export range must be at least 5 minutes.\r\rPress Back and re-enter the date range.",
    "\rEnd time cannot be in the future.\r\rPress Back and enter an end time no later than now.",
    "\rNo logged data is available.\r\rPress Back to return to Start Date.",
};

void formatUtc(int64_t utc, const char* format, char* text, size_t size) {
    struct tm t;
    PopulateTimeDateFromUtc(&t, utc);
    // strftime returns 0 when the text does not fit, and the buffer's contents are then
    // unspecified, so an empty string is written instead.
    if (strftime(text, size, format, &t) == 0 && size > 0) {
        text[0] = '\0';
    }
}

} // namespace

E_DataLogExportRangeStatus validateDataLogExportStartAt(int64_t start, int64_t now) {
    return start >= now ? DATA_LOG_EXPORT_START_NOT_IN_PAST : DATA_LOG_EXPORT_RANGE_VALID;
}

E_DataLogExportRangeStatus validateDataLogExportRangeAt(int64_t start, int64_t end, int64_t now) {
    if (start >= now) {
        return DATA_LOG_EXPORT_START_NOT_IN_PAST;
    }
    // This check runs before the start/end order check, so with now 1000, start 900 and end 1010
    // the result is 4, not 2.
    if (end > now + kDataLogExportEndFutureSeconds) {
        return DATA_LOG_EXPORT_END_IN_FUTURE;
    }
    if (start >= end) {
        return DATA_LOG_EXPORT_END_NOT_AFTER_START;
    }
    // With start 1000, end 1300 gives exactly 300 seconds and passes; end 1299 returns status 3.
    if (end - start < DATA_LOG_EXPORT_MIN_RANGE_SECONDS) {
        return DATA_LOG_EXPORT_RANGE_TOO_SHORT;
    }
    return DATA_LOG_EXPORT_RANGE_VALID;
}

E_DataLogExportStartAdjustment dataLogExportStartBoundary(int64_t* start, int64_t now, bool bounds_known,
                                                          uint32_t oldest_jrw) {
    if (!bounds_known) {
        return DATA_LOG_EXPORT_START_UNCHANGED;
    }
    // oldest_jrw counts seconds from the 2017 epoch, so the offset turns it into Unix seconds
    // comparable with now.
    const int64_t oldest = static_cast<int64_t>(oldest_jrw) + RTC_UNIX_SECONDS_AT_2017;
    int64_t ninety = now - DATA_LOG_EXPORT_MAX_AGE_SECONDS;
    // The double modulo keeps the remainder in 0..59 even for a negative value; for example, 125
    // gives 5, so the limit rounds up to 180.
    const int64_t past_minute = ((ninety % 60) + 60) % 60;
    if (past_minute != 0) {
        ninety += 60 - past_minute;
    }
    // The comparison is strict, so on a tie the 90-day bound is the one reported.
    const bool retention = oldest > ninety;
    const int64_t boundary = retention ? oldest : ninety;
    if (*start >= boundary) {
        return DATA_LOG_EXPORT_START_UNCHANGED;
    }
    *start = boundary;
    return retention ? DATA_LOG_EXPORT_START_ADJUSTED_TO_RETENTION
                     : DATA_LOG_EXPORT_START_ADJUSTED_TO_90_DAYS;
}

const char* dataLogExportRangeMessage(E_DataLogExportRangeStatus status) {
    const size_t index = static_cast<size_t>(status);
    return index < sizeof(kRangeMessages) / sizeof(kRangeMessages[0]) ? kRangeMessages[index] : "";
}

void dataLogExportStartAdjustedMessage(E_DataLogExportStartAdjustment adjustment, int64_t new_start,
                                       char* text, size_t size) {
    char when[64];
    formatUtc(new_start, "%b %d %Y %I:%M %p", when, sizeof(when));
    const char* reason = adjustment == DATA_LOG_EXPORT_START_ADJUSTED_TO_RETENTION
                             ? "No earlier logged data is available."
                             : "Exports are limited to the latest 90 days.";
    snprintf(text, size, "\rStart changed to %s.\r\r%s\r\rPress Next to enter the end date.", when, reason);
}

void dataLogExportFileNameTime(int64_t utc, char* text, size_t size) {
    formatUtc(utc, "%Y%m%dt%H%M", text, size);
}

void dataLogExportProposedName(const char* model, uint32_t serial, const char* start, const char* end,
                               char* text, size_t size) {
    if (size == 0) {
        return;
    }
    char whole[160];
    snprintf(whole, sizeof(whole), "%s_%08lu_%s-%s", model, static_cast<unsigned long>(serial), start, end);
    size_t length = strlen(whole);
    // The 45-character cap leaves room for ".csv" and the terminator within
    // DATA_LOG_EXPORT_NAME_BYTES.
    if (length > DATA_LOG_EXPORT_NAME_CHARS) {
        length = DATA_LOG_EXPORT_NAME_CHARS;
    }
    if (length > size - 1) {
        length = size - 1;
    }
    memcpy(text, whole, length);
    text[length] = '\0';
}

void dataLogExportAppendExtension(char* name, size_t size) {
    static const char kExtension[] = ".csv";
    const size_t extension = sizeof(kExtension) - 1;
    if (size <= extension) {
        return;
    }
    size_t length = 0;
    while (length < size - 1 && name[length] != '\0') {
        ++length;
    }
    // With size 50 and a 49-character name, the name is cut to 45, and ".csv" with its NUL then
    // fills exactly 50 bytes.
    if (length > size - 1 - extension) {
        length = size - 1 - extension;
    }
    memcpy(name + length, kExtension, sizeof(kExtension));
}
