// Whole-firmware boots for the chart's tests: a unit whose SD card holds the chamber history of
// tests/sdcard/history_card.h (31 days of it in the chart: door openings with their warnings and
// alarms, over-temperature warnings, power cuts, minutes without a reading) or a commissioned card
// that holds nothing yet, its clock at the end of the history and the chamber at its set point.
// The firmware loads the chart cache from the card itself; the script then opens the chart, taps
// it through the touch panel's callback and reads what it shows on the GUI system thread.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "chart/ChartColumns.h"
#include "chart/ChartZoomPan.h"
#include "hmi_scenario.h"
#include "sdcard/SdCardChartCache.h"
#include "sim/board/board.h"
#include "sim/devices/sd_card_image.h"
#include "tests/sdcard/history_card.h"
#include "tests/support/exploration.h"
#include "tests/support/sd_card_images.h"
#include "ui/screens/chart/ChartScreens.h"

namespace chart_test {

// History: the card of tests/sdcard/history_card.h. Empty: commissioned just now. Flat: 13 hours
// up to a minute before power-on at a set point of 37.5 with the chamber at 37.0 throughout.
enum class Card { History, Empty, Flat };

// The flat card's set point and temperature.
constexpr float kFlatTarget = 37.5f;
constexpr float kFlatTemperature = 37.0f;

// The clock at power-on: the newest record of the history is a minute older.
constexpr std::uint32_t kPowerOnTime = tlq::test::history::kEnd;

// Centres of the chart's buttons and zoom areas on the screen.
struct Point {
    int x, y;
};
constexpr Point kBack{40, 440};
constexpr Point kZoomOut{200, 440};
constexpr Point kZoomIn{280, 440};
constexpr Point kPanLeft{440, 440};
constexpr Point kPanRight{520, 440};
constexpr Point kLegend{760, 440};
constexpr Point area(int k) {
    return {139 + 120 * k, 174};
}

// Boots the unit with `card` and runs `script` on the scenario's thread (the touch panel
// framework's priority); returns the boot's report.
inline std::string boot(Card card, sim::Nanos run_for, std::function<void()> script,
                        std::vector<std::pair<sim::Nanos, std::function<void()>>> at = {}) {
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    std::string image;
    if (card == Card::History) {
        image = tlq::test::history::copy_card(dir.path());
    } else {
        image = dir.file("card.img");
        std::vector<S_LogRecord> records;
        if (card == Card::Flat) {
            for (std::uint32_t t = kPowerOnTime - 13u * 3600u; t < kPowerOnTime; t += 60u) {
                S_LogRecord r;
                AppLogRecordFill(&r, STRT, t, kFlatTarget, kFlatTemperature, 0, 0);
                records.push_back(r);
            }
        }
        std::string error;
        if (!sim::create_sd_image(image, sim::kSdMinStoreSectors, tlq::test::sd_card_properties(7), error) ||
            !tlq::test::commission_sd_image(image, sim::kSdMinStoreSectors, records)) {
            return "cannot make the card: " + error;
        }
    }
    sim::board().config().sd_card_image = image;
    sim::board().chamber().params() = sim::ChamberParams{};
    sim::board().chamber().params().ambient_c = 22.0;
    sim::board().chamber().reset(37.0);
    tlq::test::FirmwareScenario s;
    s.run_for = run_for;
    s.before_start = [] { sim::board().rtc().preset_running(kPowerOnTime, 0x81, 0); };
    s.extra_thread = std::move(script);
    s.extra_priority = 2;
    s.at = std::move(at);
    sim::BootHarness harness;
    const sim::BootResult r = tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, s);
    std::string report = harness.report();
    if (r.end != sim::BootEnd::Deadline) {
        report += "\nboot-end=" + std::string(sim::boot_end_name(r.end));
    }
    sim::board().config().sd_card_image.clear();
    return report;
}

// True while the chart cache is loaded and not being written (the home screen's test before it
// opens the chart).
inline bool chart_cache_ready() {
    return gIsInitialChartLoadComplete == 1 && gLoadChartLogsStatus == LOAD_COMPLETE &&
           (gChartDataSequence & 1u) == 0;
}

inline void wait_for_chart_cache() {
    hmi_test::wait_for_home();
    while (!chart_cache_ready()) {
        tx_thread_sleep(1);
    }
}

// Waits until the SD Card Thread has placed the next record in the chart cache; returns its time.
inline std::uint32_t wait_for_next_record() {
    const std::uint32_t before = gChartNewestRealJrwTimeStamp;
    while (gChartNewestRealJrwTimeStamp == before) {
        tx_thread_sleep(1);
    }
    return gChartNewestRealJrwTimeStamp;
}

// Opens the chart as the home screen's chart button does, once the cache is ready.
inline void open_chart() {
    bool opened = false;
    while (!opened) {
        hmi_test::on_gui([&opened] {
            if (chart_cache_ready()) {
                appGraphTempOpen();
                opened = true;
            }
        });
        if (!opened) {
            tx_thread_sleep(1);
        }
    }
}

// A finger on the panel at `p` and lifted again, as the touch panel framework reports it; then
// the time the GUI needs to act and draw.
inline void tap(Point p) {
    hmi_test::touch(SF_TOUCH_PANEL_V2_EVENT_DOWN, p.x, p.y);
    hmi_test::wait_ms(100);
    hmi_test::touch(SF_TOUCH_PANEL_V2_EVENT_UP, p.x, p.y);
    hmi_test::wait_ms(100);
}

// What the chart shows, read on the GUI system thread.
struct View {
    E_ZoomLevel level = ZOOM_LEVEL_MAX_LEVEL;
    std::uint32_t lo = 0, hi = 0;
    bool follow = false;
    std::uint32_t newest = 0; // the newest time the chart may show
    std::uint32_t oldest = 0;
    std::string screen;
};

inline View view() {
    View v;
    hmi_test::on_gui([&v] {
        v.level = mCurrentZoom;
        v.lo = static_cast<std::uint32_t>(tlqGr_LoTime);
        v.hi = static_cast<std::uint32_t>(tlqGr_HiTime);
        v.follow = S_GraphTemp.Cache.followNewest;
        v.newest = mGraphJrwTimeStamp_Hi;
        v.oldest = mGraphJrwTimeStamp_Lo;
        v.screen = hmi_test::shown_name();
    });
    return v;
}

// The timer events of one screen, each with the instant its handler took it and what the handler
// left: the screen attached and the chart window's right edge. A screen acts on its timer at that
// instant; building and drawing what it shows then costs CPU time, which an exploration build's
// slower CPUs stretch far beyond the board's (that cost is a speed figure, for the benchmarks).
// The script marks the instant it acts (writes a word, ends a publication, sees a record); each
// event carries the count of marks made before it began, so an event at the same virtual instant
// as a mark but taken before it is told apart.
struct TimerEvent {
    sim::Nanos at = 0;
    unsigned marks = 0;
    GX_WIDGET* attached_after = nullptr;
    std::uint32_t hi_after = 0;
};

struct TimerWatch {
    GX_EVENT_FUNCTION handler = nullptr;
    unsigned marks = 0;
    sim::Nanos marked_at = 0;
    std::vector<TimerEvent> events;
};
inline TimerWatch g_timer_watch;

inline UINT timer_watching_handler(GX_WIDGET* widget, GX_EVENT* event) {
    if (event->gx_event_type != GX_EVENT_TIMER) {
        return g_timer_watch.handler(widget, event);
    }
    TimerEvent e;
    e.at = sim::clock().now();
    e.marks = g_timer_watch.marks;
    const UINT status = g_timer_watch.handler(widget, event);
    e.attached_after = p2AttachedWidget;
    e.hi_after = static_cast<std::uint32_t>(tlqGr_HiTime);
    g_timer_watch.events.push_back(e);
    return status;
}

// Watches the timer events of `screen` from now on (one screen at a time).
inline void watch_timer(GX_WIDGET* screen) {
    hmi_test::on_gui([screen] {
        g_timer_watch = TimerWatch{};
        g_timer_watch.handler = screen->gx_widget_event_process_function;
        gx_widget_event_process_set(screen, timer_watching_handler);
    });
}

// Marks the instant the script acts.
inline void mark() {
    g_timer_watch.marks += 1;
    g_timer_watch.marked_at = sim::clock().now();
}

// The first timer event of the watched screen that began after the last mark, if any, and the
// microseconds from the mark to the instant it was taken.
inline bool first_timer_event_after_mark(TimerEvent* found, long long* after_us) {
    bool any = false;
    hmi_test::on_gui([found, after_us, &any] {
        for (const TimerEvent& e : g_timer_watch.events) {
            if (e.marks == g_timer_watch.marks) {
                *found = e;
                *after_us = static_cast<long long>((e.at - g_timer_watch.marked_at) / sim::kMicrosecond);
                any = true;
                return;
            }
        }
    });
    return any;
}

// The latest a screen's timer event may be taken, in microseconds after what it acts on: one
// period of its timer, and the slack of a time measured after firmware code ran.
inline long long within_period_us(unsigned period_ms) {
    return static_cast<long long>((period_ms * sim::kMillisecond + tlq::test::code_time_slack()) /
                                  sim::kMicrosecond);
}

// The image a chart task button shows (0: none, its action is impossible).
inline GX_RESOURCE_ID button_image(GX_PIXELMAP_BUTTON* button) {
    GX_RESOURCE_ID id = 0;
    hmi_test::on_gui([&] { id = button->gx_pixelmap_button_normal_id; });
    return id;
}

} // namespace chart_test
