// The hour-file log: names, the records it takes, the writer with its two mirrors (read back with
// mtools), the per-day loader with its mirror fallback and the sort.
#include <gtest/gtest.h>

#include "clock/RtcCalendar.h"
#include "tests/legacy/legacy_fixture.h"

namespace tlq::test {
namespace {

// One naming case: a time in seconds since 2017, the mirror letter to pass, and the directory and
// full path buildLogFileName is expected to produce.
struct NameCase {
    std::uint32_t seconds2017;
    char mirror;
    const char* directory;
    const char* file;
};

// Day of year counts from zero, so 31 December of the leap year 2024 is 365 and 1 January 2025 is
// 000; the hour is the second part of the name.
TEST(LegacyLogNames, DirectoryPerYearAndMirrorFilePerDayOfYearFromZeroAndHour) {
    const NameCase cases[] = {
        {kLastSecondOf2024, 'A', "\\2024A", "\\2024A\\365_23.kvg"}, // 31 December of a leap year
        {kLastSecondOf2024, 'B', "\\2024B", "\\2024B\\365_23.kvg"},
        {kFirstSecondOf2025, 'A', "\\2025A", "\\2025A\\000_00.kvg"}, // 1 January is day 000
        {224686800u, 'B', "\\2024B", "\\2024B\\044_13.kvg"},         // 2024-02-14 13:00:00
        {31536001u, 'A', "\\2018A", "\\2018A\\000_00.kvg"},
        {1041379199u, 'A', "\\2049A", "\\2049A\\364_23.kvg"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.seconds2017);
        struct tm t;
        // The time is shifted by RTC_UNIX_SECONDS_AT_2017 before conversion, so the struct tm is
        // built from Unix seconds, not from seconds since 2017.
        PopulateTimeDateFromUtc(&t, static_cast<std::int64_t>(c.seconds2017) + RTC_UNIX_SECONDS_AT_2017);
        char directory[LEGACY_LOG_DIRECTORY_CHARS];
        char file[LEGACY_LOG_PATH_CHARS];
        // Each case must build its names; a false return stops the test before the string checks.
        ASSERT_TRUE(buildLogFileName(directory, c.mirror, file, &t));
        EXPECT_STREQ(c.directory, directory);
        EXPECT_STREQ(c.file, file);
    }
}

// The accepted window is checked at both edges: 2018-01-01 00:00:00 itself is refused and one
// second later is taken; 2049-12-31 23:59:59 is taken and the next second refused. A start word
// that is neither STRT nor EVNT, or a zero End, is refused too.
TEST(LegacyLogNames, RecordsOutsideTheWindowOrWithoutTheirCodesAreRefused) {
    struct Case {
        S_LogRecord record;
        bool accepted;
    };
    S_LogRecord bad_start = log_record(kMarch10);
    bad_start.Start = 0x58585858u;
    S_LogRecord bad_end = log_record(kMarch10);
    bad_end.End = 0;
    const Case cases[] = {
        {log_record(31536000u), false}, // 2018-01-01 00:00:00
        {log_record(31536001u), true},
        {log_record(1041379199u), true}, // 2049-12-31 23:59:59
        {log_record(1041379200u), false},
        {log_record(kMarch10, EVNT), true},
        {bad_start, false},
        {bad_end, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.JrwTimeStamp);
        EXPECT_EQ(c.accepted, legacyLogRecordAccepted(&c.record));
    }
}

using LegacyLogWriter = LegacyCard;

// Two records in the last minute of 2024 share hour file 365_23 in both mirrors, so each file
// holds both, in order. The third record falls in 2025 and creates the 2025 directories. The
// mtools paths use '/', while the FAT layer uses '\\'.
TEST_F(LegacyLogWriter, EachRecordIsAppendedToTheHourFileOfBothMirrors) {
    const S_LogRecord first = log_record(kLastSecondOf2024 - 59u);
    const S_LogRecord second = log_record(kLastSecondOf2024, EVNT, 36.5f, LOG_SYSTEM_EVENT_DOOR_OPEN);
    const S_LogRecord next_year = log_record(kFirstSecondOf2025);
    EXPECT_EQ(0u, saveLogRecord(&first));
    EXPECT_EQ(0u, saveLogRecord(&second));
    EXPECT_EQ(0u, saveLogRecord(&next_year));

    const std::string both = record_bytes(first) + record_bytes(second);
    for (const char* path : {"/2024A/365_23.kvg", "/2024B/365_23.kvg"}) {
        int code = -1;
        EXPECT_EQ(both, file_on_card(path, &code)) << path;
        EXPECT_EQ(0, code);
    }
    for (const char* path : {"/2025A/000_00.kvg", "/2025B/000_00.kvg"}) {
        int code = -1;
        EXPECT_EQ(record_bytes(next_year), file_on_card(path, &code)) << path;
    }
    // file_on_card has already synced the image, so fsck.fat sees the volume as the writer left
    // it.
    const ToolRun check = fsck(image_, spec_);
    EXPECT_EQ(0, check.code) << check.output;
    EXPECT_EQ(0u, gSdLogMirrorAFailures + gSdLogMirrorBFailures);
}

// The first record is refused for its time alone; after the card leaves service even a record
// inside the window is refused, and the root stays empty.
TEST_F(LegacyLogWriter, RefusedRecordsAndACardThatIsNoReadyFatVolumeWriteNothing) {
    const S_LogRecord too_early = log_record(31536000u);
    EXPECT_EQ(LEGACY_LOG_RECORD_REFUSED, saveLogRecord(&too_early));
    card_leaves_service();
    const S_LogRecord good = log_record(kMarch10);
    EXPECT_EQ(LEGACY_LOG_RECORD_REFUSED, saveLogRecord(&good));
    EXPECT_EQ((std::vector<std::string>{}), volume_.list("\\"));
}

TEST_F(LegacyLogWriter, OneFailingMirrorIsCountedAndToleratedBothFailingFailTheCard) {
    // A file where mirror A's year directory belongs: mirror A cannot be written.
    ASSERT_EQ(FX_SUCCESS, volume_.write_file("\\2024A", "not a directory"));
    const S_LogRecord r = log_record(kMarch10);
    // With only mirror A blocked, the save still returns 0, and mirror B holds the record.
    EXPECT_EQ(0u, saveLogRecord(&r));
    EXPECT_EQ(1u, gSdLogMirrorAFailures);
    EXPECT_EQ(0u, gSdLogMirrorBFailures);
    EXPECT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_READY), gSdCardState);
    int code = -1;
    EXPECT_EQ(record_bytes(r), file_on_card("/2024B/069_00.kvg", &code));

    // Mirror B is now blocked the same way. Mirror A fails again, so its count reaches 2, and the
    // save returns B's status.
    ASSERT_EQ(FX_SUCCESS, fx_file_delete(volume_.media(), "\\2024B\\069_00.kvg"));
    ASSERT_EQ(FX_SUCCESS, fx_directory_delete(volume_.media(), "\\2024B"));
    ASSERT_EQ(FX_SUCCESS, volume_.write_file("\\2024B", "not a directory either"));
    EXPECT_EQ(static_cast<std::uint32_t>(FX_NOT_DIRECTORY), saveLogRecord(&r));
    EXPECT_EQ(2u, gSdLogMirrorAFailures);
    EXPECT_EQ(1u, gSdLogMirrorBFailures);
    EXPECT_NE(0u, gMainSystemErrors & SYS_ERR_BIT_SD_CARD_SYSTEM);
    if constexpr (kAppEarlierRelease) {
        EXPECT_TRUE(legacyFatLogCardReady()); // the earlier release keeps its card and counts
        EXPECT_EQ(1u, mSdErrorCount);
    } else {
        EXPECT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_IO_ERROR), gSdCardState);
        EXPECT_FALSE(legacyFatLogCardReady());
    }
}

using LegacyLogLoader = LegacyCard;

// Each hour is read from mirror A when that file is present, otherwise from mirror B, so three
// hours of 60 records give 180. The file for day 070 belongs to the next day and is not read. The
// retrieval count reaches 24, one for each hour, although only three hours have files.
TEST_F(LegacyLogLoader, ADayIsLoadedHourByHourFromMirrorAOrElseFromMirrorB) {
    const std::vector<S_LogRecord> h00 = minutes(kMarch10, 60);
    const std::vector<S_LogRecord> h05 = minutes(kMarch10 + 5u * 3600u, 60);
    const std::vector<S_LogRecord> h23 = minutes(kMarch10 + 23u * 3600u, 60);
    put_hour_file("\\2024A\\069_00.kvg", h00);
    put_hour_file("\\2024B\\069_00.kvg", h00);
    put_hour_file("\\2024B\\069_05.kvg", h05);                           // mirror A of 05:00 is missing
    put_hour_file("\\2024A\\069_23.kvg", h23);                           // mirror B of 23:00 is missing
    put_hour_file("\\2024A\\070_00.kvg", minutes(kMarch10 + 86400u, 5)); // the next day

    load_day(kMarch10);
    EXPECT_EQ(LOGS_LOADED_OK, gLoadLogStatus);
    ASSERT_EQ(180u, gNumberOfLogRecordsInBuffer);
    const std::vector<std::uint32_t> times = loaded_times();
    EXPECT_EQ(kMarch10, times.front());
    // Hour 00 fills indexes 0 to 59, so index 60 is the first record of hour 05.
    EXPECT_EQ(kMarch10 + 5u * 3600u, times[60]);
    EXPECT_EQ(kMarch10 + 23u * 3600u + 59u * 60u, times.back());
    EXPECT_EQ(24u, gHourLogRecordsRetrieved);
}

TEST_F(LegacyLogLoader, AnHourCutInsideARecordIsTakenFromTheOtherMirrorOrFailsTheLoad) {
    const std::vector<S_LogRecord> h07 = minutes(kMarch10 + 7u * 3600u, 30);
    // Cutting 20 bytes leaves a partial last record in mirror A; the whole copy in mirror B is
    // taken instead, and all 30 records load.
    put_hour_file("\\2024A\\069_07.kvg", h07, 20); // mirror A ends inside its last record
    put_hour_file("\\2024B\\069_07.kvg", h07);
    load_day(kMarch10);
    EXPECT_EQ(LOGS_LOADED_OK, gLoadLogStatus);
    EXPECT_EQ(30u, gNumberOfLogRecordsInBuffer);

    put_hour_file("\\2024B\\069_07.kvg", h07, 1); // now both mirrors are cut
    // Preset to all ones, so the check below can only pass if the failed load wrote its own
    // status.
    gSdCardLastStatus = 0xFFFFFFFFu;
    load_day(kMarch10);
    EXPECT_EQ(ERROR_LOADING_LOGS, gLoadLogStatus);
    EXPECT_EQ(0u, gNumberOfLogRecordsInBuffer);
    // The card's error carries what the read found, the end of the file inside a record, not
    // the status of success.
    EXPECT_EQ(static_cast<std::uint32_t>(FX_END_OF_FILE), gSdCardLastStatus);
    EXPECT_NE(0u, gMainSystemErrors & SYS_ERR_BIT_SD_CARD_SYSTEM);
    if constexpr (!kAppEarlierRelease) {
        EXPECT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_IO_ERROR), gSdCardState);
    }
}

// Equal timestamps keep their file order, so the periodic STRT record at +36060 stays ahead of the
// EVNT record of the same second.
TEST_F(LegacyLogLoader, SortingOrdersByTimeAndKeepsTheFileOrderOfEqualTimes) {
    // Written out of order: an event record of the same second as a periodic one follows it.
    std::vector<S_LogRecord> h10 = {log_record(kMarch10 + 36120u), log_record(kMarch10 + 36060u),
                                    log_record(kMarch10 + 36060u, EVNT, 36.0f, LOG_SYSTEM_EVENT_DOOR_OPEN),
                                    log_record(kMarch10 + 36000u)};
    put_hour_file("\\2024A\\069_10.kvg", h10);
    load_day(kMarch10);
    SortLogRecords();
    ASSERT_EQ(4u, gNumberOfLogRecordsInBuffer);
    EXPECT_EQ((std::vector<std::uint32_t>{kMarch10 + 36000u, kMarch10 + 36060u, kMarch10 + 36060u,
                                          kMarch10 + 36120u}),
              loaded_times());
    EXPECT_EQ(STRT, gLogBuf[1].Start);
    EXPECT_EQ(EVNT, gLogBuf[2].Start);
}

// More records in a day than the day buffer holds: the hours that do not fit are not in the
// buffer, and the load says so instead of reporting the day as loaded. The card stays in service.
TEST_F(LegacyLogLoader, ADayBeyondTheBufferEndsInErrorWithTheHoursThatDidNotFitCounted) {
    // 20 hours of 100 records fill 2000 entries; the 21st hour of 100 does not fit, the last
    // hour of 48 still does (exactly 2048).
    for (std::uint32_t h = 0; h < 20u; ++h) {
        char path[32];
        // Hour files are named with the hour in two digits, as in 069_07.
        std::snprintf(path, sizeof(path), "\\2024A\\069_%02u.kvg", h);
        std::vector<S_LogRecord> r;
        for (std::uint32_t i = 0; i < 100u; ++i) {
            r.push_back(log_record(kMarch10 + h * 3600u + i * 30u));
        }
        put_hour_file(path, r);
    }
    std::vector<S_LogRecord> h20;
    for (std::uint32_t i = 0; i < 100u; ++i) {
        h20.push_back(log_record(kMarch10 + 20u * 3600u + i * 30u));
    }
    // After 20 hours the buffer holds 2000 records, so the next 100 would pass 2048; this hour is
    // the one counted as not kept. Hours 21 and 22 have no files.
    put_hour_file("\\2024A\\069_20.kvg", h20);
    // 2000 + 48 = 2048 fills the buffer exactly, so this later hour is still kept.
    put_hour_file("\\2024A\\069_23.kvg", minutes(kMarch10 + 23u * 3600u, 48));

    load_day(kMarch10);
    EXPECT_EQ(2048u, gNumberOfLogRecordsInBuffer);
    EXPECT_EQ(1u, gLogBufHoursNotKept);
    EXPECT_EQ(ERROR_LOADING_LOGS, gLoadLogStatus);
    EXPECT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_READY), gSdCardState);
}

TEST_F(LegacyLogLoader, NothingIsLoadedWhileTheCardIsNoReadyFatVolume) {
    // The file exists on the volume, so the empty buffer comes from the card state alone.
    put_hour_file("\\2024A\\069_00.kvg", minutes(kMarch10, 3));
    card_leaves_service();
    load_day(kMarch10);
    EXPECT_EQ(ERROR_LOADING_LOGS, gLoadLogStatus);
    EXPECT_EQ(0u, gNumberOfLogRecordsInBuffer);
}

TEST_F(LegacyLogLoader, AWholeDayFromTheWriterReadsBackInOrderWithProgress) {
    // One record every 7 minutes, minutes 0 to 1435 inclusive, gives 1435 / 7 + 1 = 206 records,
    // all on day 069. The last, at 23:55, is in hour file 069_23.
    for (std::uint32_t m = 0; m < 1440u; m += 7u) {
        const S_LogRecord r = log_record(kMarch10 + m * 60u);
        ASSERT_EQ(0u, saveLogRecord(&r));
    }
    PopulateTimeDateFromUtc(&gCurrentLogTimeStruct,
                            static_cast<std::int64_t>(kMarch10) + RTC_UNIX_SECONDS_AT_2017);
    // Progress starts from this value, and each loaded hour adds the step passed to
    // LoadLogRecords.
    mfCurrentProgress = 1.0f;
    LoadLogRecords(1, 5.0f);
    EXPECT_EQ(LOGS_LOADED_OK, gLoadLogStatus);
    EXPECT_EQ(206u, gNumberOfLogRecordsInBuffer);
    EXPECT_EQ(99u, gGenericProgressPercent); // 1 + 24 x 5, capped
}

} // namespace
} // namespace tlq::test
