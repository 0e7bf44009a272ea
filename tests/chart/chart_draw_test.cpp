// The chart drawn on the display for a known hour of the chart window, one 5-second slot a column
// at 1 h zoom, and its pixels checked against those columns: the background of each event, the
// red set-point marks and green temperature points at their rows, the axes and the dashed grid,
// the columns without a temperature painted plain, the last column clipped. Every expected pixel
// is worked out by hand from the layout (scale 34 to 38 degrees, 62.5 pixels a degree).
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "chart/ChartColumns.h"
#include "tests/sdcard/chart_fixture.h"
#include "tests/ui/screens/screen_build.h"
#include "ui/screens/chart/ChartScreens.h"
#include "ui/tables/TLQ_Gui_specifications.h"

namespace tlq::test {
namespace {

// The theme's colours in RGB565.
constexpr std::uint16_t kBlack = 0x0000;
constexpr std::uint16_t kBlue = 0x057D;   // door open
constexpr std::uint16_t kYellow = 0xFE20; // warning
constexpr std::uint16_t kRed = 0xF800;    // error, and the set point
constexpr std::uint16_t kGrey = 0x73CF;   // power off or on
constexpr std::uint16_t kLightGrey = 0xCE79;
constexpr std::uint16_t kGreen = 0x2444;

constexpr std::uint32_t kLo = kChartToday + 10u * 3600u; // the hour shown: 10:00 to 11:00

struct Band {
    std::uint32_t first, last; // columns
    std::uint32_t flags;       // kNoSlot: no slot at all
    float actual;
};
constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

// The hour, column by column (a slot at the start time of each column).
constexpr Band kBands[] = {
    {0, 99, 0, 36.5f},
    {100, 199, LOG_SYSTEM_EVENT_DOOR_OPEN, 35.0f},
    {200, 249, LOG_SYSTEM_EVENT_DOOR_OPEN | LOG_SYSTEM_WARNING_DOOR_OPEN, 34.5f},
    {250, 299, LOG_SYSTEM_EVENT_DOOR_OPEN | LOG_SYSTEM_ERROR_DOOR_OPEN, 34.2f},
    {300, 399, LOG_SYSTEM_POWER_OFF, 36.0f},
    {400, 449, kNoSlot, 0.0f},
    {450, 499, 0, std::numeric_limits<float>::quiet_NaN()}, // the sensor gave no temperature
    {500, 699, 0, 36.5f},
    {700, 719, LOG_SYSTEM_ERROR_OVER_TEMP, 36.5f},
};

class ChartDraw : public ::testing::Test {
  protected:
    void SetUp() override {
        blank_window_without_card();
        for (const Band& band : kBands) {
            for (std::uint32_t c = band.first; c <= band.last; ++c) {
                const std::uint32_t t = kLo + 5u * c;
                if (band.flags == kNoSlot) {
                    continue;
                }
                const float actual = c == 600 ? 37.9f : band.actual; // one peak
                saveFullChartRecord((t - kChartStart) / 5u, t, band.flags, FILL, 37.0f, actual);
            }
        }
        recalculateChartBounds(kChartStart, kChartNow);
        ASSERT_EQ(25, build_all_screens());
        mCurrentZoom = ZOOM_LEVEL_1_HR;
        tlqGr_LoTime = kLo;
        tlqGr_CenterTime = kLo + 1800u;
        tlqGr_HiTime = kLo + 3600u;
        updateGraphTemp();
        draw_screen(gx_widget_of(&GraphTempScreen));
    }

    static std::uint16_t px(int x, int y) { return screen_frame()[static_cast<std::size_t>(y) * 800u + x]; }
};

struct PixelCase {
    const char* what;
    int x, y;
    std::uint16_t colour;
};

TEST_F(ChartDraw, EachColumnShowsItsEventItsSetPointAndItsTemperature) {
    const PixelCase cases[] = {
        // Backgrounds (row 60 holds no grid): column c at x = 80 + c.
        {"normal", 130, 60, kBlack},
        {"door open", 230, 60, kBlue},
        {"door warning", 300, 60, kYellow},
        {"door alarm", 350, 60, kRed},
        {"power off", 430, 60, kGrey},
        {"no slot", 500, 60, kBlack},
        {"no temperature", 540, 60, kBlack},
        {"over-temperature alarm at x 798", 798, 60, kRed},
        // The set point 37.0 is 187 pixels up: a mark over rows 112 to 114.
        {"set point top", 130, 112, kRed},
        {"set point", 130, 113, kRed},
        {"set point bottom", 130, 114, kRed},
        {"above the set point", 130, 111, kBlack},
        {"below the set point", 130, 115, kBlack},
        {"set point on the door", 230, 113, kRed},
        // Temperatures: 36.5 at row 144, 35.0 at 238, 34.5 at 269, 34.2 at 288, 37.9 at 57; each
        // point three pixels high.
        {"36.5 top", 130, 143, kGreen},
        {"36.5", 130, 144, kGreen},
        {"36.5 bottom", 130, 145, kGreen},
        {"above 36.5", 130, 142, kBlack},
        {"below 36.5", 130, 146, kBlack},
        {"35.0 on the door", 230, 238, kGreen},
        {"above 35.0", 230, 236, kBlue},
        {"below 35.0", 230, 240, kBlue},
        {"34.5 on the warning", 300, 269, kGreen},
        {"34.2 on the alarm", 350, 288, kGreen},
        {"37.9", 680, 57, kGreen},
        {"below 37.9", 680, 59, kBlack},
        // Power off: both values are none; the set point sits on row 299, no temperature point.
        {"power off: set point on the no-value row", 430, 299, kRed},
        {"power off: no temperature", 430, 298, kGrey},
        {"power off: no set-point mark", 430, 113, kGrey},
        // Columns without a temperature and without an event are plain: no grid, no set point.
        {"no slot: no set point on row 299", 500, 299, kBlack},
        {"no slot: no major grid", 495, 114, kBlack},
        {"no temperature: no set-point mark", 540, 113, kBlack},
        {"no temperature: no vertical grid", 559, 285, kBlack},
    };
    for (const PixelCase& c : cases) {
        EXPECT_EQ(c.colour, px(c.x, c.y)) << c.what << " at " << c.x << "," << c.y;
    }
    EXPECT_NE(kRed, px(799, 60)) << "column 719 lies right of the plot window and is clipped";
}

TEST_F(ChartDraw, AxesAndTheDashedGridFollowTheScale) {
    // Five labels 34 to 38 with one minor line: major rows 114, 176, 239; minor rows 31 pixels
    // below the top and below each major row: 82, 145, 207, 270.
    const PixelCase cases[] = {
        {"Y axis top", 78, 51, kLightGrey},
        {"Y axis", 78, 200, kLightGrey},
        {"axes corner", 78, 300, kLightGrey},
        {"X axis", 79, 300, kLightGrey},
        {"X axis", 500, 300, kLightGrey},
        {"X axis end", 798, 300, kLightGrey},
        // Horizontal dashes in steps of 29 from x 78: a major line 8 pixels at 87..94 and 3 at
        // 104..106, a minor line only the 3.
        {"major dash start", 87, 176, kLightGrey},
        {"major dash end", 94, 176, kLightGrey},
        {"before the major dash", 86, 176, kBlack},
        {"after the major dash", 95, 176, kBlack},
        {"major short dash", 104, 176, kLightGrey},
        {"next step's dash", 116, 176, kLightGrey},
        {"major dash over the door", 205, 176, kLightGrey},
        {"minor short dash", 104, 82, kLightGrey},
        {"minor short dash end", 106, 82, kLightGrey},
        {"no long dash on a minor line", 87, 82, kBlack},
        {"after the minor dash", 107, 82, kBlack},
        {"minor under a major", 104, 207, kLightGrey},
        {"minor line 270", 104, 270, kLightGrey},
        {"no line at the top row", 90, 51, kBlack},
        // Vertical dashes at x 199 (over the door's columns): rows 289..282 and 272..270, then 29
        // rows higher.
        {"vertical dash", 199, 289, kLightGrey},
        {"vertical dash end", 199, 282, kLightGrey},
        {"below the vertical dash", 199, 290, kBlue},
        {"between the dashes", 199, 281, kBlue},
        {"vertical short dash", 199, 270, kLightGrey},
        {"vertical next step", 199, 260, kLightGrey},
        {"vertical dash over power off", 439, 285, kLightGrey},
    };
    for (const PixelCase& c : cases) {
        EXPECT_EQ(c.colour, px(c.x, c.y)) << c.what << " at " << c.x << "," << c.y;
    }
}

TEST_F(ChartDraw, TheLabelsNameTheScaleAndTheTimes) {
    const struct {
        GX_PROMPT* prompt;
        const char* text;
    } cases[] = {
        {&GraphTempScreen.GraphTempScreen_Y_Tick_0, "38.0"},
        {&GraphTempScreen.GraphTempScreen_Y_Tick_42, ""},
        {&GraphTempScreen.GraphTempScreen_Y_Tick_63, "37.0"},
        {&GraphTempScreen.GraphTempScreen_Y_Tick_125, "36.0"},
        {&GraphTempScreen.GraphTempScreen_Y_Tick_188, "35.0"},
        {&GraphTempScreen.GraphTempScreen_Y_Tick_250, "34.0"},
        {&GraphTempScreen.GraphTempScreen_X_Tick_120, "10:10"},
        {&GraphTempScreen.GraphTempScreen_X_Tick_600, "10:50"},
        {&GraphTempScreen.GraphTempScreen_X_Date_120, "23 Jul"},
        {&GraphTempScreen.GraphTempScreen_X_Date_240, ""},
    };
    for (const auto& c : cases) {
        const GX_CHAR* text = nullptr;
        gx_prompt_text_get(c.prompt, &text);
        EXPECT_STREQ(c.text, text) << gx_widget_of(c.prompt)->gx_widget_name;
    }
}

// An update while the SD Card Thread writes the cache changes neither the scale, nor the labels,
// nor the picture; the next one after the publication does.
TEST_F(ChartDraw, AnUpdateWhileTheCacheIsWrittenLeavesTheChartAsItWas) {
    const bool owner = beginChartCachePublication();
    const std::uint32_t t = kLo + 5u * 50u;
    saveFullChartRecord((t - kChartStart) / 5u, t, 0, FILL, 37.0f, 60.0f);
    GX_DRAW_STATISTICS before = {};
    gx_system_draw_statistics_get(&before);
    updateGraphTemp();
    gx_system_canvas_refresh();
    GX_DRAW_STATISTICS after = {};
    gx_system_draw_statistics_get(&after);
    const GX_CHAR* top = nullptr;
    gx_prompt_text_get(&GraphTempScreen.GraphTempScreen_Y_Tick_0, &top);
    EXPECT_STREQ("38.0", top);
    EXPECT_EQ(before.pixels_written, after.pixels_written) << "nothing drawn";
    endChartCachePublication(owner);

    updateGraphTemp();
    gx_system_canvas_refresh();
    gx_prompt_text_get(&GraphTempScreen.GraphTempScreen_Y_Tick_0, &top);
    EXPECT_STREQ("70.0", top) << "10 degrees a label from 30";
    EXPECT_EQ(kGreen, px(130, 113)) << "60.0, 187 pixels up";
}

} // namespace
} // namespace tlq::test
