// Writes the chart's columns, as populateNewGraphData builds them from the chart window after a
// history load of the card of 99 days (tests/sdcard/history_card.h), for scripts/chart-plots.sh
// to draw:
//   day.csv   one UTC day at 24 h zoom (120 s per column): door openings with their warning and
//             alarm, a sensor fault, an over-temperature warning and a two-hour power-off
//   door.csv, sensor.csv, gap.csv  single hours at 1 h zoom (one 5-second slot per column): the
//             door opening and the sensor fault of that day, and two minutes without a record on
//             another day; readings a minute apart with the slots between them interpolated
// One line per column: column, hours from the left edge, set point, temperature ("?" without a
// value), event priority, tag (0 no slot, 1 a record, 2 filled), background colour (RGB), flags.
// Usage: chart_columns_plot OUT_DIR
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/chart/chart_columns_csv.h"
#include "bench/chart/history_service.h"
#include "chart/ChartColumns.h"
#include "sdcard/SdCardChartCache.h"
#include "tests/sdcard/history_card.h"

namespace {

using namespace tlq::test;

constexpr std::uint32_t kDay = 86400u;
constexpr std::uint32_t kHour = 3600u;

// The service started on the card and the history loaded, as after start-up.
bool load_history() {
    if (!start_service_on_history_card()) {
        return false;
    }
    powerOnInitChartRecords();
    loadAllChartLogs();
    return gLoadChartLogsStatus == LOAD_COMPLETE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: chart_columns_plot OUT_DIR\n");
        return 2;
    }
    const std::string out = argv[1];
    if (!load_history()) {
        std::fprintf(stderr, "chart_columns_plot: the history did not load\n");
        return 1;
    }
    // The history's days run from noon to noon (UTC); this UTC day holds the morning of day 93 (a
    // sensor fault, the door open long enough for its warning and alarm) and the afternoon of day
    // 94 (an over-temperature warning, a power-off).
    const std::uint32_t day = history::kFirst + 93u * kDay + 12u * kHour;
    // Day 97's morning: two minutes without a record at 11:11 and 11:12.
    const std::uint32_t gap = history::kFirst + 97u * kDay + 12u * kHour + 10u * kHour + 40u * 60u;
    using tlq::bench::write_chart_columns;
    if (!write_chart_columns(out + "/day.csv", ZOOM_LEVEL_24_HR, day) ||
        !write_chart_columns(out + "/door.csv", ZOOM_LEVEL_1_HR, day + 8u * kHour + 50u * 60u) ||
        !write_chart_columns(out + "/sensor.csv", ZOOM_LEVEL_1_HR, day + 3u * kHour) ||
        !write_chart_columns(out + "/gap.csv", ZOOM_LEVEL_1_HR, gap)) {
        std::fprintf(stderr, "chart_columns_plot: cannot write the columns\n");
        return 1;
    }
    std::printf("columns of day %u and hours in %s\n", day, out.c_str());
    return 0;
}
