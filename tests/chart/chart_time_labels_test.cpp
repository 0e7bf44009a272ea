// The time and date labels under the chart: a date only under the first label and where the day
// changes, and the time of the window's right edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/ChartColumns.h"
#include "chart/ChartGrid.h"
#include "tests/sdcard/chart_fixture.h"

namespace {

constexpr std::uint32_t kDay = 301536000u;                   // 2026-07-23 00:00 UTC, system time
constexpr std::uint32_t kNewYearsEve = kDay + 161u * 86400u; // 2026-12-31 00:00 UTC

struct LabelCase {
    const char* name;
    std::uint32_t first; // label times first + k x step
    std::uint32_t step;
    std::uint32_t right_edge;
    std::vector<std::string> times;
    std::vector<std::string> dates;
    const char* edge;
};

TEST(ChartTimeLabels, DatesShowWhereTheDayChanges) {
    const LabelCase cases[] = {
        {"one day",
         kDay + 2u * 3600u,
         7200u,
         kDay + 12u * 3600u,
         {" 2:00", " 4:00", " 6:00", " 8:00", "10:00"},
         {"23 Jul", "", "", "", ""},
         "12:00"},
        {"across midnight",
         kDay + 18u * 3600u,
         7200u,
         kDay + 28u * 3600u,
         {"18:00", "20:00", "22:00", " 0:00", " 2:00"},
         {"23 Jul", "", "", "24 Jul", ""},
         " 4:00"},
        {"into the new year",
         kNewYearsEve + 8u * 3600u,
         14400u,
         kNewYearsEve + 28u * 3600u,
         {" 8:00", "12:00", "16:00", "20:00", " 0:00"},
         {"31 Dec", "", "", "", " 1 Jan"},
         " 4:00"},
        {"minutes",
         kDay + 9u * 3600u + 10u * 60u,
         600u,
         kDay + 10u * 3600u + 5u * 60u,
         {" 9:10", " 9:20", " 9:30", " 9:40", " 9:50"},
         {"23 Jul", "", "", "", ""},
         "10:05"},
    };
    for (const LabelCase& c : cases) {
        for (std::uint32_t k = 0; k < 5; ++k) {
            tlqGr_X_GridLabelValues[k] = c.first + k * c.step;
        }
        tlqGr_HiTime = c.right_edge;
        fill_X_GridLabelTextArray();
        for (std::uint32_t k = 0; k < 5; ++k) {
            EXPECT_EQ(c.times[k], tlqGr_X_GridLabelText[k]) << c.name << " " << k;
            EXPECT_EQ(c.dates[k], tlqGr_X_GridLabelDateText[k]) << c.name << " " << k;
        }
        EXPECT_STREQ(c.edge, tlqGr_X_NewestTimeText) << c.name;
        EXPECT_EQ(5u, tlqGr_X_NumberOfGridLabels);
    }
}

// At 24 h the labels of a built chart are four hours apart; the last label is the window's right
// edge, not the newest data.
TEST(ChartTimeLabels, AtTwentyFourHoursTheLabelsAreFourHoursApart) {
    tlq::test::blank_window_without_card();
    mCurrentZoom = ZOOM_LEVEL_24_HR;
    setPixInfo();
    tlqGr_LoTime = kDay + 1800u;
    tlqGr_HiTime = kDay + 1800u + 86400u;
    tlqGr_CenterTime = kDay + 1800u + 43200u;
    ASSERT_TRUE(populateNewGraphData());
    fill_X_GridLabelTextArray();
    const std::vector<std::string> expected = {" 4:30", " 8:30", "12:30", "16:30", "20:30"};
    for (std::uint32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(expected[k], tlqGr_X_GridLabelText[k]) << k;
    }
    EXPECT_STREQ(" 0:30", tlqGr_X_NewestTimeText);
}

} // namespace
