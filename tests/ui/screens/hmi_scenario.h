// Whole-firmware boots for the operator interface's tests. The scenario's extra thread plays a
// script: it waits for the home screen, runs work on the GUI system thread (as a screen handler
// would), stands in for the touch panel framework's thread by calling its callback, and notes
// what it sees; the notes come back to the test as the boot's report.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gx_api.h"
#include "sf_touch_panel_v2_api.h"
#include "sim/core/boot_harness.h"
#include "sim/devices/sd_card_image.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/sd_card_images.h"
#include "tests/support/temp_dir.h"
#include "tx_api.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "synergy_gen/Thread_HMI.h"
#include "synergy_gen/display_data.h"
#include "ui/frame/HmiTouchBridge.h"
#include "ui/tables/TLQ_Gui_specifications.h"

namespace hmi_test {

// ----- in the boot -----

inline GX_WIDGET g_runner;
inline TX_SEMAPHORE g_runner_done;
inline bool g_runner_ready = false;

inline UINT runner_process(GX_WIDGET*, GX_EVENT* event) {
    if (event->gx_event_type == GX_FIRST_APP_EVENT) {
        (*static_cast<std::function<void()>*>(event->gx_event_payload.gx_event_dataptr))();
        tx_semaphore_put(&g_runner_done);
    }
    return GX_SUCCESS;
}

// Runs `fn` on the GUI system thread and returns when it has run.
inline void on_gui(std::function<void()> fn) {
    if (!g_runner_ready) {
        gx_widget_create(&g_runner, "test runner", nullptr, 0, 0, nullptr);
        gx_widget_event_process_set(&g_runner, runner_process);
        tx_semaphore_create(&g_runner_done, "test runner done", 0);
        g_runner_ready = true;
    }
    GX_EVENT e = {};
    e.gx_event_type = GX_FIRST_APP_EVENT;
    e.gx_event_target = &g_runner;
    e.gx_event_payload.gx_event_dataptr = &fn;
    gx_system_event_send(&e);
    tx_semaphore_get(&g_runner_done, TX_WAIT_FOREVER);
}

inline unsigned now_ms() {
    return static_cast<unsigned>(sim::clock().now() / sim::kMillisecond);
}

// Sleeps the script (whole kernel ticks of 10 ms).
inline void wait_ms(unsigned ms) {
    tx_thread_sleep((ms + 9) / 10);
}

// Waits until the splash screen has given way to the home screen.
inline void wait_for_home() {
    while (p2AttachedWidget != gx_widget_of(&MainScreen)) {
        tx_thread_sleep(1);
    }
}

// A touch report, as the touch panel framework hands it to its callback.
inline void touch(sf_touch_panel_v2_event_t type, int x, int y) {
    sf_touch_panel_v2_callback_args_t args = {};
    args.payload.x = static_cast<int16_t>(x);
    args.payload.y = static_cast<int16_t>(y);
    args.payload.event_type = type;
    touch_panel_0_callback(&args);
}

// The screen attached to the root window alone, or null when there are none or several.
inline GX_WIDGET* shown_screen() {
    GX_WIDGET* root = gx_widget_of(p_window_root);
    GX_WIDGET* first = root->gx_widget_first_child;
    return first != nullptr && first->gx_widget_next == nullptr ? first : nullptr;
}

inline const char* shown_name() {
    GX_WIDGET* s = shown_screen();
    return s != nullptr ? s->gx_widget_name : "(none or several)";
}

// Events reaching one screen's handler, logged before the handler runs.
struct EventLog {
    GX_WIDGET* screen = nullptr;
    GX_EVENT_FUNCTION handler = nullptr;
    std::vector<std::pair<unsigned, GX_EVENT>> events;
};
inline EventLog g_log;

inline UINT logging_handler(GX_WIDGET* widget, GX_EVENT* event) {
    g_log.events.push_back({now_ms(), *event});
    return g_log.handler(widget, event);
}

// Logs the events of `screen` from now on (on the GUI thread).
inline void watch(GX_WIDGET* screen) {
    on_gui([screen] {
        g_log.screen = screen;
        g_log.handler = screen->gx_widget_event_process_function;
        gx_widget_event_process_set(screen, logging_handler);
    });
}

// Times of the logged events of type `type`.
inline std::vector<unsigned> times_of(ULONG type) {
    std::vector<unsigned> out;
    for (const auto& e : g_log.events) {
        if (e.second.gx_event_type == type) {
            out.push_back(e.first);
        }
    }
    return out;
}

inline void note(const std::string& key, long long value) {
    tlq::test::report_value(key, value);
}
inline void note_text(const std::string& key, const std::string& value) {
    sim::boot_report(key + "=" + value + "\n");
}

// ----- in the test -----

// Boots the firmware on a fresh unit with its SD card commissioned (or with an empty slot),
// `script` on the extra thread
// (at the touch panel framework's priority), `at` actions and work before the kernel starts, and
// returns the boot's report.
inline std::string boot(sim::Nanos run_for, std::function<void()> script,
                        std::vector<std::pair<sim::Nanos, std::function<void()>>> at = {},
                        std::function<void()> before_start = nullptr, bool with_sd_card = true) {
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    // The unit's SD card, commissioned (without one the home screen would show its notice).
    const std::string card = dir.file("sd-card.img");
    std::string error;
    if (with_sd_card &&
        sim::create_sd_image(card, sim::kSdMinStoreSectors, tlq::test::sd_card_properties(1), error) &&
        tlq::test::commission_sd_image(card, sim::kSdMinStoreSectors)) {
        sim::board().config().sd_card_image = card;
    }
    tlq::test::FirmwareScenario s;
    s.run_for = run_for;
    s.before_start = std::move(before_start);
    s.extra_thread = std::move(script);
    s.extra_priority = 2;
    s.at = std::move(at);
    s.at_end = [] {
        note("frames_shown", g_sf_el_gx.p_ctrl->frames_shown);
        note("vsync_timeouts", g_sf_el_gx.p_ctrl->vsync_timeouts);
    };
    sim::BootHarness harness;
    const sim::BootResult r = tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, s);
    sim::board().config().sd_card_image.clear();
    std::string report = harness.report();
    if (r.end != sim::BootEnd::Deadline) {
        report += "\nboot-end=" + std::string(sim::boot_end_name(r.end));
    }
    return report;
}

// The text after "key=" on its line of the report.
inline std::string reported_text(const std::string& report, const std::string& key) {
    const std::string tag = key + "=";
    std::size_t pos = 0;
    while ((pos = report.find(tag, pos)) != std::string::npos) {
        if (pos == 0 || report[pos - 1] == '\n') {
            const std::size_t start = pos + tag.size();
            return report.substr(start, report.find('\n', start) - start);
        }
        pos += tag.size();
    }
    return "(missing)";
}

} // namespace hmi_test
