/*
 * Builds the chart's 720 pixel columns for the current time window from the chart window slots.
 * populateNewGraphData opens a read with ChartCacheReadBegin, blanks every column with its start
 * time, places each real slot whose time falls in the window into its column, colours the columns
 * by event priority and sets the X label times. It then reports through ChartCacheReadValid
 * whether the publication stayed unchanged for the whole build. The column width comes from
 * mSecPerPix (60 s while it is still 0), but the label times come from mSecPerXSection, which only
 * setPixInfo sets.
 */
#include "chart/ChartColumns.h"

#include "chamber/AppLogRecord.h"
#include "sdcard/SdCardChartCache.h"
#include "ui/tables/TLQ_Gui_resources.h"

E_ZoomLevel mCurrentZoom = ZOOM_LEVEL_12_HR;
// Zero until setPixInfo first runs; populateNewGraphData uses the 12-hour width until then.
uint32_t mSecPerPix;
uint32_t mSecPerXSection;
int64_t tlqGr_LoTime;
int64_t tlqGr_CenterTime;
int64_t tlqGr_HiTime;
uint32_t mGraphJrwTimeStamp_Hi;
// One entry more than GRAPH_COLUMNS; the build here resets and fills only the first 720.
S_GraphColumn tlqGr_PixelCol[GRAPH_COLUMN_ENTRIES];
uint32_t tlqGr_ColorBackground = GX_COLOR_ID_A_KRV_BLACK;
uint32_t tlqGr_ColorDoorOpen = GX_COLOR_ID_A_KRV_LIGHT_BLUE;
uint32_t tlqGr_ColorWarning = GX_COLOR_ID_A_KRV_YELLOW;
uint32_t tlqGr_ColorError = GX_COLOR_ID_A_KRV_RED;
uint32_t tlqGr_ColorPowerFail = GX_COLOR_ID_A_KRV_DARK_GREY;
uint32_t tlqGr_X_NumberOfGridLabels = GRAPH_X_LABELS;
uint32_t tlqGr_X_GridLabelValues[GRAPH_X_LABELS];

namespace {

constexpr uint32_t kErrorFlags =
    LOG_SYSTEM_ERROR_UNDER_TEMP | LOG_SYSTEM_ERROR_OVER_TEMP | LOG_SYSTEM_ERROR_DOOR_OPEN;
constexpr uint32_t kWarningFlags = LOG_SYSTEM_WARNING_UNDER_TEMP | LOG_SYSTEM_WARNING_OVER_TEMP |
                                   LOG_SYSTEM_WARNING_DOOR_OPEN | LOG_SYSTEM_WARNING_CALIBRATION;
constexpr uint32_t kPowerFlags = LOG_SYSTEM_POWER_OFF | LOG_SYSTEM_POWER_TURNED_ON;
constexpr uint32_t kPriorityPower = 2;

// Pins the mask bits, so a change in the LOG_SYSTEM_ flag values stops the build here.
static_assert(kErrorFlags == 0x00040009u && kWarningFlags == 0x01020006u && kPowerFlags == 0x06000000u,
              "event priority masks");

struct ZoomLevelInfo {
    uint32_t span_seconds;
    uint32_t seconds_per_column;
};

// Indexed by E_ZoomLevel; each span is 720 columns times the seconds per column, e.g. 43200 = 720
// x 60 at 12 hours.
constexpr ZoomLevelInfo kZoomLevels[ZOOM_LEVEL_MAX_LEVEL] = {
    {86400u, 120u}, {43200u, 60u}, {21600u, 30u}, {10800u, 15u}, {3600u, 5u},
};

// Maps graphEventPriority's 0 to 4 to the column colours; any other value gives the background.
uint32_t priorityColor(uint32_t priority) {
    switch (priority) {
    case 4:
        return tlqGr_ColorError;
    case 3:
        return tlqGr_ColorWarning;
    case 2:
        return tlqGr_ColorPowerFail;
    case 1:
        return tlqGr_ColorDoorOpen;
    default:
        return tlqGr_ColorBackground;
    }
}

// Column c starts at low + c x seconds_per_column, with its points at x = 80 + c on the no-value
// row; a column no slot reaches stays BLNK with the background colour.
void resetColumns(uint32_t low, uint32_t seconds_per_column) {
    for (uint32_t c = 0; c < GRAPH_COLUMNS; ++c) {
        S_GraphColumn& col = tlqGr_PixelCol[c];
        const GX_POINT empty{static_cast<GX_VALUE>(GRAPH_FIRST_COLUMN_X + static_cast<int>(c)),
                             GRAPH_NO_VALUE_ROW};
        col.Timestamp = low + c * seconds_per_column;
        col.TargetPointMinus = empty;
        col.TargetPoint = empty;
        col.TargetPointPlus = empty;
        col.ActualPoint = empty;
        col.TargetVal = 0.0f;
        col.ActualVal = 0.0f;
        col.EventFlags = 0;
        col.EventType = BLNK;
        col.BackgroundColor = tlqGr_ColorBackground;
    }
}

// Puts every real slot of the shown window into its column.
void placeSlots(uint32_t low, uint32_t high, uint32_t seconds_per_column, uint32_t window_start) {
    // The slot range comes from the time offset divided by CHART_RECORDS_SECONDS_PER_PIXEL and is
    // widened by one at each end; the timestamp test below still decides which slots count.
    uint32_t first = low > window_start ? (low - window_start) / CHART_RECORDS_SECONDS_PER_PIXEL : 0u;
    if (first > 0) {
        first -= 1u;
    }
    uint32_t last = (high - window_start) / CHART_RECORDS_SECONDS_PER_PIXEL + 1u;
    // Never past the newest real slot nor past MAX_CHART_LOG_RECORDS.
    if (last > gChartNewestRealIdx) {
        last = gChartNewestRealIdx;
    }
    if (last > MAX_CHART_LOG_RECORDS) {
        last = MAX_CHART_LOG_RECORDS;
    }
    for (uint32_t i = first; i <= last; ++i) {
        if (!chartDataIndexIsReal(i)) {
            continue;
        }
        const S_ChartRecord& slot = tlqGr_Data[i];
        const uint32_t t = slot.JrwTimeStamp;
        if (t < low || t > high) {
            continue;
        }
        // E.g. at 12 hours (60 s per column), t = low + 125 gives column 2.
        uint32_t c = (t - low) / seconds_per_column;
        if (c >= GRAPH_COLUMNS) {
            // Only a slot exactly at high may land past the last column; it goes into column 719,
            // and any other slot past the end is dropped.
            if (t != high) {
                continue;
            }
            c = GRAPH_COLUMNS - 1u; // the right edge itself
        }
        S_GraphColumn& col = tlqGr_PixelCol[c];
        if (col.EventType == BLNK) {
            // The earliest real slot of a column supplies its values.
            col.TargetVal = slot.TargetVal;
            col.ActualVal = slot.ActualVal;
            col.EventFlags = slot.EventFlags;
            col.EventType = slot.EventType;
        }
        // A later slot with more important events takes over the flags and type but keeps the
        // first slot's temperatures; on equal priority the earlier slot stays.
        if (graphEventPriority(slot.EventFlags) > graphEventPriority(col.EventFlags)) {
            col.EventFlags = slot.EventFlags;
            col.EventType = slot.EventType;
        }
    }
}

void colourColumns(void) {
    for (uint32_t c = 0; c < GRAPH_COLUMNS; ++c) {
        S_GraphColumn& col = tlqGr_PixelCol[c];
        if (col.EventType == BLNK) {
            continue;
        }
        const uint32_t priority = graphEventPriority(col.EventFlags);
        col.BackgroundColor = priorityColor(priority);
        // Power-off or power-on columns lose their temperatures.
        if (priority == kPriorityPower) {
            col.TargetVal = 0.0f;
            col.ActualVal = 0.0f;
        }
    }
}

} // namespace

uint32_t graphZoomSpanSeconds(E_ZoomLevel level) {
    return level < ZOOM_LEVEL_MAX_LEVEL ? kZoomLevels[level].span_seconds : 0u;
}

void setPixInfo(void) {
    // An out-of-range level is read as 12 hours; e.g. 1 hour gives 5 s per column and 600 s per
    // section.
    const E_ZoomLevel level = mCurrentZoom < ZOOM_LEVEL_MAX_LEVEL ? mCurrentZoom : ZOOM_LEVEL_12_HR;
    mSecPerPix = kZoomLevels[level].seconds_per_column;
    mSecPerXSection = mSecPerPix * GRAPH_COLUMNS_PER_SECTION;
}

// Checked from the most to the least important group, so the highest group present wins: error and
// power bits together give 4.
uint32_t graphEventPriority(uint32_t flags) {
    if ((flags & kErrorFlags) != 0) {
        return 4;
    }
    if ((flags & kWarningFlags) != 0) {
        return 3;
    }
    if ((flags & kPowerFlags) != 0) {
        return kPriorityPower;
    }
    if ((flags & LOG_SYSTEM_EVENT_DOOR_OPEN) != 0) {
        return 1;
    }
    return 0;
}

bool chartDataIndexIsReal(uint32_t index) {
    // False before any real data, outside gChartLogIdx_Lo to the newest real index, and for slots
    // newer than the newest real time or marked as future data.
    if (gChartHasRealData == 0 || index < gChartLogIdx_Lo || index > gChartNewestRealIdx ||
        index > MAX_CHART_LOG_RECORDS) {
        return false;
    }
    const S_ChartRecord& slot = tlqGr_Data[index];
    return slot.JrwTimeStamp <= gChartNewestRealJrwTimeStamp && slot.EventFlags != LOG_SYSTEM_FUTURE_DATA;
}

bool populateNewGraphData(void) {
    uint32_t sequence = 0;
    // A failed begin returns at once and leaves the columns as they were.
    if (!ChartCacheReadBegin(&sequence)) {
        return false;
    }
    const uint32_t low = static_cast<uint32_t>(tlqGr_LoTime);
    const uint32_t high = static_cast<uint32_t>(tlqGr_HiTime);
    const uint32_t seconds_per_column =
        mSecPerPix != 0 ? mSecPerPix : kZoomLevels[ZOOM_LEVEL_12_HR].seconds_per_column;
    resetColumns(low, seconds_per_column);
    const uint32_t window_start = gChartWindowStartJrwTimeStamp;
    // Without real data or a window start, or when the shown window ends before the chart window
    // starts, the columns stay blank.
    if (gChartHasRealData != 0 && window_start != 0 && high >= window_start) {
        placeSlots(low, high, seconds_per_column, window_start);
    }
    colourColumns();
    const uint32_t labels =
        tlqGr_X_NumberOfGridLabels < GRAPH_X_LABELS ? tlqGr_X_NumberOfGridLabels : GRAPH_X_LABELS;
    // Label k sits at the end of section k + 1: at 12 hours (7200 s sections), at low + 2 h, 4 h,
    // 6 h, 8 h and 10 h.
    for (uint32_t k = 0; k < labels; ++k) {
        tlqGr_X_GridLabelValues[k] = low + (k + 1u) * mSecPerXSection;
    }
    // Checked after all the reads, so true means the whole build read one publication.
    return ChartCacheReadValid(sequence);
}
