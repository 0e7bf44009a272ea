// The endurance run's status read by a thread of higher priority than the SD Card Thread, which
// publishes it: a reader that meets a publication in progress must give the processor back, or the
// publication never ends. Threads at the firmware's priorities, preempted wherever the schedule
// exploration lets an interrupt fall (scripts/explore.sh); in other builds the writer's time inside
// a publication lets the tick preempt it there.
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

// Each publication changes two counters together; the writer spends time inside it (37 us) and
// between two (41 us), so that the 10 ms tick falls inside some of them and outside others.
void publish_all_the_time(ULONG) {
    for (std::uint32_t value = 1;; ++value) {
        jrw2EnduranceStatusBegin();
        gJrw2EnduranceBaselineStatus.RecordsAttempted = value;
        tx_sim_busy(37 * kMicrosecond);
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
        EXPECT_GT(g_run.reads, 50u); // about one a tick: no read waits for ever
        EXPECT_EQ(0u, g_run.torn);
        EXPECT_EQ(0u, g_run.odd);
    }
}

} // namespace
