// What the earlier release's screens decide differently: its service codes (471 erases the log,
// no SD card status, commissioning or qualification services), its export range (an end up to
// 5 s ahead of the clock, no retained-data or 90-day rule), its About line (the card's last
// format) and the chart's first view (the window's high bound, not the newest record).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "chart/ChartColumns.h"
#include "chart/ChartZoomPan.h"
#include "clock/RtcCalendar.h"
#include "core/AppRelease.h"
#include "sdcard/SdCardChartCache.h"
#include "ui/export/ExportRules.h"
#include "ui/screens/settings/AboutScreen.h"
#include "ui/service/ServiceCodeTable.h"

namespace tlq::test {
namespace {

static_assert(kAppEarlierRelease, "this program is built for the earlier release");

struct CodeCase {
    std::uint32_t code;
    E_ServiceCodeTarget target;
};

TEST(EarlierServiceCodes, FourSeventyOneErasesTheLogAndTheStoreServicesAreInvalid) {
    const CodeCase cases[] = {
        {471, SERVICE_TARGET_ERASE_LOG_RECORDS}, {467, SERVICE_TARGET_INVALID},
        {468, SERVICE_TARGET_INVALID},           {469, SERVICE_TARGET_INVALID},
        {470, SERVICE_TARGET_INVALID},           {472, SERVICE_TARGET_INVALID},
        {473, SERVICE_TARGET_INVALID},           {474, SERVICE_TARGET_INVALID},
        {480, SERVICE_TARGET_INVALID},           {485, SERVICE_TARGET_INVALID},
        {489, SERVICE_TARGET_INVALID},           {475, SERVICE_TARGET_CLOCK_REPORT},
        {478, SERVICE_TARGET_CLOCK_ACCURACY},    {501, SERVICE_TARGET_DOOR_1_CALIBRATION},
        {123, SERVICE_TARGET_UPDATE_FIRMWARE},   {750, SERVICE_TARGET_OPERATOR_CODE},
    };
    for (const CodeCase& c : cases) {
        EXPECT_EQ(c.target, serviceCodeFind(c.code)->Target) << c.code;
    }
    for (std::uint32_t i = 1; i < SERVICE_CODE_TABLE_ROWS; ++i) {
        EXPECT_LT(gServiceCodeTable[i - 1].Last, gServiceCodeTable[i].First) << i;
    }
}

TEST(EarlierExportRange, TheEndMayLieUpToFiveSecondsAheadAndNoNinetyDayRuleMovesTheStart) {
    const std::int64_t now = 1'800'000'000;
    EXPECT_EQ(DATA_LOG_EXPORT_RANGE_VALID, validateDataLogExportRangeAt(now - 3600, now + 5, now));
    EXPECT_EQ(DATA_LOG_EXPORT_END_IN_FUTURE, validateDataLogExportRangeAt(now - 3600, now + 6, now));
    EXPECT_EQ(DATA_LOG_EXPORT_RANGE_TOO_SHORT, validateDataLogExportRangeAt(now - 299, now, now));
    EXPECT_EQ(DATA_LOG_EXPORT_START_NOT_IN_PAST, validateDataLogExportRangeAt(now, now + 5, now));
    // A year back is kept: the export flow knows no retained bounds in this release.
    std::int64_t start = now - 365 * 86400;
    EXPECT_EQ(DATA_LOG_EXPORT_START_UNCHANGED, dataLogExportStartBoundary(&start, now, false, 0));
    EXPECT_EQ(now - 365 * 86400, start);
}

struct FormatCase {
    std::uint32_t status;
    std::uint32_t seconds2017;
    const char* text;
};

TEST(EarlierAbout, TheLastLineShowsTheLastFormatAndWhetherItsMarkerWasFound) {
    // 2026-07-01 13:45:30 UTC
    const std::uint32_t july1 = static_cast<std::uint32_t>(1782913530LL - RTC_UNIX_SECONDS_AT_2017);
    const FormatCase cases[] = {
        {0, july1, "OK fmt 2026-07-01:13:45"},
        {0x11, july1, "Bad fmt 2026-07-01:13:45"},
        {0, 0, "OK fmt unknown"},
        {2, 0, "Bad fmt unknown"},
    };
    for (const FormatCase& c : cases) {
        char text[64];
        appAboutFormatStatusText(text, sizeof(text), c.status, c.seconds2017);
        EXPECT_EQ(std::string(c.text), text) << c.status << " " << c.seconds2017;
    }
    char small[8];
    appAboutFormatStatusText(small, sizeof(small), 0, july1);
    EXPECT_EQ(std::string("OK fmt "), small); // cut, never overrun
}

TEST(EarlierChart, TheFirstViewEndsAtTheWindowsHighBoundNotAtTheNewestRecord) {
    const std::uint32_t newest = 299635200u;
    gChartDataSequence = 0;
    gChartHasRealData = 1;
    gChartNewestRealJrwTimeStamp = newest;
    gChartLogJrwTimeStamp_Hi = newest + 7200u; // two hours ahead, as the earlier window keeps it
    openGraphWindow();
    EXPECT_EQ(static_cast<std::int64_t>(newest) + 7200, tlqGr_HiTime);
    EXPECT_EQ(static_cast<std::int64_t>(newest) + 7200 - 43200, tlqGr_LoTime);
}

} // namespace
} // namespace tlq::test
