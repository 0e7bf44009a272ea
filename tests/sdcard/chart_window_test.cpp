// The chart window's own rules: the slot rule with its collisions, gap filling and interpolation,
// rounding, the bounds, the rebuild and the publication counter with nesting.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sdcard/SdCardStatus.h"
#include "tests/sdcard/chart_fixture.h"

namespace tlq::test {
namespace {

constexpr std::uint32_t kNow = kChartNow;
constexpr std::uint32_t kToday = kChartToday;
constexpr std::uint32_t kStart = kChartStart;

// Each test starts from a rebuilt, blank window with no usable card, so every slot holds the
// future-data marker and no load is pending.
class ChartWindow : public ::testing::Test {
  protected:
    void SetUp() override { blank_window_without_card(); }

    // Time of slot `index` (its nominal time).
    static std::uint32_t at(std::uint32_t index, std::uint32_t offset = 0) {
        // Slots are 5 s apart. For example, at(100, 3) is kStart + 503, which the slot rule places
        // in slot 101, not 100.
        return kStart + 5u * index + offset;
    }

    // Builds a record with target 37.0 and the given actual value, then asks the placement step
    // alone where it goes relative to kStart. The result says whether it landed in the window;
    // `where` receives the slot.
    static bool place(std::uint32_t time, std::uint32_t flags, std::uint32_t* where, float actual = 30.0f,
                      std::uint32_t start = STRT) {
        const S_LogRecord r = log_record(start, time, flags, 37.0f, actual);
        return placeJrwChartRecord(&r, kStart, where);
    }
    // Sends a record through the incremental publication path; the gap, bound and counter tests
    // rely on this path rather than on bare placement.
    static void publish(std::uint32_t time, std::uint32_t flags, float actual, std::uint32_t start = STRT) {
        const S_LogRecord r = log_record(start, time, flags, 37.0f, actual);
        publishIncrementalJrwChartRecord(&r);
    }
    // A slot counts as untouched while its flags still hold LOG_SYSTEM_FUTURE_DATA, the marker the
    // rebuild writes into every slot.
    static bool blank(std::uint32_t index) { return tlqGr_Data[index].EventFlags == LOG_SYSTEM_FUTURE_DATA; }
};

TEST_F(ChartWindow, RebuildBlanksTheWindowForTodayAndLoadsOnlyFromAUsableStore) {
    EXPECT_EQ(kStart, gChartWindowStartJrwTimeStamp);
    EXPECT_EQ(kToday + 86400u, gNextFullReloadJrwTimeStamp);
    // 17279 is the last slot of the first day (86400 / 5 = 17280 per day), and 501120 = 29 × 17280
    // is the first slot 29 days in. MAX_CHART_LOG_RECORDS is a real end slot, so the array has one
    // entry past that count.
    for (const std::uint32_t i : {0u, 1u, 17279u, 501120u, MAX_CHART_LOG_RECORDS}) {
        EXPECT_EQ((Slot{at(i), 0, 0, LOG_SYSTEM_FUTURE_DATA, FILL}), slot(i)) << i;
    }
    // With no real data, the low bound sits at the window start and the high bound at kNow. An
    // even counter means no publication is open.
    EXPECT_EQ(0u, gChartHasRealData);
    EXPECT_EQ(kStart, gChartLogJrwTimeStamp_Lo);
    EXPECT_EQ(kNow, gChartLogJrwTimeStamp_Hi);
    EXPECT_EQ(0u, gChartDataSequence % 2);
    // No usable card: the load ends before it starts; the chart shows the empty window.
    EXPECT_EQ(LOAD_ERROR, gLoadChartLogsStatus);
    EXPECT_EQ(1u, gIsInitialChartLoadComplete);
    EXPECT_EQ(0u, gIsLoadNewChartLogs);

    // With the card classified and its store ready, the rebuild schedules a load instead of ending
    // it: status idle, initial load not done, load requested. It also clears the per-day timestamp
    // table, so the planted 7 goes back to 0.
    gSdCardState = SD_CARD_STATE_RAW_JRW;
    gJrwMediaStatus.State = JRW_MEDIA_STATE_JRW_READY;
    mJrwCurrentLogDayTimeStamp[3] = 7;
    powerOnInitChartRecords();
    EXPECT_EQ(LOAD_CHART_LOGS_IDLE, gLoadChartLogsStatus);
    EXPECT_EQ(0u, gIsInitialChartLoadComplete);
    EXPECT_EQ(1u, gIsLoadNewChartLogs);
    EXPECT_EQ(0u, mJrwCurrentLogDayTimeStamp[3]);
    gJrwMediaStatus.State = JRW_MEDIA_STATE_UNCHECKED;
}

// Placement rounds to the nearest slot: offsets 0 to 2 s stay in the slot and 3 to 4 s go to the
// next one, so index = (time − start + 2) / 5. For example, 503 s gives (503 + 2) / 5 = 101. The
// end slot still takes +2 s, but +3 s would round one slot past it and is refused.
TEST_F(ChartWindow, SlotRuleRoundsToTheNearestSlotWithinTheWindow) {
    struct Case {
        std::uint32_t time;
        bool placed;
        std::uint32_t slot;
    };
    const Case cases[] = {
        {at(100), true, 100},
        {at(100, 2), true, 100},
        {at(100, 3), true, 101},
        {at(100, 4), true, 101},
        {kStart - 1u, false, 0},
        {kStart, true, 0},
        {at(MAX_CHART_LOG_RECORDS), true, MAX_CHART_LOG_RECORDS}, // the end slot takes a record
        {at(MAX_CHART_LOG_RECORDS, 2), true, MAX_CHART_LOG_RECORDS},
        {at(MAX_CHART_LOG_RECORDS, 3), false, 0}, // beyond the end slot
    };
    for (const Case& c : cases) {
        std::uint32_t where = 0xFFFFFFFFu;
        EXPECT_EQ(c.placed, place(c.time, 0, &where)) << c.time - kStart;
        if (c.placed) {
            EXPECT_EQ(c.slot, where) << c.time - kStart;
            EXPECT_EQ(c.time, tlqGr_Data[where].JrwTimeStamp);
        }
    }
}

// Each pair lands in the same slot because a 1 s offset rounds down. An incoming record replaces a
// plain one, while anything after an event goes to the next slot. Power-off or power-on takes the
// slot over an event, and power-on after power-off goes next so both are kept. Bases 10 slots
// apart keep the cases from touching.
TEST_F(ChartWindow, CollisionsKeepPowerAndEventRecordsApart) {
    constexpr std::uint32_t kDoor = LOG_SYSTEM_EVENT_DOOR_OPEN;
    constexpr std::uint32_t kOff = LOG_SYSTEM_POWER_OFF;
    constexpr std::uint32_t kOn = LOG_SYSTEM_POWER_TURNED_ON;
    struct Case {
        const char* what;
        std::uint32_t held;     // flags of the record already in the slot
        std::uint32_t incoming; // flags of the record placed after it in the same slot
        std::uint32_t slot;     // where the second goes (relative)
    };
    const Case cases[] = {
        {"plain over plain replaces it", 0, 0, 0},
        {"event over plain replaces it", 0, kDoor, 0},
        {"event over event goes next", kDoor, kDoor | LOG_SYSTEM_WARNING_DOOR_OPEN, 1},
        {"plain over event goes next", kDoor, 0, 1},
        {"power-on over power-off goes next", kOff, kOn, 1},
        {"power-off over an event wins the slot", kDoor, kOff, 0},
        {"power-on over an event wins the slot", kDoor, kOn, 0},
        {"power-off over power-off wins the slot", kOff, kOff, 0},
    };
    std::uint32_t base = 1000;
    for (const Case& c : cases) {
        std::uint32_t first = 0;
        std::uint32_t second = 0;
        ASSERT_TRUE(place(at(base), c.held, &first, 21.0f)) << c.what;
        ASSERT_TRUE(place(at(base, 1), c.incoming, &second, 22.0f)) << c.what;
        EXPECT_EQ(base + c.slot, second) << c.what;
        EXPECT_EQ(c.incoming, tlqGr_Data[second].EventFlags) << c.what;
        if (c.slot == 1) {
            // When the second record goes next, the first one's flags and its value of 21.0 must
            // be left as they were.
            EXPECT_EQ(c.held, tlqGr_Data[base].EventFlags) << c.what << ": the first stays";
            EXPECT_EQ(21.0f, tlqGr_Data[base].ActualVal) << c.what;
        }
        base += 10;
    }
    // Going next overwrites whatever the next slot holds; at the end slot there is no next slot.
    std::uint32_t where = 0;
    ASSERT_TRUE(place(at(2001), kDoor, &where));
    ASSERT_TRUE(place(at(2000), kDoor, &where));
    ASSERT_TRUE(place(at(2000, 1), kDoor | LOG_SYSTEM_ERROR_DOOR_OPEN, &where));
    EXPECT_EQ(2001u, where);
    EXPECT_EQ(kDoor | LOG_SYSTEM_ERROR_DOOR_OPEN, tlqGr_Data[2001].EventFlags);
    ASSERT_TRUE(place(at(MAX_CHART_LOG_RECORDS), kDoor, &where));
    EXPECT_FALSE(place(at(MAX_CHART_LOG_RECORDS, 1), kDoor, &where));
}

TEST_F(ChartWindow, RoundsToATenthHalfAwayFromZeroAndPassesNonNumbersThrough) {
    struct Case {
        float in;
        float out;
    };
    const Case cases[] = {
        {22.04f, 22.0f}, {22.06f, 22.1f}, {1.25f, 1.3f}, {-1.25f, -1.3f},  {-1.26f, -1.3f},
        {-0.06f, -0.1f}, {-0.04f, -0.0f}, {0.05f, 0.1f}, {99.95f, 100.0f}, {2.0e30f, 2.0e30f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.out, roundToTenth(c.in)) << c.in;
    }
    EXPECT_TRUE(std::isnan(roundToTenth(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(std::numeric_limits<float>::infinity(), roundToTenth(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), roundToTenth(-std::numeric_limits<float>::infinity()));
}

// A record whose actual value is NaN is still placed: its events and its target of 37.0 survive,
// and the slot reports no temperature. The bit check shows the stored value is the standard quiet
// NaN pattern itself.
TEST_F(ChartWindow, ARecordWithoutATemperatureKeepsItsEventsButHasNoValue) {
    const float none = std::numeric_limits<float>::quiet_NaN();
    std::uint32_t where = 0;
    ASSERT_TRUE(place(at(300), LOG_SYSTEM_EVENT_DOOR_OPEN, &where, none, EVNT));
    EXPECT_FALSE(ChartSlotHasTemperature(&tlqGr_Data[where]));
    EXPECT_EQ(LOG_SYSTEM_EVENT_DOOR_OPEN, tlqGr_Data[where].EventFlags);
    EXPECT_EQ(37.0f, tlqGr_Data[where].TargetVal);
    EXPECT_EQ(0x7FC00000u, float_bits(tlqGr_Data[where].ActualVal));
}

// Two records placed one after the other; what lies between them afterwards.
struct GapCase {
    const char* what;
    std::uint32_t seconds;
    std::uint32_t first_flags;
    float first_value;
    std::uint32_t second_flags;
    float second_value;
    bool filled;
};

// Parameterised over GapCase, reusing ChartWindow's blank-window setup.
class ChartGaps : public ChartWindow, public ::testing::WithParamInterface<GapCase> {};

// The second record sits seconds / 5 slots after the first. For example, 60 s puts it at 200012,
// leaving 11 slots between, and 95 s puts it at 200019. Filled slots are INTR, and each is 5 s
// after the one before. The newest real index is the second record whether or not the gap fills.
TEST_P(ChartGaps, FillsOnlyShortGapsBetweenPlainReadingsAndPowerOffSpans) {
    const GapCase& c = GetParam();
    constexpr std::uint32_t kFirst = 200000;
    const std::uint32_t last = kFirst + c.seconds / 5u;
    publish(at(kFirst), c.first_flags, c.first_value);
    publish(at(last), c.second_flags, c.second_value);
    for (std::uint32_t i = kFirst + 1u; i < last; ++i) {
        ASSERT_EQ(c.filled, !blank(i)) << c.what << " slot " << i - kFirst;
        if (c.filled) {
            EXPECT_EQ(INTR, tlqGr_Data[i].EventType);
            EXPECT_EQ(tlqGr_Data[i - 1].JrwTimeStamp + 5u, tlqGr_Data[i].JrwTimeStamp);
        }
    }
    EXPECT_EQ(last, gChartNewestRealIdx);
}

constexpr std::uint32_t kDoorFlag = LOG_SYSTEM_EVENT_DOOR_OPEN;
INSTANTIATE_TEST_SUITE_P(
    Cases, ChartGaps,
    ::testing::Values(GapCase{"60 s between two readings", 60, 0, 22.0f, 0, 23.1f, true},
                      GapCase{"90 s", 90, 0, 22.0f, 0, 23.0f, true},
                      GapCase{"95 s stays blank", 95, 0, 22.0f, 0, 23.0f, false},
                      GapCase{"one neighbour at 4.9", 60, 0, 4.9f, 0, 23.0f, false},
                      GapCase{"one neighbour at 5.0", 60, 0, 22.0f, 0, 5.0f, false},
                      GapCase{"both just above 5.0", 60, 0, 5.1f, 0, 5.2f, true},
                      GapCase{"an event neighbour keeps its flags", 60, kDoorFlag, 30.0f, 0, 31.0f, true},
                      GapCase{"a power-on neighbour", 60, LOG_SYSTEM_POWER_TURNED_ON, 30.0f, 0, 31.0f, false},
                      GapCase{"power-off then a plain reading", 60, LOG_SYSTEM_POWER_OFF, 30.0f, 0, 31.0f,
                              false},
                      GapCase{"a neighbour without a temperature", 60, 0,
                              std::numeric_limits<float>::quiet_NaN(), 0, 31.0f, false},
                      GapCase{"power-off to power-on, two hours", 7200, LOG_SYSTEM_POWER_OFF, 30.0f,
                              LOG_SYSTEM_POWER_TURNED_ON, 31.0f, true}));

// Twelve slots apart, from 22.0 to 23.1, each fill slot steps about 1.1 / 12 ≈ 0.092 and is then
// rounded. Slot 6 is 22.55, which rounds to 22.6, and slot 7 is 22.64, which also rounds to 22.6,
// hence the repeated value. Target and flags are copied from the slot before the gap.
TEST_F(ChartWindow, InterpolatesTowardsTheNextReadingInTenths) {
    publish(at(50000), kDoorFlag, 22.0f);
    publish(at(50012), 0, 23.1f);
    const float expected[] = {22.1f, 22.2f, 22.3f, 22.4f, 22.5f, 22.6f, 22.6f, 22.7f, 22.8f, 22.9f, 23.0f};
    for (std::uint32_t k = 1; k <= 11; ++k) {
        const S_ChartRecord& r = tlqGr_Data[50000 + k];
        EXPECT_EQ(expected[k - 1], r.ActualVal) << k;
        EXPECT_EQ(37.0f, r.TargetVal);
        EXPECT_EQ(kDoorFlag, r.EventFlags) << "the flags of the slot before the gap";
    }
}

// Power-off to power-on over 1440 slots (7200 s) fills every slot between with its nominal time,
// zero in both value fields, the power-off flag and type INTR.
TEST_F(ChartWindow, PowerOffSpansAreFilledWithoutValues) {
    publish(at(60000), LOG_SYSTEM_POWER_OFF, 36.0f, EVNT);
    publish(at(60000 + 1440), LOG_SYSTEM_POWER_TURNED_ON, 20.0f, EVNT);
    for (std::uint32_t i = 60001; i < 60000 + 1440; ++i) {
        ASSERT_EQ((Slot{at(i), 0, 0, LOG_SYSTEM_POWER_OFF, INTR}), slot(i)) << i;
    }
}

// The first real record sets the data flag, the low index and the newest index all to its slot.
TEST_F(ChartWindow, IncrementalPlacementKeepsTheBounds) {
    publish(at(100000), 0, 30.0f);
    EXPECT_EQ(1u, gChartHasRealData);
    EXPECT_EQ(100000u, gChartLogIdx_Lo);
    EXPECT_EQ(100000u, gChartNewestRealIdx);
    // An older record moves the low bound only; a record older than the window changes nothing.
    publish(at(90000), 0, 30.0f);
    EXPECT_EQ(90000u, gChartLogIdx_Lo);
    EXPECT_EQ(at(90000), gChartLogJrwTimeStamp_Lo);
    EXPECT_EQ(100000u, gChartNewestRealIdx);
    const std::uint32_t sequence = gChartDataSequence;
    // A record before the window is not placed, yet it still runs one full publication: the
    // counter grows by 2 and the bounds stay as they were.
    publish(kStart - 10u, 0, 30.0f);
    EXPECT_EQ(90000u, gChartLogIdx_Lo);
    EXPECT_EQ(sequence + 2u, gChartDataSequence);
    // Not log records, or no window yet: nothing happens.
    publish(at(100100), 0, 30.0f, 0x434F4D4Du);
    EXPECT_TRUE(blank(100100));
    gChartWindowStartJrwTimeStamp = 0;
    publish(at(100200), 0, 30.0f);
    gChartWindowStartJrwTimeStamp = kStart;
    EXPECT_TRUE(blank(100200));
}

// The two power records are reset to blank afterwards, leaving only the 99 INTR fill slots between
// them. Recalculation still counts those as data, so the bounds become 7001 to 7099 and the newest
// slot is 7099 with its nominal time.
TEST_F(ChartWindow, BoundsCountFilledSlotsAsData) {
    publish(at(7000), LOG_SYSTEM_POWER_OFF, 30.0f, EVNT);
    publish(at(7100), LOG_SYSTEM_POWER_TURNED_ON, 30.0f, EVNT);
    tlqGr_Data[7000].EventFlags = LOG_SYSTEM_FUTURE_DATA;
    tlqGr_Data[7100].EventFlags = LOG_SYSTEM_FUTURE_DATA;
    recalculateChartBounds(kStart, kNow);
    EXPECT_EQ(1u, gChartHasRealData);
    EXPECT_EQ(7001u, gChartLogIdx_Lo);
    EXPECT_EQ(7099u, gChartLogIdx_Hi);
    EXPECT_EQ(7099u, gChartNewestRealIdx);
    EXPECT_EQ(at(7099), gChartNewestRealJrwTimeStamp);
}

// The owning begin turns the even counter odd, and a reader refuses it while it is odd. A nested
// begin returns false and changes nothing, and so does its end. Only the owner's end brings it to
// even + 2, so a reader holding the earlier value sees the change.
TEST_F(ChartWindow, PublicationCounterNestsAndOnlyGrows) {
    std::uint32_t seen = 0;
    const std::uint32_t even = gChartDataSequence;
    ASSERT_EQ(0u, even % 2);
    EXPECT_TRUE(ChartCacheReadBegin(&seen));
    const bool owner = beginChartCachePublication();
    EXPECT_TRUE(owner);
    EXPECT_EQ(even + 1u, gChartDataSequence);
    EXPECT_FALSE(ChartCacheReadBegin(&seen)) << "a reader refuses an open publication";
    const bool nested = beginChartCachePublication();
    EXPECT_FALSE(nested);
    publish(at(400), 0, 30.0f); // the intake's own publication, nested
    endChartCachePublication(nested);
    EXPECT_EQ(even + 1u, gChartDataSequence);
    endChartCachePublication(owner);
    EXPECT_EQ(even + 2u, gChartDataSequence);
    EXPECT_FALSE(ChartCacheReadValid(even)) << "a reader of the earlier publication sees the change";
    // A load opens its own publication even inside another: odd, but changed.
    const bool outer = beginChartCachePublication();
    beginChartCacheLoadPublication();
    EXPECT_EQ(even + 5u, gChartDataSequence);
    endChartCachePublication(true);
    endChartCachePublication(outer);
    EXPECT_EQ(even + 6u, gChartDataSequence);
}

} // namespace
} // namespace tlq::test
