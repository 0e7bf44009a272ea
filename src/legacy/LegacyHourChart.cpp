// The chart window's days from hour files: each day not yet loaded (and always today) is blanked,
// loaded from its hour files, sorted and placed slot by slot with the chart's slot rule.
#include "clock/RtcCalendar.h"
#include "core/AppVariables.h"
#include "legacy/LegacyFatLog.h"
#include "tx_api.h"

namespace {

// Places the loaded records of the day that starts at `day_start`, the day's last second included.
void placeLoadedDay(uint32_t window_start, uint32_t day_start) {
    const uint32_t day_end = day_start + CHART_SECONDS_PER_DAY;
    for (uint32_t i = 0; i < gNumberOfLogRecordsInBuffer; ++i) {
        const S_LogRecord& record = gLogBuf[i];
        if (record.JrwTimeStamp >= day_start && record.JrwTimeStamp < day_end) {
            uint32_t slot = 0;
            (void)placeJrwChartRecord(&record, window_start, &slot);
        }
    }
}

// Blanks the day's slots. Its first slot may hold a record of the last seconds of the day before,
// which the slot rule rounds to this day's midnight: that record stays.
void blankDayKeepingTheDayBefore(uint32_t day, uint32_t day_start) {
    const uint32_t first = day * CHART_RECORDS_PIXELS_PER_DAY;
    const S_ChartRecord held = tlqGr_Data[first];
    makeDayRecordsBlank(day, day_start);
    if (held.EventFlags != LOG_SYSTEM_FUTURE_DATA && held.JrwTimeStamp < day_start) {
        tlqGr_Data[first] = held;
    }
}

} // namespace

void loadLegacyLogDay(void) {
    LoadLogRecords(0, 0.0f);
}

void loadChartDaysFromHourFiles(uint32_t window_start, void (*load_day)(void)) {
    for (uint32_t day = 0; day < CHART_REMEMBERED_DAYS; ++day) {
        if (!legacyFatLogCardReady()) {
            return; // the card left service: the window keeps what was placed
        }
        const uint32_t day_start = window_start + day * CHART_SECONDS_PER_DAY;
        if (day != CHART_TODAY_DAY && mJrwCurrentLogDayTimeStamp[day] == day_start) {
            continue;
        }
        blankDayKeepingTheDayBefore(day, day_start);
        PopulateTimeDateFromUtc(&gCurrentLogTimeStruct,
                                static_cast<int64_t>(day_start) + RTC_UNIX_SECONDS_AT_2017);
        load_day();
        if (gLoadLogStatus > LOGS_LOADED_OK) {
            mLoadErrors = mLoadErrors + 1u;
        }
        SortLogRecords();
        placeLoadedDay(window_start, day_start);
        (void)tx_thread_sleep(1);
        mJrwCurrentLogDayTimeStamp[day] = day_start;
    }
}
