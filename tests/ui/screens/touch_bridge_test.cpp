// The touch bridge: touch reports from the touch panel framework's callback through the message
// framework and the HMI thread's queue to pen events at the GUI, and to the screen handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hmi_scenario.h"
#include "platform/frameworks/host/sf_audio_and_messages.h"
#include "synergy_gen/message_data.h"
#include "ui/DataEntryScreens.h"

namespace {

using hmi_test::note;
using hmi_test::note_text;
using hmi_test::now_ms;
using hmi_test::on_gui;
using hmi_test::reported_text;
using hmi_test::shown_name;
using hmi_test::touch;
using hmi_test::wait_ms;
using sim::kSecond;
using tlq::test::reported;

TEST(TouchBridge, ReportsBecomePenEventsOfTheirKind) {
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
        touch_payload_t message = {};
        message.header.event_class = SF_MESSAGE_EVENT_CLASS_TOUCH;
        message.header.event_code = SF_MESSAGE_EVENT_NEW_DATA;
        message.payload = {-3, 481, c.report};
        GX_EVENT event = {};
        event.gx_event_sender = 77;
        event.gx_event_target = reinterpret_cast<GX_WIDGET*>(&message);
        event.gx_event_display_handle = 5;
        EXPECT_EQ(ssp_touch_to_guix(&message, &event), c.sent) << c.report;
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

// Reports on a blank part of the home screen reach the screen as pen events, in order and at
// their points; invalid and empty reports give nothing, and every message buffer goes back.
TEST(TouchBridge, ReportsReachTheScreenUnderThePenInOrder) {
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

// A tap on the home screen's settings button: the button's click reaches the home screen's
// handler, which opens the settings menu from inside the handler.
TEST(TouchBridge, ATapOnTheSettingsButtonOpensTheSettingsMenu) {
    const std::string r = hmi_test::boot(6 * kSecond, [] {
        hmi_test::wait_for_home();
        hmi_test::watch(gx_widget_of(&MainScreen));
        touch(SF_TOUCH_PANEL_V2_EVENT_DOWN, 760, 441);
        wait_ms(100);
        note_text("while_pressed", shown_name());
        touch(SF_TOUCH_PANEL_V2_EVENT_UP, 760, 441);
        wait_ms(10);
        const auto clicks = hmi_test::times_of(GX_SIGNAL(IDB_SETUP_1_BUTTON, GX_EVENT_CLICKED));
        note("clicks", static_cast<long long>(clicks.size()));
        note_text("after_release", shown_name());
    });
    EXPECT_EQ(reported_text(r, "while_pressed"), "MainScreen") << r;
    EXPECT_EQ(reported(r, "clicks"), 1);
    EXPECT_EQ(reported_text(r, "after_release"), "Menu6Screen");
}

// A held repeat button (the data-entry screen's plus button) repeats while the panel reports the
// press, and stops when the press ends even if its release report is lost on the way: here the
// message pool is empty when the release comes, so the callback drops it.
TEST(TouchBridge, AHeldRepeatButtonStopsWhenItsReleaseIsLost) {
    for (const bool lose_release : {false, true}) {
        SCOPED_TRACE(lose_release ? "release lost" : "release delivered");
        const std::string r = hmi_test::boot(20 * kSecond, [lose_release] {
            hmi_test::wait_for_home();
            on_gui([] { newScreenWithTimeout(gx_widget_of(&DataEntryScreen), IDLE_TIME_OUT_TICKS, 0); });
            hmi_test::watch(gx_widget_of(&DataEntryScreen));
            const unsigned down = now_ms();
            touch(SF_TOUCH_PANEL_V2_EVENT_DOWN, 550, 286);
            for (int i = 0; i < 10; ++i) {
                wait_ms(100);
                touch(SF_TOUCH_PANEL_V2_EVENT_HOLD, 550, 286);
            }
            const unsigned last_report = now_ms();
            wait_ms(50); // the HMI thread has forwarded the last report and given its buffer back
            std::vector<sf_message_header_t*> taken;
            if (lose_release) {
                const sf_message_acquire_cfg_t keep = {false};
                sf_message_header_t* b = nullptr;
                while (g_sf_message0.p_api->bufferAcquire(g_sf_message0.p_ctrl, &b, &keep, TX_NO_WAIT) ==
                       SSP_SUCCESS) {
                    taken.push_back(b);
                }
            }
            touch(SF_TOUCH_PANEL_V2_EVENT_UP, 550, 286);
            for (sf_message_header_t* b : taken) {
                g_sf_message0.p_api->bufferRelease(g_sf_message0.p_ctrl, b);
            }
            note("buffers_taken", static_cast<long long>(taken.size()));
            wait_ms(5000);
            const auto clicks = hmi_test::times_of(GX_SIGNAL(IDB_DATAENTRY_INCVAL_BTN, GX_EVENT_CLICKED));
            note("clicks", static_cast<long long>(clicks.size()));
            note("first_click_ms", clicks.empty() ? -1 : static_cast<long long>(clicks.front() - down));
            note("last_click_after_last_report_ms", clicks.empty() ? -1
                                                                   : static_cast<long long>(clicks.back()) -
                                                                         static_cast<long long>(last_report));
            note_text("shown", shown_name());
        });
        EXPECT_EQ(reported(r, "first_click_ms"), 0) << r;
        EXPECT_GE(reported(r, "clicks"), 9); // at the press, then every 100 ms from 200 ms on
        EXPECT_EQ(reported_text(r, "shown"), "DataEntryScreen");
        if (lose_release) {
            EXPECT_GT(reported(r, "buffers_taken"), 0);
            // No report for five report periods: the HMI thread lets the button go.
            EXPECT_LE(reported(r, "last_click_after_last_report_ms"), 600);
            EXPECT_GE(reported(r, "last_click_after_last_report_ms"), 400);
        } else {
            EXPECT_LE(reported(r, "last_click_after_last_report_ms"), 50);
        }
    }
}

} // namespace
