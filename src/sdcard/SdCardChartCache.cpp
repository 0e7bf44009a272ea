// The chart window: its slots in SDRAM, the slot rule, gap filling, the bounds and the publication
// counter (shared by both releases; the rebuild and the placing of newly stored records are each
// release's own).
#include "sdcard/SdCardChartCache.h"

#include <math.h>
#include <string.h>

#include "bsp_api.h"
#include "core/AppVariables.h"
#include "tx_api.h"

// Slot i nominally holds time window_start + 5 * i; slot CHART_END_SLOT is the last slot written.
TLQ_SDRAM_ARRAY(S_ChartRecord, tlqGr_Data, CHART_DATA_ARRAY_RECORDS, ".tlq_chart");

volatile uint32_t gChartWindowStartJrwTimeStamp;
volatile uint32_t gChartHasRealData;
volatile uint32_t gChartLogIdx_Lo;
volatile uint32_t gChartLogJrwTimeStamp_Lo;
volatile uint32_t gChartLogIdx_Hi;
volatile uint32_t gChartLogJrwTimeStamp_Hi;
volatile uint32_t gChartNewestRealIdx;
volatile uint32_t gChartNewestRealJrwTimeStamp;
volatile uint32_t gChartDataSequence;
// Starts at the largest uint32_t, which no time can pass, so no midnight roll happens before a
// real midnight is stored.
volatile uint32_t gNextFullReloadJrwTimeStamp = 0xFFFFFFFFu;
volatile E_LoadChartLogsStatus gLoadChartLogsStatus;
volatile uint32_t gIsInitialChartLoadComplete;
volatile uint32_t gIsLoadNewChartLogs;
uint32_t mJrwCurrentLogDayTimeStamp[CHART_REMEMBERED_DAYS];

namespace {

// A slot is blank only when its EventFlags equal exactly this value; any other combination counts
// as data.
constexpr uint32_t kNoData = LOG_SYSTEM_FUTURE_DATA;
constexpr uint32_t kPowerFlags = LOG_SYSTEM_POWER_OFF | LOG_SYSTEM_POWER_TURNED_ON;
// Above this magnitude a float carries no tenths worth rounding (and ten times it may overflow).
constexpr float kRoundingLimit = 1.0e6f;

// Builds the NaN from its bit pattern with memcpy. isfinite rejects it, so ChartSlotHasTemperature
// reports no temperature for it.
float noTemperature(void) {
    const uint32_t bits = CHART_NO_TEMPERATURE_BITS;
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

bool slotBlank(uint32_t slot) {
    return tlqGr_Data[slot].EventFlags == kNoData;
}

// A blank slot keeps its nominal time, so even an empty slot carries a timestamp.
void writeBlankSlot(uint32_t slot, uint32_t time) {
    S_ChartRecord& r = tlqGr_Data[slot];
    r.JrwTimeStamp = time;
    r.TargetVal = 0.0f;
    r.ActualVal = 0.0f;
    r.EventFlags = kNoData;
    r.EventType = FILL;
}

// A plain reading on both sides of a gap: temperatures above the no-value line, no power event.
bool interpolationNeighbour(const S_ChartRecord& slot) {
    return ChartSlotHasTemperature(&slot) && slot.ActualVal > CHART_MIN_INTERPOLATION_VALUE &&
           (slot.EventFlags & kPowerFlags) == 0;
}

// Fills the blank slots from `a` to `e` - 1 between the slots `a` - 1 and `e`.
void fillGap(uint32_t a, uint32_t e) {
    // Callers pass a > 0, so slot p exists. Each filled slot takes the previous slot's time plus 5
    // seconds, so the chain starts from before's actual time, not from the nominal slot times.
    const uint32_t p = a - 1u;
    const S_ChartRecord before = tlqGr_Data[p];
    const S_ChartRecord after = tlqGr_Data[e];
    const uint32_t span = after.JrwTimeStamp - before.JrwTimeStamp;
    // A power-off followed by a power-on marks the whole gap as powered off, with zero values and
    // the INTR tag.
    if ((before.EventFlags & LOG_SYSTEM_POWER_OFF) != 0 &&
        (after.EventFlags & LOG_SYSTEM_POWER_TURNED_ON) != 0) {
        for (uint32_t i = a; i < e; ++i) {
            saveFullChartRecord(i, tlqGr_Data[i - 1u].JrwTimeStamp + CHART_RECORDS_SECONDS_PER_PIXEL,
                                LOG_SYSTEM_POWER_OFF, INTR, 0.0f, 0.0f);
        }
    } else if (span <= CHART_MAX_INTERPOLATION_SECONDS && interpolationNeighbour(before) &&
               interpolationNeighbour(after)) {
        // Linear interpolation between the neighbours: with p = 10 at 20.0 and e = 14 at 22.0,
        // slots 11 to 13 get 20.5, 21.0 and 21.5. The target and flags are copied from before.
        const float step = after.ActualVal - before.ActualVal;
        for (uint32_t i = a; i < e; ++i) {
            const float actual =
                before.ActualVal + step * static_cast<float>(i - p) / static_cast<float>(e - p);
            saveFullChartRecord(i, tlqGr_Data[i - 1u].JrwTimeStamp + CHART_RECORDS_SECONDS_PER_PIXEL,
                                before.EventFlags, INTR, before.TargetVal, actual);
        }
    }
}

} // namespace

// The barrier keeps later slot reads from being ordered before this counter read. An odd counter
// means a write is in progress, and *sequence is then left untouched.
bool ChartCacheReadBegin(uint32_t* sequence) {
    const uint32_t value = gChartDataSequence;
    __DMB();
    if ((value & 1u) != 0) {
        return false;
    }
    *sequence = value;
    return true;
}

bool ChartCacheReadValid(uint32_t sequence) {
    // The barrier completes the reader's slot reads before the counter is read again; an equal
    // value means no publication started in between.
    __DMB();
    return gChartDataSequence == sequence;
}

bool ChartSlotHasTemperature(const S_ChartRecord* slot) {
    return isfinite(slot->ActualVal);
}

float roundToTenth(float value) {
    // A NaN fails the comparison, so the negated test returns NaN and infinities unchanged. For
    // example, 21.25 becomes 212.5, then 213, then 21.3.
    if (!(fabsf(value) < kRoundingLimit)) {
        return value; // NaN, infinities and values without tenths
    }
    return roundf(value * 10.0f) / 10.0f;
}

// A nested call sees the odd value and changes nothing. The owner's increment makes the counter
// odd, and the barrier orders it before the slot writes.
bool beginChartCachePublication(void) {
    if ((gChartDataSequence & 1u) != 0) {
        return false;
    }
    gChartDataSequence = gChartDataSequence + 1u;
    __DMB();
    return true;
}

void endChartCachePublication(bool owner) {
    // Only the owner closes the publication, and only while the counter is still odd. The barrier
    // makes the slot writes visible before the counter turns even: for example, 4 opens to 5 and
    // closes to 6.
    if (owner && (gChartDataSequence & 1u) != 0) {
        __DMB();
        gChartDataSequence = gChartDataSequence + 1u;
    }
}

void beginChartCacheLoadPublication(void) {
    // The counter always changes and always ends odd: 6 becomes 7, and 7 becomes 9.
    gChartDataSequence = gChartDataSequence + ((gChartDataSequence & 1u) != 0 ? 2u : 1u);
    __DMB();
}

void saveJrwChartRecord(const S_LogRecord* record, uint32_t slot) {
    if (slot > CHART_END_SLOT) {
        return;
    }
    float celsius;
    // When AppLogRecordActualTemp finds no chamber temperature, the slot gets the NaN and is drawn
    // without a point.
    const float actual = AppLogRecordActualTemp(record, &celsius) ? roundToTenth(celsius) : noTemperature();
    S_ChartRecord& r = tlqGr_Data[slot];
    r.JrwTimeStamp = record->JrwTimeStamp;
    r.TargetVal = roundToTenth(record->TargetTemp);
    r.ActualVal = actual;
    r.EventFlags = record->EventFlags;
    r.EventType = FILL;
}

void saveFullChartRecord(uint32_t slot, uint32_t time, uint32_t flags, uint32_t tag, float target,
                         float actual) {
    if (slot > CHART_END_SLOT) {
        return;
    }
    S_ChartRecord& r = tlqGr_Data[slot];
    r.JrwTimeStamp = time;
    r.TargetVal = roundToTenth(target);
    r.ActualVal = roundToTenth(actual);
    r.EventFlags = flags;
    r.EventType = tag;
}

bool placeJrwChartRecord(const S_LogRecord* record, uint32_t window_start, uint32_t* slot) {
    const uint32_t t = record->JrwTimeStamp;
    if (t < window_start) {
        return false;
    }
    const uint32_t offset = t - window_start;
    // The offset is rounded to a 5-second slot, with remainders 3 and 4 rounding up. An offset of
    // 13 gives slot 3, and an offset of 12 gives slot 2.
    const uint32_t nominal =
        offset / CHART_RECORDS_SECONDS_PER_PIXEL + (offset % CHART_RECORDS_SECONDS_PER_PIXEL > 2u ? 1u : 0u);
    if (nominal > CHART_END_SLOT) {
        return false;
    }
    uint32_t target = nominal;
    // A bumped record goes to nominal + 1, which is written whatever it holds, provided it is
    // still within the end slot.
    if (!slotBlank(nominal)) {
        const uint32_t incoming = record->EventFlags;
        const uint32_t held = tlqGr_Data[nominal].EventFlags;
        if ((incoming & LOG_SYSTEM_POWER_TURNED_ON) != 0 && (held & LOG_SYSTEM_POWER_OFF) != 0) {
            target = nominal + 1u; // a power-on record never overwrites the power-off it follows
        } else if ((incoming & kPowerFlags) != 0 || held == 0) {
            target = nominal; // power records win the slot; a plain record replaces a plain one
        } else {
            target = nominal + 1u; // an event never overwrites another event
        }
    }
    if (target > CHART_END_SLOT) {
        return false;
    }
    saveJrwChartRecord(record, target);
    *slot = target;
    return true;
}

void makeDayRecordsBlank(uint32_t day, uint32_t day_start) {
    // Day d covers slots d * 17280 to d * 17280 + 17279, so day 30 ends at slot 535679 and the end
    // slot is left as it was.
    const uint32_t first = day * CHART_RECORDS_PIXELS_PER_DAY;
    for (uint32_t i = 0; i < CHART_RECORDS_PIXELS_PER_DAY; ++i) {
        writeBlankSlot(first + i, day_start + i * CHART_RECORDS_SECONDS_PER_PIXEL);
    }
}

void fillChartGaps(uint32_t first, uint32_t last) {
    forEachBlankChartStretch(first, last, fillGap);
}

// Stretches stop before `last`, which is clamped to the end slot. A stretch that reaches it passes
// e == last, so slot `last` serves as the after neighbour even when it is blank. A stretch
// starting at slot 0 has no slot before it and is skipped. For example, with slots 5 to 7 blank
// and slot 8 holding data, fill(5, 8) runs and the scan resumes at 9.
void forEachBlankChartStretch(uint32_t first, uint32_t last, void (*fill)(uint32_t a, uint32_t e)) {
    if (last > CHART_END_SLOT) {
        last = CHART_END_SLOT;
    }
    uint32_t scan = first;
    while (scan < last) {
        uint32_t a = scan;
        while (a < last && !slotBlank(a)) {
            ++a;
        }
        if (a >= last) {
            return;
        }
        uint32_t e = a + 1u;
        while (e < last && slotBlank(e)) {
            ++e;
        }
        if (a > 0) {
            fill(a, e);
        }
        scan = e + 1u;
    }
}

void recalculateChartBounds(uint32_t window_start, uint32_t load_time) {
    // With no data at all, the bounds stay at index 0, spanning from window_start to load_time.
    gChartHasRealData = 0;
    gChartLogIdx_Lo = 0;
    gChartLogIdx_Hi = 0;
    gChartLogJrwTimeStamp_Lo = window_start;
    gChartLogJrwTimeStamp_Hi = load_time;
    gChartNewestRealIdx = 0;
    gChartNewestRealJrwTimeStamp = 0;
    uint32_t low = 0;
    while (low <= CHART_END_SLOT && slotBlank(low)) {
        ++low;
    }
    if (low > CHART_END_SLOT) {
        return;
    }
    gChartHasRealData = 1;
    gChartLogIdx_Lo = low;
    gChartLogJrwTimeStamp_Lo = tlqGr_Data[low].JrwTimeStamp;
    uint32_t high = CHART_END_SLOT;
    // This downward scan always stops, because slot `low` holds data. The newest slot is taken to
    // be the highest slot with data.
    while (slotBlank(high)) {
        --high;
    }
    gChartLogIdx_Hi = high;
    gChartLogJrwTimeStamp_Hi = tlqGr_Data[high].JrwTimeStamp;
    gChartNewestRealIdx = high;
    gChartNewestRealJrwTimeStamp = tlqGr_Data[high].JrwTimeStamp;
}

void blankChartWindow(uint32_t window_start) {
    // Includes the end slot, so CHART_END_SLOT + 1 slots are written.
    for (uint32_t slot = 0; slot <= CHART_END_SLOT; ++slot) {
        writeBlankSlot(slot, window_start + slot * CHART_RECORDS_SECONDS_PER_PIXEL);
    }
}
