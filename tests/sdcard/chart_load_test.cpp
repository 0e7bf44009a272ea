// The chart history load and the midnight roll over small commissioned cards: what is placed and
// counted, records that fail the acceptance test, loads without a usable store, cards that become
// usable after start-up, the intake inside the load, and the roll's three ways.
#include <gtest/gtest.h>

#include "tests/sdcard/chart_fixture.h"
#include "tests/sdcard/sd_service_unit.h"
#include "tests/support/sd_card_images.h"

namespace tlq::test {
namespace {

constexpr std::uint32_t kDay = 86400u;
constexpr std::uint32_t kToday = kUnitNow - kUnitNow % kDay;
constexpr std::uint32_t kStart = kToday - 29u * kDay;

std::uint32_t slot_of(std::uint32_t time) {
    return (time - gChartWindowStartJrwTimeStamp + 2u) / 5u;
}

class ChartLoad : public SdServiceUnit {
  protected:
    void SetUp() override {
        SdServiceUnit::SetUp();
        start_sdram();
        reset_chart_state();
        commissioned_card_in_slot("card.img", 0x61);
        ASSERT_EQ(1u, gIsLoadNewChartLogs) << "commissioning rebuilds the window and asks for a load";
    }

    // Appends a record to the store without the chart seeing it (as before a reboot).
    static void append(const S_LogRecord& r) { append_as(r, r.JrwTimeStamp); }
    // The same, with the store's timestamp `stored_time`.
    static void append_as(const S_LogRecord& r, std::uint32_t stored_time) {
        std::uint64_t sequence = 0;
        ASSERT_EQ(JRW_STATUS_OK,
                  JrwLogQualificationAppend(&gJrwQualification, stored_time, r.Start,
                                            reinterpret_cast<const std::uint8_t*>(&r), sizeof(r), &sequence));
    }
    static void append_periodic(std::uint32_t time, float value = 30.0f) {
        append(log_record(STRT, time, 0, 37.0f, value));
    }
    static void load() {
        loadAllChartLogs();
        gIsLoadNewChartLogs = 0;
    }
    static S_JrwChartCacheStatus status() {
        S_JrwChartCacheStatus s;
        SdCardGetJrwChartCacheStatus(&s);
        return s;
    }
    static bool holds(std::uint32_t time) {
        const std::uint32_t i = slot_of(time);
        return tlqGr_Data[i].JrwTimeStamp == time && tlqGr_Data[i].EventType == FILL &&
               tlqGr_Data[i].EventFlags != LOG_SYSTEM_FUTURE_DATA;
    }
};

TEST_F(ChartLoad, AStoreWithOnlyTheCommissioningRecordLoadsAnEmptyWindow) {
    const std::uint32_t sequence = gChartDataSequence;
    load();
    EXPECT_EQ(LOAD_COMPLETE, gLoadChartLogsStatus);
    EXPECT_EQ(1u, gIsInitialChartLoadComplete);
    EXPECT_EQ(0u, gChartHasRealData);
    EXPECT_EQ(sequence + 2u, gChartDataSequence);
    const S_JrwChartCacheStatus s = status();
    EXPECT_EQ(JRW_CHART_CACHE_COMPLETE, s.State);
    EXPECT_EQ(0u, s.RetainedBoundsValid);
    EXPECT_EQ(LOGS_LOADED_OK, s.LoadStatus);
    EXPECT_EQ(720u, s.ChartRecordsRetrieved);
    EXPECT_EQ(1u, s.RecordsScanned) << "the commissioning record, passed over";
    for (std::uint32_t d = 0; d < 30; ++d) {
        EXPECT_EQ(kStart + d * kDay, mJrwCurrentLogDayTimeStamp[d]);
    }
}

TEST_F(ChartLoad, PlacesTheRecordsOfTheWindowAndFindsTheOldestRetained) {
    const std::uint32_t old = kStart - 3600u;
    append_periodic(old); // older than the window: retained, not placed
    for (std::uint32_t m = 0; m < 100; ++m) {
        append_periodic(kUnitNow - 6000u + 60u * m, 30.0f + 0.1f * static_cast<float>(m % 10));
    }
    append_periodic(kUnitNow + 60u); // after the load time: not placed
    load();
    ASSERT_EQ(LOAD_COMPLETE, gLoadChartLogsStatus);
    const S_JrwChartCacheStatus s = status();
    EXPECT_EQ(100u, s.RecordsSelected);
    EXPECT_EQ(103u, s.RecordsScanned);
    EXPECT_EQ(1u, s.RetainedBoundsValid);
    EXPECT_EQ(old, s.RetainedOldestTimestamp);
    EXPECT_EQ(2u, s.RetainedOldestSequence);
    EXPECT_TRUE(holds(kUnitNow - 6000u));
    EXPECT_TRUE(holds(kUnitNow - 60u));
    EXPECT_FALSE(holds(kUnitNow + 60u));
    EXPECT_EQ(slot_of(kUnitNow - 6000u), gChartLogIdx_Lo);
    EXPECT_EQ(slot_of(kUnitNow - 60u), gChartNewestRealIdx);
    // The minutes between are interpolated once, at the end of the load.
    EXPECT_EQ(INTR, tlqGr_Data[slot_of(kUnitNow - 6000u) + 1u].EventType);
}

// One stored record that fails the acceptance test must not hide the history after it: the load
// passes over it and counts it.
TEST_F(ChartLoad, ARecordFailingTheAcceptanceTestIsCountedAndPassedOver) {
    S_LogRecord bad = log_record(STRT, kUnitNow - 3000u, 0, 37.0f, 30.0f);
    bad.End = 0x456E6453u; // not "EndR"
    append(bad);           // the oldest record: the retained start passes over it too
    append_periodic(kUnitNow - 2940u);
    const S_LogRecord event = log_record(EVNT, kUnitNow - 2900u, 0, 37.0f, 30.0f);
    append(event);
    append_as(event, kUnitNow - 2899u); // payload and store timestamp differ
    append_periodic(kUnitNow - 2880u);
    load();
    EXPECT_EQ(LOAD_COMPLETE, gLoadChartLogsStatus);
    const S_JrwChartCacheStatus s = status();
    EXPECT_EQ(JRW_CHART_CACHE_COMPLETE, s.State);
    EXPECT_EQ(3u, s.RecordsSelected);
    EXPECT_EQ(3u, s.RecordsRejected) << "the bad one twice (retained start and load), the wrong time once";
    EXPECT_EQ(kUnitNow - 2940u, s.RetainedOldestTimestamp);
    EXPECT_TRUE(holds(kUnitNow - 2880u));
    EXPECT_FALSE(holds(kUnitNow - 3000u));
}

// A load while the card state still says logging but its store is gone (an append just failed)
// is a load error; the next good probe of the card, or the next midnight, loads again.
TEST_F(ChartLoad, AFailedLoadIsLoadedAgainByTheNextProbeOrMidnight) {
    append_periodic(kUnitNow - 600u);
    for (const bool by_probe : {true, false}) {
        SCOPED_TRACE(by_probe ? "probe" : "midnight");
        gJrwMediaStatus.State = JRW_MEDIA_STATE_IO_ERROR; // as after a failed append
        load();
        EXPECT_EQ(LOAD_ERROR, gLoadChartLogsStatus);
        EXPECT_EQ(1u, gIsInitialChartLoadComplete);
        EXPECT_FALSE(holds(kUnitNow - 600u));
        EXPECT_EQ(JRW_CHART_CACHE_FAILED, status().State);
        EXPECT_EQ(ERROR_LOADING_LOGS, status().LoadStatus);
        if (by_probe) {
            detectAndClassifySdCard();
            ASSERT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_RAW_JRW), gSdCardState);
        } else {
            gJrwMediaStatus.State = JRW_MEDIA_STATE_JRW_READY;
            gSeconds2017 = gNextFullReloadJrwTimeStamp + 1u;
            rollChartWindowAtMidnight();
        }
        EXPECT_EQ(1u, gIsLoadNewChartLogs);
        load();
        EXPECT_EQ(LOAD_COMPLETE, gLoadChartLogsStatus);
        EXPECT_TRUE(holds(kUnitNow - 600u));
    }
}

// A card put in after start-up (or found only by a later probe) gets its history loaded then.
TEST_F(ChartLoad, ACardThatBecomesUsableAfterStartUpIsLoadedThen) {
    append_periodic(kUnitNow - 600u);
    const std::string image = card().image();
    card().remove();
    detectAndClassifySdCard(); // start-up without a card
    powerOnInitChartRecords();
    ASSERT_EQ(LOAD_ERROR, gLoadChartLogsStatus);
    ASSERT_EQ(1u, gIsInitialChartLoadComplete);

    ASSERT_TRUE(card().insert(image));
    detectAndClassifySdCard();
    ASSERT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_RAW_JRW), gSdCardState);
    EXPECT_EQ(1u, gIsLoadNewChartLogs);
    load();
    EXPECT_EQ(LOAD_COMPLETE, gLoadChartLogsStatus);
    EXPECT_TRUE(holds(kUnitNow - 600u));
}

// The same card found again keeps its window; another card's history replaces it.
TEST_F(ChartLoad, AProbeReloadsOnlyForAnotherStore) {
    load();
    ASSERT_EQ(LOAD_COMPLETE, gLoadChartLogsStatus);
    submit(kUnitNow + 5u);
    ASSERT_TRUE(serviceQueuedLogRecord());
    ASSERT_TRUE(holds(kUnitNow + 5u));
    const std::string image = card().image();
    card().remove();
    detectAndClassifySdCard();
    ASSERT_TRUE(card().insert(image));
    const std::uint32_t sequence = gChartDataSequence;
    detectAndClassifySdCard();
    EXPECT_EQ(0u, gIsLoadNewChartLogs);
    EXPECT_EQ(sequence, gChartDataSequence);
    EXPECT_TRUE(holds(kUnitNow + 5u));

    card().remove();
    detectAndClassifySdCard();
    const std::string other = make_image("other.img", sim::kSdMinStoreSectors, 0x62);
    ASSERT_TRUE(commission_sd_image(other, sim::kSdMinStoreSectors));
    ASSERT_TRUE(card().insert(other));
    detectAndClassifySdCard();
    ASSERT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_RAW_JRW), gSdCardState);
    EXPECT_EQ(1u, gIsLoadNewChartLogs);
    EXPECT_FALSE(holds(kUnitNow + 5u));
}

// Logging goes on during a load: it takes a queued record after every eighth record it reads,
// and that record's own publication nests inside the load's.
TEST_F(ChartLoad, QueuedRecordsAreStoredAndPlacedDuringTheLoad) {
    for (std::uint32_t m = 0; m < 80; ++m) {
        append_periodic(kUnitNow - 7200u + 60u * m);
    }
    for (std::uint32_t k = 0; k < 5; ++k) {
        submit(kUnitNow + 60u * k);
    }
    const std::uint32_t completed = gSdLogRecordsCompleted;
    const std::uint32_t sequence = gChartDataSequence;
    load();
    EXPECT_EQ(completed + 5u, gSdLogRecordsCompleted);
    EXPECT_EQ(0u, gSdLogRecordsDropped);
    EXPECT_EQ(sequence + 2u, gChartDataSequence);
    for (std::uint32_t k = 0; k < 5; ++k) {
        EXPECT_TRUE(holds(kUnitNow + 60u * k)) << k;
    }
    EXPECT_EQ(slot_of(kUnitNow + 240u), gChartNewestRealIdx);
    EXPECT_EQ(INTR, tlqGr_Data[slot_of(kUnitNow + 60u) + 1u].EventType) << "filled as they came";
}

// A load after the first one fills gaps only from the start of today.
TEST_F(ChartLoad, ALaterLoadFillsGapsOnlyFromToday) {
    for (const std::uint32_t t : {kToday - 7200u, kToday - 7140u, kToday + 3600u, kToday + 3660u}) {
        append_periodic(t);
    }
    gIsInitialChartLoadComplete = 1;
    load();
    EXPECT_EQ(LOAD_COMPLETE, gLoadChartLogsStatus);
    EXPECT_EQ(LOG_SYSTEM_FUTURE_DATA, tlqGr_Data[slot_of(kToday - 7200u) + 1u].EventFlags);
    EXPECT_EQ(INTR, tlqGr_Data[slot_of(kToday + 3600u) + 1u].EventType);
}

TEST_F(ChartLoad, MidnightMovesALoadedWindowByOneDay) {
    append_periodic(kUnitNow - 60u);
    load();
    const std::uint32_t index = slot_of(kUnitNow - 60u);
    gSeconds2017 = kToday + kDay + 1u;
    rollChartWindowAtMidnight();
    EXPECT_EQ(kStart + kDay, gChartWindowStartJrwTimeStamp);
    EXPECT_EQ(index - CHART_RECORDS_PIXELS_PER_DAY, gChartNewestRealIdx);
    EXPECT_EQ(kUnitNow - 60u, tlqGr_Data[index - CHART_RECORDS_PIXELS_PER_DAY].JrwTimeStamp);
    for (const std::uint32_t i : {518400u, 535679u}) {
        EXPECT_EQ((Slot{kToday + kDay + kDay + 5u * (i - 518400u), 0, 0, LOG_SYSTEM_FUTURE_DATA, FILL}),
                  slot(i));
    }
    EXPECT_EQ((Slot{kToday + 3u * kDay, 0, 0, LOG_SYSTEM_FUTURE_DATA, FILL}), slot(CHART_END_SLOT));
    EXPECT_EQ(0u, gIsLoadNewChartLogs);
}

// A midnight that does not follow the window by exactly one day, or a window not loaded, rebuilds
// the window and loads it again.
TEST_F(ChartLoad, MidnightRebuildsAWindowItCannotMove) {
    struct Case {
        const char* what;
        std::uint32_t now;
        bool loaded;
    };
    for (const Case& c : {Case{"the clock set forward three days", kToday + 3u * kDay + 10u, true},
                          Case{"the load not complete", kToday + kDay + 1u, false}}) {
        append_periodic(kUnitNow - 60u);
        gSeconds2017 = kUnitNow;
        powerOnInitChartRecords();
        if (c.loaded) {
            load();
        }
        gSeconds2017 = c.now;
        rollChartWindowAtMidnight();
        EXPECT_EQ(c.now - c.now % kDay - 29u * kDay, gChartWindowStartJrwTimeStamp) << c.what;
        EXPECT_EQ(0u, gChartHasRealData) << c.what;
        EXPECT_EQ(1u, gIsLoadNewChartLogs) << c.what;
    }
}

} // namespace
} // namespace tlq::test
