// The chart history load over a card holding 99 days of records: the window equals, slot for
// slot, a placement computed here from the records the card holds; the load planned with the
// store's range index places what a traversal of the whole visible window places; the midnight
// roll equals a fresh load of the next day.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/sdcard/chart_fixture.h"
#include "tests/sdcard/history_card.h"
#include "tests/sdcard/sd_service_unit.h"

namespace tlq::test {
namespace {

constexpr std::uint32_t kDay = 86400u;
// The end slot is included, so the model, the comparison and window_copy all cover the same slots.
constexpr std::uint32_t kSlots = CHART_END_SLOT + 1u;

// The chart window as this test computes it from the records, rule by rule.
class ModelWindow {
  public:
    // Every slot starts empty: its time is the start plus 5 s per index (slot 3 is start + 15),
    // with zero values, the future-data flag that empty() tests, and the FILL tag.
    explicit ModelWindow(std::uint32_t start) : start_(start), slots_(kSlots) {
        for (std::uint32_t i = 0; i < kSlots; ++i) {
            slots_[i] = S_ChartRecord{start + 5u * i, 0.0f, 0.0f, LOG_SYSTEM_FUTURE_DATA, FILL};
        }
    }

    // Places a record by the slot rule; true when placed.
    bool place(const S_LogRecord& r) {
        if (r.JrwTimeStamp < start_) {
            return false;
        }
        const std::uint32_t seconds = r.JrwTimeStamp - start_;
        // Rounds to the nearest 5 s slot, with a remainder of 3 or 4 going up: 13 s past the start
        // is 13 / 5 = 2, remainder 3, so slot 3; 12 s stays in slot 2. Records before the start or
        // past the last slot are not placed.
        std::uint32_t s = seconds / 5u;
        if (seconds % 5u >= 3u) {
            s += 1u;
        }
        if (s >= kSlots) {
            return false;
        }
        // On an occupied slot the record moves one slot on when a power-on meets a held power-off,
        // or when a record without power flags meets a held slot whose flags are nonzero;
        // otherwise it overwrites. The shifted slot is written without a further check.
        if (!empty(s)) {
            const std::uint32_t held = slots_[s].EventFlags;
            const bool on_over_off =
                (r.EventFlags & LOG_SYSTEM_POWER_TURNED_ON) && (held & LOG_SYSTEM_POWER_OFF);
            const bool power = r.EventFlags & (LOG_SYSTEM_POWER_OFF | LOG_SYSTEM_POWER_TURNED_ON);
            if (on_over_off || (!power && held != 0)) {
                s += 1u;
            }
            if (s >= kSlots) {
                return false;
            }
        }
        // The target is rounded to a tenth, and so is the actual reading when
        // AppLogRecordActualTemp yields one; otherwise the actual is NaN, which the comparison
        // matches by its bits.
        float celsius = 0.0f;
        const bool has = AppLogRecordActualTemp(&r, &celsius);
        slots_[s] = S_ChartRecord{r.JrwTimeStamp, tenth(r.TargetTemp), has ? tenth(celsius) : std::nanf(""),
                                  r.EventFlags, FILL};
        return true;
    }

    // Fills the gaps between the first and the last slot holding data.
    void fill() {
        // On an empty window lo runs to kSlots, so hi stays above it and the loop below does no
        // iteration.
        std::uint32_t lo = 0;
        while (lo < kSlots && empty(lo)) {
            ++lo;
        }
        std::uint32_t hi = kSlots - 1u;
        while (hi > lo && empty(hi)) {
            --hi;
        }
        // p is the last held slot seen; each gap between two consecutive held slots is handed to
        // fill_between.
        std::uint32_t p = lo;
        for (std::uint32_t e = lo + 1u; e <= hi; ++e) {
            if (empty(e)) {
                continue;
            }
            if (e > p + 1u) {
                fill_between(p, e);
            }
            p = e;
        }
    }

    const S_ChartRecord& operator[](std::uint32_t i) const { return slots_[i]; }

  private:
    // Rounds to the nearest tenth, leaving NaN and infinities as they are: 21.47 gives 214.7,
    // rounds to 215, so 21.5.
    static float tenth(float v) { return std::isfinite(v) ? std::round(v * 10.0f) / 10.0f : v; }
    bool empty(std::uint32_t i) const { return slots_[i].EventFlags == LOG_SYSTEM_FUTURE_DATA; }

    // A NaN reading fails the comparison, so a slot without a reading is never plain.
    static bool plain_reading(const S_ChartRecord& r) {
        return r.ActualVal > 5.0f &&
               (r.EventFlags & (LOG_SYSTEM_POWER_OFF | LOG_SYSTEM_POWER_TURNED_ON)) == 0;
    }

    // A gap from a power-off to a power-on becomes zero power-off slots tagged INTR; otherwise,
    // when the two timestamps are at most 90 s apart and both readings are plain, it is
    // interpolated linearly with a's target and flags; any other gap stays empty. With a = 20.0 at
    // p and b = 21.0 at p + 4, slot p + 2 gets 20.5.
    void fill_between(std::uint32_t p, std::uint32_t e) {
        const S_ChartRecord a = slots_[p];
        const S_ChartRecord b = slots_[e];
        const bool power_off =
            (a.EventFlags & LOG_SYSTEM_POWER_OFF) && (b.EventFlags & LOG_SYSTEM_POWER_TURNED_ON);
        const bool interpolate =
            b.JrwTimeStamp - a.JrwTimeStamp <= 90u && plain_reading(a) && plain_reading(b);
        for (std::uint32_t i = p + 1u; i < e; ++i) {
            // Each filled time chains from the previous slot's time plus 5 s, so it follows a's
            // actual timestamp rather than the slot grid.
            const std::uint32_t time = slots_[i - 1u].JrwTimeStamp + 5u;
            if (power_off) {
                slots_[i] = S_ChartRecord{time, 0.0f, 0.0f, LOG_SYSTEM_POWER_OFF, INTR};
            } else if (interpolate) {
                const float value = a.ActualVal + (b.ActualVal - a.ActualVal) * static_cast<float>(i - p) /
                                                      static_cast<float>(e - p);
                slots_[i] = S_ChartRecord{time, a.TargetVal, tenth(value), a.EventFlags, INTR};
            }
        }
    }

    std::uint32_t start_;
    std::vector<S_ChartRecord> slots_;
};

// Compares the whole window with the model; reports the first few differences.
void expect_window_equals(const ModelWindow& model, const std::vector<S_ChartRecord>& window) {
    // Every differing slot is counted, but only the first five get a message.
    int reported = 0;
    std::uint32_t differences = 0;
    for (std::uint32_t i = 0; i < kSlots; ++i) {
        const Slot want{model[i].JrwTimeStamp, float_bits(model[i].TargetVal), float_bits(model[i].ActualVal),
                        model[i].EventFlags, model[i].EventType};
        const Slot got{window[i].JrwTimeStamp, float_bits(window[i].TargetVal),
                       float_bits(window[i].ActualVal), window[i].EventFlags, window[i].EventType};
        if (!(want == got)) {
            ++differences;
            if (reported++ < 5) {
                ADD_FAILURE() << "slot " << i << ": time " << got.time << " flags " << got.flags << " tag "
                              << got.tag << " value " << window[i].ActualVal << ", expected time "
                              << want.time << " flags " << want.flags << " tag " << want.tag << " value "
                              << model[i].ActualVal;
            }
        }
    }
    EXPECT_EQ(0u, differences);
}

class ChartHistory : public SdServiceUnit {
  protected:
    // Before each test the SDRAM is started, the chart state reset, and the history card inserted
    // and classified as a logging card.
    void SetUp() override {
        SdServiceUnit::SetUp();
        start_sdram();
        reset_chart_state();
        ASSERT_TRUE(card().insert(history::card()));
        detectAndClassifySdCard();
        ASSERT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_RAW_JRW), gSdCardState);
    }

    // A rebuild and the load it requests, at `now`.
    static void load_at(std::uint32_t now) {
        // The rebuild at `now` must request a load, which loadAllChartLogs then runs to completion
        // in this one call before the request flag is cleared.
        gSeconds2017 = now;
        powerOnInitChartRecords();
        ASSERT_EQ(1u, gIsLoadNewChartLogs);
        loadAllChartLogs();
        gIsLoadNewChartLogs = 0;
        ASSERT_EQ(LOAD_COMPLETE, gLoadChartLogsStatus);
    }

    static S_JrwChartCacheStatus status() {
        S_JrwChartCacheStatus s;
        SdCardGetJrwChartCacheStatus(&s);
        return s;
    }

    // The model of the window a load at `now` builds from what the card holds.
    static ModelWindow model_at(std::uint32_t now, std::uint32_t* placed = nullptr) {
        // Static, so the card's content is read once and reused by every later call.
        static const history::Content content = history::read_card(history::card());
        // The window starts at the midnight 29 days before the midnight of now's day; only records
        // from that start to `now` inclusive are offered, in sequence order from the first visible
        // one.
        const std::uint32_t start = now - now % kDay - 29u * kDay;
        ModelWindow model(start);
        std::uint32_t count = 0;
        for (const history::Numbered& n : history::log_records(content.records, content.visible_first)) {
            if (n.record.JrwTimeStamp >= start && n.record.JrwTimeStamp <= now && model.place(n.record)) {
                ++count;
            }
        }
        model.fill();
        if (placed != nullptr) {
            *placed = count;
        }
        return model;
    }
};

// The appended history outgrew the card: its oldest segments were reclaimed, and the visible
// window starts JRW_TC_MIN_RECORDS_PER_LANE records before the next sequence, after the oldest
// kept record.
TEST_F(ChartHistory, TheCardHoldsMoreThanTheVisibleWindow) {
    const history::Content content = history::read_card(history::card());
    EXPECT_EQ(history::records().size() + 2u, content.next_sequence) << "every record appended";
    EXPECT_GT(content.oldest_sequence, 1u) << "the oldest segments were reclaimed";
    EXPECT_EQ(content.next_sequence - JRW_TC_MIN_RECORDS_PER_LANE, content.visible_first);
    EXPECT_GT(content.visible_first, content.oldest_sequence);
}

TEST_F(ChartHistory, WindowAfterALoadEqualsThePlacementOfTheRecords) {
    load_at(history::kEnd);
    std::uint32_t placed = 0;
    const ModelWindow model = model_at(history::kEnd, &placed);
    expect_window_equals(model, window_copy());
    const S_JrwChartCacheStatus s = status();
    EXPECT_EQ(JRW_CHART_CACHE_COMPLETE, s.State);
    EXPECT_EQ(placed, s.RecordsSelected);
    EXPECT_EQ(0u, s.RecordsRejected);
    EXPECT_EQ(720u, s.ChartRecordsRetrieved);
    EXPECT_EQ(1u, s.RetainedBoundsValid);
    const history::Content content = history::read_card(history::card());
    const std::vector<history::Numbered> visible =
        history::log_records(content.records, content.visible_first);
    ASSERT_FALSE(visible.empty());
    // The retained bounds are those of the first visible record, and the end sequence is the
    // card's next sequence.
    EXPECT_EQ(visible.front().sequence, s.RetainedOldestSequence);
    EXPECT_EQ(visible.front().record.JrwTimeStamp, s.RetainedOldestTimestamp);
    EXPECT_EQ(content.next_sequence, s.EndSequence);
    // The window's bounds: the newest record of the history is the newest slot.
    EXPECT_EQ(1u, gChartHasRealData);
    EXPECT_EQ(history::records().back().JrwTimeStamp, gChartNewestRealJrwTimeStamp);
}

TEST_F(ChartHistory, PlannedLoadPlacesWhatTheWholeVisibleWindowPlacesReadingAThirdOfIt) {
    // The first load reads the whole visible window and the second plans its reads with the range
    // index; both must leave byte-identical windows and select the same number of records.
    chartCacheLoadReadsWholeWindow(true);
    load_at(history::kEnd);
    const std::vector<S_ChartRecord> whole = window_copy();
    const S_JrwChartCacheStatus full = status();
    chartCacheLoadReadsWholeWindow(false);
    load_at(history::kEnd);
    const S_JrwChartCacheStatus planned = status();

    EXPECT_EQ(0, std::memcmp(whole.data(), &tlqGr_Data[0], whole.size() * sizeof(S_ChartRecord)));
    EXPECT_EQ(full.RecordsSelected, planned.RecordsSelected);
    const history::Content content = history::read_card(history::card());
    EXPECT_EQ(content.visible_first, full.FirstSequence);
    EXPECT_GT(planned.FirstSequence, full.FirstSequence);
    // 31 days of a 99-day window, plus at most one segment before them.
    EXPECT_LT(planned.RecordsScanned, full.RecordsScanned / 2.8);
    EXPECT_LT(planned.ReadBlocks, full.ReadBlocks / 2.8);
}

TEST_F(ChartHistory, MidnightRollEqualsAFreshLoadOfTheNextDay) {
    load_at(history::kEnd);
    // A load schedules its next full reload at the midnight after `now`; the roll one second past
    // it moves the window start, the reload time and the last day's stamp forward by one day.
    const std::uint32_t next_midnight = history::kEnd - history::kEnd % kDay + kDay;
    ASSERT_EQ(next_midnight, gNextFullReloadJrwTimeStamp);
    const std::uint32_t sequence = gChartDataSequence;
    gSeconds2017 = next_midnight + 1u;
    rollChartWindowAtMidnight();
    EXPECT_EQ(sequence + 2u, gChartDataSequence);
    EXPECT_EQ(next_midnight - 29u * kDay, gChartWindowStartJrwTimeStamp);
    EXPECT_EQ(next_midnight + kDay, gNextFullReloadJrwTimeStamp);
    EXPECT_EQ(next_midnight, mJrwCurrentLogDayTimeStamp[29]);
    const std::vector<S_ChartRecord> rolled = window_copy();
    const std::uint32_t rolled_newest = gChartNewestRealIdx;

    // A fresh load at the same moment must give the same newest index and a window identical to
    // the rolled one, both against the model and byte for byte.
    load_at(next_midnight + 1u);
    EXPECT_EQ(rolled_newest, gChartNewestRealIdx);
    expect_window_equals(model_at(next_midnight + 1u), rolled);
    EXPECT_EQ(0, std::memcmp(rolled.data(), &tlqGr_Data[0], rolled.size() * sizeof(S_ChartRecord)));
}

} // namespace
} // namespace tlq::test
