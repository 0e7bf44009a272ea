// The chart screen on whole-firmware boots of a unit with 31 days of history: it opens at the
// 12 hours ending at the newest data, follows each new record within a timer period, zooms and
// pans by taps on its buttons and plot areas, takes the review command word, shows its legend and
// comes back to the same window, and returns home five minutes after its last button.
#include <gtest/gtest.h>

#include <string>

#include "chart/ChartZoomPan.h"
#include "chart_scenario.h"

namespace {

using chart_test::area;
using chart_test::Card;
using chart_test::open_chart;
using chart_test::tap;
using chart_test::view;
using chart_test::View;
using hmi_test::note;
using hmi_test::note_text;
using hmi_test::now_ms;
using hmi_test::on_gui;
using hmi_test::reported_text;
using hmi_test::shown_name;
using hmi_test::wait_ms;
using sim::kSecond;
using tlq::test::reported;

constexpr std::uint32_t kHour = 3600u;

void note_view(const std::string& key, const View& v) {
    note(key + "_level", v.level);
    note(key + "_lo", v.lo);
    note(key + "_hi", v.hi);
    note(key + "_follow", v.follow);
    note(key + "_newest", v.newest);
    note(key + "_oldest", v.oldest);
    note_text(key + "_screen", v.screen);
}

long long span(const std::string& r, const std::string& key) {
    return reported(r, key + "_hi") - reported(r, key + "_lo");
}
long long centre(const std::string& r, const std::string& key) {
    return reported(r, key + "_lo") + span(r, key) / 2;
}

// Sleeps the script until `ms` after the boot started.
void until_ms(unsigned ms) {
    if (ms > now_ms()) {
        wait_ms(ms - now_ms());
    }
}

TEST(ChartScreen, OpensAtTheNewestTwelveHoursAndFollowsEachNewRecord) {
    const std::string r = chart_test::boot(Card::History, 150 * kSecond, [] {
        chart_test::wait_for_chart_cache();
        open_chart();
        wait_ms(300);
        note_view("opened", view());
        chart_test::watch_timer(gx_widget_of(&GraphTempScreen));
        // The next records the unit logs: the chart's next timer event, within its period, moves
        // the window to each, and the plot is drawn again.
        for (int i = 0; i < 2; ++i) {
            std::uint32_t drawn = 0;
            on_gui([&drawn] {
                GX_DRAW_STATISTICS s = {};
                gx_system_draw_statistics_get(&s);
                drawn = s.refresh_passes;
            });
            const std::uint32_t newest = chart_test::wait_for_next_record();
            const sim::Nanos placed = sim::clock().now();
            chart_test::mark();
            while (view().hi != newest && sim::clock().now() - placed < sim::kSecond) {
                tx_thread_sleep(1);
            }
            const std::string n = std::to_string(i);
            chart_test::TimerEvent moving;
            long long moving_us = 0;
            if (chart_test::first_timer_event_after_mark(&moving, &moving_us)) {
                note("moving_us_" + n, moving_us);
                note("moving_hi_" + n, moving.hi_after);
            }
            note_view("record_" + n, view());
            note("record_newest_" + n, newest);
            wait_ms(50);
            on_gui([&drawn, n] {
                GX_DRAW_STATISTICS s = {};
                gx_system_draw_statistics_get(&s);
                note("redrawn_" + n, s.refresh_passes > drawn);
            });
        }
    });
    EXPECT_EQ(reported_text(r, "opened_screen"), "GraphTempScreen") << r;
    EXPECT_EQ(reported(r, "opened_level"), ZOOM_LEVEL_12_HR);
    EXPECT_EQ(span(r, "opened"), 43200);
    EXPECT_EQ(reported(r, "opened_hi"), reported(r, "opened_newest"));
    EXPECT_GE(reported(r, "opened_hi"), chart_test::kPowerOnTime - 60);
    EXPECT_EQ(reported(r, "opened_follow"), 1);
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        // The first timer event after the record was placed moved the window to it.
        EXPECT_LE(reported(r, "moving_us_" + n), chart_test::within_period_us(200)) << n;
        EXPECT_EQ(reported(r, "moving_hi_" + n), reported(r, "record_newest_" + n)) << n;
        EXPECT_EQ(reported(r, "record_" + n + "_hi"), reported(r, "record_newest_" + n)) << n;
        EXPECT_EQ(span(r, "record_" + n), 43200) << n;
        EXPECT_EQ(reported(r, "record_" + n + "_level"), ZOOM_LEVEL_12_HR) << n;
        EXPECT_EQ(reported(r, "redrawn_" + n), 1) << n;
    }
}

// New data while the operator has panned away: the window stays where it is, but the actions are
// planned again and the buttons shown for them (here pan right, whose button the test had blanked).
TEST(ChartScreen, NewDataWhilePannedAwayKeepsTheWindowAndPlansAgain) {
    const std::string r = chart_test::boot(Card::History, 150 * kSecond, [] {
        chart_test::wait_for_chart_cache();
        open_chart();
        wait_ms(300);
        tap(chart_test::kPanLeft);
        note_view("panned", view());
        on_gui([] {
            tlqGr_ZoomPan[ZOOM_PAN_ACTION_PAN_RIGHT].IsPossible = ZP_NOT_POSSIBLE;
            gx_pixelmap_button_pixelmap_set(&GraphTempScreen.GraphTempScreen_TaskBtn6, 0, 0, 0);
        });
        chart_test::wait_for_next_record();
        wait_ms(250);
        note_view("after_record", view());
        note("after_record_newest_in_cache", gChartNewestRealJrwTimeStamp);
        note("pan_right_possible", tlqGr_ZoomPan[ZOOM_PAN_ACTION_PAN_RIGHT].IsPossible);
        note("pan_right_image", chart_test::button_image(&GraphTempScreen.GraphTempScreen_TaskBtn6));
    });
    EXPECT_EQ(reported(r, "panned_follow"), 0) << r;
    EXPECT_EQ(reported(r, "after_record_lo"), reported(r, "panned_lo"));
    EXPECT_EQ(reported(r, "after_record_hi"), reported(r, "panned_hi"));
    EXPECT_EQ(reported(r, "after_record_follow"), 0);
    EXPECT_EQ(reported(r, "after_record_newest"), reported(r, "after_record_newest_in_cache"));
    EXPECT_EQ(reported(r, "pan_right_possible"), ZP_IS_POSSIBLE);
    EXPECT_EQ(reported(r, "pan_right_image"), GX_PIXELMAP_ID_T_BT_PAN_RIGHT);
}

// Taps on the buttons and the plot areas, as a finger gives them to the touch panel: each zoom
// level, a zoom into an area, panning away and back to the newest data, and buttons whose action
// is impossible showing no image and changing nothing.
TEST(ChartScreen, ZoomAndPanByTaps) {
    const std::string r = chart_test::boot(Card::History, 60 * kSecond, [] {
        chart_test::wait_for_chart_cache();
        open_chart();
        wait_ms(300);
        note_view("open", view());
        tap(chart_test::kZoomOut);
        note_view("out", view());
        note("out_zoom_out_image", chart_test::button_image(&GraphTempScreen.GraphTempScreen_TaskBtn2));
        tap(chart_test::kZoomOut); // impossible at 24 h
        note_view("out_again", view());
        tap(chart_test::kZoomIn);
        note_view("in", view());
        tap(area(2));
        note_view("area", view());
        tap(chart_test::kPanLeft);
        note_view("left", view());
        note("left_pan_right_image", chart_test::button_image(&GraphTempScreen.GraphTempScreen_TaskBtn6));
        int right_taps = 0;
        while (!view().follow && right_taps < 10) {
            tap(chart_test::kPanRight);
            ++right_taps;
        }
        note("right_taps", right_taps);
        note_view("right", view());
        note("right_pan_right_image", chart_test::button_image(&GraphTempScreen.GraphTempScreen_TaskBtn6));
        tap(chart_test::kPanRight); // impossible at the newest data
        note_view("right_again", view());
        tap(chart_test::kZoomIn);
        tap(chart_test::kZoomIn);
        note_view("one_hour", view());
        note("one_hour_zoom_in_image", chart_test::button_image(&GraphTempScreen.GraphTempScreen_TaskBtn3));
        tap(chart_test::kZoomIn); // impossible at 1 h
        note_view("one_hour_again", view());
    });
    EXPECT_EQ(reported_text(r, "open_screen"), "GraphTempScreen") << r;
    // Zoom out while following: 24 hours ending at the newest data.
    EXPECT_EQ(reported(r, "out_level"), ZOOM_LEVEL_24_HR);
    EXPECT_EQ(span(r, "out"), 86400);
    EXPECT_EQ(reported(r, "out_hi"), reported(r, "out_newest"));
    EXPECT_EQ(reported(r, "out_follow"), 1);
    EXPECT_EQ(reported(r, "out_zoom_out_image"), 0) << "no zoom out at 24 h";
    EXPECT_EQ(reported(r, "out_again_level"), ZOOM_LEVEL_24_HR);
    EXPECT_EQ(reported(r, "out_again_lo"), reported(r, "out_lo"));
    // Zoom in while following keeps the right edge at the newest data.
    EXPECT_EQ(reported(r, "in_level"), ZOOM_LEVEL_12_HR);
    EXPECT_EQ(reported(r, "in_hi"), reported(r, "in_newest"));
    // Area 2 of 12 hours is the third 2-hour section: 6 hours around its middle (an hour before
    // the centre), to the hour; the chart stops following.
    EXPECT_EQ(reported(r, "area_level"), ZOOM_LEVEL_6_HR);
    EXPECT_EQ(span(r, "area"), 21600);
    EXPECT_EQ(centre(r, "area"), (centre(r, "in") - kHour) / kHour * kHour);
    EXPECT_EQ(reported(r, "area_follow"), 0);
    // Pan left by half the span, to the hour.
    EXPECT_EQ(reported(r, "left_level"), ZOOM_LEVEL_6_HR);
    EXPECT_EQ(centre(r, "left"), (centre(r, "area") - 3 * kHour) / kHour * kHour);
    EXPECT_NE(reported(r, "left_pan_right_image"), 0);
    // Panning right ends exactly at the newest data and follows it again.
    EXPECT_GE(reported(r, "right_taps"), 2);
    EXPECT_EQ(reported(r, "right_follow"), 1);
    EXPECT_EQ(reported(r, "right_hi"), reported(r, "right_newest"));
    EXPECT_EQ(reported(r, "right_pan_right_image"), 0) << "no pan right at the newest data";
    EXPECT_EQ(reported(r, "right_again_lo"), reported(r, "right_lo"));
    EXPECT_EQ(reported(r, "one_hour_level"), ZOOM_LEVEL_1_HR);
    EXPECT_EQ(span(r, "one_hour"), 3600);
    EXPECT_EQ(reported(r, "one_hour_hi"), reported(r, "one_hour_newest"));
    EXPECT_EQ(reported(r, "one_hour_zoom_in_image"), 0) << "no zoom in at 1 h";
    EXPECT_EQ(reported(r, "one_hour_again_level"), ZOOM_LEVEL_1_HR);
}

// At 24 hours the chart pans left, half a day a tap, until the oldest day of the chart cache is
// in view; then pan left is impossible and its button shows no image.
TEST(ChartScreen, PansLeftToTheOldestDay) {
    const std::string r = chart_test::boot(Card::History, 60 * kSecond, [] {
        chart_test::wait_for_chart_cache();
        open_chart();
        wait_ms(300);
        tap(chart_test::kZoomOut);
        int taps = 0;
        while (chart_test::button_image(&GraphTempScreen.GraphTempScreen_TaskBtn5) != 0 && taps < 80) {
            tap(chart_test::kPanLeft);
            ++taps;
        }
        note("taps", taps);
        note_view("oldest", view());
        note("window_start", gChartWindowStartJrwTimeStamp);
        tap(chart_test::kPanLeft);
        note_view("again", view());
    });
    EXPECT_EQ(reported_text(r, "oldest_screen"), "GraphTempScreen") << r;
    EXPECT_EQ(reported(r, "oldest_level"), ZOOM_LEVEL_24_HR);
    // The cache starts at midnight 29 days before today, where the history has its oldest point.
    EXPECT_EQ(reported(r, "oldest_oldest"), reported(r, "window_start"));
    EXPECT_GE(reported(r, "oldest_lo"), reported(r, "oldest_oldest"));
    EXPECT_LT(reported(r, "oldest_lo"), reported(r, "oldest_oldest") + 13 * kHour);
    EXPECT_GE(reported(r, "taps"), 56);
    EXPECT_LT(reported(r, "taps"), 80);
    EXPECT_EQ(reported(r, "again_lo"), reported(r, "oldest_lo"));
}

// Five minutes after the last chart button the chart goes home, even while records keep coming;
// a button, even one whose action is impossible, starts the five minutes again.
TEST(ChartScreen, ReturnsHomeFiveMinutesAfterTheLastButton) {
    const std::string r = chart_test::boot(Card::History, 880 * kSecond, [] {
        chart_test::wait_for_chart_cache();
        open_chart();
        const unsigned opened = now_ms();
        const std::uint32_t newest_at_open = gChartNewestRealJrwTimeStamp;
        until_ms(opened + 299800);
        note_text("before_300s", shown_name());
        note("records_meanwhile", (gChartNewestRealJrwTimeStamp - newest_at_open) / 60);
        note("followed", view().hi == gChartNewestRealJrwTimeStamp);
        until_ms(opened + 300200);
        note_text("after_300s", shown_name());

        open_chart();
        const unsigned again = now_ms();
        until_ms(again + 200000);
        tap(chart_test::kZoomOut);
        note("zoomed_out", view().level);
        until_ms(again + 250000);
        tap(chart_test::kZoomOut); // impossible at 24 h, but a button all the same
        until_ms(again + 300200);
        note_text("after_300s_with_buttons", shown_name());
        until_ms(again + 250000 + 299800);
        note_text("before_300s_after_last_button", shown_name());
        until_ms(again + 250000 + 300400);
        note_text("after_300s_after_last_button", shown_name());
    });
    EXPECT_EQ(reported_text(r, "before_300s"), "GraphTempScreen") << r;
    EXPECT_GE(reported(r, "records_meanwhile"), 4);
    EXPECT_EQ(reported(r, "followed"), 1);
    EXPECT_EQ(reported_text(r, "after_300s"), "MainScreen");
    EXPECT_EQ(reported(r, "zoomed_out"), ZOOM_LEVEL_24_HR);
    EXPECT_EQ(reported_text(r, "after_300s_with_buttons"), "GraphTempScreen");
    EXPECT_EQ(reported_text(r, "before_300s_after_last_button"), "GraphTempScreen");
    EXPECT_EQ(reported_text(r, "after_300s_after_last_button"), "MainScreen");
}

// A debugger's review command is taken within a timer period and cleared: the four chart commands
// click their buttons (and start the five minutes again); any other value is only cleared.
TEST(ChartScreen, TheReviewCommandWordClicksTheChartButtons) {
    const std::string r = chart_test::boot(Card::History, 560 * kSecond, [] {
        chart_test::wait_for_chart_cache();
        open_chart();
        wait_ms(300);
        const unsigned opened = now_ms();
        const struct {
            const char* key;
            std::uint32_t command;
        } steps[] = {
            {"zoom_in", GRAPH_REVIEW_COMMAND_ZOOM_IN},     {"pan_left", GRAPH_REVIEW_COMMAND_PAN_LEFT},
            {"pan_right", GRAPH_REVIEW_COMMAND_PAN_RIGHT}, {"zoom_out", GRAPH_REVIEW_COMMAND_ZOOM_OUT},
            {"open", GRAPH_REVIEW_COMMAND_OPEN},           {"other", 0x12345678u},
        };
        for (const auto& step : steps) {
            const View before = view();
            gGraphReviewCommand = step.command;
            wait_ms(210);
            const std::string key = step.key;
            note(key + "_word", gGraphReviewCommand);
            note_view(key + "_before", before);
            note_view(key, view());
        }
        until_ms(opened + 200000);
        gGraphReviewCommand = GRAPH_REVIEW_COMMAND_PAN_LEFT;
        until_ms(opened + 300200);
        note_text("after_300s", shown_name());
        until_ms(opened + 200000 + 299800);
        note_text("before_300s_after_command", shown_name());
        until_ms(opened + 200000 + 300400);
        note_text("after_300s_after_command", shown_name());
    });
    for (const char* key : {"zoom_in", "pan_left", "pan_right", "zoom_out", "open", "other"}) {
        EXPECT_EQ(reported(r, std::string(key) + "_word"), 0) << key << "\n" << r;
    }
    EXPECT_EQ(reported(r, "zoom_in_level"), ZOOM_LEVEL_6_HR);
    EXPECT_EQ(reported(r, "zoom_in_hi"), reported(r, "zoom_in_newest"));
    EXPECT_EQ(reported(r, "pan_left_follow"), 0);
    EXPECT_LT(reported(r, "pan_left_hi"), reported(r, "pan_left_before_hi"));
    EXPECT_GT(reported(r, "pan_right_hi"), reported(r, "pan_right_before_hi"));
    EXPECT_EQ(reported(r, "zoom_out_level"), ZOOM_LEVEL_12_HR);
    for (const char* key : {"open", "other"}) {
        const std::string k = key;
        EXPECT_EQ(reported_text(r, k + "_screen"), "GraphTempScreen") << k;
        EXPECT_EQ(reported(r, k + "_level"), reported(r, k + "_before_level")) << k;
        EXPECT_EQ(reported(r, k + "_lo"), reported(r, k + "_before_lo")) << k;
    }
    EXPECT_EQ(reported_text(r, "after_300s"), "GraphTempScreen");
    EXPECT_EQ(reported_text(r, "before_300s_after_command"), "GraphTempScreen");
    EXPECT_EQ(reported_text(r, "after_300s_after_command"), "MainScreen");
}

// The legend and back: the chart comes back at the same window, level and following, goes on
// refreshing, and still goes home five minutes after its last button; the legend left alone for
// 240 s returns to the chart by itself.
TEST(ChartScreen, TheLegendReturnsToTheSameChart) {
    const std::string r = chart_test::boot(Card::History, 400 * kSecond, [] {
        chart_test::wait_for_chart_cache();
        open_chart();
        wait_ms(300);
        tap(chart_test::kZoomIn);
        note_view("chart", view());
        tap(chart_test::kLegend);
        note_text("legend", shown_name());
        const GX_CHAR* crumb = nullptr;
        on_gui([&crumb] {
            gx_prompt_text_get(&GraphTempLegendScreen.GraphTempLegendScreen_Header.tplHd_Crumbs, &crumb);
        });
        note_text("legend_crumb", crumb != nullptr ? crumb : "(none)");
        tap(chart_test::kBack);
        note_view("back", view());
        // It goes on following the newest data.
        chart_test::wait_for_next_record();
        wait_ms(250);
        note_view("refreshed", view());
        note("refreshed_newest", gChartNewestRealJrwTimeStamp);

        tap(chart_test::kLegend);
        const unsigned legend_again = now_ms();
        until_ms(legend_again + 239700);
        note_text("legend_before_240s", shown_name());
        until_ms(legend_again + 240300);
        note_text("legend_after_240s", shown_name());
        until_ms(legend_again + 299700);
        note_text("chart_before_300s", shown_name());
        until_ms(legend_again + 300300);
        note_text("chart_after_300s", shown_name());
    });
    EXPECT_EQ(reported_text(r, "legend"), "GraphTempLegendScreen") << r;
    EXPECT_EQ(reported_text(r, "legend_crumb"), "Temperature Graph Legend");
    EXPECT_EQ(reported_text(r, "back_screen"), "GraphTempScreen");
    EXPECT_EQ(reported(r, "back_level"), ZOOM_LEVEL_6_HR);
    EXPECT_EQ(reported(r, "back_lo"), reported(r, "chart_lo"));
    EXPECT_EQ(reported(r, "back_follow"), 1);
    EXPECT_EQ(reported(r, "refreshed_hi"), reported(r, "refreshed_newest"));
    EXPECT_EQ(reported_text(r, "legend_before_240s"), "GraphTempLegendScreen");
    EXPECT_EQ(reported_text(r, "legend_after_240s"), "GraphTempScreen");
    EXPECT_EQ(reported_text(r, "chart_before_300s"), "GraphTempScreen");
    EXPECT_EQ(reported_text(r, "chart_after_300s"), "MainScreen");
}

} // namespace
