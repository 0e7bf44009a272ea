// The chart window's rebuild and the placing of each record the store took (the current release;
// the earlier release rebuilds and loads its window from hour files, src/earlier/).
#include <string.h>

#include "core/AppVariables.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardStatus.h"
#include "tx_api.h"

namespace {

// A load may start while a store is usable: the card is logging with its media ready.
bool loadMayUseCard(void) {
    return (gSdCardState == SD_CARD_STATE_RAW_JRW && gJrwMediaStatus.State == JRW_MEDIA_STATE_JRW_READY) ||
           gSdCardState == SD_CARD_STATE_READY;
}

} // namespace

void powerOnInitChartRecords(void) {
    gIsInitialChartLoadComplete = 0;
    gLoadChartLogsStatus = LOADING_INITIAL;
    const bool owner = beginChartCachePublication();
    memset(mJrwCurrentLogDayTimeStamp, 0, sizeof(mJrwCurrentLogDayTimeStamp));
    const uint32_t now = gSeconds2017;
    const uint32_t today = now - now % CHART_SECONDS_PER_DAY;
    const uint32_t start = today - CHART_WINDOW_BACK_SECONDS;
    gChartWindowStartJrwTimeStamp = start;
    blankChartWindow(start);
    recalculateChartBounds(start, now);
    chartCacheForgetLoadedStore();
    endChartCachePublication(owner);
    (void)tx_thread_sleep(2);
    gNextFullReloadJrwTimeStamp = today + CHART_SECONDS_PER_DAY;
    if (loadMayUseCard()) {
        gLoadChartLogsStatus = LOAD_CHART_LOGS_IDLE;
        gIsLoadNewChartLogs = 1;
    } else {
        gLoadChartLogsStatus = LOAD_ERROR;
        gIsInitialChartLoadComplete = 1;
        gIsLoadNewChartLogs = 0;
    }
}

void publishIncrementalJrwChartRecord(const S_LogRecord* record) {
    if (!(record->Start == STRT || record->Start == EVNT) || gChartWindowStartJrwTimeStamp == 0) {
        return;
    }
    const uint32_t newest = gChartNewestRealIdx;
    const bool had_data = gChartHasRealData != 0;
    const bool owner = beginChartCachePublication();
    uint32_t slot = 0;
    if (placeJrwChartRecord(record, gChartWindowStartJrwTimeStamp, &slot)) {
        const uint32_t t = record->JrwTimeStamp;
        if (!had_data || t < gChartLogJrwTimeStamp_Lo) {
            gChartLogIdx_Lo = slot;
            gChartLogJrwTimeStamp_Lo = t;
        }
        if (!had_data || t >= gChartNewestRealJrwTimeStamp) {
            gChartLogIdx_Hi = slot;
            gChartLogJrwTimeStamp_Hi = t;
            gChartNewestRealIdx = slot;
            gChartNewestRealJrwTimeStamp = t;
        }
        gChartHasRealData = 1;
        if (had_data && newest < slot) {
            fillChartGaps(newest, slot);
        }
    }
    endChartCachePublication(owner);
}
