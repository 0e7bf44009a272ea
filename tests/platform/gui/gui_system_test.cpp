// The GUI system on the simulated kernel: attach and detach with their SHOW and FOCUS_GAINED
// events, timers of 20 ms ticks, screen switches from inside handlers, and events posted from
// other threads.
#include "tests/platform/gui/gui_fixture.h"

#include <algorithm>

namespace guitest {
namespace {

using sim::kMillisecond;
using Strings = std::vector<std::string>;

constexpr UINT kScreenTimer = 100;

class System : public GuiTest {
  protected:
    GX_WINDOW* screen(GX_WINDOW* w, const char* name, bool accepts_focus) {
        GX_RECTANGLE r = rect(0, 0, 799, 479);
        gx_window_create(w, name, nullptr, GX_STYLE_ENABLED, 0, &r);
        gx_widget_event_process_set(W(w), &GuiTest::logging_handler);
        if (accepts_focus) {
            W(w)->gx_widget_status |= GX_STATUS_ACCEPTS_FOCUS;
        }
        return w;
    }
    // The one screen switch of the application: stop the shown screen's timer, detach every
    // screen, attach the new one and start its timer.
    void switch_to(GX_WIDGET* next, UINT initial, UINT reschedule) {
        if (attached != nullptr) {
            gx_system_timer_stop(attached, kScreenTimer);
            gx_widget_detach(attached);
        }
        while (root->gx_widget_first_child != nullptr) {
            gx_system_timer_stop(root->gx_widget_first_child, 0);
            gx_widget_detach(root->gx_widget_first_child);
        }
        gx_widget_attach(root, next);
        if (next->gx_widget_parent != root) {
            return; // a handler switched on inside the attach: that switch stands
        }
        gx_system_timer_start(next, kScreenTimer, initial, reschedule);
        attached = next;
    }
    unsigned screens_attached() const {
        unsigned n = 0;
        for (GX_WIDGET* w = root->gx_widget_first_child; w != nullptr; w = w->gx_widget_next) {
            ++n;
        }
        return n;
    }
    // Virtual milliseconds of each log line that starts with `prefix`.
    std::vector<unsigned> times_of(const std::string& prefix) const {
        std::vector<unsigned> out;
        for (const std::string& line : log) {
            if (line.rfind(prefix + "@", 0) == 0) {
                out.push_back(static_cast<unsigned>(std::stoul(line.substr(line.rfind('@') + 1))));
            }
        }
        return out;
    }

    GX_WIDGET* attached = nullptr;
};

// SHOW reaches an attached screen before the attach returns, then FOCUS_GAINED when it accepts
// focus, on every attach, re-attaching a screen just detached included; building widgets
// delivers nothing, and a screen without accepts-focus hears SHOW only.
TEST_F(System, AttachShowsAtOnceAndGivesTheFocusOnEveryAttach) {
    static GX_WINDOW a, b;
    static GX_PROMPT label;
    run(
        [&] {
            screen(&a, "a", true);
            screen(&b, "b", false);
            GX_RECTANGLE r = rect(10, 10, 100, 40);
            gx_prompt_create(&label, "label", W(&a), kStrAB, GX_STYLE_ENABLED, 0, &r);
            gx_widget_event_process_set(W(&label), &GuiTest::logging_handler);
            note("built");
        },
        [&] {
            on_gui([&] {
                note("attach a");
                gx_widget_attach(root, W(&a));
                note("attached a");
                gx_widget_detach(W(&a));
                gx_widget_attach(root, W(&a));
                note("attached a again");
                gx_widget_attach(root, W(&b));
                note("attached b");
            });
        },
        100 * kMillisecond);
    EXPECT_EQ((Strings{"built", "attach a", "a:SHOW", "label:SHOW", "a:FOCUS", "attached a", "a:SHOW",
                       "label:SHOW", "a:FOCUS", "attached a again", "b:SHOW", "attached b"}),
              events());
}

// Attached to the hidden root before the system starts, a screen hears SHOW when the root is
// shown; a one-shot started there runs from the system's start.
TEST_F(System, TheFirstScreenShowsWithTheRootAndItsTimerRunsFromTheStart) {
    static GX_WINDOW splash;
    run(
        [&] {
            screen(&splash, "splash", true);
            on(W(&splash), [](GX_WIDGET* w, GX_EVENT* e) {
                if (e->gx_event_type == GX_EVENT_SHOW) {
                    gx_system_timer_start(w, kScreenTimer, 200, 0);
                }
                return default_process(w, e);
            });
            gx_widget_attach(root, W(&splash));
            note("attached");
        },
        nullptr, 5000 * kMillisecond);
    EXPECT_EQ((Strings{"attached", "splash:SHOW", "splash:FOCUS", "splash:TIMER:100"}), events());
    const std::vector<unsigned> fired = times_of("splash:TIMER:100");
    ASSERT_EQ(1u, fired.size());
    EXPECT_EQ(4000u, fired[0]);
}

struct TimerCase {
    const char* name;
    // Timer calls at virtual milliseconds, made on the GUI thread: (at, start or stop, owner
    // index, id, initial, reschedule).
    struct Call {
        unsigned at;
        bool start;
        int owner;
        UINT id;
        UINT initial;
        UINT reschedule;
    };
    std::vector<Call> calls;
    unsigned run_ms;
    Strings expected; // "owner:TIMER:id@ms"
};

// Ticks of 20 ms from the first start: 5 ticks fire after 100 ms, a restart re-arms from the
// restart, id 0 stops every timer of its owner, timers are keyed by owner and id.
TEST_F(System, TimersCountTicksOfTwentyMilliseconds) {
    const TimerCase cases[] = {
        {"periodic", {{0, true, 0, 1, 5, 5}}, 350, {"w0:TIMER:1@100", "w0:TIMER:1@200", "w0:TIMER:1@300"}},
        {"one shot", {{0, true, 0, 1, 5, 0}}, 350, {"w0:TIMER:1@100"}},
        {"restart re-arms", {{0, true, 0, 1, 5, 0}, {60, true, 0, 1, 5, 0}}, 350, {"w0:TIMER:1@160"}},
        {"restart with new values",
         {{0, true, 0, 1, 5, 5}, {150, true, 0, 1, 2, 0}},
         350,
         {"w0:TIMER:1@100", "w0:TIMER:1@180"}},
        {"stop all of an owner with id 0",
         {{0, true, 0, 1, 5, 5}, {0, true, 0, 2, 5, 5}, {0, true, 1, 1, 5, 5}, {150, false, 0, 0, 0, 0}},
         250,
         {"w0:TIMER:1@100", "w0:TIMER:2@100", "w1:TIMER:1@100", "w1:TIMER:1@200"}},
        {"stop one id",
         {{0, true, 0, 1, 5, 5}, {0, true, 0, 2, 5, 5}, {150, false, 0, 2, 0, 0}},
         250,
         {"w0:TIMER:1@100", "w0:TIMER:2@100", "w0:TIMER:1@200"}},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        tx_sim_reset();
        sim::board().lcd().power_on(0);
        log.clear();
        static GX_WIDGET owners[2];
        run(
            [&] {
                for (int i = 0; i < 2; ++i) {
                    gx_widget_create(&owners[i], i == 0 ? "w0" : "w1", nullptr, 0, 0, nullptr);
                    gx_widget_event_process_set(&owners[i], &GuiTest::logging_handler);
                }
            },
            [&] {
                // Calls relative to a start on a tick boundary: wait for the first whole tick.
                wait_ms(10);
                const unsigned base = now_ms();
                for (const TimerCase::Call& call : c.calls) {
                    if (now_ms() < base + call.at) {
                        wait_ms(base + call.at - now_ms());
                    }
                    on_gui([&] {
                        if (call.start) {
                            gx_system_timer_start(&owners[call.owner], call.id, call.initial,
                                                  call.reschedule);
                        } else {
                            gx_system_timer_stop(&owners[call.owner], call.id);
                        }
                    });
                }
                on_gui([&, base] { note("base " + std::to_string(base)); });
            },
            static_cast<sim::Nanos>(c.run_ms + 10) * kMillisecond);
        // Times relative to the first call.
        unsigned base = 0;
        Strings got;
        for (const std::string& line : log) {
            if (line.rfind("base ", 0) == 0) {
                base = static_cast<unsigned>(std::stoul(line.substr(5)));
            }
        }
        for (const std::string& line : log) {
            if (line.find(":TIMER:") != std::string::npos) {
                const std::size_t at = line.rfind('@');
                got.push_back(line.substr(0, at + 1) +
                              std::to_string(std::stoul(line.substr(at + 1)) - base));
            }
        }
        EXPECT_EQ(c.expected, got);
    }
}

// A handler may restart its own one-shot (it fires again), stop another timer that expired on
// the same tick (whose event then never comes) or restart it (it fires on its new count only),
// all from inside the expiry.
TEST_F(System, TimersMayBeChangedFromInsideTheirOwnExpiry) {
    static GX_WIDGET self_restart, changer, stopped, restarted;
    static int restarts = 0;
    restarts = 0;
    run(
        [&] {
            const struct {
                GX_WIDGET* w;
                const char* name;
            } widgets[] = {{&self_restart, "self"},
                           {&changer, "changer"},
                           {&stopped, "stopped"},
                           {&restarted, "restarted"}};
            for (const auto& w : widgets) {
                gx_widget_create(w.w, w.name, nullptr, 0, 0, nullptr);
                gx_widget_event_process_set(w.w, &GuiTest::logging_handler);
            }
            on(&self_restart, [](GX_WIDGET* w, GX_EVENT* e) {
                if (e->gx_event_type == GX_EVENT_TIMER && ++restarts < 3) {
                    gx_system_timer_start(w, 7, 3, 0);
                }
                return UINT(GX_SUCCESS);
            });
            on(&changer, [](GX_WIDGET*, GX_EVENT* e) {
                if (e->gx_event_type == GX_EVENT_TIMER) {
                    gx_system_timer_stop(&stopped, 0);
                    gx_system_timer_start(&restarted, 1, 5, 0);
                }
                return UINT(GX_SUCCESS);
            });
            gx_system_timer_start(&self_restart, 7, 3, 0);
            gx_system_timer_start(&changer, 1, 10, 0);
            gx_system_timer_start(&stopped, 1, 10, 10);
            gx_system_timer_start(&restarted, 1, 10, 0);
        },
        [&] {
            wait_ms(400);
            // An expired one-shot is no longer running.
            on_gui([&] {
                note(gx_system_timer_stop(&restarted, 1) == GX_NOT_FOUND ? "gone" : "still running");
            });
        },
        500 * kMillisecond);
    EXPECT_NE(std::find(log.begin(), log.end(), "gone@400"), log.end());
    EXPECT_EQ((std::vector<unsigned>{60, 120, 180}), times_of("self:TIMER:7"));
    EXPECT_EQ((std::vector<unsigned>{200}), times_of("changer:TIMER:1"));
    EXPECT_TRUE(times_of("stopped:TIMER:1").empty());
    EXPECT_EQ((std::vector<unsigned>{300}), times_of("restarted:TIMER:1"));
}

// Screen switches from inside SHOW (a screen that only rebuilds a menu), TIMER (the idle return)
// and a click leave exactly one screen attached with one running timer; the timers of screens
// switched away never fire.
TEST_F(System, ScreenSwitchesFromInsideHandlersLeaveOneScreenAndOneTimer) {
    static GX_WINDOW home, menu, menu_return, message;
    static GX_TEXT_BUTTON open_return;
    run(
        [&] {
            screen(&home, "home", true);
            screen(&menu, "menu", false);
            screen(&menu_return, "return", false);
            screen(&message, "message", true);
            GX_RECTANGLE r = rect(100, 100, 199, 149);
            gx_text_button_create(&open_return, "open", W(&menu), kStrAB, GX_STYLE_ENABLED, 12, &r);
            // Home: its timer opens the message screen.
            on(W(&home), [this](GX_WIDGET* w, GX_EVENT* e) {
                if (e->gx_event_type == GX_EVENT_TIMER) {
                    switch_to(W(&message), 600, 0);
                    return UINT(GX_SUCCESS);
                }
                return default_process(w, e);
            });
            // Message: times out back home.
            on(W(&message), [this](GX_WIDGET* w, GX_EVENT* e) {
                if (e->gx_event_type == GX_EVENT_TIMER) {
                    switch_to(W(&home), 5, 5);
                    return UINT(GX_SUCCESS);
                }
                return default_process(w, e);
            });
            // Return screen: on every event it rebuilds the menu.
            on(W(&menu_return), [this](GX_WIDGET*, GX_EVENT*) {
                switch_to(W(&menu), 12000, 0);
                return UINT(GX_SUCCESS);
            });
            // Menu: its button goes to the return screen.
            on(W(&menu), [this](GX_WIDGET* w, GX_EVENT* e) {
                if (e->gx_event_type == GX_SIGNAL(12, GX_EVENT_CLICKED)) {
                    switch_to(W(&menu_return), 12000, 0);
                    return UINT(GX_SUCCESS);
                }
                return default_process(w, e);
            });
        },
        [&] {
            on_gui([&] { switch_to(W(&menu), 12000, 0); });
            tap(150, 120); // click: menu -> return screen -> (inside SHOW) menu
            on_gui([&] {
                note("after click " + std::string(attached->gx_widget_name) + " " +
                     std::to_string(screens_attached()));
            });
            on_gui([&] { switch_to(W(&home), 5, 5); });
            wait_ms(300); // home's timer -> message (inside TIMER); message waits 12 s
            on_gui([&] {
                note("after timer " + std::string(attached->gx_widget_name) + " " +
                     std::to_string(screens_attached()));
            });
        },
        16000 * kMillisecond);
    const Strings e = events();
    EXPECT_NE(std::find(e.begin(), e.end(), "after click menu 1"), e.end());
    EXPECT_NE(std::find(e.begin(), e.end(), "after timer message 1"), e.end());
    // Home fired once (it was switched away inside its own expiry); the message screen's one-shot
    // brought it back after 12 s, and home fires every 100 ms again from then on.
    const std::vector<unsigned> home_timer = times_of("home:TIMER:100");
    const std::vector<unsigned> message_timer = times_of("message:TIMER:100");
    ASSERT_EQ(1u, message_timer.size());
    ASSERT_GE(home_timer.size(), 2u);
    EXPECT_LT(home_timer[0], message_timer[0]);
    EXPECT_GE(message_timer[0] - home_timer[0], 12000u);
    EXPECT_LE(message_timer[0] - home_timer[0], 12020u);
    EXPECT_EQ(100u, home_timer[1] - message_timer[0]);
    EXPECT_TRUE(times_of("menu:TIMER:100").empty());
    EXPECT_TRUE(times_of("return:TIMER:100").empty());
}

// A posted event is copied: the poster reuses one record while the GUI thread is busy, and each
// event arrives with the values it was posted with, in order. A full queue refuses more.
TEST_F(System, PostingFromAnotherThreadCopiesTheEvent) {
    static GX_WIDGET target;
    static UINT refused = GX_SUCCESS;
    run(
        [&] {
            gx_widget_create(W(&target), "target", nullptr, 0, 0, nullptr);
            gx_widget_event_process_set(W(&target), &GuiTest::logging_handler);
            on(W(&target), [this](GX_WIDGET*, GX_EVENT* e) {
                if (e->gx_event_type == GX_FIRST_APP_EVENT + 1) {
                    note("value " + std::to_string(e->gx_event_payload.gx_event_ulongdata));
                    if (e->gx_event_payload.gx_event_ulongdata == 0) {
                        tx_thread_sleep(5); // the GUI thread is busy; others post meanwhile
                    }
                }
                return UINT(GX_SUCCESS);
            });
        },
        [&] {
            wait_ms(30); // the GUI thread has drawn its first frame and waits for events
            GX_EVENT e = {};
            e.gx_event_type = GX_FIRST_APP_EVENT + 1;
            e.gx_event_target = &target;
            e.gx_event_payload.gx_event_ulongdata = 0;
            gx_system_event_send(&e);
            for (ULONG v = 1; v <= 48; ++v) {
                e.gx_event_payload.gx_event_ulongdata = v;
                gx_system_event_send(&e);
            }
            refused = gx_system_event_send(&e); // the 49th while 48 wait
        },
        200 * kMillisecond);
    EXPECT_EQ(GX_SYSTEM_EVENT_QUEUE_FULL, refused);
    Strings values;
    for (const std::string& e : events()) {
        if (e.rfind("value ", 0) == 0) {
            values.push_back(e);
        }
    }
    ASSERT_EQ(49u, values.size());
    for (unsigned v = 0; v <= 48; ++v) {
        EXPECT_EQ("value " + std::to_string(v), values[v]);
    }
}

// Detaching a screen while one of its repeat buttons is held (past its first repeat) ends the
// repeat and the hold: no click follows, not even from the release.
TEST_F(System, DetachingAScreenLetsGoOfAHeldButton) {
    static GX_WINDOW s;
    static GX_PIXELMAP_BUTTON plus;
    run(
        [&] {
            screen(&s, "screen", false);
            GX_RECTANGLE r = rect(500, 250, 569, 319);
            gx_pixelmap_button_create(&plus, "plus", W(&s), 0, 0, 0,
                                      GX_STYLE_ENABLED | GX_STYLE_BUTTON_REPEAT, 20, &r);
            gx_widget_attach(root, W(&s));
        },
        [&] {
            pen(GX_EVENT_PEN_DOWN, 530, 280);
            wait_ms(750);
            on_gui([&] {
                gx_widget_detach(W(&s));
                note(pushed_text(plus));
            });
            wait_ms(500);
            pen(GX_EVENT_PEN_UP, 530, 280);
            on_gui([&] {
                gx_widget_attach(root, W(&s));
                note(pushed_text(plus));
            });
            wait_ms(500);
        },
        2000 * kMillisecond);
    EXPECT_EQ(
        (Strings{"screen:SHOW", "screen:CLICK:20", "screen:CLICK:20", "released", "screen:SHOW", "released"}),
        events());
}

} // namespace
} // namespace guitest
