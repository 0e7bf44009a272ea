// The earlier release's hand-over of log records between a producer and the SD Card Thread, under
// the schedule exploration (docs/ARCHITECTURE.md): the SD Card Thread takes a staged record whole
// while the Control Thread, which preempts it, builds the next one in the same staging record.
#include <gtest/gtest.h>

#include "chamber/PeriodicLogRecord.h"
#include "earlier/EarlierSdCard.h"
#include "sdcard/SdCardService.h"
#include "sim/core/virtual_clock.h"
#include "tests/support/exploration.h"

namespace {

using tlq::test::ScenarioThread;

constexpr std::uint32_t kRecords = 200;
constexpr std::uint32_t kFirstTime = 300000000u;

struct Seen {
    std::uint32_t taken;
    std::uint32_t torn;
} g_seen;

ScenarioThread g_producer;
ScenarioThread g_consumer;

// Every field of record `n` tells `n`.
void build(S_LogRecord* r, std::uint32_t n) {
    AppLogRecordFill(r, STRT, kFirstTime + 60u * n, static_cast<float>(n), static_cast<float>(n), n, n);
    r->Spares[0] = n;
    r->Spares[1] = n;
    r->Spares[2] = n;
}

bool whole(const S_LogRecord& r) {
    S_LogRecord expected;
    build(&expected, (r.JrwTimeStamp - kFirstTime) / 60u);
    return std::memcmp(&expected, &r, sizeof(r)) == 0;
}

// The Control Thread builds a periodic record every tick in the staging record, as its minute
// record does.
void produce(ULONG) {
    for (std::uint32_t n = 1; n <= kRecords; ++n) {
        build(&gLogRecordToSave, n);
        (void)SdCardSubmitLogRecord(&gLogRecordToSave);
        tx_thread_sleep(1);
    }
    for (;;) {
        tx_thread_sleep(100);
    }
}

// The SD Card Thread takes each staged record just before the next tick, when the Control Thread
// wakes to build the next one: at a different lead each time, so that under the exploration the
// tick falls into the take at every point of its copy.
void consume(ULONG) {
    constexpr sim::Nanos kTick = 10 * sim::kMillisecond;
    for (std::uint32_t i = 0;; ++i) {
        if (gIsSavePeriodicLog == 1u) {
            const sim::Nanos to_tick = kTick - sim::clock().now() % kTick;
            const sim::Nanos lead = static_cast<sim::Nanos>(i % 16u) * 150;
            if (to_tick > lead) {
                tx_sim_busy(to_tick - lead);
            }
            S_LogRecord r;
            if (earlierTakePeriodicRecord(&r)) {
                g_seen.taken += 1;
                g_seen.torn += whole(r) ? 0u : 1u;
            }
        }
        tx_thread_sleep(1);
    }
}

TEST(EarlierPublications, AStagedRecordIsTakenWholeAndEveryRecordIsTakenOrCountedAsReplaced) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_seen = {};
        tlq::test::run_on_threads(seed, 3 * sim::kSecond, [](void*) {
            g_producer.start("Control Thread", 6, produce);
            g_consumer.start("SD Card Thread", 14, consume);
        });
        EXPECT_EQ(0u, g_seen.torn);
        EXPECT_GT(g_seen.taken, 0u);
        EXPECT_EQ(kRecords, g_seen.taken + gSdLogRecordsDropped + gIsSavePeriodicLog);
    }
}

} // namespace
