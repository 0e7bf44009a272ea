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

#include "bench/chart/history_service.h"
#include "chart/ChartColumns.h"
#include "sdcard/SdCardChartCache.h"
#include "tests/sdcard/history_card.h"
#include "ui/tables/TLQ_Gui_resources.h"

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

// A 565 colour id of the display's theme as RGB.
unsigned rgb(std::uint32_t color_id) {
    const unsigned c = disp_1_theme_1_color_table[color_id];
    const unsigned r = (c >> 11) & 0x1Fu;
    const unsigned g = (c >> 5) & 0x3Fu;
    const unsigned b = c & 0x1Fu;
    return ((r * 255u / 31u) << 16) | ((g * 255u / 63u) << 8) | (b * 255u / 31u);
}

unsigned tag_code(std::uint32_t tag) {
    return tag == FILL ? 1u : tag == INTR ? 2u : 0u;
}

bool write_columns(const std::string& path, E_ZoomLevel zoom, std::uint32_t left) {
    mCurrentZoom = zoom;
    setPixInfo();
    tlqGr_LoTime = left;
    tlqGr_HiTime = left + graphZoomSpanSeconds(zoom);
    tlqGr_CenterTime = left + graphZoomSpanSeconds(zoom) / 2u;
    if (!populateNewGraphData()) {
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        return false;
    }
    std::fprintf(f, "# column hours target actual priority tag rgb flags\n");
    for (std::uint32_t c = 0; c < GRAPH_COLUMNS; ++c) {
        const S_GraphColumn& col = tlqGr_PixelCol[c];
        const double hours = static_cast<double>(col.Timestamp - left) / kHour;
        char actual[32] = "?";
        if (col.EventType != BLNK && col.ActualVal == col.ActualVal) {
            std::snprintf(actual, sizeof(actual), "%.1f", static_cast<double>(col.ActualVal));
        }
        char target[32] = "?";
        if (col.EventType != BLNK) {
            std::snprintf(target, sizeof(target), "%.1f", static_cast<double>(col.TargetVal));
        }
        std::fprintf(f, "%u %.5f %s %s %u %u %u 0x%08X\n", c, hours, target, actual,
                     graphEventPriority(col.EventFlags), tag_code(col.EventType), rgb(col.BackgroundColor),
                     col.EventFlags);
    }
    return std::fclose(f) == 0;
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
    if (!write_columns(out + "/day.csv", ZOOM_LEVEL_24_HR, day) ||
        !write_columns(out + "/door.csv", ZOOM_LEVEL_1_HR, day + 8u * kHour + 50u * 60u) ||
        !write_columns(out + "/sensor.csv", ZOOM_LEVEL_1_HR, day + 3u * kHour) ||
        !write_columns(out + "/gap.csv", ZOOM_LEVEL_1_HR, gap)) {
        std::fprintf(stderr, "chart_columns_plot: cannot write the columns\n");
        return 1;
    }
    std::printf("columns of day %u and hours in %s\n", day, out.c_str());
    return 0;
}
