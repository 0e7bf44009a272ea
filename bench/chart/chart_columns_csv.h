// The chart's columns of one window, as populateNewGraphData builds them from the chart window,
// written one line per column: column, hours from the left edge, set point, temperature ("?"
// without a value), event priority, tag (0 no slot, 1 a record, 2 filled), background colour
// (RGB), flags. Shared by the chart plot programs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "chart/ChartColumns.h"
#include "sdcard/SdCardChartCache.h"
#include "ui/tables/TLQ_Gui_resources.h"

namespace tlq::bench {

// A 565 colour id of the display's theme as RGB.
inline unsigned theme_rgb(std::uint32_t color_id) {
    const unsigned c = disp_1_theme_1_color_table[color_id];
    const unsigned r = (c >> 11) & 0x1Fu;
    const unsigned g = (c >> 5) & 0x3Fu;
    const unsigned b = c & 0x1Fu;
    return ((r * 255u / 31u) << 16) | ((g * 255u / 63u) << 8) | (b * 255u / 31u);
}

// Builds the columns of the window of `zoom` whose left edge is `left` and writes them to `path`.
inline bool write_chart_columns(const std::string& path, E_ZoomLevel zoom, std::uint32_t left) {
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
        const double hours = static_cast<double>(col.Timestamp - left) / 3600.0;
        char actual[32] = "?";
        if (col.EventType != BLNK && col.ActualVal == col.ActualVal) {
            std::snprintf(actual, sizeof(actual), "%.1f", static_cast<double>(col.ActualVal));
        }
        char target[32] = "?";
        if (col.EventType != BLNK) {
            std::snprintf(target, sizeof(target), "%.1f", static_cast<double>(col.TargetVal));
        }
        const unsigned tag = col.EventType == FILL ? 1u : col.EventType == INTR ? 2u : 0u;
        std::fprintf(f, "%u %.5f %s %s %u %u %u 0x%08X\n", c, hours, target, actual,
                     graphEventPriority(col.EventFlags), tag, theme_rgb(col.BackgroundColor), col.EventFlags);
    }
    return std::fclose(f) == 0;
}

} // namespace tlq::bench
