// The text of the CSV log export byte for byte: whole files of the small cases against golden
// texts, each row rule, and a 90-day export of 129,600 rows against the C library's own calendar
// text.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "usb/UsbExportCsv.h"

namespace {

// Every record goes through AppLogRecordFill with STRT and a last argument of 0; the tests vary
// only the seconds, temperatures and flags.
S_LogRecord record(uint32_t seconds2017, float target, float actual, uint32_t flags) {
    S_LogRecord r;
    AppLogRecordFill(&r, STRT, seconds2017, target, actual, flags, 0);
    return r;
}

std::string row(uint32_t line, const S_LogRecord& r) {
    char text[USB_EXPORT_ROW_TEXT_BYTES];
    // A returned count of 0 fails the test, and the row then comes back empty.
    const size_t n = usbExportRow(line, &r, text, sizeof(text));
    EXPECT_NE(0u, n);
    return std::string(text, n);
}

// A whole store-path file as the writer puts it together from these texts.
std::string store_file(const S_UsbExportStorageSummary& s, const std::vector<S_LogRecord>& records) {
    char text[USB_EXPORT_ROW_TEXT_BYTES];
    // The serial 1234567 appears zero-padded as 01234567 in kHead.
    std::string out(text, usbExportBanner("TLQ14-2", 1234567, text, USB_EXPORT_BANNER_TEXT_BYTES));
    // 2026-07-23 12:16:33 to 2026-07-24 00:00:00 UTC
    out += std::string(text, usbExportRangeLines(1784808993, 1784851200, text, USB_EXPORT_BANNER_TEXT_BYTES));
    out += std::string(text, usbExportStorageBlock(&s, text, sizeof(text)));
    out += USB_EXPORT_COLUMN_LINE;
    // The zero-records line replaces the rows only when there are none; the column line is written
    // either way.
    if (records.empty()) {
        out += USB_EXPORT_ZERO_RECORDS_LINE;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        out += row(static_cast<uint32_t>(i + 1), records[i]);
    }
    out += std::string(text, usbExportCompletionMarker(static_cast<uint32_t>(records.size()), text,
                                                       USB_EXPORT_MARKER_TEXT_BYTES));
    return out;
}

// Each range line ends in a bare LF followed by CRLF, and a blank CRLF line closes the head.
const char kHead[] = "ZOZU ZOZ TLQ14-2    Serial Number 01234567\r\n"
                     "Start of time range to copy: Thu Jul 23 12:16:33 2026\n\r\n"
                     "End of time range to copy:   Fri Jul 24 00:00:00 2026\n\r\n"
                     "\r\n";

TEST(UsbExportCsv, ZeroRecordsFile) {
    S_UsbExportStorageSummary s{};
    // With no records, the storage block leaves out the sequence, actual-range and health lines,
    // and validation reads COMPLETE with no matching records.
    s.EnteredStartTimestamp = 301579000;
    s.RequestedStartTimestamp = 301580193;
    s.RequestedEndTimestamp = 301622400;
    s.SnapshotGaps = 0;
    s.RequestedRangeGaps = 2;
    EXPECT_EQ(
        std::string(kHead) +
            "Storage: JRW triple-circular raw media 2.0\r\n"
            "Operator-entered JRW start: 301579000\r\n"
            "Requested JRW range: 301580193 through 301622400\r\n"
            "Records: 0; snapshot gaps: 0; requested-range gaps: 2\r\n"
            "Snapshot validation: COMPLETE (no matching records)\r\n"
            "\r\n"
            "Line, TimeStamp, Target Temp, Actual Temp, Door Events, Temperature Events, Power Events\r\n"
            "Zero log records to export\r\n"
            "\r\n"
            "Export completion: COMPLETE; records published: 0\r\n",
        store_file(s, {}));
}

TEST(UsbExportCsv, OneRecordAndEventsOfEachKind) {
    S_UsbExportStorageSummary s{};
    s.EnteredStartTimestamp = 301580193;
    s.RequestedStartTimestamp = 301580193;
    s.RequestedEndTimestamp = 301622400;
    s.SnapshotFirstSequence = 1000;
    // The snapshot end is printed one below the stored value (5000000000 gives 4999999999), and
    // sequences above 32 bits print in full.
    s.SnapshotEndSequence = 5000000000ull;
    s.ActualFirstTimestamp = 301580220;
    s.ActualLastTimestamp = 301580220;
    s.ActualFirstSequence = 4999999990ull;
    s.ActualLastSequence = 4999999999ull;
    s.RecordsSelected = 1;
    s.HealthyRecords = 1;
    const std::string storage =
        "Storage: JRW triple-circular raw media 2.0\r\n"
        "Operator-entered JRW start: 301580193\r\n"
        "Requested JRW range: 301580193 through 301622400\r\n"
        "Snapshot sequence range: 1000 through 4999999999\r\n"
        "Actual JRW range: 301580220 through 301580220\r\n"
        "Actual sequence range: 4999999990 through 4999999999\r\n"
        "Records: 1; healthy: 1; degraded: 0; snapshot gaps: 0; requested-range gaps: 0\r\n"
        "Snapshot validation: COMPLETE\r\n"
        "\r\n";
    EXPECT_EQ(
        std::string(kHead) + storage +
            "Line, TimeStamp, Target Temp, Actual Temp, Door Events, Temperature Events, Power Events\r\n"
            "   1, Thu Jul 23 12:17:00 2026, 37.0, 36.9, , , \r\n"
            "\r\n"
            "Export completion: COMPLETE; records published: 1\r\n",
        store_file(s, {record(301580220, 37.0f, 36.9f, 0)}));

    // Each event kind, the precedence inside a field, and the temperatures' widths.
    struct Case {
        float target;
        float actual;
        uint32_t flags;
        const char* text;
    };
    const uint32_t t = 301580220;
    // For the door, Alarm beats Warning, which beats the plain event. Under-temperature wins when
    // both alarms are set, and Power Off wins over Power On. Warning over-temperature and
    // calibration flags print nothing.
    for (const Case c : {
             Case{37.0f, 36.9f, LOG_SYSTEM_EVENT_DOOR_OPEN, "37.0, 36.9, Door Open, , \r\n"},
             Case{37.0f, 36.9f, LOG_SYSTEM_WARNING_DOOR_OPEN | LOG_SYSTEM_EVENT_DOOR_OPEN,
                  "37.0, 36.9, Warning Door Open, , \r\n"},
             Case{37.0f, 36.9f, LOG_SYSTEM_ERROR_DOOR_OPEN | LOG_SYSTEM_EVENT_DOOR_OPEN,
                  "37.0, 36.9, Alarm Door Open, , \r\n"},
             Case{37.0f, 30.0f, LOG_SYSTEM_ERROR_UNDER_TEMP, "37.0, 30.0, , Alarm Under Temperature, \r\n"},
             Case{37.0f, 44.0f, LOG_SYSTEM_ERROR_OVER_TEMP, "37.0, 44.0, , Alarm Over Temperature, \r\n"},
             Case{37.0f, 36.9f, LOG_SYSTEM_ERROR_UNDER_TEMP | LOG_SYSTEM_ERROR_OVER_TEMP,
                  "37.0, 36.9, , Alarm Under Temperature, \r\n"},
             Case{37.0f, 36.9f, LOG_SYSTEM_POWER_OFF, "37.0, 36.9, , , Power Off\r\n"},
             Case{37.0f, 36.9f, LOG_SYSTEM_POWER_TURNED_ON, "37.0, 36.9, , , Power On\r\n"},
             Case{37.0f, 36.9f, LOG_SYSTEM_POWER_OFF | LOG_SYSTEM_POWER_TURNED_ON,
                  "37.0, 36.9, , , Power Off\r\n"},
             Case{37.0f, 36.9f, LOG_SYSTEM_WARNING_OVER_TEMP | LOG_SYSTEM_WARNING_CALIBRATION,
                  "37.0, 36.9, , , \r\n"},
             Case{5.5f, 5.5f, 0, "05.5, 05.5, , , \r\n"}, Case{-5.5f, -12.25f, 0, "-5.5, -12.2, , , \r\n"},
             Case{0.0f, -0.04f, 0, "00.0, -0.0, , , \r\n"},
             Case{100.0f, 123.46f, 0, "100.0, 123.5, , , \r\n"},
             Case{37.0f, NAN, 0, "37.0, , , , \r\n"}, // no chamber temperature
         }) {
        SCOPED_TRACE(c.text);
        // Temperatures have one decimal and at least four characters, zero-padded. 5.5 gives 05.5,
        // -0.04 keeps its sign as -0.0, 123.46 widens to 123.5, and NAN leaves the field empty.
        EXPECT_EQ(std::string("   7, Thu Jul 23 12:17:00 2026, ") + c.text,
                  row(7, record(t, c.target, c.actual, c.flags)));
    }
}

TEST(UsbExportCsv, LineNumbersWidenPastFourDigits) {
    const S_LogRecord r = record(0, 37.0f, 37.0f, 0);
    // Line numbers are right-aligned in four characters and simply grow past 9999.
    for (const auto& [line, text] : std::vector<std::pair<uint32_t, std::string>>{
             {1, "   1"}, {999, " 999"}, {9999, "9999"}, {10000, "10000"}, {225260, "225260"}}) {
        EXPECT_EQ(text + ", Sun Jan  1 00:00:00 2017, 37.0, 37.0, , , \r\n", row(line, r));
    }
}

TEST(UsbExportCsv, NoticesAndDecimals) {
    char text[USB_EXPORT_MARKER_TEXT_BYTES];
    // 225261 is one above the largest line number in LineNumbersWidenPastFourDigits.
    EXPECT_EQ("To many log records to export  225261\r\n",
              std::string(text, usbExportTooManyRecordsLine(225261, text, sizeof(text))));
    for (const auto& [value, decimal] : std::vector<std::pair<uint64_t, std::string>>{
             {0, "0"}, {7, "7"}, {4294967296ull, "4294967296"}, {UINT64_MAX, "18446744073709551615"}}) {
        char out[USB_EXPORT_DECIMAL_TEXT_BYTES];
        usbUint64ToDecimal(value, out, sizeof(out));
        EXPECT_EQ(decimal, out);
    }
    // 123456 needs six digits plus a terminator, 7 bytes, so the 5-byte buffer gets an empty
    // string rather than a cut-off number.
    char small[5];
    usbUint64ToDecimal(123456, small, sizeof(small));
    EXPECT_STREQ("", small); // does not fit: empty
    // A 20-byte buffer is too small for this banner, so the call returns 0.
    EXPECT_EQ(0u, usbExportBanner("TLQ14-2", 1, text, 20));
}

// 90 days of minute records, each row against the C library's asctime of the record's time.
TEST(UsbExportCsv, NinetyDaysOfMinuteRowsMatchTheCLibraryCalendar) {
    const uint32_t first = 301580220; // 2026-07-23 12:17:00
    const uint32_t rows = 90 * 24 * 60;
    ASSERT_EQ(129600u, rows);
    char expected[USB_EXPORT_ROW_TEXT_BYTES];
    for (uint32_t i = 0; i < rows; ++i) {
        const uint32_t seconds = first + i * 60;
        // Actual temperature steps by 0.05 from 20.0 through 39.95 and repeats every 400 rows, so
        // many decimal roundings are compared.
        const float actual = 20.0f + static_cast<float>(i % 400) * 0.05f;
        const S_LogRecord r = record(seconds, 37.0f, actual, 0);
        // The offset makes record second 0 the calendar text the line-number test expects.
        const std::time_t unix_time = static_cast<std::time_t>(seconds) + 1483228800;
        std::tm utc{};
        gmtime_r(&unix_time, &utc);
        std::string calendar = std::asctime(&utc);
        // asctime ends its text with a newline, which is removed here.
        calendar.pop_back();
        // A four-wide line number, the calendar text, and %04.1f temperatures from the same float
        // widened to double.
        std::snprintf(expected, sizeof(expected), "%4" PRIu32 ", %s, %04.1f, %04.1f, , , \r\n", i + 1,
                      calendar.c_str(), 37.0, static_cast<double>(actual));
        const std::string got = row(i + 1, r);
        if (got != expected) {
            ADD_FAILURE() << "row " << i + 1 << ": " << got << " != " << expected;
            // Stops at the first mismatch, so one fault cannot report up to 129600 failures.
            break;
        }
    }
}

} // namespace
