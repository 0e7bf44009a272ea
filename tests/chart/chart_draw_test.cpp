// The chart drawn on the display for a known hour of the chart window, one 5-second slot a column
// at 1 h zoom, and its pixels checked against those columns: the background of each event, the
// red set-point marks and green temperature points at their rows, the axes and the dashed grid,
// the columns without a temperature painted plain, the last column clipped. Every expected pixel
// is worked out by hand from the layout (scale 34 to 38 degrees, 62.5 pixels a degree).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "chart/ChartColumns.h"
#include "tests/sdcard/chart_fixture.h"
#include "tests/ui/screens/screen_build.h"
#include "ui/screens/chart/ChartScreens.h"
#include "ui/screens/chart/ChartScreensInternal.h"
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

void show_hour();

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
        show_hour();
    }

    static std::uint16_t px(int x, int y) { return screen_frame()[static_cast<std::size_t>(y) * 800u + x]; }
};

// The chart screen built anew and shown as it opens (its newest-time label made on its first
// event), at the hour from kLo at 1 h zoom.
void show_hour() {
    ASSERT_EQ(25, build_all_screens());
    S_GraphTemp.Cache.screenInit = 0;
    tlqGr_X_NewestTimePromptCreated = false; // made again on the screens built anew
    mCurrentZoom = ZOOM_LEVEL_1_HR;
    tlqGr_LoTime = kLo;
    tlqGr_CenterTime = kLo + 1800u;
    tlqGr_HiTime = kLo + 3600u;
    updateGraphTemp();
    draw_screen(gx_widget_of(&GraphTempScreen));
}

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

// Contrast of two RGB565 colours as the eye reads it: the ratio of their relative luminances
// (sRGB), each plus 0.05; 1 for the same colour, 21 for black on white.
double contrast(std::uint16_t a, std::uint16_t b) {
    const auto luminance = [](std::uint16_t c) {
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        const double r = linear(((c >> 11) & 0x1F) / 31.0);
        const double g = linear(((c >> 5) & 0x3F) / 63.0);
        const double b = linear((c & 0x1F) / 31.0);
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast of a pixel of the rectangle against its top-left pixel (the background
// where no glyph reaches).
double strongest_contrast(int left, int top, int right, int bottom) {
    const std::uint16_t background = screen_frame()[static_cast<std::size_t>(top) * 800u + left];
    double best = 1.0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            best =
                std::max(best, contrast(background, screen_frame()[static_cast<std::size_t>(y) * 800u + x]));
        }
    }
    return best;
}

// The time of the window's right edge is the label that tells how recent the chart is: it is
// drawn in the colour of the other time labels and reads on the screen's dark background as they
// do (at least 4.5:1 between its glyphs and the background).
TEST_F(ChartDraw, TheRightEdgeTimeReadsAsTheOtherTimesDo) {
    ASSERT_TRUE(tlqGr_X_NewestTimePromptCreated);
    const GX_CHAR* text = nullptr;
    gx_prompt_text_get(&tlqGr_X_NewestTimePrompt, &text);
    EXPECT_STREQ("11:00", text);
    EXPECT_EQ(GraphTempScreen.GraphTempScreen_X_Tick_600.gx_prompt_normal_text_color,
              tlqGr_X_NewestTimePrompt.gx_prompt_normal_text_color);
    const GX_RECTANGLE& r = gx_widget_of(&tlqGr_X_NewestTimePrompt)->gx_widget_size;
    EXPECT_EQ(724, r.gx_rectangle_left);
    EXPECT_GE(strongest_contrast(r.gx_rectangle_left, r.gx_rectangle_top, r.gx_rectangle_right,
                                 r.gx_rectangle_bottom),
              4.5)
        << "the right edge's time";
    EXPECT_GE(strongest_contrast(644, 310, 713, 339), 4.5) << "the time label at x 644 to 713";
}

// A flat trace over the whole hour (one slot a column), the scale chosen from it, drawn.
class ChartFlatTrace : public ::testing::Test {
  protected:
    static void draw(float target, float actual) {
        blank_window_without_card();
        for (std::uint32_t c = 0; c < GRAPH_COLUMNS; ++c) {
            const std::uint32_t t = kLo + 5u * c;
            saveFullChartRecord((t - kChartStart) / 5u, t, 0, FILL, target, actual);
        }
        recalculateChartBounds(kChartStart, kChartNow);
        show_hour();
    }

    static std::string label(GX_PROMPT* prompt) {
        const GX_CHAR* text = nullptr;
        gx_prompt_text_get(prompt, &text);
        return text != nullptr ? text : "";
    }

    // The drawn columns (x 80 to 798) in which no pixel has the temperature's green.
    static int columns_without_the_temperature() {
        int missing = 0;
        for (int x = 80; x <= 798; ++x) {
            bool green = false;
            for (int y = 50; y <= 300 && !green; ++y) {
                green = screen_frame()[static_cast<std::size_t>(y) * 800u + x] == kGreen;
            }
            missing += green ? 0 : 1;
        }
        return missing;
    }

    static bool green_at(int x, int y) {
        return screen_frame()[static_cast<std::size_t>(y) * 800u + x] == kGreen;
    }
};

// A temperature on the bottom label of the scale (a whole step, the lowest value shown) is drawn
// in every column, on the rows just above the axis.
TEST_F(ChartFlatTrace, ATemperatureOnTheBottomLabelIsDrawnInEveryColumn) {
    // 37.0 under a set point of 37.6: 3 labels of half a degree from 37.0 (250 pixels a degree).
    draw(37.6f, 37.0f);
    EXPECT_EQ("37.0", label(&GraphTempScreen.GraphTempScreen_Y_Tick_250)) << "the bottom label";
    EXPECT_EQ("38.0", label(&GraphTempScreen.GraphTempScreen_Y_Tick_0));
    EXPECT_EQ(0, columns_without_the_temperature());
    EXPECT_TRUE(green_at(130, 299) && green_at(130, 298) && green_at(130, 297)) << "just above the axis";
    EXPECT_FALSE(green_at(130, 300)) << "the axis stays";
}

// A temperature on the top label is drawn in every column, on the top rows.
TEST_F(ChartFlatTrace, ATemperatureOnTheTopLabelIsDrawnInEveryColumn) {
    // 120.0 (a sensor at its top) under a set point of 25.0: 6 labels of 20 from 20, the top 120.
    draw(25.0f, 120.0f);
    EXPECT_EQ("20.0", label(&GraphTempScreen.GraphTempScreen_Y_Tick_250));
    EXPECT_EQ("120.0", label(&GraphTempScreen.GraphTempScreen_Y_Tick_0)) << "the top label";
    EXPECT_EQ(0, columns_without_the_temperature());
    EXPECT_TRUE(green_at(130, 51) && green_at(130, 52)) << "on the top rows";
}

} // namespace
} // namespace tlq::test
