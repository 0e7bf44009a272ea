// The 10 ms control timer: every 100th interrupt releases the control and monitor seconds, each
// semaphore put with a ceiling of 1.
#include <gtest/gtest.h>

#include "core/AppVariables.h"
#include "chamber/HeaterControl.h"
#include "synergy_gen/hal_data.h"

namespace {

ULONG count(TX_SEMAPHORE* semaphore) {
    ULONG n = 99;
    tx_semaphore_info_get(semaphore, nullptr, &n, nullptr, nullptr, nullptr);
    return n;
}

TEST(ControlTimer, EveryHundredthInterruptReleasesOneSecond) {
    ASSERT_EQ(TX_SUCCESS, tx_semaphore_create(&g_process_pid_semaphore, "ProcessPidSemaphore", 0));
    // The monitor's semaphore does not exist yet: the timer leaves it alone.
    for (int i = 0; i < 99; ++i) {
        ControlTimerIsr(nullptr);
    }
    EXPECT_EQ(99u, gControlTicks);
    EXPECT_EQ(0u, count(&g_process_pid_semaphore));
    ControlTimerIsr(nullptr);
    EXPECT_EQ(0u, gControlTicks);
    EXPECT_EQ(1u, count(&g_process_pid_semaphore));

    ASSERT_EQ(TX_SUCCESS, tx_semaphore_create(&g_system_monitor_semaphore, "SystemMonitorSemaphore", 0));
    gSystemMonitorSemaphoreReady = 1;
    for (int i = 0; i < 300; ++i) {
        ControlTimerIsr(nullptr);
    }
    // A second not taken yet is not counted twice.
    EXPECT_EQ(1u, count(&g_process_pid_semaphore));
    EXPECT_EQ(1u, count(&g_system_monitor_semaphore));
    EXPECT_EQ(0u, gControlTicks);
}

} // namespace
