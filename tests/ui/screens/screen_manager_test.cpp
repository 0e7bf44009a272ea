// The HMI thread's start and the screen manager on whole-firmware boots: the splash screen, the
// one screen and one screen timer, the idle return home, switches made inside handlers.
#include <gtest/gtest.h>

#include <string>

#include "core/AppVariables.h"
#include "hmi_scenario.h"
#include "r_ioport_api.h"
#include "sim/board/board.h"
#include "ui/screens/home/HomeScreen.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/screens/entry/KeyboardScreen.h"
#include "ui/screens/entry/SelectFileScreen.h"
#include "ui/screens/entry/SelectFromListScreen.h"
#include "ui/screens/entry/TenKeyScreen.h"
#include "ui/screens/menus/DateTimeSetting.h"
#include "ui/screens/menus/SetPointSetting.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/screens/messages/SelectWarningMsgScreen.h"
#include "ui/screens/settings/AboutScreen.h"
#include "ui/screens/settings/UnitIdentity.h"
#include "ui/screens/settings/AlarmSettings.h"

namespace {

using hmi_test::note;
using hmi_test::note_text;
using hmi_test::now_ms;
using hmi_test::on_gui;
using hmi_test::reported_text;
using hmi_test::shown_name;
using hmi_test::wait_ms;
using sim::kMillisecond;
using sim::kSecond;
using tlq::test::reported;

TEST(HmiStart, TheSplashScreenShowsForFourSecondsThenTheHomeScreen) {
    const std::string r = hmi_test::boot(
        6 * kSecond,
        [] {
            // Spins a tick at a time until the root window exists and the splash screen is the
            // shown screen, so the times below are measured from the splash's own appearance
            // rather than from power-on.
            while (p_window_root == nullptr || hmi_test::shown_screen() != gx_widget_of(&SplashScreen)) {
                tx_thread_sleep(1);
            }
            const unsigned splash = now_ms();
            note("splash_shown_ms", splash);
            hmi_test::wait_for_home();
            // The time the splash stayed up, from its first sighting to the home screen; the
            // checks below expect it to fall between 3980 and 4010 ms.
            note("home_after_ms", now_ms() - splash);
            note_text("home", shown_name());
        },
        {{1 * kSecond, [] {
              // Every screen of the table is built, each into its control block.
              int built = 0;
              // The table ends with an entry whose widget is null; an entry counts as built when
              // the name in its widget equals the name in its information record, and all 25 are
              // expected to match.
              for (const GX_STUDIO_WIDGET_ENTRY* e = TLQ_Gui_widget_table; e->widget != nullptr; ++e) {
                  built += std::string(e->widget->gx_widget_name) == e->widget_information->widget_name;
              }
              note("screens_built", built);
              // Both port pins must read high together for this to report 1.
              note("pins_high", sim::board().ports().read(IOPORT_PORT_07_PIN_01) &&
                                    sim::board().ports().read(IOPORT_PORT_03_PIN_14));
              // A non-zero pixel near the top centre of the panel shows that the splash has been
              // drawn, not just attached.
              note("splash_drawn", sim::board().lcd().pixel(400, 10) != 0);
          }}});
    // The splash must be shown within the first 500 ms of the boot.
    EXPECT_LT(reported(r, "splash_shown_ms"), 500) << r;
    EXPECT_GE(reported(r, "home_after_ms"), 3980);
    EXPECT_LE(reported(r, "home_after_ms"), 4010);
    EXPECT_EQ(reported_text(r, "home"), "MainScreen");
    EXPECT_EQ(reported(r, "screens_built"), 25);
    EXPECT_EQ(reported(r, "pins_high"), 1);
    EXPECT_EQ(reported(r, "splash_drawn"), 1);
}

// The settings menu (an ordinary screen) left alone, or touched without leaving it, returns home
// 240 s after it was opened; opening it again restarts its time-out from the full value.
TEST(ScreenManager, AnOrdinaryScreenReturnsHomeTwoHundredFortySecondsAfterItWasOpened) {
    // The 600 s boot leaves room for the first 240 s time-out, the 100 s wait and the restarted
    // 240 s time-out.
    const std::string r = hmi_test::boot(600 * kSecond, [] {
        hmi_test::wait_for_home();
        on_gui([] { appMenuSettings(); });
        const unsigned opened = now_ms();
        note("opened_ms", opened);
        // Touches on an inert part of the menu, every 10 s: they do not extend the time-out.
        for (int i = 0; i < 23; ++i) {
            wait_ms(10000);
            hmi_test::touch(SF_TOUCH_PANEL_V2_EVENT_DOWN, 400, 390);
            hmi_test::touch(SF_TOUCH_PANEL_V2_EVENT_UP, 400, 390);
        }
        // Waits until 239.9 s after the menu was opened, computed from the current time so the
        // touches' own duration does not shift the check; 200 ms later it is 240.1 s.
        wait_ms(opened + 239900 - now_ms());
        note_text("before_240s", shown_name());
        wait_ms(200);
        note_text("after_240s", shown_name());
        // Opened again at 100 s: the earlier start no longer counts.
        on_gui([] { appMenuSettings(); });
        const unsigned again = now_ms();
        // The second opening comes 100 s after the first; a time-out still counted from the first
        // would fire at again + 240 s, which is 140 s after the restart.
        wait_ms(100000);
        on_gui([] { appMenuSettings(); });
        const unsigned restarted = now_ms();
        // again + 240.2 s is only 140.2 s after the restart, so the menu must still be shown if
        // the restart discarded the earlier start.
        wait_ms(again + 240200 - now_ms());
        note_text("old_time_out_passed", shown_name());
        // restarted + 239.9 s and then + 240.1 s bracket the restarted time-out.
        wait_ms(restarted + 239900 - now_ms());
        note_text("before_restarted_time_out", shown_name());
        wait_ms(200);
        note_text("after_restarted_time_out", shown_name());
    });
    EXPECT_EQ(reported_text(r, "before_240s"), "Menu6Screen") << r;
    EXPECT_EQ(reported_text(r, "after_240s"), "MainScreen");
    EXPECT_EQ(reported_text(r, "old_time_out_passed"), "Menu6Screen");
    EXPECT_EQ(reported_text(r, "before_restarted_time_out"), "Menu6Screen");
    EXPECT_EQ(reported_text(r, "after_restarted_time_out"), "MainScreen");
}

// After any switch exactly one screen is attached and one screen timer runs: the timer of a
// screen that was replaced never fires.
TEST(ScreenManager, OneScreenAndOneTimerAfterEverySwitch) {
    const std::string r = hmi_test::boot(360 * kSecond, [] {
        hmi_test::wait_for_home();
        // The message screen is opened with the idle time-out directly through the screen manager,
        // not through any menu flow.
        on_gui([] { newScreenWithTimeout(gx_widget_of(&MsgNavScreen), IDLE_TIME_OUT_TICKS, 0); });
        note_text("first", shown_name());
        wait_ms(100000);
        // 100 s later the about screen replaces it, so the message screen's time-out would be due
        // 140 s after this.
        on_gui([] { newScreenWithTimeout(gx_widget_of(&AboutScreen), IDLE_TIME_OUT_TICKS, 0); });
        note_text("second", shown_name());
        on_gui([] {
            // The message screen's timer was stopped with it; the about screen's runs.
            note("replaced_timer_stopped",
                 gx_system_timer_stop(gx_widget_of(&MsgNavScreen), TIME_EVENT_TIMER) == GX_NOT_FOUND);
            note("attached_is_about", p2AttachedWidget == gx_widget_of(&AboutScreen));
        });
        // The message screen's 240 s has passed, but the about screen was opened only 150 s ago,
        // so the about screen must still be shown.
        wait_ms(150000); // 250 s after the message screen was opened
        note_text("after_first_time_out", shown_name());
        // Now 250 s after the about screen opened, its own time-out has returned home.
        wait_ms(100000);
        note_text("after_second_time_out", shown_name());
    });
    EXPECT_EQ(reported_text(r, "first"), "MsgNavScreen") << r;
    EXPECT_EQ(reported_text(r, "second"), "AboutScreen");
    EXPECT_EQ(reported(r, "replaced_timer_stopped"), 1);
    EXPECT_EQ(reported(r, "attached_is_about"), 1);
    EXPECT_EQ(reported_text(r, "after_first_time_out"), "AboutScreen");
    EXPECT_EQ(reported_text(r, "after_second_time_out"), "MainScreen");
}

// A screen whose handler opens another screen while it is being attached (a menu's return screen
// does so): the inner switch wins, and only its timer runs.
TEST(ScreenManager, ASwitchMadeWhileTheNewScreenIsAttachedWins) {
    const std::string r = hmi_test::boot(250 * kSecond, [] {
        hmi_test::wait_for_home();
        on_gui([] {
            // The settings return screen's handler is replaced: on show it opens the temperature
            // menu from inside the attach, and every other event goes to its usual handler.
            gx_widget_event_process_set(
                gx_widget_of(&MenuSettingsScreen), [](GX_WIDGET* w, GX_EVENT* e) -> UINT {
                    if (e->gx_event_type == GX_EVENT_SHOW) {
                        newScreenWithTimeout(gx_widget_of(&Menu4Screen), IDLE_TIME_OUT_TICKS, 0);
                        return GX_SUCCESS;
                    }
                    return MenuSettingsScreenEventHandler(w, e);
                });
            // A 50-tick time-out is given to the outer switch; if its timer survived the inner
            // switch, it would return home well before the 5 s check.
            newScreenWithTimeout(gx_widget_of(&MenuSettingsScreen), 50, 0);
            note("attached_is_menu", p2AttachedWidget == gx_widget_of(&Menu4Screen));
            // The outer screen's timer must be gone, so reported as 0.
            note("return_screen_timer_runs",
                 gx_system_timer_stop(gx_widget_of(&MenuSettingsScreen), TIME_EVENT_TIMER) != GX_NOT_FOUND);
        });
        note_text("shown", shown_name());
        wait_ms(5000);
        note_text("after_5s", shown_name());
        // 5 s plus 236 s is 241 s after the switch, past the inner screen's idle time-out.
        wait_ms(236000);
        note_text("after_241s", shown_name());
    });
    EXPECT_EQ(reported_text(r, "shown"), "Menu4Screen") << r;
    EXPECT_EQ(reported(r, "attached_is_menu"), 1);
    EXPECT_EQ(reported(r, "return_screen_timer_runs"), 0);
    EXPECT_EQ(reported_text(r, "after_5s"), "Menu4Screen");
    EXPECT_EQ(reported_text(r, "after_241s"), "MainScreen");
}

// Each case sets the millisecond counter directly, takes a mark, moves the counter and asks
// whether the wait has passed.
TEST(Stopwatch, AMarkExpiresAfterItsTimeAcrossTheWrapOfTheMillisecondCounter) {
    const struct {
        std::uint32_t mark;
        std::uint32_t now;
        std::uint32_t wait;
        bool expired;
    } cases[] = {
        {1000, 1999, 1000, false},
        {1000, 2000, 1000, true},
        {0xFFFFFF00u, 0xFFFFFFFFu, 0x200, false},
        {0xFFFFFF00u, 0x000000FFu, 0x200, false},
        {0xFFFFFF00u, 0x00000100u, 0x200, true},
        {0xFFFFFF00u, 0x7FFFFFFFu, 0x200, true},
        {5, 5, 0, true},
    };
    for (const auto& c : cases) {
        gUserMsTicks = c.mark;
        // The mark must be the counter's current value, unchanged.
        const std::uint32_t mark = setMarkForTimerExpired();
        EXPECT_EQ(mark, c.mark);
        gUserMsTicks = c.now;
        EXPECT_EQ(releaseTimerExpired(mark, c.wait), c.expired) << c.mark << " " << c.now;
    }
}

// Every screen of the operator's menus, settings, messages and entries, opened as its flow opens
// it and left alone, returns home 240 s later; the home screen then refreshes once a second. (The
// progress screen follows its job instead: one that stalls ends in a failure message, whose own
// time-out then returns home; ProgressScreen's tests.)
TEST(ScreenManager, EveryScreenReturnsHomeAfterItsIdleTimeOutAndHomeKeepsRefreshing) {
    // The 3700 s boot covers twelve screens at about 245.2 s each, roughly 2942 s.
    const std::string r = hmi_test::boot(3700 * kSecond, [] {
        hmi_test::wait_for_home();
        const struct {
            const char* name;
            void (*open)();
        } screens[] = {
            {"Menu6Screen", [] { appMenuSettings(); }},
            {"Menu4Screen", [] { appMenuTempCtrl(); }},
            {"DataEntryScreen", [] { appMenuTempCtrl_Setpoint_Change(); }},
            {"DateTimePickerScreen", [] { appMenuSettings_DateTime_Change(); }},
            {"AlarmSettingScreen", [] { appMenuTempCtrl_AlarmSettings_Temp_Change(); }},
            {"AboutScreen", [] { appMenuSettings_About(); }},
            {"MsgNavScreen",
             [] {
                 newMsgNavScreen(ALL_ACCESS, GX_STRING_ID_T_WARNING, gx_widget_of(&MainScreen), appMain,
                                 GX_PIXELMAP_ID_T_BT_CANCEL, doNothingFunction, 0, GX_STRING_ID_T_INPUT_ERROR,
                                 "");
             }},
            {"SelectWarningMsgScreen",
             [] {
                 newSelectWarningMsgScreen(
                     ALL_ACCESS, GX_STRING_ID_T_WARNING, gx_widget_of(&MainScreen), appMain,
                     GX_PIXELMAP_ID_T_BT_CANCEL, appMain, GX_PIXELMAP_ID_T_BT_ARRFWD, doNothingFunction,
                     GX_PIXELMAP_ID_T_BT_MINUS, doNothingFunction, GX_PIXELMAP_ID_T_BT_PLUS,
                     GX_STRING_ID_S_CAL_IMPORTANT, "", 0, "37.0", GX_STRING_ID_U_DEGC);
             }},
            {"TenKeyScreen",
             [] {
                 // Static because the ten-key screen keeps the pointer after this lambda returns.
                 static uint32_t value;
                 newTenKeyScreen_Uint(ALL_ACCESS, GX_STRING_ID_T_WARNING, gx_widget_of(&MainScreen), appMain,
                                      GX_PIXELMAP_ID_T_BT_CANCEL, appMain, GX_PIXELMAP_ID_T_BT_ARRFWD, 0, "",
                                      5, 0, 9999, 0, &value);
             }},
            {"KeyboardScreen",
             [] {
                 newKeyboardScreen(ALL_ACCESS, GX_STRING_ID_T_WARNING, gx_widget_of(&MainScreen), appMain,
                                   GX_PIXELMAP_ID_T_BT_CANCEL, appMain, GX_PIXELMAP_ID_T_BT_ARRFWD, 0, "", "",
                                   20);
             }},
            {"SelectFromListScreen",
             [] {
                 // Static for the same reason: the list screen keeps the pointer to write the
                 // chosen entry.
                 static uint32_t chosen;
                 newSelectFromListScreen(ALL_ACCESS, GX_STRING_ID_T_WARNING, gx_widget_of(&MainScreen),
                                         appMain, GX_PIXELMAP_ID_T_BT_CANCEL, appMain,
                                         GX_PIXELMAP_ID_T_BT_ARRFWD, GX_STRING_ID_T_SLCT_MDL_NMBR, "", 0, "",
                                         0, "", 0, NUM_MODEL_STRINGS - 1, p2ModelStrings, &chosen);
             }},
            {"SelectFileScreen",
             [] {
                 newSelectFileScreen(ALL_ACCESS, GX_STRING_ID_T_WARNING, gx_widget_of(&MainScreen), appMain,
                                     GX_PIXELMAP_ID_T_BT_CANCEL, appMain, GX_PIXELMAP_ID_T_BT_ARRFWD, 0, "",
                                     0, "", 0, "", 0, 0, FILE_NAME_TYPE_IMAGE);
             }},
        };
        int index = 0;
        for (const auto& s : screens) {
            const std::string tag = "screen" + std::to_string(index++);
            // Each screen is opened from the home screen that the previous screen's time-out
            // returned to.
            on_gui(s.open);
            note_text(tag + "_opened", shown_name());
            // 239.8 s and then 240.2 s after opening bracket the 240 s idle time-out.
            wait_ms(239800);
            note_text(tag + "_before", shown_name());
            wait_ms(400);
            note_text(tag + "_after", shown_name());
            // The home screen's refresh count, sampled before and after 5 s; the checks accept 5
            // plus or minus 1, one refresh a second.
            const uint32_t refreshes = mBlinkCount;
            wait_ms(5000);
            note(tag + "_refreshes", mBlinkCount - refreshes);
            note_text(tag + "_name", s.name);
        }
        note("count", index);
    });
    // ASSERT stops the test here so the per-screen loop below cannot pass by running zero times.
    ASSERT_GT(reported(r, "count"), 0) << r;
    // The tags are rebuilt in the same order the scenario numbered them.
    for (long long i = 0; i < reported(r, "count"); ++i) {
        const std::string tag = "screen" + std::to_string(i);
        SCOPED_TRACE(reported_text(r, tag + "_name"));
        EXPECT_EQ(reported_text(r, tag + "_opened"), reported_text(r, tag + "_name"));
        EXPECT_EQ(reported_text(r, tag + "_before"), reported_text(r, tag + "_name"));
        EXPECT_EQ(reported_text(r, tag + "_after"), "MainScreen");
        EXPECT_NEAR(reported(r, tag + "_refreshes"), 5, 1);
    }
}

} // namespace
