// The touch path to the screens: touch reports from the touch panel (the chip on its bus, the
// touch panel framework, the message framework, the HMI thread's queue) to pen events at the GUI
// and to the screen handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "hmi_scenario.h"
#include "platform/frameworks/host/sf_message_host.h"
#include "sim/board/board.h"
#include "synergy_gen/message_data.h"
#include "ui/frame/HmiTouchMessages.h"
#include "ui/screens/entry/DateTimePickerScreen.h"
#include "ui/screens/entry/SelectFromListScreen.h"
#include "ui/screens/entry/TenKeyScreen.h"
#include "ui/screens/menus/SetPointSetting.h"
#include "ui/screens/settings/UnitIdentity.h"

namespace {

using hmi_test::note;
using hmi_test::note_text;
using hmi_test::now_ms;
using hmi_test::on_gui;
using hmi_test::reported_text;
using hmi_test::shown_name;
using hmi_test::touch;
using hmi_test::wait_ms;
using sim::kMillisecond;
using sim::kSecond;
using tlq::test::reported;

// In the boot: takes every free message buffer of the shared pool, as threads that keep the pool
// busy would; gives them back.
std::vector<sf_message_header_t*> pool_take_all() {
    std::vector<sf_message_header_t*> held;
    const sf_message_acquire_cfg_t keep = {false};
    sf_message_header_t* p = nullptr;
    while (g_sf_message.p_api->bufferAcquire(g_sf_message.p_ctrl, &p, &keep, TX_NO_WAIT) == SSP_SUCCESS) {
        held.push_back(p);
    }
    return held;
}

void pool_give_back(std::vector<sf_message_header_t*>& held) {
    for (sf_message_header_t* p : held) {
        g_sf_message.p_api->bufferRelease(g_sf_message.p_ctrl, p, SF_MESSAGE_RELEASE_OPTION_NONE);
    }
    held.clear();
}

// The pen events the watched screen got: 'D' down, 'G' drag, 'U' up, each with its time.
std::string pen_events_with_times() {
    std::string seen;
    for (const auto& e : hmi_test::g_log.events) {
        const ULONG t = e.second.gx_event_type;
        const char c = t == GX_EVENT_PEN_DOWN   ? 'D'
                       : t == GX_EVENT_PEN_DRAG ? 'G'
                       : t == GX_EVENT_PEN_UP   ? 'U'
                                                : 0;
        if (c != 0) {
            seen += std::string(1, c) + std::to_string(e.first) + " ";
        }
    }
    return seen;
}

class TouchBridge : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::board().config().touch_chip = sim::TouchChip::Gt911;
        sim::board().touch().script().clear();
    }
    // The board as the other tests of the program expect it: the GT911 fitted, no finger planned.
    void TearDown() override {
        sim::board().config().touch_chip = sim::TouchChip::Gt911;
        sim::board().touch().script().clear();
    }
};

TEST_F(TouchBridge, ReportsBecomePenEventsOfTheirKind) {
    const struct {
        sf_touch_panel_v2_event_t report;
        bool sent;
        ULONG type;
    } cases[] = {
        {SF_TOUCH_PANEL_V2_EVENT_DOWN, true, GX_EVENT_PEN_DOWN},
        {SF_TOUCH_PANEL_V2_EVENT_UP, true, GX_EVENT_PEN_UP},
        {SF_TOUCH_PANEL_V2_EVENT_HOLD, true, GX_EVENT_PEN_DRAG},
        {SF_TOUCH_PANEL_V2_EVENT_MOVE, true, GX_EVENT_PEN_DRAG},
        {SF_TOUCH_PANEL_V2_EVENT_INVALID, false, 0},
        {SF_TOUCH_PANEL_V2_EVENT_NONE, false, 0},
    };
    for (const auto& c : cases) {
        const sf_touch_panel_v2_payload_t report = {-3, 481, c.report};
        GX_EVENT event = {};
        event.gx_event_sender = 77;
        event.gx_event_target = reinterpret_cast<GX_WIDGET*>(&event);
        event.gx_event_display_handle = 5;
        EXPECT_EQ(ssp_touch_to_guix(&report, &event), c.sent) << c.report;
        if (!c.sent) {
            continue;
        }
        EXPECT_EQ(event.gx_event_type, c.type);
        EXPECT_EQ(event.gx_event_sender, 0);
        EXPECT_EQ(event.gx_event_target, nullptr);
        EXPECT_EQ(event.gx_event_display_handle, 0u);
        EXPECT_EQ(event.gx_event_payload.gx_event_pointdata.gx_point_x, -3);
        EXPECT_EQ(event.gx_event_payload.gx_event_pointdata.gx_point_y, 481);
    }
}

// Reports handed to the framework's callback on a blank part of the home screen reach the screen
// as pen events, in order and at their points; invalid and empty reports give nothing, and every
// message buffer goes back.
TEST_F(TouchBridge, ReportsReachTheScreenUnderThePenInOrder) {
    sim::board().config().touch_chip = sim::TouchChip::None;
    const std::string r = hmi_test::boot(6 * kSecond, [] {
        hmi_test::wait_for_home();
        hmi_test::watch(gx_widget_of(&MainScreen));
        touch(SF_TOUCH_PANEL_V2_EVENT_DOWN, 700, 300);
        wait_ms(100);
        touch(SF_TOUCH_PANEL_V2_EVENT_HOLD, 700, 300);
        wait_ms(100);
        touch(SF_TOUCH_PANEL_V2_EVENT_INVALID, 0, 0);
        touch(SF_TOUCH_PANEL_V2_EVENT_MOVE, 702, 305);
        wait_ms(100);
        touch(SF_TOUCH_PANEL_V2_EVENT_NONE, 0, 0);
        touch(SF_TOUCH_PANEL_V2_EVENT_UP, 702, 305);
        wait_ms(100);
        std::string seen;
        for (const auto& e : hmi_test::g_log.events) {
            const GX_EVENT& ev = e.second;
            if (ev.gx_event_type == GX_EVENT_PEN_DOWN || ev.gx_event_type == GX_EVENT_PEN_UP ||
                ev.gx_event_type == GX_EVENT_PEN_DRAG) {
                seen += std::to_string(ev.gx_event_type) + "@" +
                        std::to_string(ev.gx_event_payload.gx_event_pointdata.gx_point_x) + "," +
                        std::to_string(ev.gx_event_payload.gx_event_pointdata.gx_point_y) + ";";
            }
        }
        note_text("pen", seen);
        note("buffers_in_use", tlq::host::message_buffers_in_use());
    });
    EXPECT_EQ(reported_text(r, "pen"), "12@700,300;15@700,300;15@702,305;13@702,305;") << r;
    EXPECT_EQ(reported(r, "buffers_in_use"), 0);
}

// A finger taps the home screen's settings button: the chip reports it, the button's click
// reaches the home screen's handler, which opens the settings menu from inside the handler.
TEST_F(TouchBridge, ATapOnTheSettingsButtonOpensTheSettingsMenu) {
    for (const sim::TouchChip chip : {sim::TouchChip::Gt911, sim::TouchChip::Ft5x06}) {
        SCOPED_TRACE(sim::touch_chip_name(chip));
        sim::board().config().touch_chip = chip;
        sim::board().touch().script().clear();
        sim::board().touch().script().press(6 * kSecond, 760, 441);
        const std::string r = hmi_test::boot(7 * kSecond, [] {
            hmi_test::wait_for_home();
            hmi_test::watch(gx_widget_of(&MainScreen));
            wait_ms(6050 - now_ms());
            note_text("while_pressed", shown_name());
            wait_ms(6500 - now_ms());
            note("clicks", static_cast<long long>(
                               hmi_test::times_of(GX_SIGNAL(IDB_SETUP_1_BUTTON, GX_EVENT_CLICKED)).size()));
            note_text("after_release", shown_name());
        });
        EXPECT_EQ(reported_text(r, "while_pressed"), "MainScreen") << r;
        EXPECT_EQ(reported(r, "clicks"), 1);
        EXPECT_EQ(reported_text(r, "after_release"), "Menu6Screen");
    }
}

// A finger held on the panel: the screen under it gets ten pen reports a second.
TEST_F(TouchBridge, AHeldPressGivesTenPenReportsASecond) {
    sim::board().touch().script().press(6 * kSecond, 700, 300, 3 * kSecond);
    const std::string r = hmi_test::boot(10 * kSecond, [] {
        hmi_test::wait_for_home();
        hmi_test::watch(gx_widget_of(&MainScreen));
        wait_ms(9500 - now_ms());
        int per_second[4] = {};
        for (ULONG type : {GX_EVENT_PEN_DOWN, GX_EVENT_PEN_DRAG}) {
            for (unsigned t : hmi_test::times_of(type)) {
                if (t >= 6000 && t < 10000) {
                    ++per_second[(t - 6000) / 1000];
                }
            }
        }
        for (int s = 0; s < 3; ++s) {
            note("second_" + std::to_string(s), per_second[s]);
        }
        note("downs", static_cast<long long>(hmi_test::times_of(GX_EVENT_PEN_DOWN).size()));
        note("ups", static_cast<long long>(hmi_test::times_of(GX_EVENT_PEN_UP).size()));
    });
    EXPECT_EQ(reported(r, "second_0"), 10) << r;
    EXPECT_EQ(reported(r, "second_1"), 10);
    EXPECT_EQ(reported(r, "second_2"), 10);
    EXPECT_EQ(reported(r, "downs"), 1);
    EXPECT_EQ(reported(r, "ups"), 1);
}

// A finger held on the data-entry screen's plus button (a repeat button): it repeats while the
// panel reports the press and stops when the finger lifts, also when the lift never arrives
// because the panel's bus fails from that moment on.
TEST_F(TouchBridge, AHeldRepeatButtonStopsWhenTheFingerLiftsEvenIfTheLiftIsNotReported) {
    for (const bool bus_fails_at_lift : {false, true}) {
        SCOPED_TRACE(bus_fails_at_lift ? "lift not reported" : "lift reported");
        sim::board().touch().script().clear();
        sim::board().touch().script().press(5500 * kMillisecond, 550, 286, 1500 * kMillisecond);
        std::vector<std::pair<sim::Nanos, std::function<void()>>> at;
        if (bus_fails_at_lift) {
            at.push_back({6950 * kMillisecond, [] {
                              sim::board().touch().chip()->faults() = {0, 1000000, false};
                          }});
        }
        const std::string r = hmi_test::boot(
            12 * kSecond,
            [] {
                hmi_test::wait_for_home();
                on_gui([] { newScreenWithTimeout(gx_widget_of(&DataEntryScreen), IDLE_TIME_OUT_TICKS, 0); });
                hmi_test::watch(gx_widget_of(&DataEntryScreen));
                wait_ms(11000 - now_ms());
                const auto clicks = hmi_test::times_of(GX_SIGNAL(IDB_DATAENTRY_INCVAL_BTN, GX_EVENT_CLICKED));
                note("clicks", static_cast<long long>(clicks.size()));
                note("first_click_ms", clicks.empty() ? -1 : static_cast<long long>(clicks.front()));
                note("last_click_ms", clicks.empty() ? -1 : static_cast<long long>(clicks.back()));
                note_text("shown", shown_name());
            },
            at);
        EXPECT_GE(reported(r, "first_click_ms"), 5500) << r;
        EXPECT_LT(reported(r, "first_click_ms"), 5600);
        EXPECT_GE(reported(r, "clicks"), 8); // at the press, then every 100 ms from 700 ms on
        EXPECT_EQ(reported_text(r, "shown"), "DataEntryScreen");
        if (bus_fails_at_lift) {
            // The last report came at about 6.9 s; five report periods later the HMI thread lets the
            // button go.
            EXPECT_GE(reported(r, "last_click_ms"), 7300);
            EXPECT_LE(reported(r, "last_click_ms"), 7500);
        } else {
            // The chip reports the lift at its next report, within a report period.
            EXPECT_LE(reported(r, "last_click_ms"), 7100);
        }
    }
}

// A lift whose report finds no message buffer: the callback gives up after its wait (it never
// waits for ever on the shared pool), and the pen-up still reaches the screen, from the panel's
// last report, at the HMI thread's next look, a report period after the last report it took.
TEST_F(TouchBridge, ALiftThatFindsNoMessageBufferStillReachesTheScreen) {
    struct Case {
        const char* name;
        bool lift_with_hold; // a report period after a hold, or a tick after the touch's DOWN
        const char* pens;    // pen events at the screen, without their times
    };
    const Case cases[] = {
        {"lift a report period after a hold", true, "DGU"},
        {"lift a tick after the touch", false, "DU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::board().config().touch_chip = sim::TouchChip::None;
        const std::string r = hmi_test::boot(8 * kSecond, [c] {
            hmi_test::wait_for_home();
            hmi_test::watch(gx_widget_of(&MainScreen));
            touch(SF_TOUCH_PANEL_V2_EVENT_DOWN, 700, 300);
            if (c.lift_with_hold) {
                wait_ms(100);
                touch(SF_TOUCH_PANEL_V2_EVENT_HOLD, 700, 300);
                wait_ms(100);
            } else {
                wait_ms(10);
            }
            std::vector<sf_message_header_t*> held = pool_take_all();
            const unsigned lift_ms = now_ms();
            touch(SF_TOUCH_PANEL_V2_EVENT_UP, 705, 300);
            note("callback_ms", now_ms() - lift_ms);
            note("lift_ms", lift_ms);
            wait_ms(1000);
            pool_give_back(held);
            note_text("pens", pen_events_with_times());
            note("buffers_in_use", tlq::host::message_buffers_in_use());
        });
        EXPECT_LE(reported(r, "callback_ms"), 10 * TOUCH_MESSAGE_WAIT_TICKS) << r;
        const std::string pens = reported_text(r, "pens");
        std::string kinds;
        long long first_up_ms = -1;
        for (std::size_t i = 0; i < pens.size(); ++i) {
            if (pens[i] == 'D' || pens[i] == 'G' || pens[i] == 'U') {
                kinds += pens[i];
                if (pens[i] == 'U' && first_up_ms < 0) {
                    first_up_ms = std::stoll(pens.substr(i + 1));
                }
            }
        }
        EXPECT_EQ(kinds, c.pens) << pens;
        EXPECT_GE(first_up_ms, reported(r, "lift_ms"));
        EXPECT_LE(first_up_ms, reported(r, "lift_ms") + 10 * TOUCH_MESSAGE_WAIT_TICKS + 100) << pens;
        EXPECT_EQ(reported(r, "buffers_in_use"), 0);
        EXPECT_GT(reported(r, "frames_shown"), 0);
        EXPECT_EQ(reported(r, "vsync_timeouts"), 0); // every presentation saw its frame start
    }
}

// A finger held on the data-entry screen's plus button (a repeat button) while, for a second, its
// reports find no message buffer: the HMI thread hears nothing, but the panel's last report says
// the finger is down, so the button goes on repeating until the finger lifts.
TEST_F(TouchBridge, AHeldButtonIsNotLetGoWhileThePanelStillReportsTheFinger) {
    sim::board().config().touch_chip = sim::TouchChip::None;
    const std::string r = hmi_test::boot(10 * kSecond, [] {
        hmi_test::wait_for_home();
        on_gui([] { newScreenWithTimeout(gx_widget_of(&DataEntryScreen), IDLE_TIME_OUT_TICKS, 0); });
        hmi_test::watch(gx_widget_of(&DataEntryScreen));
        const unsigned down_ms = now_ms();
        touch(SF_TOUCH_PANEL_V2_EVENT_DOWN, 550, 286);
        std::vector<sf_message_header_t*> held;
        // Ten reports a second for 3.2 s; from 0.5 s to 1.5 s none of them finds a buffer.
        for (unsigned t = 100; t < 3200; t += 100) {
            wait_ms(down_ms + t - now_ms());
            if (t == 500) {
                held = pool_take_all();
            }
            if (t == 1500) {
                pool_give_back(held);
            }
            touch(SF_TOUCH_PANEL_V2_EVENT_HOLD, 550, 286);
        }
        wait_ms(down_ms + 3200 - now_ms());
        touch(SF_TOUCH_PANEL_V2_EVENT_UP, 550, 286);
        note("up_ms", now_ms());
        wait_ms(1000);
        const auto clicks = hmi_test::times_of(GX_SIGNAL(IDB_DATAENTRY_INCVAL_BTN, GX_EVENT_CLICKED));
        std::string all;
        for (unsigned t : clicks) {
            all += std::to_string(t) + " ";
        }
        note_text("click_times", all);
        note("click_count", static_cast<long long>(clicks.size()));
        unsigned longest_gap = 0; // after the first repeat's longer delay
        for (std::size_t i = 2; i < clicks.size(); ++i) {
            longest_gap = std::max(longest_gap, clicks[i] - clicks[i - 1]);
        }
        note("longest_gap_ms", longest_gap);
        note("last_click_ms", clicks.empty() ? -1 : static_cast<long long>(clicks.back()));
    });
    // The repeat goes on every 100 ms through the silent second and stops at the lift.
    EXPECT_GE(reported(r, "click_count"), 24);
    EXPECT_LE(reported(r, "longest_gap_ms"), 110) << r;
    EXPECT_GE(reported(r, "last_click_ms"), reported(r, "up_ms") - 110);
    EXPECT_LE(reported(r, "last_click_ms"), reported(r, "up_ms") + 10);
    EXPECT_GT(reported(r, "frames_shown"), 0);
    EXPECT_EQ(reported(r, "vsync_timeouts"), 0);
}

// ----- one tap, one step -----

// The set point as the editor shows it, in tenths of a degree (on the GUI thread).
long long shown_set_point_x10() {
    GX_CONST GX_CHAR* text = nullptr;
    gx_prompt_text_get(&DataEntryScreen.DataEntryScreen_ValuePrompt, &text);
    return text != nullptr ? std::lround(std::strtod(text, nullptr) * 10.0) : -1;
}

// A person's taps on the set point editor's plus button (a repeat button), through the chip's
// reports, the HMI thread and the GUI, on each chip: every contact of 40 to 400 ms, each started at
// six points of the chip's scan, the report period and the GUI's tick, raises the set point by
// exactly one step. Then a finger held for 2 s: a step at once, the first repeat 700 ms later and
// one every 100 ms after it, so 14 steps while the finger is still down at 1.95 s (0, 0.7, 0.8,
// ..., 1.9 s); the lift reaches the screens up to one report period after the finger left (two on
// the GT911), in time to stop the repeat within two more.
TEST_F(TouchBridge, EveryTapIsOneStepAndAHeldButtonRepeats) {
    struct Contact {
        int ms;
        const char* key;
    };
    static const Contact kContacts[] = {{40, "steps_40ms"},
                                        {100, "steps_100ms"},
                                        {200, "steps_200ms"},
                                        {300, "steps_300ms"},
                                        {400, "steps_400ms"}};
    static const int kOffsetsMs[] = {0, 7, 14, 21, 28, 35};
    constexpr unsigned kFirstTapMs = 7000;
    constexpr unsigned kTapSpacingMs = 1200;
    constexpr unsigned kHoldAtMs = kFirstTapMs + 5 * 6 * kTapSpacingMs;
    for (const sim::TouchChip chip : {sim::TouchChip::Gt911, sim::TouchChip::Ft5x06}) {
        SCOPED_TRACE(sim::touch_chip_name(chip));
        sim::board().config().touch_chip = chip;
        sim::TouchScript& script = sim::board().touch().script();
        script.clear();
        unsigned at = kFirstTapMs;
        for (const Contact& c : kContacts) {
            for (int offset : kOffsetsMs) {
                script.press((at + offset) * kMillisecond, 550, 286, c.ms * kMillisecond);
                at += kTapSpacingMs;
            }
        }
        script.press(kHoldAtMs * kMillisecond, 550, 286, 2 * kSecond);
        const std::string r = hmi_test::boot((kHoldAtMs + 3500) * kMillisecond, [] {
            hmi_test::wait_for_home();
            on_gui([] { appMain_TemperatureSetpoint_Change(); });
            note_text("editor", shown_name());
            long long shown = 0;
            on_gui([&shown] { shown = shown_set_point_x10(); });
            note("start_x10", shown);
            unsigned tap = kFirstTapMs;
            for (const Contact& c : kContacts) {
                std::string steps;
                for (int offset : kOffsetsMs) {
                    // The lift has reached the screens; the next tap has not begun.
                    wait_ms(tap + offset + 1100 - now_ms());
                    const long long before = shown;
                    on_gui([&shown] { shown = shown_set_point_x10(); });
                    steps += (steps.empty() ? "" : " ") + std::to_string(shown - before);
                    tap += kTapSpacingMs;
                }
                note_text(c.key, steps);
            }
            const long long before_hold = shown;
            wait_ms(kHoldAtMs + 1950 - now_ms());
            on_gui([&shown] { shown = shown_set_point_x10(); });
            note("held_steps_at_1950ms", shown - before_hold);
            wait_ms(kHoldAtMs + 3400 - now_ms());
            on_gui([&shown] { shown = shown_set_point_x10(); });
            note("hold_steps", shown - before_hold);
            note_text("shown", shown_name());
        });
        EXPECT_EQ(reported_text(r, "editor"), "DataEntryScreen") << r;
        EXPECT_EQ(reported(r, "start_x10"), 370);
        for (const Contact& c : kContacts) {
            EXPECT_EQ(reported_text(r, c.key), "1 1 1 1 1 1") << c.key;
        }
        EXPECT_EQ(reported(r, "held_steps_at_1950ms"), 14);
        EXPECT_GE(reported(r, "hold_steps"), 14);
        EXPECT_LE(reported(r, "hold_steps"), 16);
        EXPECT_EQ(reported_text(r, "shown"), "DataEntryScreen");
    }
}

// The text a prompt shows (on the GUI thread), without leading spaces.
std::string prompt_text(GX_PROMPT* prompt) {
    GX_CONST GX_CHAR* text = nullptr;
    gx_prompt_text_get(prompt, &text);
    std::string t = text != nullptr ? text : "";
    return t.erase(0, t.find_first_not_of(' '));
}

// What the ten-key's entry holds (on the GUI thread).
std::string ten_key_text() {
    GX_CHAR* text = nullptr;
    UINT length = 0;
    gx_single_line_text_input_buffer_get(&TenKeyScreen.TenKeyScreen_TenKeyInputBox, &text, &length, GX_NULL);
    return text != nullptr ? std::string(text, length) : "";
}

// Two taps of a person, 150 and 400 ms, through the GT911's reports on the other kinds of repeat
// button, each one step: the ten-key's backspace on "1234", the model list's next entry, the date
// picker's day back.
TEST_F(TouchBridge, ATapOnEachKindOfRepeatButtonIsOneStep) {
    struct Case {
        const char* name;
        void (*open)();
        int x, y;
        std::string (*shown)();
        const char* before;
        const char* after_taps;
    };
    static uint32_t entry = 0;
    static uint32_t model = 0;
    static struct tm date = {};
    static const Case kCases[] = {
        {"ten-key backspace",
         [] {
             newTenKeyScreen_Uint(ALL_ACCESS, 0, gx_widget_of(&MainScreen), appMain, 0, appMain, 0, 0, "", 8,
                                  0, 99999999, 1234, &entry);
         },
         601, 96, ten_key_text, "1234", "123 12"},
        {"model list",
         [] {
             newSelectFromListScreen(ALL_ACCESS, 0, gx_widget_of(&MainScreen), appMain, 0, appMain, 0, 0, "",
                                     0, "", 0, "", 1, NUM_MODEL_STRINGS - 1, p2ModelStrings, &model);
         },
         552, 284,
         [] { return prompt_text(&SelectFromListScreen.SelectFromListScreen_SelectFromList_String_Prompt); },
         "TLQ3", "TLQ3-2 TLQ5"},
        {"date picker day back",
         [] {
             date = {};
             date.tm_year = 126;
             date.tm_mon = 2;
             date.tm_mday = 15;
             newDateTimePickerScreen(ALL_ACCESS, 0, gx_widget_of(&MainScreen), appMain, 0, appMain, 0, 0, "",
                                     &date);
         },
         206, 284, [] { return prompt_text(&DateTimePickerScreen.DateTimePickerScreen_EditDayPrompt); }, "15",
         "14 13"},
    };
    static const int kContactsMs[] = {150, 400};
    sim::TouchScript& script = sim::board().touch().script();
    unsigned at = 7000;
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        for (int contact : kContactsMs) {
            script.press(at * kMillisecond, kCases[i].x, kCases[i].y, contact * kMillisecond);
            at += 1200;
        }
        at += 1000;
    }
    const std::string r = hmi_test::boot((at + 500) * kMillisecond, [] {
        hmi_test::wait_for_home();
        unsigned tap = 7000;
        for (std::size_t i = 0; i < std::size(kCases); ++i) {
            const Case& c = kCases[i];
            wait_ms(tap - 500 - now_ms());
            std::string seen;
            on_gui([&c, &seen] {
                c.open();
                seen = c.shown();
            });
            note_text(std::string(c.name) + " before", seen);
            std::string steps;
            for (std::size_t t = 0; t < std::size(kContactsMs); ++t) {
                wait_ms(tap + 1100 - now_ms());
                on_gui([&c, &seen] { seen = c.shown(); });
                steps += (steps.empty() ? "" : " ") + seen;
                tap += 1200;
            }
            note_text(std::string(c.name) + " after", steps);
            tap += 1000;
        }
    });
    for (const Case& c : kCases) {
        EXPECT_EQ(reported_text(r, std::string(c.name) + " before"), c.before) << r;
        EXPECT_EQ(reported_text(r, std::string(c.name) + " after"), c.after_taps) << c.name;
    }
}

} // namespace
