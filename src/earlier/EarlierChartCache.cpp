// The earlier release's chart window: the same 31 days of 5-second slots and the same slot rule,
// but rebuilt whole and loaded from the hour files at start-up and again every midnight, with
// every blank stretch between the first and the last record filled. No record is placed as it is
// written: after each minute record the SD Card Thread loads today's day again. Each rebuild and
// load is a publication of the window (gChartDataSequence odd while it runs), so that the chart
// screens never draw a day being loaded and draw again once it is.
#include <string.h>

#include "core/AppVariables.h"
#include "earlier/EarlierSdCard.h"
#include "legacy/LegacyFatLog.h"
#include "sdcard/SdCardChartCache.h"
#include "tx_api.h"

namespace {

// The high bound moves this many slots (two hours) past the last record when the window has room.
constexpr uint32_t kHighBoundLeadSlots = 1440;

// Fills the blank slots from `a` to `e` - 1 between the slots `a` - 1 and `e`.
void fillEarlierGap(uint32_t a, uint32_t e) {
    const uint32_t p = a - 1u;
    const S_ChartRecord before = tlqGr_Data[p];
    const S_ChartRecord after = tlqGr_Data[e];
    const bool hold =
        before.ActualVal <= CHART_MIN_INTERPOLATION_VALUE || after.ActualVal <= CHART_MIN_INTERPOLATION_VALUE;
    const float step = (after.ActualVal - before.ActualVal) / static_cast<float>(e - p);
    for (uint32_t i = a; i < e; ++i) {
        const S_ChartRecord& previous = tlqGr_Data[i - 1u];
        const uint32_t time = previous.JrwTimeStamp + CHART_RECORDS_SECONDS_PER_PIXEL;
        if (hold) {
            saveFullChartRecord(i, time, previous.EventFlags, INTR, previous.TargetVal, previous.ActualVal);
        } else {
            saveFullChartRecord(i, time, before.EventFlags, INTR, before.TargetVal,
                                before.ActualVal + step * static_cast<float>(i - p));
        }
    }
}

// LoadLogRecords of a day of the chart, sharing the card with the thread's other requests.
void loadDayClaimingTheCard(void) {
    earlierClaimSdCard(EARLIER_CHART_CLAIM_TICKS);
    LoadLogRecords(0, 0.0f);
    earlierReleaseSdCard();
}

} // namespace

void fillEarlierChartGaps(void) {
    if (gChartHasRealData != 0) {
        forEachBlankChartStretch(gChartLogIdx_Lo, gChartLogIdx_Hi, fillEarlierGap);
    }
}

void powerOnInitChartRecords(void) {
    const bool owner = beginChartCachePublication();
    memset(mJrwCurrentLogDayTimeStamp, 0, sizeof(mJrwCurrentLogDayTimeStamp));
    const uint32_t now = gSeconds2017;
    const uint32_t today = now - now % CHART_SECONDS_PER_DAY;
    const uint32_t start = today - CHART_WINDOW_BACK_SECONDS;
    gChartWindowStartJrwTimeStamp = start;
    blankChartWindow(start);
    (void)tx_thread_sleep(2);
    gIsInitialChartLoadComplete = 0;
    gNextFullReloadJrwTimeStamp = today + CHART_SECONDS_PER_DAY;
    loadAllChartLogs();
    endChartCachePublication(owner);
}

void loadAllChartLogs(void) {
    const bool owner = beginChartCachePublication();
    gLoadChartLogsStatus = LOADING_INITIAL;
    const uint32_t start = gChartWindowStartJrwTimeStamp;
    const uint32_t today = start + CHART_TODAY_DAY * CHART_SECONDS_PER_DAY;
    makeDayRecordsBlank(CHART_TODAY_DAY, today);
    makeDayRecordsBlank(CHART_TODAY_DAY + 1u, today + CHART_SECONDS_PER_DAY);
    loadChartDaysFromHourFiles(start, loadDayClaimingTheCard);
    recalculateChartBounds(start, gSeconds2017);
    fillEarlierChartGaps();
    if (gChartLogIdx_Hi + kHighBoundLeadSlots <= CHART_END_SLOT) {
        gChartLogIdx_Hi = gChartLogIdx_Hi + kHighBoundLeadSlots;
        gChartLogJrwTimeStamp_Hi =
            gChartLogJrwTimeStamp_Hi + kHighBoundLeadSlots * CHART_RECORDS_SECONDS_PER_PIXEL;
    }
    gLoadChartLogsStatus = LOAD_COMPLETE;
    gIsInitialChartLoadComplete = 1;
    endChartCachePublication(owner);
}
