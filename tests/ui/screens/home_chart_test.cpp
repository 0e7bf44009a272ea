// The home screen's ways into the chart on whole-firmware boots: its chart button (disabled until
// the chart cache's first load has ended), the loading screen while the cache is being written,
// the message of a failed load, and the review command word's "open".
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "chart_scenario.h"
#include "sdcard/SdCardChartCache.h"
#include "ui/screens/chart/ChartScreens.h"
#include "ui/screens/home/HomeScreen.h"

namespace {

using chart_test::Card;
using chart_test::Point;
using hmi_test::note;
using hmi_test::note_text;
using hmi_test::on_gui;
using hmi_test::reported_text;
using hmi_test::shown_name;
using hmi_test::wait_ms;
using sim::kSecond;
using tlq::test::reported;

constexpr Point kChartButton{681, 442};

// Waits (in kernel ticks) until `name` is the screen shown or `limit_ms` have passed; returns the
// milliseconds waited.
unsigned wait_for_screen(const std::string& name, unsigned limit_ms) {
    const unsigned start = hmi_test::now_ms();
    while (shown_name() != name && hmi_test::now_ms() - start < limit_ms) {
        tx_thread_sleep(1);
    }
    return hmi_test::now_ms() - start;
}

// The chart button's state as the home screen shows it.
void note_chart_button(const std::string& at) {
    on_gui([at] {
        GX_PIXELMAP_BUTTON* b = &MainScreen.MainScreen_MainGraphButton;
        note(at + "_enabled", (gx_widget_of(b)->gx_widget_style & GX_STYLE_ENABLED) != 0);
        note(at + "_normal", b->gx_pixelmap_button_normal_id);
        note(at + "_disabled", b->gx_pixelmap_button_disabled_id);
    });
}

// Once the chart cache has loaded the button is enabled with its picture (its disabled picture
// kept for the time before) and a tap opens the chart at the newest data.
TEST(HomeChart, TheChartButtonOpensTheChartOnceTheCacheHasLoaded) {
    const std::string r = chart_test::boot(Card::History, 20 * kSecond, [] {
        chart_test::wait_for_chart_cache();
        wait_ms(200);
        note_chart_button("loaded");
        chart_test::tap(kChartButton);
        const chart_test::View v = chart_test::view();
        note_text("screen", v.screen);
        note("level", v.level);
        note("at_newest", v.hi == v.newest && v.follow);
    });
    EXPECT_EQ(reported(r, "loaded_enabled"), 1) << r;
    EXPECT_EQ(reported(r, "loaded_normal"), GX_PIXELMAP_ID_T_NV_GRF);
    EXPECT_EQ(reported(r, "loaded_disabled"), GX_PIXELMAP_ID_T_NV_GRF_DISABLED);
    EXPECT_EQ(reported_text(r, "screen"), "GraphTempScreen");
    EXPECT_EQ(reported(r, "level"), ZOOM_LEVEL_12_HR);
    EXPECT_EQ(reported(r, "at_newest"), 1);
}

// A card put in after power-on is loaded into the chart cache: until that load has ended the
// button is disabled, shows its disabled picture and a tap does nothing; then it opens the chart.
// The card goes in as soon as the home screen shows the ended load without one: three home refreshes
// later, a unit that still sees no card rightly shows its missing-card notice over the home screen.
TEST(HomeChart, TheChartButtonIsDisabledUntilTheFirstLoadHasEnded) {
    tlq::test::TempDir card_dir;
    const std::string image = tlq::test::history::copy_card(card_dir.path());
    const std::string r = hmi_test::boot(
        30 * kSecond,
        [image] {
            hmi_test::wait_for_home();
            while (gIsInitialChartLoadComplete != 1 || gLoadChartLogsStatus != LOAD_ERROR) {
                tx_thread_sleep(1); // the load without a card
            }
            sim::board().sd_card().insert(image);
            while (gIsInitialChartLoadComplete != 0) { // the card's load has begun
                tx_thread_sleep(1);
            }
            wait_ms(100);
            note_chart_button("loading");
            chart_test::tap(kChartButton);
            note_text("loading_tap", shown_name());
            note("still_loading", gIsInitialChartLoadComplete == 0);
            chart_test::wait_for_chart_cache();
            wait_ms(200);
            note_chart_button("loaded");
            chart_test::tap(kChartButton);
            note_text("loaded_tap", shown_name());
        },
        {}, nullptr, /*with_sd_card=*/false);
    EXPECT_EQ(reported(r, "loading_enabled"), 0) << r;
    EXPECT_EQ(reported(r, "loading_disabled"), GX_PIXELMAP_ID_T_NV_GRF_DISABLED);
    EXPECT_EQ(reported_text(r, "loading_tap"), "MainScreen");
    EXPECT_EQ(reported(r, "still_loading"), 1);
    EXPECT_EQ(reported(r, "loaded_enabled"), 1);
    EXPECT_EQ(reported_text(r, "loaded_tap"), "GraphTempScreen");
}

// While the cache is being written (odd publication counter; here the script holds a publication
// open, as the SD Card Thread does while it writes) the button opens the loading screen, whose
// next timer event once the counter is even again (within its 100 ms period) opens the chart.
TEST(HomeChart, WhileTheCacheIsWrittenTheLoadingScreenWaitsAndOpensTheChartWhenItIsDone) {
    const std::string r = chart_test::boot(Card::History, 100 * kSecond, [] {
        chart_test::wait_for_chart_cache();
        chart_test::wait_for_next_record(); // the next one is a minute away
        const bool owner = beginChartCachePublication();
        note("owner", owner);
        chart_test::tap(kChartButton);
        chart_test::watch_timer(gx_widget_of(&LoadGrphDataMsg));
        wait_ms(1500);
        note_text("while_written", shown_name());
        endChartCachePublication(owner);
        chart_test::mark();
        wait_for_screen("GraphTempScreen", 1000);
        const chart_test::View v = chart_test::view();
        note_text("screen", v.screen);
        note("at_newest", v.hi == v.newest && v.follow);
        chart_test::TimerEvent opening;
        long long opening_us = 0;
        if (chart_test::first_timer_event_after_mark(&opening, &opening_us)) {
            note("opening_us", opening_us);
            note("opening_opened", opening.attached_after == gx_widget_of(&GraphTempScreen));
        }
    });
    EXPECT_EQ(reported(r, "owner"), 1) << r;
    EXPECT_EQ(reported_text(r, "while_written"), "LoadGrphDataMsg");
    EXPECT_EQ(reported_text(r, "screen"), "GraphTempScreen");
    EXPECT_LE(reported(r, "opening_us"), chart_test::within_period_us(100));
    EXPECT_EQ(reported(r, "opening_opened"), 1);
    EXPECT_EQ(reported(r, "at_newest"), 1);
}

// Without a card the chart's load fails: the button (enabled, the load has ended) shows the load
// error message with its cancel button, which goes back home.
TEST(HomeChart, AFailedLoadShowsItsMessage) {
    const std::string r = hmi_test::boot(
        10 * kSecond,
        [] {
            hmi_test::wait_for_home();
            while (gLoadChartLogsStatus != LOAD_ERROR || gIsInitialChartLoadComplete != 1) {
                tx_thread_sleep(1);
            }
            wait_ms(100);
            chart_test::tap(kChartButton);
            note_text("screen", shown_name());
            on_gui([] {
                note("content", MsgNavScreen.MsgNavScreen_ContentByGXID.gx_multi_line_text_view_text_id);
                note("crumb", MsgNavScreen.MsgNavScreen_Header.tplHd_Crumbs.gx_prompt_text_id);
            });
            chart_test::tap(chart_test::kBack);
            note_text("after_cancel", shown_name());
        },
        {}, nullptr, /*with_sd_card=*/false);
    EXPECT_EQ(reported_text(r, "screen"), "MsgNavScreen") << r;
    EXPECT_EQ(reported(r, "content"), GX_STRING_ID_T_ERR_XLOG_SD);
    EXPECT_EQ(reported(r, "crumb"), GX_STRING_ID_T_DATA_LOGC);
    EXPECT_EQ(reported_text(r, "after_cancel"), "MainScreen");
}

// A value written into the review command word while the home screen is shown: "open" is taken by
// the home timer's next event, within its 100 ms, which opens the chart and clears the word; any
// other value is left alone. (The time the chart then takes to be built and drawn is CPU time,
// longer on an exploration build's slower CPUs.)
TEST(HomeChart, TheReviewCommandOpensTheChartWithinATimerPeriodAndOtherValuesAreIgnored) {
    struct Case {
        const char* name;
        std::uint32_t value;
        bool opens;
    };
    static const Case kCases[] = {
        {"open", GRAPH_REVIEW_COMMAND_OPEN, true},
        {"zoom_out", GRAPH_REVIEW_COMMAND_ZOOM_OUT, false},
        {"pan_left", GRAPH_REVIEW_COMMAND_PAN_LEFT, false},
        {"other", 0x12345678u, false},
    };
    const std::string r = chart_test::boot(Card::History, 20 * kSecond, [] {
        chart_test::wait_for_chart_cache();
        chart_test::watch_timer(gx_widget_of(&MainScreen));
        for (const Case& c : kCases) {
            const std::string n = c.name;
            on_gui([] { appMain(); });
            wait_ms(300);
            gGraphReviewCommand = c.value;
            chart_test::mark();
            wait_for_screen("GraphTempScreen", 300);
            note_text(n + "_screen", shown_name());
            note(n + "_word", gGraphReviewCommand);
            gGraphReviewCommand = 0;
            chart_test::TimerEvent taken;
            long long taken_us = 0;
            if (chart_test::first_timer_event_after_mark(&taken, &taken_us)) {
                note(n + "_taken_us", taken_us);
                note(n + "_taken_opened", taken.attached_after == gx_widget_of(&GraphTempScreen));
            }
        }
    });
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string n = c.name;
        EXPECT_EQ(reported_text(r, n + "_screen"), c.opens ? "GraphTempScreen" : "MainScreen") << r;
        EXPECT_EQ(reported(r, n + "_word"), c.opens ? 0 : c.value);
        // The home timer's first event after the word was written took it and opened the chart.
        EXPECT_LE(reported(r, n + "_taken_us"), chart_test::within_period_us(100));
        EXPECT_EQ(reported(r, n + "_taken_opened"), c.opens ? 1 : 0);
    }
}

} // namespace
