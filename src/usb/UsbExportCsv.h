// The text of the CSV log export, byte for byte: the banner, the requested range, the storage
// summary of the log store, the column line, one row per record and the completion marker. Every
// line ends in CR LF; each range line carries one more LF (the calendar text ends in one).
//
// Each function writes its text with a terminating zero into `out` (`size` bytes) and returns its
// length, or 0 when it does not fit (nothing usable is left in `out` then).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "chamber/AppLogRecord.h"

#define USB_EXPORT_ROW_TEXT_BYTES 1000u
#define USB_EXPORT_BANNER_TEXT_BYTES 500u
#define USB_EXPORT_RANGE_LINE_BYTES 75u
#define USB_EXPORT_DECIMAL_TEXT_BYTES 21u
#define USB_EXPORT_MARKER_TEXT_BYTES 96u

#define USB_EXPORT_COLUMN_LINE                                                                               \
    "Line, TimeStamp, Target Temp, Actual Temp, Door Events, Temperature Events, Power Events\r\n"
#define USB_EXPORT_ZERO_RECORDS_LINE "Zero log records to export\r\n"

// The figures of the log store's snapshot that the storage block shows (as the SD card service
// reports them with the staged records); timestamps in seconds since 2017.
typedef struct S_UsbExportStorageSummary {
    uint32_t EnteredStartTimestamp;
    uint32_t RequestedStartTimestamp;
    uint32_t RequestedEndTimestamp;
    uint64_t SnapshotFirstSequence;
    uint64_t SnapshotEndSequence; // one past the last
    uint32_t ActualFirstTimestamp;
    uint32_t ActualLastTimestamp;
    uint64_t ActualFirstSequence;
    uint64_t ActualLastSequence;
    uint32_t RecordsSelected;
    uint32_t HealthyRecords;
    uint32_t DegradedRecords;
    uint32_t SnapshotGaps;
    uint32_t RequestedRangeGaps;
} S_UsbExportStorageSummary;

// Plain decimal of `value` (no leading zeros, "0" for zero); the empty text when it does not fit.
void usbUint64ToDecimal(uint64_t value, char* out, size_t size);
// The C library's asctime text of `utc_seconds` in UTC: "Thu Jul 23 12:16:33 2026\n".
size_t usbExportCalendarText(int64_t utc_seconds, char* out, size_t size);

size_t usbExportBanner(const char* model, uint32_t serial_number, char* out, size_t size);
// Both range lines and the empty line after them; bounds in Unix seconds.
size_t usbExportRangeLines(int64_t start_utc, int64_t end_utc, char* out, size_t size);
// The storage block: its long form with records selected, else its short form.
size_t usbExportStorageBlock(const S_UsbExportStorageSummary* summary, char* out, size_t size);
// Row `line` (from 1) of `record`. A record without a chamber temperature has an empty Actual Temp
// field.
size_t usbExportRow(uint32_t line, const S_LogRecord* record, char* out, size_t size);
// The notice that replaces the rows when more records are staged than an export may hold.
size_t usbExportTooManyRecordsLine(uint32_t records, char* out, size_t size);
size_t usbExportCompletionMarker(uint32_t rows_written, char* out, size_t size);
