// The SD log queue from the producers' side: copies, the 16-record limit, refusals counted as
// dropped, and the wait for a record to be finished.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/exploration.h"
#include "core/AppVariables.h"
#include "sdcard/SdCardService.h"
#include "platform/kernel/host/tx_sim.h"

namespace {

using sim::kMillisecond;

S_LogRecord record(std::uint32_t seconds) {
    S_LogRecord r;
    AppLogRecordFill(&r, EVNT, seconds, 37.0f, 36.9f, LOG_SYSTEM_POWER_TURNED_ON, 0);
    return r;
}

// Every test starts without a queue and with the counters at zero.
class LogQueue : public ::testing::Test {
  protected:
    void SetUp() override {
        tx_sim_reset();
        std::memset(&gSdLogQueue, 0, sizeof(gSdLogQueue));
        gSdLogQueueReady = false;
        gSdLogRecordsQueued = 0;
        gSdLogRecordsDropped = 0;
        gSdLogRecordsCompleted = 0;
        gMainSystemErrors = 0;
    }
};

TEST_F(LogQueue, SixteenRecordsAreQueuedAndTheSeventeenthIsDropped) {
    ASSERT_EQ(TX_SUCCESS, SdCardCreateLogQueue());
    EXPECT_TRUE(gSdLogQueueReady);
    S_LogRecord r = record(100);
    for (std::uint32_t i = 0; i < SD_LOG_QUEUE_DEPTH; ++i) {
        r.JrwTimeStamp = 100 + i;
        EXPECT_EQ(TX_SUCCESS, SdCardSubmitLogRecord(&r)) << i;
    }
    r.JrwTimeStamp = 999;
    EXPECT_EQ(TX_QUEUE_FULL, SdCardSubmitLogRecord(&r));
    EXPECT_EQ(16u, gSdLogRecordsQueued);
    EXPECT_EQ(1u, gSdLogRecordsDropped);

    // Messages are copies of the records as they were submitted, in order.
    for (std::uint32_t i = 0; i < SD_LOG_QUEUE_DEPTH; ++i) {
        S_LogRecord out;
        ASSERT_EQ(TX_SUCCESS, tx_queue_receive(&gSdLogQueue, &out, TX_NO_WAIT));
        const S_LogRecord want = record(100 + i);
        EXPECT_EQ(0, std::memcmp(&want, &out, sizeof(out))) << i;
    }
    S_LogRecord out;
    EXPECT_EQ(TX_QUEUE_EMPTY, tx_queue_receive(&gSdLogQueue, &out, TX_NO_WAIT));
}

TEST_F(LogQueue, SubmissionWithoutARecordOrAQueueIsRefusedAndCounted) {
    const S_LogRecord r = record(1);
    EXPECT_EQ(SD_LOG_SUBMIT_NOT_READY, SdCardSubmitLogRecord(&r)); // no queue yet
    ASSERT_EQ(TX_SUCCESS, SdCardCreateLogQueue());
    EXPECT_EQ(SD_LOG_SUBMIT_NOT_READY, SdCardSubmitLogRecord(nullptr));
    EXPECT_EQ(2u, gSdLogRecordsDropped);
    EXPECT_EQ(0u, gSdLogRecordsQueued);
    EXPECT_EQ(0u, gMainSystemErrors);
}

TEST_F(LogQueue, FailedCreationMarksTheSdCardServiceAndRefusesRecords) {
    ASSERT_EQ(TX_SUCCESS, SdCardCreateLogQueue());
    // The kernel refuses the queue (here: created again, a fault the test lets pass).
    static unsigned faults;
    faults = 0;
    tx_sim_set_fault_handler([](const char*) { ++faults; });
    EXPECT_NE(TX_SUCCESS, SdCardCreateLogQueue());
    tx_sim_set_fault_handler(nullptr);
    EXPECT_EQ(1u, faults);
    EXPECT_FALSE(gSdLogQueueReady);
    EXPECT_EQ(static_cast<std::uint32_t>(SYS_ERR_BIT_SD_CARD_SYSTEM), gMainSystemErrors);
    const S_LogRecord r = record(1);
    EXPECT_EQ(SD_LOG_SUBMIT_NOT_READY, SdCardSubmitLogRecord(&r));
}

// The wait sleeps a tick at a time until a record is finished or the budget is spent.
TEST_F(LogQueue, WaitForCompletionEndsWhenARecordIsFinishedOrTheBudgetIsSpent) {
    struct Case {
        std::uint32_t budget;
        sim::Nanos finished_at; // 0: never
        bool moved;
        sim::Nanos returned_at;
    };
    for (const Case c :
         {Case{0, 0, false, 0}, Case{5, 0, false, 50 * kMillisecond},
          Case{500, 0, false, 5000 * kMillisecond}, Case{500, 35 * kMillisecond, true, 40 * kMillisecond},
          Case{3, 35 * kMillisecond, false, 30 * kMillisecond}}) {
        SCOPED_TRACE(c.budget);
        tx_sim_reset();
        static Case current;
        static bool moved;
        static sim::Nanos returned_at;
        current = c;
        gSdLogRecordsCompleted = 7;
        if (c.finished_at != 0) {
            sim::clock().schedule_hardware(
                c.finished_at, 0, [](void*) { gSdLogRecordsCompleted = gSdLogRecordsCompleted + 1u; },
                nullptr, "record finished");
        }
        tx_sim_set_deadline(10 * sim::kSecond);
        tx_sim_kernel_enter([](void*) {
            static TX_THREAD thread;
            static std::uint8_t stack[1024];
            tx_thread_create(
                &thread, "System Monitor Thread",
                [](ULONG) {
                    moved = SdCardWaitForLogCompletion(7, current.budget);
                    returned_at = sim::clock().now();
                    tx_sim_stop();
                },
                0, stack, sizeof(stack), 8, 8, 1, TX_AUTO_START);
        });
        EXPECT_EQ(c.moved, moved);
        EXPECT_GE(returned_at, c.returned_at);
        EXPECT_LE(returned_at, c.returned_at + tlq::test::code_time_slack());
    }
}

} // namespace
