/*
 * Builds each piece of the CSV export text into a caller's buffer: the banner, the range lines,
 * the storage block, one row per record, the too-many notice and the completion marker. Every
 * builder goes through format, which turns a truncated or failed text into an empty one with
 * length 0. The range lines and the rows build their calendar text first and give 0 as soon as any
 * piece does not fit. 64-bit sequence numbers are turned into decimal by hand before formatting.
 * The event fields are fixed texts, each picking one flag by priority.
 */
#include "usb/UsbExportCsv.h"

#include <inttypes.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "clock/RtcCalendar.h"

namespace {

// Three letters plus the terminator, indexed by tm_wday and tm_mon.
const char kWeekdays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// snprintf that reports a text that did not fit as 0.
__attribute__((format(printf, 3, 4))) size_t format(char* out, size_t size, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int n = vsnprintf(out, size, fmt, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, so n >= size means it was cut: size 10
    // and a 12-character text give n 12, hence 0 and an emptied buffer.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        if (size != 0) {
            // Emptied so a cut-off text is never taken for a whole one.
            out[0] = 0;
        }
        return 0;
    }
    return static_cast<size_t>(n);
}

// A row shows at most one door event: an alarm before a warning before a plain event; no flag
// gives an empty field with its separator.
const char* doorField(uint32_t flags) {
    if ((flags & LOG_SYSTEM_ERROR_DOOR_OPEN) != 0) {
        return "Alarm Door Open, ";
    }
    if ((flags & LOG_SYSTEM_WARNING_DOOR_OPEN) != 0) {
        return "Warning Door Open, ";
    }
    if ((flags & LOG_SYSTEM_EVENT_DOOR_OPEN) != 0) {
        return "Door Open, ";
    }
    return ", ";
}

const char* temperatureField(uint32_t flags) {
    // Under temperature wins when both alarm flags are set.
    if ((flags & LOG_SYSTEM_ERROR_UNDER_TEMP) != 0) {
        return "Alarm Under Temperature, ";
    }
    if ((flags & LOG_SYSTEM_ERROR_OVER_TEMP) != 0) {
        return "Alarm Over Temperature, ";
    }
    return ", ";
}

// Power is the last field, so each of its texts carries the row's CR LF.
const char* powerField(uint32_t flags) {
    if ((flags & LOG_SYSTEM_POWER_OFF) != 0) {
        return "Power Off\r\n";
    }
    if ((flags & LOG_SYSTEM_POWER_TURNED_ON) != 0) {
        return "Power On\r\n";
    }
    return "\r\n";
}

} // namespace

void usbUint64ToDecimal(uint64_t value, char* out, size_t size) {
    // Digits from the last one (the embedded C library's printf has no 64-bit conversion).
    char digits[USB_EXPORT_DECIMAL_TEXT_BYTES];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10u);
        value /= 10u;
    } while (value != 0 && count < sizeof(digits));
    // The digits plus a terminating zero must fit: 305 needs a size of at least 4.
    if (value != 0 || count + 1u > size) {
        if (size != 0) {
            out[0] = 0;
        }
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        // The digits were gathered last-first, so they are copied back in reverse.
        out[i] = digits[count - 1u - i];
    }
    out[count] = 0;
}

size_t usbExportCalendarText(int64_t utc_seconds, char* out, size_t size) {
    struct tm t;
    PopulateTimeDateFromUtc(&t, utc_seconds);
    // An out-of-range field falls back to index 0, so neither table is ever read outside its
    // bounds.
    const int weekday = t.tm_wday >= 0 && t.tm_wday < 7 ? t.tm_wday : 0;
    const int month = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
    // %3d pads the day to width 3 ("Jul  3", "Jul 23") and %.2d gives at least two digits (7
    // becomes "07"); the trailing newline is counted in the length.
    return format(out, size, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kWeekdays[weekday], kMonths[month],
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
}

size_t usbExportBanner(const char* model, uint32_t serial_number, char* out, size_t size) {
    return format(out, size, "ZOZU ZOZ %s    Serial Number %08" PRIu32 "\r\n", model, serial_number);
}

size_t usbExportRangeLines(int64_t start_utc, int64_t end_utc, char* out, size_t size) {
    char calendar[32];
    char start_line[USB_EXPORT_RANGE_LINE_BYTES];
    char end_line[USB_EXPORT_RANGE_LINE_BYTES];
    // One calendar buffer serves both bounds; the start text is copied into start_line before the
    // end text overwrites it.
    if (usbExportCalendarText(start_utc, calendar, sizeof(calendar)) == 0 ||
        format(start_line, sizeof(start_line), "Start of time range to copy: %s\r\n", calendar) == 0 ||
        usbExportCalendarText(end_utc, calendar, sizeof(calendar)) == 0 ||
        format(end_line, sizeof(end_line), "End of time range to copy:   %s\r\n", calendar) == 0) {
        if (size != 0) {
            out[0] = 0;
        }
        return 0;
    }
    // The calendar's own newline is followed by each line's CR LF, and the last "\r\n" adds the
    // empty line.
    return format(out, size, "%s%s\r\n", start_line, end_line);
}

size_t usbExportStorageBlock(const S_UsbExportStorageSummary* s, char* out, size_t size) {
    // The short form leaves out the sequence and actual ranges, and the healthy and degraded
    // counts.
    if (s->RecordsSelected == 0) {
        return format(out, size,
                      "Storage: JRW triple-circular raw media 2.0\r\n"
                      "Operator-entered JRW start: %" PRIu32 "\r\n"
                      "Requested JRW range: %" PRIu32 " through %" PRIu32 "\r\n"
                      "Records: 0; snapshot gaps: %" PRIu32 "; requested-range gaps: %" PRIu32 "\r\n"
                      "Snapshot validation: COMPLETE (no matching records)\r\n\r\n",
                      s->EnteredStartTimestamp, s->RequestedStartTimestamp, s->RequestedEndTimestamp,
                      s->SnapshotGaps, s->RequestedRangeGaps);
    }
    char snapshot_first[USB_EXPORT_DECIMAL_TEXT_BYTES];
    char snapshot_last[USB_EXPORT_DECIMAL_TEXT_BYTES];
    char actual_first[USB_EXPORT_DECIMAL_TEXT_BYTES];
    char actual_last[USB_EXPORT_DECIMAL_TEXT_BYTES];
    usbUint64ToDecimal(s->SnapshotFirstSequence, snapshot_first, sizeof(snapshot_first));
    // The end sequence is one past the last, so the last is one lower: first 100 and end 150 print
    // as "100 through 149".
    usbUint64ToDecimal(s->SnapshotEndSequence - 1u, snapshot_last, sizeof(snapshot_last));
    usbUint64ToDecimal(s->ActualFirstSequence, actual_first, sizeof(actual_first));
    usbUint64ToDecimal(s->ActualLastSequence, actual_last, sizeof(actual_last));
    return format(out, size,
                  "Storage: JRW triple-circular raw media 2.0\r\n"
                  "Operator-entered JRW start: %" PRIu32 "\r\n"
                  "Requested JRW range: %" PRIu32 " through %" PRIu32 "\r\n"
                  "Snapshot sequence range: %s through %s\r\n"
                  "Actual JRW range: %" PRIu32 " through %" PRIu32 "\r\n"
                  "Actual sequence range: %s through %s\r\n"
                  "Records: %" PRIu32 "; healthy: %" PRIu32 "; degraded: %" PRIu32 "; snapshot gaps: %" PRIu32
                  "; requested-range gaps: %" PRIu32 "\r\n"
                  "Snapshot validation: COMPLETE\r\n\r\n",
                  s->EnteredStartTimestamp, s->RequestedStartTimestamp, s->RequestedEndTimestamp,
                  snapshot_first, snapshot_last, s->ActualFirstTimestamp, s->ActualLastTimestamp,
                  actual_first, actual_last, s->RecordsSelected, s->HealthyRecords, s->DegradedRecords,
                  s->SnapshotGaps, s->RequestedRangeGaps);
}

size_t usbExportRow(uint32_t line, const S_LogRecord* record, char* out, size_t size) {
    char calendar[32];
    const size_t calendar_length = usbExportCalendarText(
        (int64_t)record->JrwTimeStamp + RTC_UNIX_SECONDS_AT_2017, calendar, sizeof(calendar));
    if (calendar_length == 0) {
        return 0;
    }
    // Drops the calendar's newline; calendar_length is at least 1 here, since 0 has returned
    // already.
    calendar[calendar_length - 1u] = 0; // the row goes on after the time
    char actual[16] = "";
    float celsius = 0.0f;
    if (AppLogRecordActualTemp(record, &celsius) &&
        format(actual, sizeof(actual), "%04.1f", (double)celsius) == 0) {
        return 0;
    }
    const uint32_t flags = record->EventFlags;
    // %4 right-aligns the line number: 7 prints as "   7".
    return format(out, size, "%4" PRIu32 ", %s, %04.1f, %s, %s%s%s", line, calendar,
                  (double)record->TargetTemp, actual, doorField(flags), temperatureField(flags),
                  powerField(flags));
}

size_t usbExportTooManyRecordsLine(uint32_t records, char* out, size_t size) {
    return format(out, size, "To many log records to export  %" PRIu32 "\r\n", records);
}

size_t usbExportCompletionMarker(uint32_t rows_written, char* out, size_t size) {
    // The writer keeps this text and compares it with the tail of the published file.
    return format(out, size, "\r\nExport completion: COMPLETE; records published: %" PRIu32 "\r\n",
                  rows_written);
}
