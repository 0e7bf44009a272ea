// The earlier release's log export on the whole firmware: a range of two days of hour files (put
// on the card with mtools, as the earlier release lays them out) is staged by the SD Card Thread
// and written by the USB Thread as a CSV file straight under its name; the file read back from
// the drive with mtools.
#include <gtest/gtest.h>

#include <cstdio>

#include "clock/RtcCalendar.h"
#include "sdcard/SdCardExport.h"
#include "tests/earlier/earlier_fixture.h"
#include "usb/UsbExportWriter.h"
#include "usb/UsbService.h"
#include "ux_host_class_storage.h"

namespace tlq::test {
namespace {

// Records lie on whole minutes, so the range begins with the record of 22:01:00 and ends with the
// record of 02:00:00: 119 records on 1 July (22:01 to 23:59) and 121 on 2 July (00:00 to 02:00
// inclusive), 240 in all.
constexpr std::uint32_t kRangeFirst = kJuly1 + 22u * 3600u + 30u; // 22:00:30, 1 July
constexpr std::uint32_t kRangeLast = kJuly2 + 2u * 3600u;         // 02:00:00, 2 July

class EarlierExport : public EarlierUnit {
  protected:
    // A FAT card holding the minute records of 1 and 2 July 2026 in both mirrors.
    std::string card_with_two_days() {
        const std::string image = blank_card("card.img", kCard1GiB);
        EXPECT_EQ(0, run("mkfs.fat -F 32 " + quote(image)).code);
        for (const char* directory : {"/2026A", "/2026B"}) {
            EXPECT_TRUE(sim::usb_drive_mkdir(image, directory));
        }
        // 48 hours from midnight of 1 July: hour / 24 picks day 181 or 182 and hour % 24 the hour
        // of that day, so hour 25 becomes "182_01.kvg".
        for (std::uint32_t hour = 0; hour < 48u; ++hour) {
            std::string bytes;
            for (std::uint32_t minute = 0; minute < 60u; ++minute) {
                S_LogRecord r;
                // Each record falls on a whole minute with the two temperatures 37.0 and 36.9 and
                // no events, which is what each CSV row shows.
                AppLogRecordFill(&r, STRT, kJuly1 + hour * 3600u + minute * 60u, 37.0f, 36.9f, 0, 0);
                bytes.append(reinterpret_cast<const char*>(&r), sizeof(r));
            }
            char name[16];
            std::snprintf(name, sizeof(name), "%03u_%02u.kvg", 181u + hour / 24u, hour % 24u);
            const std::string local = dir.file(name);
            TempDir::write(local, bytes);
            // The same bytes go into both mirrors, so the export finds identical hour files
            // whichever mirror it reads.
            EXPECT_TRUE(sim::usb_drive_put(image, local, std::string("/2026A/") + name));
            EXPECT_TRUE(sim::usb_drive_put(image, local, std::string("/2026B/") + name));
        }
        return image;
    }
};

TEST_F(EarlierExport, ARangeAcrossMidnightGoesFromTheHourFilesToACsvFileOnTheDrive) {
    const std::string image = card_with_two_days();
    const std::string drive = dir.file("drive.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 16, 16));
    // The drive is plugged in from time 0, so it is mounted before the export starts at 30
    // seconds.
    sim::board().config().usb_plan = {sim::UsbPlugAction{0, drive}};
    FirmwareScenario s;
    s.run_for = 120 * kS;
    // The range is set in both seconds since 2017 and Unix seconds, and the request flag is raised
    // only after every field is set.
    s.at.push_back({30 * kS, [] {
                        gStartTimeJrwSeconds = kRangeFirst;
                        gEndTimeJrwSeconds = kRangeLast;
                        gStartTimeUtcSeconds =
                            static_cast<std::int64_t>(kRangeFirst) + RTC_UNIX_SECONDS_AT_2017;
                        gEndTimeUtcSeconds = static_cast<std::int64_t>(kRangeLast) + RTC_UNIX_SECONDS_AT_2017;
                        std::snprintf(gExportToUsbFileName, sizeof(gExportToUsbFileName), "EXPORT.CSV");
                        gIsNewUsbExportLogProcess = 1;
                    }});
    s.at_end = [] {
        report_value("percent", gGenericProgressPercent);
        report_value("exporting", gIsExportingData);
        report_value("staged", gNumLogRecordsInSdram);
        report_value("mounted", gIsUsbStickMounted);
        report_value("bot session",
                     g_ux_host_class_storage_bot_diagnostic.ux_host_class_storage_bot_session_storage);
    };
    // The clock starts at 00:10 on 3 July, so the whole range lies in the past when the export
    // runs.
    ASSERT_EQ(sim::BootEnd::Deadline, boot(std::move(s), image, kJuly2 + 86400u + 600u).end);
    // The drive is unplugged before mtools reads its image.
    sim::board().config().usb_plan.clear();
    sim::board().usb().remove();
    EXPECT_EQ(1, value("mounted"));
    EXPECT_EQ(1000, value("percent"));
    EXPECT_EQ(0, value("exporting"));
    EXPECT_EQ(240, value("staged"));
    EXPECT_EQ(0, value("bot session")) << "the earlier release's stack has no Bulk-Only session to activate";

    ASSERT_TRUE(sim::usb_drive_get(drive, "/EXPORT.CSV", dir.file("export.csv")));
    const std::string csv = TempDir::read(dir.file("export.csv"));
    const std::string columns =
        "Line, TimeStamp, Target Temp, Actual Temp, Door Events, Temperature Events, Power Events\r\n";
    EXPECT_NE(std::string::npos, csv.find("Serial Number 00001000\r\n")) << "the earlier release's defaults";
    // The time text ends in its own newline, as asctime text does, and the CRLF follows it.
    EXPECT_NE(std::string::npos, csv.find("Start of time range to copy: Wed Jul  1 22:00:30 2026\n\r\n"));
    EXPECT_NE(std::string::npos, csv.find("End of time range to copy:   Thu Jul  2 02:00:00 2026\n\r\n"));
    EXPECT_EQ(std::string::npos, csv.find("Storage:")) << "no store summary on the plain path";
    const std::size_t rows = csv.find(columns);
    ASSERT_NE(std::string::npos, rows);
    const std::string body = csv.substr(rows + columns.size());
    // Row 1 is the first whole minute at or after 22:00:30.
    EXPECT_EQ("   1, Wed Jul  1 22:01:00 2026, 37.0, 36.9, , , \r\n", body.substr(0, body.find('\n') + 1));
    // Searching back from size - 3 skips the final CRLF and finds the one before the last row; + 2
    // moves past it to the start of that row.
    EXPECT_EQ(" 240, Thu Jul  2 02:00:00 2026, 37.0, 36.9, , , \r\n",
              body.substr(body.rfind("\r\n", body.size() - 3) + 2));
    std::size_t lines = 0;
    // Every row ends in CRLF, so counting them counts the rows.
    for (std::size_t at = body.find("\r\n"); at != std::string::npos; at = body.find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(240u, lines);
}

} // namespace
} // namespace tlq::test
