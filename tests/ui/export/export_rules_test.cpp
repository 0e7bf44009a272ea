// The export dialogue's decisions against a fixed clock: the start and range checks, the start's
// move to the 90-day or retention bound, the messages and the proposed file name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "clock/RtcCalendar.h"
#include "ui/export/ExportRules.h"

namespace {

// 2026-03-15 13:23:30 UTC: not a whole minute, so the 90-day bound is rounded.
constexpr int64_t kNow = 1773581010;
constexpr int64_t kDay = 86400;

// The cases show the order of the checks. A start not in the past wins first, then an end in the
// future, then an end not after the start, then a range under 300 s. For example, -1000 to -701 is
// 299 s and too short, while -1000 to -700 is exactly 300 s and valid.
TEST(ExportRange, ChecksInOrderAgainstTheClock) {
    const struct {
        const char* what;
        int64_t start; // relative to now
        // Also seconds relative to now, like the start.
        int64_t end;
        E_DataLogExportRangeStatus status;
    } cases[] = {
        {"seven days up to now", -7 * kDay, 0, DATA_LOG_EXPORT_RANGE_VALID},
        {"start equal to now", 0, 0, DATA_LOG_EXPORT_START_NOT_IN_PAST},
        {"start one second ahead", 1, 400, DATA_LOG_EXPORT_START_NOT_IN_PAST},
        {"end one minute ahead", -kDay, 60, DATA_LOG_EXPORT_END_IN_FUTURE},
        {"end one second ahead", -kDay, 1, DATA_LOG_EXPORT_END_IN_FUTURE},
        {"end equal to start", -kDay, -kDay, DATA_LOG_EXPORT_END_NOT_AFTER_START},
        {"end before start", -kDay, -2 * kDay, DATA_LOG_EXPORT_END_NOT_AFTER_START},
        {"end 299 s after start", -1000, -701, DATA_LOG_EXPORT_RANGE_TOO_SHORT},
        {"end 300 s after start", -1000, -700, DATA_LOG_EXPORT_RANGE_VALID},
        {"300 s up to now", -300, 0, DATA_LOG_EXPORT_RANGE_VALID},
        {"start ahead wins over end ahead", 10, 20, DATA_LOG_EXPORT_START_NOT_IN_PAST},
        {"end ahead wins over a short range", -10, 5, DATA_LOG_EXPORT_END_IN_FUTURE},
        {"a year back", -365 * kDay, -364 * kDay, DATA_LOG_EXPORT_RANGE_VALID},
    };
    for (const auto& c : cases) {
        // Adding the offsets to kNow gives absolute Unix seconds, and now is passed in, so the
        // result never depends on the real clock.
        EXPECT_EQ(validateDataLogExportRangeAt(kNow + c.start, kNow + c.end, kNow), c.status) << c.what;
        // The start check alone applies only the first rule and ignores the end: an offset of 0 or
        // more is refused, and anything before now passes.
        const E_DataLogExportRangeStatus start_only =
            c.start >= 0 ? DATA_LOG_EXPORT_START_NOT_IN_PAST : DATA_LOG_EXPORT_RANGE_VALID;
        EXPECT_EQ(validateDataLogExportStartAt(kNow + c.start, kNow), start_only) << c.what;
    }
}

// System time of a Unix time.
uint32_t jrw(int64_t utc) {
    // Counts seconds from RTC_UNIX_SECONDS_AT_2017, so jrw(kNow - 120 * kDay) is the oldest record
    // in the form the chart cache stores it.
    return static_cast<uint32_t>(utc - RTC_UNIX_SECONDS_AT_2017);
}

TEST(ExportStart, MovesToTheLaterOfNinetyDaysAndTheOldestRecord) {
    // Now minus 90 days, rounded up to the next whole minute.
    const int64_t ninety = kNow - 90 * kDay + 30;
    // kNow ends at :30 seconds, so adding 30 lands the 90-day bound on 13:24:00, a whole minute.
    ASSERT_EQ(ninety % 60, 0);
    const struct {
        const char* what;
        int64_t now;
        int64_t start;
        // When this is false, oldest is ignored and no bound applies at all, not even the 90-day
        // one: a start 200 days back stays put.
        bool known;
        // Oldest record in system seconds. 0xFFFFFFF0 must come out as RTC_UNIX_SECONDS_AT_2017
        // plus that value in 64-bit arithmetic.
        uint32_t oldest;
        E_DataLogExportStartAdjustment adjustment;
        // Expected start after the call, in Unix seconds; it is the later of the two bounds, and a
        // tie goes to the 90-day bound.
        int64_t after;
    } cases[] = {
        {"100 days back, 120 days kept", kNow, kNow - 100 * kDay, true, jrw(kNow - 120 * kDay),
         DATA_LOG_EXPORT_START_ADJUSTED_TO_90_DAYS, ninety},
        {"100 days back, 10 days kept", kNow, kNow - 100 * kDay, true, jrw(kNow - 10 * kDay),
         DATA_LOG_EXPORT_START_ADJUSTED_TO_RETENTION, kNow - 10 * kDay},
        {"both bounds the same second", kNow, kNow - 100 * kDay, true, jrw(ninety),
         DATA_LOG_EXPORT_START_ADJUSTED_TO_90_DAYS, ninety},
        {"oldest one second after the 90 days", kNow, kNow - 100 * kDay, true, jrw(ninety + 1),
         DATA_LOG_EXPORT_START_ADJUSTED_TO_RETENTION, ninety + 1},
        {"start on the 90-day bound", kNow, ninety, true, jrw(kNow - 120 * kDay),
         DATA_LOG_EXPORT_START_UNCHANGED, ninety},
        {"start one second before it", kNow, ninety - 1, true, jrw(kNow - 120 * kDay),
         DATA_LOG_EXPORT_START_ADJUSTED_TO_90_DAYS, ninety},
        {"start on the oldest record", kNow, kNow - 5 * kDay, true, jrw(kNow - 5 * kDay),
         DATA_LOG_EXPORT_START_UNCHANGED, kNow - 5 * kDay},
        {"seven days back, 10 days kept", kNow, kNow - 7 * kDay, true, jrw(kNow - 10 * kDay),
         DATA_LOG_EXPORT_START_UNCHANGED, kNow - 7 * kDay},
        {"bounds not known", kNow, kNow - 200 * kDay, false, jrw(kNow - 10 * kDay),
         DATA_LOG_EXPORT_START_UNCHANGED, kNow - 200 * kDay},
        {"now on a whole minute", kNow - 30, kNow - 100 * kDay, true, 0,
         DATA_LOG_EXPORT_START_ADJUSTED_TO_90_DAYS, kNow - 30 - 90 * kDay},
        {"oldest record beyond 2153 (no 32-bit wrap)", kNow, kNow - 100 * kDay, true, 0xFFFFFFF0u,
         DATA_LOG_EXPORT_START_ADJUSTED_TO_RETENTION, RTC_UNIX_SECONDS_AT_2017 + 0xFFFFFFF0LL},
    };
    for (const auto& c : cases) {
        int64_t start = c.start;
        // The start is rewritten in place through the pointer, and the return value says which
        // bound moved it.
        EXPECT_EQ(dataLogExportStartBoundary(&start, c.now, c.known, c.oldest), c.adjustment) << c.what;
        EXPECT_EQ(start, c.after) << c.what;
    }
}

// Statuses 1 to 5 each have their own text; 0 (valid) and values outside the enumeration, 6 and
// -1, give an empty string.
TEST(ExportMessages, RangeAndStartChangedTexts) {
    const struct {
        int status;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, "\rStart time must be before the current time.\r\rPress Back and enter a range within the "
            "previous 90 "
            "days."},
        {2, "\rEnd time must be after start time.\r\rPress Back and re-enter the date range."},
        {3, "\rThe export range must be at least 5 minutes.\r\rPress Back and re-enter the date range."},
        {4, "\rEnd time cannot be in the future.\r\rPress Back and enter an end time no later than now."},
        {5, "\rNo logged data is available.\r\rPress Back to return to Start Date."},
        {6, ""},
        {-1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(dataLogExportRangeMessage(static_cast<E_DataLogExportRangeStatus>(c.status)), c.text)
            << c.status;
    }
    // The time argument is Unix seconds and is printed in 12-hour form. 1765805040 is kNow - 90
    // days + 30, the rounded 90-day bound, which shows as 01:24 PM.
    char text[DATA_LOG_EXPORT_ADJUSTED_MESSAGE_BYTES];
    // 2025-12-15 13:24:00 UTC
    dataLogExportStartAdjustedMessage(DATA_LOG_EXPORT_START_ADJUSTED_TO_90_DAYS, 1765805040, text,
                                      sizeof(text));
    EXPECT_STREQ(text, "\rStart changed to Dec 15 2025 01:24 PM.\r\rExports are limited to the latest 90 "
                       "days.\r\rPress Next to enter the end date.");
    // The retention wording differs from the 90-day wording only in its middle sentence; the date
    // and Next lines keep the same form.
    dataLogExportStartAdjustedMessage(DATA_LOG_EXPORT_START_ADJUSTED_TO_RETENTION, 1772722800, text,
                                      sizeof(text));
    EXPECT_STREQ(text, "\rStart changed to Mar 05 2026 03:00 PM.\r\rNo earlier logged data is "
                       "available.\r\rPress Next to enter the end date.");
}

// The serial is zero-padded to eight digits (12345 becomes 00012345), and a nine-digit serial is
// kept whole. "Not Configured" gives 14+1+8+1+13+1 = 38 characters before the end time, so only 7
// of its digits fit in 45.
TEST(ExportFileName, ModelSerialAndRangeCutAtFortyFiveCharacters) {
    const struct {
        const char* model;
        uint32_t serial;
        const char* name;
    } cases[] = {
        {"TLQ14-2", 12345, "TLQ14-2_00012345_20260301t0800-20260305t1323"},
        {"TLQ3", 1234, "TLQ3_00001234_20260301t0800-20260305t1323"},
        {"TLQ14-2", 123456789, "TLQ14-2_123456789_20260301t0800-20260305t1323"},
        {"Not Configured", 0, "Not Configured_00000000_20260301t0800-2026030"},
    };
    char start[64];
    char end[64];
    // Formats Unix seconds as yyyymmdd, a lower-case t, then hhmm: 1772352000 gives 20260301t0800.
    dataLogExportFileNameTime(1772352000, start, sizeof(start));
    dataLogExportFileNameTime(1772716980, end, sizeof(end));
    ASSERT_STREQ(start, "20260301t0800");
    ASSERT_STREQ(end, "20260305t1323");
    for (const auto& c : cases) {
        char name[DATA_LOG_EXPORT_NAME_BYTES];
        // Filling with 'x' makes STREQ fail unless the call writes its own terminator.
        std::memset(name, 'x', sizeof(name));
        dataLogExportProposedName(c.model, c.serial, start, end, name, sizeof(name));
        EXPECT_STREQ(name, c.name) << c.model;
        EXPECT_LE(std::strlen(name), DATA_LOG_EXPORT_NAME_CHARS) << c.model;
    }
}

// The name is cut to 45 characters before ".csv" is added, so 49 'B's become 45 plus the
// extension, and an empty name becomes just ".csv".
TEST(ExportFileName, TheExtensionIsAppendedWholeWithinTheBuffer) {
    const struct {
        std::string name;
        std::string after;
    } cases[] = {
        {"LOG", "LOG.csv"},
        {"", ".csv"},
        {std::string(45, 'A'), std::string(45, 'A') + ".csv"},
        {std::string(49, 'B'), std::string(45, 'B') + ".csv"},
    };
    for (const auto& c : cases) {
        // Zero fill terminates the copied name, since memcpy copies no terminator.
        char name[DATA_LOG_EXPORT_NAME_BYTES] = {};
        std::memcpy(name, c.name.c_str(), c.name.size());
        dataLogExportAppendExtension(name, sizeof(name));
        EXPECT_EQ(std::string(name), c.after) << c.name;
        // 49 is the 45-character name limit plus the four characters of ".csv".
        EXPECT_LE(std::strlen(name), 49u);
    }
}

} // namespace
