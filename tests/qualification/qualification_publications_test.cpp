// The qualification's values between threads, exercised by threads at the firmware's priorities
// and preempted wherever the schedule exploration lets an interrupt fall: the status block read
// whole by the operator interface while the SD Card Thread publishes, and the one pending request
// placed by two threads at once.
#include <gtest/gtest.h>

#include "qualification/JrwSdQualification.h"
#include "qualification/JrwSdqInternal.h"
#include "tests/support/exploration.h"

namespace {

using sim::kSecond;
using tlq::test::ScenarioThread;

ScenarioThread g_writer;
ScenarioThread g_reader;

struct StatusRun {
    unsigned reads;
    unsigned torn;
    unsigned odd;
};
StatusRun g_status;

// One publication changes the run id and every result record together.
void publish_all_the_time(ULONG) {
    for (std::uint32_t value = 1;; ++value) {
        jrwSdqPublishBegin();
        gJrwSdQualificationStatus.RunId = value;
        for (S_JrwSdQualificationLeafResult& r : gJrwSdQualificationStatus.Result) {
            r.WorkCompleted = value;
            r.ElapsedTicks = value;
        }
        jrwSdqPublishEnd();
        tlq::test::spend_loop_time();
    }
}

void read_every_tick(ULONG) {
    for (;;) {
        tx_thread_sleep(1);
        S_JrwSdQualificationStatus copy;
        SdCardGetJrwQualificationStatus(&copy);
        ++g_status.reads;
        g_status.odd += (copy.PublishSequence & 1u) != 0 ? 1u : 0u;
        for (const S_JrwSdQualificationLeafResult& r : copy.Result) {
            if (r.WorkCompleted != copy.RunId || r.ElapsedTicks != copy.RunId) {
                ++g_status.torn;
                break;
            }
        }
    }
}

TEST(Publications, QualificationStatusIsReadWhole) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_status = {};
        tlq::test::run_on_threads(seed, kSecond, [](void*) {
            g_writer.start("SD Card Thread", 14, publish_all_the_time);
            g_reader.start("GUIX System Thread", 0, read_every_tick);
        });
        EXPECT_GT(g_status.reads, 20u);
        EXPECT_EQ(0u, g_status.torn);
        EXPECT_EQ(0u, g_status.odd);
    }
}

// Two threads place requests all the time; the SD Card Thread's side also takes them. A request
// answered as accepted is never overwritten by another before it is taken.
struct RequestRun {
    unsigned accepted;
    unsigned overwritten;
    unsigned taken;
};
RequestRun g_request;

void request_and_check(std::uint32_t service) {
    if (SdCardRequestJrwQualificationSession(service, 0, 0) != JRW_SDQ_REQUEST_ACCEPTED) {
        return;
    }
    ++g_request.accepted;
    const std::uint32_t pending = gJrwSdqPendingServiceCode;
    if (pending != service && pending != 0) {
        ++g_request.overwritten;
    }
}

void request_and_take_all_the_time(ULONG) {
    for (;;) {
        request_and_check(JRW_SDQ_SERVICE_IDENTITY);
        tlq::test::spend_loop_time();
        const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
        if (gJrwSdqPendingServiceCode != 0) {
            gJrwSdqPendingServiceCode = 0; // as the consumption takes it
            ++g_request.taken;
        }
        tx_interrupt_control(posture);
        tlq::test::spend_loop_time();
    }
}

void request_every_tick(ULONG) {
    for (;;) {
        tx_thread_sleep(1);
        request_and_check(JRW_SDQ_SERVICE_FULL_ADDRESS_SCRUB);
    }
}

TEST(Publications, QualificationRequestsAreNeverOverwritten) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_request = {};
        tlq::test::run_on_threads(seed, kSecond, [](void*) {
            g_writer.start("SD Card Thread", 14, request_and_take_all_the_time);
            g_reader.start("GUIX System Thread", 0, request_every_tick);
        });
        EXPECT_GT(g_request.accepted, 100u);
        EXPECT_GT(g_request.taken, 100u);
        EXPECT_EQ(0u, g_request.overwritten);
    }
}

} // namespace
