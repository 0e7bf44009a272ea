// Cost of drawing the chart, on the chart cache loaded from the card of 99 days of history, over a
// day with a door alarm, an over-temperature warning and a power cut, at each zoom level (the
// benchmark's argument, 0 = 24 h to 4 = 1 h):
//   BM_ChartRedrawAfterNewData  the chart update (columns, scale, labels) and the redraw of the
//                               plot window it marks, as after each new record
//   BM_ChartScreenRedraw        the chart update and the whole screen drawn, as when it opens
//   BM_ChartColumnsBuild        the columns alone
// Counters: pixels written into the canvas per redraw, and their share of the 384,000 pixels of
// the screen.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/chart/history_service.h"
#include "chart/ChartColumns.h"
#include "sdcard/SdCardChartCache.h"
#include "tests/ui/screens/screen_build.h"
#include "ui/screens/chart/ChartScreens.h"

namespace {

using namespace tlq::test;

constexpr double kScreenPixels = 800.0 * 480.0;
// 00:00 UTC of the day with the events, 7 days and 12 hours before the end of the history.
constexpr std::uint32_t kEventDay = history::kEnd - 7u * 86400u - 12u * 3600u;

// The history loaded into the chart cache and the chart screen built and shown, once.
void start_chart() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    if (!start_service_on_history_card()) {
        std::abort();
    }
    powerOnInitChartRecords();
    loadAllChartLogs();
    if (gLoadChartLogsStatus != LOAD_COMPLETE || build_all_screens() != 25) {
        std::abort();
    }
    draw_screen(gx_widget_of(&GraphTempScreen));
}

// The window of `level` over the day with the events.
void show_level(benchmark::State& state) {
    start_chart();
    mCurrentZoom = static_cast<E_ZoomLevel>(state.range(0));
    setPixInfo();
    const std::uint32_t span = graphZoomSpanSeconds(mCurrentZoom);
    const std::uint32_t centre =
        kEventDay + 9u * 3600u + (mCurrentZoom == ZOOM_LEVEL_24_HR ? 3u * 3600u : 0u);
    tlqGr_LoTime = centre - span / 2u;
    tlqGr_CenterTime = centre;
    tlqGr_HiTime = centre + span / 2u;
}

unsigned long pixels_written() {
    GX_DRAW_STATISTICS s = {};
    gx_system_draw_statistics_get(&s);
    return s.pixels_written;
}

void count_pixels(benchmark::State& state, unsigned long pixels) {
    const double per_redraw = static_cast<double>(pixels) / static_cast<double>(state.iterations());
    state.counters["pixels_per_redraw"] = per_redraw;
    state.counters["screen_share"] = per_redraw / kScreenPixels;
}

void BM_ChartRedrawAfterNewData(benchmark::State& state) {
    show_level(state);
    const unsigned long before = pixels_written();
    for (auto _ : state) {
        updateGraphTemp();
        gx_system_canvas_refresh();
    }
    count_pixels(state, pixels_written() - before);
}

void BM_ChartScreenRedraw(benchmark::State& state) {
    show_level(state);
    const unsigned long before = pixels_written();
    for (auto _ : state) {
        updateGraphTemp();
        gx_system_dirty_mark(gx_widget_of(&GraphTempScreen));
        gx_system_canvas_refresh();
    }
    count_pixels(state, pixels_written() - before);
}

void BM_ChartColumnsBuild(benchmark::State& state) {
    show_level(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(populateNewGraphData());
    }
}

} // namespace

BENCHMARK(BM_ChartRedrawAfterNewData)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartScreenRedraw)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartColumnsBuild)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
