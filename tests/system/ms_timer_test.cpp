// The 1 ms interrupt: millisecond counters, the system-time second, the door-link character
// time-out and the heater output.
#include <gtest/gtest.h>

#include "core/AppInterrupts.h"
#include "core/AppVariables.h"
#include "sim/board/board.h"
#include "sim/devices/io_ports.h"

namespace {

using sim::kMillisecond;

class MsTimer : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::clock().reset();
        sim::board().ports().power_on();
        sim::board().ports().set_output(sim::kPinHeater, true);
        sim::board().ports().watch(sim::kPinHeater);
        ASSERT_EQ(TX_SUCCESS,
                  tx_semaphore_create(&g_process_Door_msg_semaphore, "Recv Door Msg semaphore", 0));
    }
    void TearDown() override { g_process_Door_msg_semaphore = TX_SEMAPHORE{}; }

    // One interrupt, one millisecond after the previous one.
    static void tick() {
        sim::clock().advance_to(sim::clock().now() + kMillisecond);
        MsTimerIsr(nullptr);
    }
    static ULONG door_semaphore_count() {
        ULONG count = 0;
        tx_semaphore_info_get(&g_process_Door_msg_semaphore, nullptr, &count, nullptr, nullptr, nullptr);
        return count;
    }
};

// The heater is on for the first N milliseconds after the control step wrote N.
TEST_F(MsTimer, HeaterIsOnForTheOnTimeOfEachSecond) {
    struct Case {
        std::int32_t on_time;
        sim::Nanos high;
        bool high_at_end;
    };
    for (const Case c : {Case{-5, 0, false}, Case{0, 0, false}, Case{1, 1 * kMillisecond, false},
                         Case{500, 500 * kMillisecond, false}, Case{999, 999 * kMillisecond, false},
                         Case{1000, 1000 * kMillisecond, false}, Case{1001, 1000 * kMillisecond, true},
                         Case{5000, 1000 * kMillisecond, true}}) {
        SCOPED_TRACE(c.on_time);
        gTlqMainHeaterOnTicks = c.on_time;
        const sim::Nanos start = sim::clock().now();
        for (int ms = 0; ms < 1000; ++ms) {
            tick();
        }
        // From the first interrupt of the second to the first of the next.
        tick();
        EXPECT_EQ(c.high, sim::board().ports().high_time(sim::kPinHeater, start + kMillisecond,
                                                         start + 1001 * kMillisecond));
        EXPECT_EQ(c.high_at_end, sim::board().ports().read(sim::kPinHeater));
        // Counted down to 0; a negative on-time is left as it is.
        EXPECT_EQ(c.on_time > 1001 ? c.on_time - 1001 : c.on_time > 0 ? 0 : c.on_time, gTlqMainHeaterOnTicks);
        gTlqMainHeaterOnTicks = 0;
        tick();
    }
}

TEST_F(MsTimer, ExactlyOneSecondPerThousandInterrupts) {
    gSeconds2017 = 301580193u;
    for (int ms = 0; ms < 999; ++ms) {
        tick();
    }
    EXPECT_EQ(301580193u, gSeconds2017);
    EXPECT_EQ(999u, mSecondsTick);
    tick();
    EXPECT_EQ(301580194u, gSeconds2017);
    EXPECT_EQ(0u, mSecondsTick);
    for (int ms = 0; ms < 250000; ++ms) {
        MsTimerIsr(nullptr); // independent of time and of the kernel tick
    }
    EXPECT_EQ(301580194u + 250u, gSeconds2017);
    EXPECT_EQ(251000u, gMsTicks);
    EXPECT_EQ(251000u, gUserMsTicks);
}

TEST_F(MsTimer, MillisecondCountersWrap) {
    gMsTicks = 0xFFFFFFFFu;
    gUserMsTicks = 0xFFFFFFFEu;
    tick();
    EXPECT_EQ(0u, gMsTicks);
    EXPECT_EQ(0xFFFFFFFFu, gUserMsTicks);
    tick();
    EXPECT_EQ(0u, gUserMsTicks);
}

// The time-out counts from the last character: on a silent line the first wait ends after 50 ms
// and every new wait on the next millisecond; one character restores the whole window.
TEST_F(MsTimer, DoorLinkTimeOutCountsFromTheLastCharacter) {
    auto wait_ms = [&] {
        gIsDoorCommunicationsWatchdogAllowed = 1;
        int ms = 0;
        while (gIsDoorCommunicationsWatchdogAllowed == 1 && ms < 1000) {
            tick();
            ++ms;
        }
        return ms;
    };
    EXPECT_EQ(50, wait_ms());
    EXPECT_EQ(1u, gSer_9_IsComTimeoutError);
    EXPECT_EQ(50u, gSer_9_MsSinceLastCharTicks);
    EXPECT_EQ(1u, door_semaphore_count());

    // Not armed: the counter stands still.
    for (int ms = 0; ms < 20; ++ms) {
        tick();
    }
    EXPECT_EQ(50u, gSer_9_MsSinceLastCharTicks);

    gSer_9_IsComTimeoutError = 0;
    EXPECT_EQ(1, wait_ms());
    EXPECT_EQ(1u, gSer_9_IsComTimeoutError);
    EXPECT_EQ(1u, door_semaphore_count()); // put with a ceiling of 1
    EXPECT_EQ(1, wait_ms());

    // A character arrives: the receiver clears the count.
    gSer_9_MsSinceLastCharTicks = 0;
    EXPECT_EQ(50, wait_ms());
    ASSERT_EQ(TX_SUCCESS, tx_semaphore_get(&g_process_Door_msg_semaphore, TX_NO_WAIT));
    EXPECT_EQ(1, wait_ms());
    EXPECT_EQ(1u, door_semaphore_count());

    // Characters arriving within the window keep the wait going.
    gSer_9_MsSinceLastCharTicks = 0;
    gIsDoorCommunicationsWatchdogAllowed = 1;
    for (int ms = 0; ms < 200; ++ms) {
        if (ms % 40 == 0) {
            gSer_9_MsSinceLastCharTicks = 0;
        }
        tick();
    }
    EXPECT_EQ(1u, gIsDoorCommunicationsWatchdogAllowed);
}

} // namespace
