// Pictures of the chart on a unit with 31 days of history, taken the way an operator gets there:
// opened at the newest 12 hours, then by taps on its buttons and plot areas a day with a door
// alarm, a sensor fault, an over-temperature warning and a power cut at each zoom level, and the
// oldest day; the waiting screen while the chart cache loads, and the chart of a card that holds
// nothing yet. With TLQ_SCREENS_UPDATE=1 they are written to docs/images/chart/, otherwise to the
// test's build folder. Each picture is checked for what it must show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "chart_scenario.h"
#include "picture_files.h"
#include "core/AppVariables.h"

namespace {

using chart_test::area;
using chart_test::Card;
using chart_test::tap;
using chart_test::view;
using hmi_test::note;
using hmi_test::note_text;
using hmi_test::on_gui;
using hmi_test::reported_text;
using hmi_test::shown_name;
using hmi_test::wait_ms;
using sim::kSecond;
using tlq::test::reported;

constexpr std::uint32_t kDay = 86400u;
constexpr std::uint32_t kHour = 3600u;
// The UTC day of the history with a door opened long enough for its warning and alarm (09:00),
// a sensor without a reading (03:17), an over-temperature warning (13:30) and a power cut (14:00
// to 16:00): 7 days and 12 hours before the clock at power-on.
constexpr std::uint32_t kEventDay = chart_test::kPowerOnTime - 7u * kDay - 12u * kHour;

std::string picture_folder() {
    return std::getenv("TLQ_SCREENS_UPDATE") != nullptr ? std::string(TLQ_REPO_DIR) + "/docs/images/chart/"
                                                        : std::string(TLQ_TEST_OUTPUT_DIR) + "/";
}

// Pixels of the plot (x 80 to 798, rows 51 to 299) by colour.
std::map<std::uint16_t, int> plot_colours() {
    std::map<std::uint16_t, int> count;
    for (int y = 51; y <= 299; ++y) {
        for (int x = 80; x <= 798; ++x) {
            ++count[sim::board().lcd().pixel(x, y)];
        }
    }
    return count;
}

constexpr std::uint16_t kBlue = 0x057D;
constexpr std::uint16_t kYellow = 0xFE20;
constexpr std::uint16_t kRed = 0xF800;
constexpr std::uint16_t kGrey = 0x73CF;
constexpr std::uint16_t kGreen = 0x2444;

// Saves the panel as `name`.png and notes the plot's pixels of each event colour and of the
// temperature trace.
void picture(const std::string& name) {
    wait_ms(100); // the panel takes the new frame at its next frame start
    std::string error;
    if (!sim::board().lcd().save_png(picture_folder() + name + ".png", &error)) {
        note_text("save_error", error);
    }
    auto colours = plot_colours();
    note(name + "_blue", colours[kBlue]);
    note(name + "_yellow", colours[kYellow]);
    note(name + "_red", colours[kRed]);
    note(name + "_grey", colours[kGrey]);
    note(name + "_green", colours[kGreen]);
    note_text(name + "_screen", shown_name());
    const chart_test::View v = view();
    note(name + "_level", v.level);
    note(name + "_lo", v.lo);
    note(name + "_hi", v.hi);
}

// The unit's model, so that the header reads as on a configured unit; the home screen shows it
// in the header on its next refresh.
void configure_model() {
    on_gui([] { gRamConfig.Sys_ModelNumber = 8; }); // "TLQ14-2"
    wait_ms(1100);
}

TEST(ChartPictures, EveryZoomLevelOfADayWithEventsAndTheOldestDay) {
    const std::string r = chart_test::boot(Card::History, 120 * kSecond, [] {
        chart_test::wait_for_chart_cache();
        configure_model();
        chart_test::open_chart();
        wait_ms(300);
        picture("chart-opened-12h");

        // 24 hours, panned back to the day of the events.
        tap(chart_test::kZoomOut);
        while (view().lo > kEventDay && view().screen == "GraphTempScreen") {
            tap(chart_test::kPanLeft);
        }
        picture("chart-24h");
        tap(area(2)); // 04:00 to 16:00
        picture("chart-12h");
        tap(area(3)); // 08:00 to 14:00
        picture("chart-6h");
        tap(area(1)); // 07:30 to 10:30
        picture("chart-3h");
        tap(area(3)); // 08:30 to 09:30
        picture("chart-1h");

        tap(chart_test::kZoomOut);
        tap(chart_test::kZoomOut);
        tap(chart_test::kZoomOut);
        tap(chart_test::kZoomOut);
        int taps = 0;
        while (chart_test::button_image(&GraphTempScreen.GraphTempScreen_TaskBtn5) != 0 && taps < 80) {
            tap(chart_test::kPanLeft);
            ++taps;
        }
        picture("chart-oldest-day");
        note("oldest", gChartLogJrwTimeStamp_Lo);

        tap(chart_test::kLegend);
        picture("chart-legend");
    });
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    struct Expected {
        const char* name;
        E_ZoomLevel level;
        std::uint32_t lo;       // 0: not checked
        int blue, yellow, grey; // 1: shown, 0: not shown, -1: either
    };
    const Expected pictures[] = {
        {"chart-opened-12h", ZOOM_LEVEL_12_HR, 0, 1, 0, 0},
        {"chart-24h", ZOOM_LEVEL_24_HR, kEventDay, 1, 1, 1},
        {"chart-12h", ZOOM_LEVEL_12_HR, kEventDay + 4 * kHour, 1, 1, 1},
        {"chart-6h", ZOOM_LEVEL_6_HR, kEventDay + 8 * kHour, 1, 1, 0},
        {"chart-3h", ZOOM_LEVEL_3_HR, kEventDay + 7 * kHour + 1800, 1, 1, 0},
        {"chart-1h", ZOOM_LEVEL_1_HR, kEventDay + 8 * kHour + 1800, 1, 1, 0},
        {"chart-oldest-day", ZOOM_LEVEL_24_HR, 0, 1, -1, -1},
    };
    for (const Expected& p : pictures) {
        const std::string n = p.name;
        EXPECT_EQ(reported_text(r, n + "_screen"), "GraphTempScreen") << n;
        EXPECT_EQ(reported(r, n + "_level"), p.level) << n;
        if (p.lo != 0) {
            EXPECT_EQ(reported(r, n + "_lo"), p.lo) << n;
        }
        const auto shown = [&](const char* colour, int expected) {
            if (expected >= 0) {
                EXPECT_EQ(reported(r, n + colour) > 0, expected == 1) << n << colour;
            }
        };
        shown("_blue", p.blue);
        shown("_yellow", p.yellow);
        shown("_grey", p.grey);
        EXPECT_GT(reported(r, n + "_green"), 100) << n << ": the temperature";
        EXPECT_GT(reported(r, n + "_red"), 700) << n << ": the set point, and alarms";
    }
    EXPECT_GT(reported(r, "chart-1h_red"), reported(r, "chart-opened-12h_red") + 3000) << "the door alarm";
    EXPECT_LE(reported(r, "chart-oldest-day_lo"), reported(r, "oldest") + 12 * kHour);
    EXPECT_GE(reported(r, "chart-oldest-day_lo"), reported(r, "oldest"));
    EXPECT_EQ(reported_text(r, "chart-legend_screen"), "GraphTempLegendScreen");
}

// While the chart cache loads the chart waits on its loading screen. A card commissioned just now
// holds nothing but this power-on's records: the 12 hours up to them without a temperature, on a
// scale of 0 to 100.
TEST(ChartPictures, WhileTheCacheLoadsAndWithAnEmptyCache) {
    const std::string loading = chart_test::boot(Card::History, 10 * kSecond, [] {
        while (p_window_root == nullptr || gLoadChartLogsStatus == LOAD_CHART_LOGS_IDLE) {
            tx_thread_sleep(1);
        }
        on_gui([] { appMainDatalogWait(); });
        wait_ms(20);
        note("loading", gLoadChartLogsStatus != LOAD_COMPLETE && gIsInitialChartLoadComplete == 0);
        std::string error;
        if (!sim::board().lcd().save_png(picture_folder() + "chart-loading.png", &error)) {
            note_text("save_error", error);
        }
        note_text("screen", shown_name());
    });
    EXPECT_EQ(reported_text(loading, "save_error"), "(missing)") << loading;
    EXPECT_EQ(reported(loading, "loading"), 1);
    EXPECT_EQ(reported_text(loading, "screen"), "LoadGrphDataMsg");

    const std::string empty = chart_test::boot(Card::Empty, 20 * kSecond, [] {
        chart_test::wait_for_chart_cache();
        configure_model();
        chart_test::open_chart();
        wait_ms(300);
        picture("chart-empty");
        note("clock", gSeconds2017);
        const GX_CHAR* top = nullptr;
        on_gui([&top] { gx_prompt_text_get(&GraphTempScreen.GraphTempScreen_Y_Tick_0, &top); });
        note_text("top_label", top != nullptr ? top : "(none)");
        // The label is drawn whole: its first digit lies left of x 20.
        int first_digit = 0;
        for (int y = 36; y <= 65; ++y) {
            for (int x = 4; x < 20; ++x) {
                first_digit += sim::board().lcd().pixel(x, y) == 0xF79E; // the labels' white
            }
        }
        note("first_digit_pixels", first_digit);
    });
    EXPECT_EQ(reported_text(empty, "chart-empty_screen"), "GraphTempScreen") << empty;
    EXPECT_EQ(reported(empty, "chart-empty_hi") - reported(empty, "chart-empty_lo"), 43200);
    EXPECT_LE(reported(empty, "clock") - reported(empty, "chart-empty_hi"), 5);
    EXPECT_EQ(reported(empty, "chart-empty_green"), 0);
    EXPECT_EQ(reported_text(empty, "top_label"), "100.0");
    EXPECT_GT(reported(empty, "first_digit_pixels"), 10) << "the label of 100 is not clipped";
}

// Contrast of two RGB565 colours as the eye reads it (relative luminances in sRGB, each plus 0.05).
double contrast(std::uint16_t a, std::uint16_t b) {
    const auto luminance = [](std::uint16_t c) {
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(((c >> 11) & 0x1F) / 31.0) + 0.7152 * linear(((c >> 5) & 0x3F) / 63.0) +
               0.0722 * linear((c & 0x1F) / 31.0);
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A chamber held at 37.0 under a set point of 37.5 for the 12 hours shown: the scale's bottom label
// is 37.0, and the temperature, lying on it, is drawn in every column just above the axis; the
// time of the window's right edge reads on the dark screen. The picture goes to
// docs/images/flows/ (with TLQ_SCREENS_UPDATE=1).
TEST(ChartPictures, AFlatTemperatureOnTheBottomLabel) {
    const std::string r = chart_test::boot(Card::Flat, 20 * kSecond, [] {
        chart_test::wait_for_chart_cache();
        configure_model();
        chart_test::open_chart();
        wait_ms(400);
        std::string error;
        if (!sim::board().lcd().save_png(hmi_test::picture_path("flows", "chart-flat-on-the-bottom-label"),
                                         &error)) {
            note_text("save_error", error);
        }
        note_text("screen", shown_name());
        const GX_CHAR* bottom = nullptr;
        const GX_CHAR* top = nullptr;
        int missing = 0;
        int with_temperature = 0;
        on_gui([&] {
            gx_prompt_text_get(&GraphTempScreen.GraphTempScreen_Y_Tick_250, &bottom);
            gx_prompt_text_get(&GraphTempScreen.GraphTempScreen_Y_Tick_0, &top);
            // Every drawn column that holds a temperature shows it.
            for (std::uint32_t c = 0; c < GRAPH_DRAWN_COLUMNS; ++c) {
                if (!(tlqGr_PixelCol[c].ActualVal > 5.0f)) {
                    continue;
                }
                ++with_temperature;
                bool green = false;
                for (int y = 50; y <= 300 && !green; ++y) {
                    green = sim::board().lcd().pixel(80 + static_cast<int>(c), y) == kGreen;
                }
                missing += green ? 0 : 1;
            }
        });
        note_text("bottom_label", bottom != nullptr ? bottom : "(none)");
        note_text("top_label", top != nullptr ? top : "(none)");
        note("with_temperature", with_temperature);
        note("without_trace", missing);
        // The right edge's time: its glyphs against the background at the label's corner.
        const std::uint16_t background = sim::board().lcd().pixel(724, 310);
        double best = 1.0;
        for (int y = 310; y <= 339; ++y) {
            for (int x = 724; x <= 793; ++x) {
                best = std::max(best, contrast(background, sim::board().lcd().pixel(x, y)));
            }
        }
        note("right_edge_contrast_x100", static_cast<std::uint32_t>(best * 100.0));
    });
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    EXPECT_EQ(reported_text(r, "screen"), "GraphTempScreen") << r;
    EXPECT_EQ(reported_text(r, "bottom_label"), "37.0");
    EXPECT_EQ(reported_text(r, "top_label"), "38.0");
    EXPECT_GE(reported(r, "with_temperature"), 700);
    EXPECT_EQ(reported(r, "without_trace"), 0) << "columns whose temperature is not drawn";
    EXPECT_GE(reported(r, "right_edge_contrast_x100"), 450) << "the right edge's time against the background";
}

} // namespace
