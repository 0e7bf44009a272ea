// The two consumers of the hour-file loader: the chart window's days and the export of a range
// into the staging area.
#include <gtest/gtest.h>

#include "clock/RtcCalendar.h"
#include "tests/legacy/legacy_fixture.h"
#include "usb/UsbExportWriter.h"

namespace tlq::test {
namespace {

// The window of kChartNow: day 29 is today; the hour files of two days in it.
constexpr std::uint32_t kYesterday = kChartToday - 86400u;

// Turns the seconds-since-2017 count into Unix seconds, then into a calendar time, and lets
// buildLogFileName name the hour file on the given mirror; the directory buffer is filled as well
// but only the file path is returned, and a failed build fails the test.
std::string hour_path(char mirror, std::uint32_t hour_start) {
    struct tm t;
    PopulateTimeDateFromUtc(&t, static_cast<std::int64_t>(hour_start) + RTC_UNIX_SECONDS_AT_2017);
    char directory[LEGACY_LOG_DIRECTORY_CHARS];
    char file[LEGACY_LOG_PATH_CHARS];
    EXPECT_TRUE(buildLogFileName(directory, mirror, file, &t));
    return file;
}

// Each test starts from the blank window of kChartNow with every day stamp cleared, so the day
// loader treats every day of the window as not yet loaded.
class LegacyChartAndExport : public LegacyCard {
  protected:
    void SetUp() override {
        LegacyCard::SetUp();
        gSeconds2017 = kChartNow;
        powerOnInitChartRecords(); // the blank window of kChartNow
        // No day loaded yet (the earlier release's rebuild loads the days of the empty card).
        std::memset(mJrwCurrentLogDayTimeStamp, 0, sizeof(mJrwCurrentLogDayTimeStamp));
    }
    // Writes records through the writer (both mirrors).
    static void write(const std::vector<S_LogRecord>& records) {
        // Each record goes through saveLogRecord; the assert ends the helper at the first nonzero
        // result, so later records are not written.
        for (const S_LogRecord& r : records) {
            ASSERT_EQ(0u, saveLogRecord(&r));
        }
    }
    // Sets the range in both forms, seconds since 2017 and Unix seconds, and clears the hand-over
    // flag and the progress first, so whatever they hold afterwards comes from this one load.
    static void request_export(std::uint32_t first, std::uint32_t last) {
        gStartTimeJrwSeconds = first;
        gEndTimeJrwSeconds = last;
        gStartTimeUtcSeconds = static_cast<std::int64_t>(first) + RTC_UNIX_SECONDS_AT_2017;
        gEndTimeUtcSeconds = static_cast<std::int64_t>(last) + RTC_UNIX_SECONDS_AT_2017;
        gIsNewSaveLogRecordsFromSdToUsb = 0;
        gGenericProgressPercent = 0;
        loadExportLogDataToSdram();
    }
    // Lists the staged records' times in staged order, so comparing with a vector checks which
    // records were taken, their count and their order.
    static std::vector<std::uint32_t> staged_times() {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < gNumLogRecordsInSdram; ++i) {
            out.push_back(gExportDataSdram[i].JrwTimeStamp);
        }
        return out;
    }
};

TEST_F(LegacyChartAndExport, TheChartTakesEveryRecordOfADayTheLastSecondIncluded) {
    write({log_record(kYesterday + 43200u, STRT, 36.8f),
           log_record(kYesterday + 86399u, EVNT, 36.4f, LOG_SYSTEM_EVENT_DOOR_OPEN),
           log_record(kChartToday + 600u, STRT, 37.1f)});
    ASSERT_EQ(kChartStart, gChartWindowStartJrwTimeStamp);
    loadChartDaysFromHourFiles(kChartStart, loadLegacyLogDay);

    // Slots lie 5 seconds apart from the window's start, so a record's slot is its offset from
    // kChartStart divided by 5.
    const std::uint32_t noon = (kYesterday + 43200u - kChartStart) / 5u;
    EXPECT_EQ((Slot{kYesterday + 43200u, float_bits(37.0f), float_bits(36.8f), 0, FILL}), slot(noon));
    // 23:59:59 rounds to the next day's first slot, which the next day's load keeps.
    const std::uint32_t last = (kYesterday + 86400u - kChartStart) / 5u;
    EXPECT_EQ(
        (Slot{kYesterday + 86399u, float_bits(37.0f), float_bits(36.4f), LOG_SYSTEM_EVENT_DOOR_OPEN, FILL}),
        slot(last));
    EXPECT_EQ(kChartToday + 600u, slot((kChartToday + 600u - kChartStart) / 5u).time);
    // Day 29 is today, so yesterday's stamp sits at index 28.
    EXPECT_EQ(kYesterday, mJrwCurrentLogDayTimeStamp[28]);
    EXPECT_EQ(0u, mLoadErrors);
}

TEST_F(LegacyChartAndExport, DaysAlreadyLoadedAreSkippedButTodayIsReadAgain) {
    write({log_record(kYesterday + 60u), log_record(kYesterday + 86399u), log_record(kChartToday + 60u)});
    loadChartDaysFromHourFiles(kChartStart, loadLegacyLogDay);
    write({log_record(kYesterday + 120u), log_record(kChartToday + 120u)});
    gHourLogRecordsRetrieved = 0;
    // The second load finds yesterday's stamp set by the first and skips it, but reads today's
    // hour files again.
    loadChartDaysFromHourFiles(kChartStart, loadLegacyLogDay);
    EXPECT_EQ(24u, gHourLogRecordsRetrieved); // one day: today
    EXPECT_EQ(kChartToday + 120u, slot((kChartToday + 120u - kChartStart) / 5u).time);
    EXPECT_EQ(0u, slot((kYesterday + 120u - kChartStart) / 5u).actual); // yesterday was not read again
    // Today's first slot still holds yesterday's 23:59:59 record after today is read again.
    EXPECT_EQ(kYesterday + 86399u, slot((kChartToday - kChartStart) / 5u).time);
}

TEST_F(LegacyChartAndExport, TheExportStagesTheRangeAcrossDaysItsEndIncluded) {
    // The 02:00 record added next lies outside the requested range and must not be staged.
    std::vector<S_LogRecord> records = minutes(kYesterday + 86400u - 1800u, 60); // 23:30 to 00:29
    records.push_back(log_record(kYesterday + 7200u));
    write(records);
    const std::uint32_t first = kYesterday + 86400u - 600u; // 23:50 yesterday
    const std::uint32_t last = kChartToday + 600u;          // 00:10 today: a record's own time
    request_export(first, last);
    EXPECT_EQ(1u, gIsNewSaveLogRecordsFromSdToUsb);
    std::vector<std::uint32_t> expected;
    // From 23:50 to 00:10 a minute apart gives 21 times; the range's last time is itself a
    // record's time, so the <= bound checks that the end is included.
    for (std::uint32_t t = first; t <= last; t += 60u) {
        expected.push_back(t);
    }
    EXPECT_EQ(expected, staged_times());
    EXPECT_EQ(1u, gIsExportingData);
    EXPECT_GT(gGenericProgressPercent, 0u);
    EXPECT_LT(gGenericProgressPercent, 100u);
}

TEST_F(LegacyChartAndExport, AnExportWhoseRecordsExceedTheStagingAreaFailsInsteadOfBeingCut) {
    write(minutes(kChartToday, 30));
    // Thirty records fall in the range against a limit of 20; the load stages nothing, clears the
    // flag and leaves 900, the same progress value the other failing loads leave.
    legacyExportSetStagingLimit(20);
    request_export(kChartToday, kChartToday + 3600u);
    EXPECT_EQ(0u, gIsNewSaveLogRecordsFromSdToUsb);
    EXPECT_EQ(900u, gGenericProgressPercent);
    EXPECT_EQ(0u, gIsExportingData);

    // A limit equal to the 30 records in range is enough: every one is staged.
    legacyExportSetStagingLimit(30);
    request_export(kChartToday, kChartToday + 3600u);
    EXPECT_EQ(1u, gIsNewSaveLogRecordsFromSdToUsb);
    EXPECT_EQ(30u, gNumLogRecordsInSdram);
}

TEST_F(LegacyChartAndExport, AnExportOverADayBeyondTheDayBufferFailsInsteadOfLosingItsHours) {
    // 2100 records in today's hour files, 100 per hour.
    for (std::uint32_t h = 0; h < 21u; ++h) {
        std::vector<S_LogRecord> r;
        for (std::uint32_t i = 0; i < 100u; ++i) {
            r.push_back(log_record(kChartToday + h * 3600u + i * 30u));
        }
        put_hour_file(hour_path('A', kChartToday + h * 3600u), r);
    }
    request_export(kChartToday, kChartToday + 11u * 3600u);
    EXPECT_EQ(0u, gIsNewSaveLogRecordsFromSdToUsb);
    EXPECT_EQ(900u, gGenericProgressPercent);
}

TEST_F(LegacyChartAndExport, AnExportWithoutAReadyCardIsNotHandedOver) {
    write(minutes(kChartToday, 5));
    // Records were written while the card was ready; only the request comes after it leaves
    // service.
    card_leaves_service();
    request_export(kChartToday, kChartToday + 3600u);
    EXPECT_EQ(0u, gIsNewSaveLogRecordsFromSdToUsb);
    EXPECT_EQ(900u, gGenericProgressPercent);
}

} // namespace
} // namespace tlq::test
