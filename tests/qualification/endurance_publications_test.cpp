// The endurance run's values between threads: its status read by a thread of higher priority than
// the SD Card Thread, which publishes it (a reader that meets a publication in progress must give
// the processor back, or the publication never ends), and starts placed by two threads at once. Threads at
// the firmware's priorities, preempted wherever the schedule exploration lets an interrupt fall
// (scripts/explore.sh); in other builds the writer's time inside a publication lets the tick preempt it
// there.
#include <gtest/gtest.h>

#include "qualification/Jrw2Endurance.h"
#include "qualification/Jrw2EnduranceInternal.h"
#include "tests/support/exploration.h"

namespace {

using sim::kMicrosecond;
using sim::kSecond;
using tlq::test::ScenarioThread;

ScenarioThread g_writer;
ScenarioThread g_reader;

struct ReadRun {
    unsigned reads;
    unsigned torn;
    unsigned odd;
};
ReadRun g_run;

// Each publication changes two counters together; the writer spends time inside it (37 us, or
// what the exploration build's code costs) and between two (41 us), so that the 10 ms tick falls
// inside some of them and outside others.
void publish_all_the_time(ULONG) {
    for (std::uint32_t value = 1;; ++value) {
        jrw2EnduranceStatusBegin();
        gJrw2EnduranceBaselineStatus.RecordsAttempted = value;
        if (!tx_sim_explore_built()) {
            tx_sim_busy(37 * kMicrosecond); // the exploration build's own code spends it
        }
        gJrw2EnduranceBaselineStatus.RecordsVerified = value;
        jrw2EnduranceStatusEnd();
        tx_sim_busy(41 * kMicrosecond);
    }
}

void read_every_tick(ULONG) {
    for (;;) {
        tx_thread_sleep(1);
        S_Jrw2EnduranceBaselineStatus copy;
        SdCardGetJrw2EnduranceBaselineStatus(&copy);
        ++g_run.reads;
        g_run.odd += (copy.PublishSequence & 1u) != 0 ? 1u : 0u;
        g_run.torn += copy.RecordsAttempted != copy.RecordsVerified ? 1u : 0u;
    }
}

TEST(Publications, EnduranceStatusReaderLetsTheWriterFinish) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_run = {};
        tlq::test::run_on_threads(seed, kSecond, [](void*) {
            g_writer.start("SD Card Thread", 14, publish_all_the_time);
            g_reader.start("GUIX System Thread", 0, read_every_tick);
        });
        EXPECT_GT(g_run.reads, 50u); // of 100 ticks: no read waits for ever
        EXPECT_EQ(0u, g_run.torn);
        EXPECT_EQ(0u, g_run.odd);
    }
}

// Two threads start runs all the time; the SD Card Thread's side also takes the pending start. A
// start answered as accepted is never overwritten by another before it is taken, and its ids are
// the ones remembered.
struct StartRun {
    unsigned accepted;
    unsigned overwritten;
    unsigned taken;
};
StartRun g_start;

S_Jrw2EnduranceBaselineRequest request_with_id(std::uint32_t id) {
    S_Jrw2EnduranceBaselineRequest r{};
    r.RequestId[0] = id;
    r.RunId[0] = id;
    return r;
}

void start_and_check(std::uint32_t id) {
    const S_Jrw2EnduranceBaselineRequest r = request_with_id(id);
    if (jrw2EnduranceQueueStart(&r) != 0) {
        return;
    }
    ++g_start.accepted;
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    if (gJrw2EnduranceStartPending &&
        (gJrw2EndurancePendingRequest.RequestId[0] != id || gJrw2EnduranceLastRequestId[0] != id)) {
        ++g_start.overwritten;
    }
    tx_interrupt_control(posture);
}

void start_and_take_all_the_time(ULONG) {
    for (std::uint32_t id = 1;; id += 2) {
        start_and_check(id);
        tlq::test::spend_loop_time();
        const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
        if (gJrw2EnduranceStartPending) {
            gJrw2EnduranceStartPending = false; // as the SD Card Thread takes it
            ++g_start.taken;
        }
        tx_interrupt_control(posture);
        tlq::test::spend_loop_time();
    }
}

void start_every_tick(ULONG) {
    for (std::uint32_t id = 2;; id += 2) {
        tx_thread_sleep(1);
        start_and_check(id);
    }
}

TEST(Publications, EnduranceStartsAreNeverOverwritten) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_start = {};
        tlq::test::run_on_threads(seed, kSecond, [](void*) {
            g_writer.start("SD Card Thread", 14, start_and_take_all_the_time);
            g_reader.start("GUIX System Thread", 0, start_every_tick);
        });
        EXPECT_GT(g_start.accepted, 100u);
        EXPECT_GT(g_start.taken, 100u);
        EXPECT_EQ(0u, g_start.overwritten);
    }
}

} // namespace
