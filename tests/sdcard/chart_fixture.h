// The chart window for tests that call the SD card service's chart and export functions directly:
// the simulated SDRAM started as the start-up hook starts it (the window lives there), and the
// chart's state back at its reset values.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Board/bsp_sdram.h"
#include "core/AppVariables.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardExport.h"
#include "sim/board/board.h"

namespace tlq::test {

// 12:00 UTC of a day, its midnight and the start of the window a rebuild then lays out.
constexpr std::uint32_t kChartNow = 301579200u;
constexpr std::uint32_t kChartToday = kChartNow - kChartNow % 86400u;
constexpr std::uint32_t kChartStart = kChartToday - 29u * 86400u;

inline void start_sdram() {
    sim::board().sdram().power_on();
    bsp_sdram_init();
}

inline void reset_chart_state() {
    gChartWindowStartJrwTimeStamp = 0;
    gChartHasRealData = 0;
    gChartLogIdx_Lo = 0;
    gChartLogJrwTimeStamp_Lo = 0;
    gChartLogIdx_Hi = 0;
    gChartLogJrwTimeStamp_Hi = 0;
    gChartNewestRealIdx = 0;
    gChartNewestRealJrwTimeStamp = 0;
    gChartDataSequence = 0;
    gNextFullReloadJrwTimeStamp = 0xFFFFFFFFu;
    gLoadChartLogsStatus = LOAD_CHART_LOGS_IDLE;
    gIsInitialChartLoadComplete = 0;
    gIsLoadNewChartLogs = 0;
    gLoadLogStatus = LOAD_LOGS_IDLE;
    gJrwChartCancelRequested = false;
    std::memset(&gJrwChartCacheStatus, 0, sizeof(gJrwChartCacheStatus));
    chartCacheForgetLoadedStore();
    chartCacheLoadReadsWholeWindow(false);
    std::memset(&gJrwExportStatus, 0, sizeof(gJrwExportStatus));
    gJrwExportStatusSequence = 0;
    gIsNewUsbExportLogProcess = 0;
    gIsNewSaveLogRecordsFromSdToUsb = 0;
    gIsExportingData = 0;
    gNumLogRecordsInSdram = 0;
    gJrwExportNextRequestId = 0;
    jrwExportSetStagingLimit(MAX_EXPORT_LOG_RECORDS);
}

// The SDRAM started, the chart's state reset and a blank window rebuilt at kChartNow without a
// card (no load follows).
inline void blank_window_without_card() {
    start_sdram();
    reset_chart_state();
    gSeconds2017 = kChartNow;
    gSdCardState = SD_CARD_STATE_UNAVAILABLE;
    powerOnInitChartRecords();
}

// A slot as the test compares it: the float fields by their bits (NaN equals NaN).
struct Slot {
    std::uint32_t time, target, actual, flags, tag;
    bool operator==(const Slot&) const = default;
};

inline std::uint32_t float_bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline Slot slot(std::uint32_t index) {
    const S_ChartRecord& r = tlqGr_Data[index];
    return Slot{r.JrwTimeStamp, float_bits(r.TargetVal), float_bits(r.ActualVal), r.EventFlags, r.EventType};
}

// Every slot of the window, the end slot included.
inline std::vector<S_ChartRecord> window_copy() {
    std::vector<S_ChartRecord> copy(CHART_END_SLOT + 1u);
    std::memcpy(copy.data(), &tlqGr_Data[0], copy.size() * sizeof(S_ChartRecord));
    return copy;
}

inline S_LogRecord log_record(std::uint32_t start, std::uint32_t time, std::uint32_t flags, float target,
                              float actual) {
    S_LogRecord r;
    AppLogRecordFill(&r, start, time, target, actual, flags, 0);
    return r;
}

} // namespace tlq::test
