// Speed of the simulator with the whole firmware over a virtual day of a unit with 31 days of
// history in its chart cache, logging a record a minute: with the chart screen open all day
// (following the newest data, redrawn after every record; a debugger's review command every four
// minutes keeps it from returning home) against the same day on the home screen (refreshed once a
// second). Counters: virtual seconds per wall second, frames the display presented per virtual
// second and pixels drawn per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "gx_api.h"
#include "synergy_gen/display_data.h"
#include "tests/ui/screens/chart_scenario.h"

namespace {

constexpr sim::Nanos kDay = 86400 * sim::kSecond;

long long reported(const std::string& report, const std::string& key) {
    return tlq::test::reported(report, key, 0);
}

void run_day(benchmark::State& state, bool chart) {
    std::string report;
    for (auto _ : state) {
        report = chart_test::boot(chart_test::Card::History, kDay,
                                  [chart] {
                                      chart_test::wait_for_chart_cache();
                                      if (!chart) {
                                          return;
                                      }
                                      chart_test::open_chart();
                                      for (;;) {
                                          hmi_test::wait_ms(240000);
                                          gGraphReviewCommand =
                                              GRAPH_REVIEW_COMMAND_PAN_RIGHT; // impossible: only a button
                                      }
                                  },
                                  {{kDay - sim::kMillisecond, [] {
                                        GX_DRAW_STATISTICS s = {};
                                        gx_system_draw_statistics_get(&s);
                                        tlq::test::report_value("frames", g_sf_el_gx.p_ctrl->frames_shown);
                                        tlq::test::report_value("pixels", s.pixels_written);
                                        hmi_test::note_text("screen", hmi_test::shown_name());
                                    }}});
    }
    const std::string expected = chart ? "GraphTempScreen" : "MainScreen";
    if (hmi_test::reported_text(report, "screen") != expected) {
        state.SkipWithError(("the day did not end on the expected screen: " + report).c_str());
        return;
    }
    const double frames = static_cast<double>(reported(report, "frames"));
    state.counters["virtual_s_per_wall_s"] =
        benchmark::Counter(86400.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames_per_virtual_s"] = frames / 86400.0;
    state.counters["pixels_per_frame"] =
        frames > 0 ? static_cast<double>(reported(report, "pixels")) / frames : 0;
}

void BM_DayWithTheChartOpen(benchmark::State& state) {
    run_day(state, true);
}

void BM_DayOnTheHomeScreen(benchmark::State& state) {
    run_day(state, false);
}

} // namespace

BENCHMARK(BM_DayWithTheChartOpen)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DayOnTheHomeScreen)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
