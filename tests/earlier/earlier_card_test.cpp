// The earlier release's log on the whole firmware: the erase of all log records formats the card
// as a FAT volume with its marker file (checked with fsck.fat), the minute records then go to the
// hour files of both mirrors across midnight (read back with mtools), the chart window is rebuilt
// at midnight and loaded from the hour files at the next power-on, then follows the records logged
// after it, and a card that is no FAT volume, or whose format fails, leaves the unit running
// without a log.
#include <gtest/gtest.h>

#include "sdcard/SdCardChartCache.h"
#include "tests/earlier/earlier_fixture.h"

namespace tlq::test {
namespace {

constexpr std::uint32_t kFiveToMidnight = kJuly2 - 300u;
constexpr sim::Nanos kEraseAt = 20 * kS;

FirmwareScenario erase_scenario(sim::Nanos run_for) {
    FirmwareScenario s;
    s.run_for = run_for;
    s.at.push_back({kEraseAt, [] { gIsEraseAllLogRecords = 1; }});
    s.at_end = [] {
        report_unit();
        report_value("next_reload", gNextFullReloadJrwTimeStamp);
        report_value("window_start", gChartWindowStartJrwTimeStamp);
        report_value("chart_lo", gChartLogJrwTimeStamp_Lo);
        report_value("chart_sequence", gChartDataSequence);
    };
    return s;
}

// The minute records of [first, last] in the hour file of both mirrors, in order.
void expect_minute_records(const std::string& image, const std::string& file, std::uint32_t first,
                           std::uint32_t last) {
    const std::vector<S_LogRecord> a = hour_file_records(image, "/2026A/" + file);
    const std::vector<S_LogRecord> b = hour_file_records(image, "/2026B/" + file);
    ASSERT_EQ((last - first) / 60u + 1u, a.size()) << file;
    ASSERT_EQ(a.size(), b.size()) << file;
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0, std::memcmp(&a[i], &b[i], sizeof(S_LogRecord))) << "the mirrors hold the same records";
        EXPECT_EQ(STRT, a[i].Start);
        EXPECT_EQ(ENDR, a[i].End);
        EXPECT_EQ(first + 60u * i, a[i].JrwTimeStamp);
    }
}

TEST_F(EarlierUnit, AnEraseFormatsTheCardAndTheLogGoesOnInHourFilesAcrossMidnightAndIntoTheChart) {
    const std::string image = blank_card("card.img", kCard4GiB);
    ASSERT_EQ(sim::BootEnd::Deadline,
              boot(erase_scenario(12 * 60 * kS - 5 * kS), image, kFiveToMidnight).end);

    // Formatted, the marker written and found, the attempt saved in both configuration copies.
    EXPECT_EQ(1000, value("percent"));
    EXPECT_EQ(0, value("format_status"));
    EXPECT_EQ(1, value("available"));
    for (const char* copy : {"copy0", "copy1"}) {
        SCOPED_TRACE(copy);
        EXPECT_EQ(0, value(std::string(copy) + "_fmt_status"));
        EXPECT_GE(value(std::string(copy) + "_fmt_time"), kFiveToMidnight + 20);
        EXPECT_LE(value(std::string(copy) + "_fmt_time"), kFiveToMidnight + 60); // the format takes its time
    }
    const ToolRun check = run("fsck.fat -n " + quote(image));
    EXPECT_EQ(0, check.code) << check.output;
    EXPECT_EQ(3751936u, boot_sector_u32(image, 32)); // total sectors
    EXPECT_EQ(1u, boot_sector_u32(image, 16, 1));    // one FAT
    EXPECT_EQ(512u, boot_sector_u32(image, 11, 2));  // bytes per sector
    EXPECT_EQ(1u, boot_sector_u32(image, 13, 1));    // sectors per cluster
    TempDir out;
    EXPECT_TRUE(sim::usb_drive_get(image, "/kvsdfmt.txt", out.file("marker")));

    // The minute records from the first after the format to the last of the run, 1 July (day 181)
    // and 2 July (day 182) 2026.
    expect_minute_records(image, "181_23.kvg", kJuly2 - 240u, kJuly2 - 60u);
    expect_minute_records(image, "182_00.kvg", kJuly2, kJuly2 + 360u);

    // Midnight rebuilt and reloaded the window: it starts 29 days before 2 July, its next rebuild
    // is at the next midnight, and it holds the records of the last minutes of 1 July.
    EXPECT_EQ(kJuly2 - 29u * 86400u, value("window_start"));
    EXPECT_EQ(kJuly2 + 86400u, value("next_reload"));
    EXPECT_EQ(kJuly2 - 240u, value("chart_lo"));

    // The next power-on, a minute later (00:08), loads the window from the hour files; the minute
    // record the unit logs next (00:09) is in the window 30 seconds later.
    sim::board().config().world_time_at_power_on = 13 * 60 * kS;
    FirmwareScenario again;
    again.run_for = 90 * kS;
    again.at.push_back({30 * kS, [] { report_value("sequence_at_0830", gChartDataSequence); }});
    again.at_end = [] {
        uint32_t records = 0;
        for (uint32_t slot = 0; slot <= CHART_END_SLOT; ++slot) {
            records +=
                tlqGr_Data[slot].EventType == FILL && tlqGr_Data[slot].EventFlags != LOG_SYSTEM_FUTURE_DATA;
        }
        report_value("placed", records);
        report_value("load", gLoadChartLogsStatus);
        report_value("loaded", gIsInitialChartLoadComplete);
        report_value("chart_lo", gChartLogJrwTimeStamp_Lo);
        report_value("minute_0005",
                     tlqGr_Data[(kJuly2 + 300u - gChartWindowStartJrwTimeStamp) / 5u].JrwTimeStamp);
        const S_ChartRecord& logged = tlqGr_Data[(kJuly2 + 540u - gChartWindowStartJrwTimeStamp) / 5u];
        report_value("minute_0009", logged.JrwTimeStamp);
        report_value("minute_0009_flags", logged.EventFlags);
        report_value("minute_0009_tag", logged.EventType);
        report_value("newest", gChartNewestRealJrwTimeStamp);
        report_value("sequence", gChartDataSequence);
        report_value("seconds", gSeconds2017);
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(std::move(again), image).end);
    EXPECT_EQ(LOAD_COMPLETE, value("load"));
    EXPECT_EQ(1, value("loaded"));
    EXPECT_EQ(kJuly2 - 240u, value("chart_lo"));
    EXPECT_EQ(kJuly2 + 300u, value("minute_0005"));
    EXPECT_GE(value("placed"), 11); // the minute records (and this boot's power records)
    // The chart follows the log: the record of 00:09, logged after the power-on's load, is in the
    // window (not a blank slot of that time) at 00:09:30, and it is the newest.
    ASSERT_LT(value("seconds"), kJuly2 + 600);
    EXPECT_EQ(kJuly2 + 540u, value("minute_0009"));
    EXPECT_EQ(FILL, value("minute_0009_tag"));
    EXPECT_NE(LOG_SYSTEM_FUTURE_DATA, value("minute_0009_flags"));
    EXPECT_EQ(kJuly2 + 540u, value("newest"));
    // Each load is published: the chart screens see the window change, and never mid-load.
    EXPECT_EQ(0, value("sequence") & 1);
    EXPECT_EQ(0, value("sequence_at_0830") & 1);
    EXPECT_GT(value("sequence"), value("sequence_at_0830"));
}

struct SizeCase {
    std::uint32_t card;
    std::uint32_t volume;
};

// The volume is never larger than the card: a card below 3,751,936 sectors is formatted to its
// own size (as the earlier release's fixed size would describe sectors the card does not have).
TEST_F(EarlierUnit, TheEraseFormatsAVolumeOfAtMost3751936SectorsAndNeverMoreThanTheCard) {
    const SizeCase cases[] = {{kCard1GiB, kCard1GiB}, {kCard4GiB, 3751936u}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.card);
        const std::string image = blank_card("card" + std::to_string(c.card) + ".img", c.card);
        ASSERT_EQ(sim::BootEnd::Deadline, boot(erase_scenario(90 * kS), image, kJuly1).end);
        EXPECT_EQ(1000, value("percent"));
        EXPECT_EQ(c.volume, boot_sector_u32(image, 32));
        const ToolRun check = run("fsck.fat -n " + quote(image));
        EXPECT_EQ(0, check.code) << check.output;
    }
}

struct NoLogCase {
    const char* name;
    bool card;
    bool write_protected;
    bool erase;
};

// Without a FAT volume (no card, a blank card, a card whose format fails) the unit starts, runs
// its threads with the watchdog and counts every record it could not write, instead of stopping
// at the media's error hook.
TEST_F(EarlierUnit, ACardThatIsNoFatVolumeOrFailsItsFormatLeavesTheUnitRunningWithoutALog) {
    const NoLogCase cases[] = {
        {"no card", false, false, false},
        {"blank card", true, false, false},
        {"format fails", true, true, true},
    };
    for (const NoLogCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image =
            c.card ? blank_card(std::string(c.name) + ".img", kCard1GiB, c.write_protected) : "";
        FirmwareScenario s = erase_scenario(4 * 60 * kS);
        if (!c.erase) {
            s.at.clear();
        }
        ASSERT_EQ(sim::BootEnd::Deadline, boot(std::move(s), image, kJuly1).end);
        EXPECT_EQ(POWER_ON_ALL_OK, value("power_on"));
        EXPECT_EQ(1, value("watchdog"));
        EXPECT_EQ(0, value("available"));
        EXPECT_NE(0, value("sys_errors") & SYS_ERR_BIT_SD_CARD_SYSTEM);
        // The power records and at least three minute records were counted as not written.
        EXPECT_GE(value("card_errors"), 5);
        EXPECT_GE(value("completed"), 5);
        // A minute record no hour file took does not load the chart again (which would blank
        // today's day of a card that has gone): the window was published once, at start-up.
        EXPECT_EQ(2, value("chart_sequence"));
        if (c.erase) {
            EXPECT_EQ(901, value("percent"));
            EXPECT_NE(0, value("copy0_fmt_status"));
            EXPECT_EQ(value("copy0_fmt_status"), value("copy1_fmt_status"));
            EXPECT_NE(0, value("format_status"));
        }
    }
}

} // namespace
} // namespace tlq::test
