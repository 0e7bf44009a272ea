// The control thread in the whole firmware on the simulated board: the control timer releases one
// pass a second, and the heater pin P203 is high for exactly the on-time each pass wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AppVariables.h"
#include "HeaterControl.h"
#include "MainTempStandIn.h"
#include "sim/board/board.h"
#include "sim/board/firmware_boot.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;

constexpr int kSeconds = 40;
constexpr int kMaxPulses = 64;

struct Report {
    std::int32_t on_time[kSeconds + 1]; // on-time of the last pass, seen at each whole second
    std::uint32_t new_com_io_second[kSeconds + 1];
    int pulses;
    sim::Nanos pulse_start[kMaxPulses];
    sim::Nanos pulse_length[kMaxPulses];
    std::uint32_t power_on_status;
    std::uint32_t control_timer_err;
    char semaphore_name[32];
};

Report g_report;

// The stand-in sensor: a chamber temperature that changes every second, invalid for a while.
bool valid_at(int second) {
    return second < 15 || second >= 22;
}
float temp_at(int second) {
    return 36.2f + 0.15f * static_cast<float>((second * 7) % 5);
}

void each_second() {
    const int s = static_cast<int>(sim::clock().now() / kSecond);
    if (s <= kSeconds) {
        g_report.on_time[s] = gMainHeaterOnTicks;
        g_report.new_com_io_second[s] = gIsNewComIoSecond;
        gIsNewComIoSecond = 0;
    }
    gCurrentMainTemp = temp_at(s);
    gIsMainTempValid = valid_at(s) ? 1u : 0u;
}

void at_end() {
    sim::Nanos rise = 0;
    for (const sim::IoPorts::Edge& e : sim::board().ports().edges(sim::kPinHeater)) {
        if (e.level) {
            rise = e.time;
        } else if (g_report.pulses < kMaxPulses && rise < kSeconds * kSecond) {
            g_report.pulse_start[g_report.pulses] = rise;
            g_report.pulse_length[g_report.pulses] = e.time - rise;
            ++g_report.pulses;
        }
    }
    g_report.power_on_status = gPowerOnStatus;
    g_report.control_timer_err = mControlTimerErr;
    const CHAR* name = "";
    tx_semaphore_info_get(&g_process_pid_semaphore, &name, nullptr, nullptr, nullptr, nullptr);
    std::strncpy(g_report.semaphore_name, name, sizeof(g_report.semaphore_name) - 1);
    sim::boot_report(&g_report, sizeof(g_report));
}

TEST(ControllerSystem, HeaterPinIsHighForTheOnTimeOfEachPass) {
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    sim::BootHarness harness;
    const sim::BootResult result = harness.boot(sim::ResetKind::PowerOn, [] {
        sim::board().ports().watch(sim::kPinHeater);
        sim::FirmwareRun run;
        run.run_for = kSeconds * kSecond + 500 * kMillisecond;
        run.each_second = each_second;
        run.at_end = at_end;
        sim::run_firmware(sim::ResetKind::PowerOn, run);
    });
    ASSERT_EQ(sim::BootEnd::Deadline, result.end);
    Report r;
    ASSERT_EQ(sizeof(r), harness.report().size());
    std::memcpy(&r, harness.report().data(), sizeof(r));

    EXPECT_STREQ("ProcessPidSemaphore", r.semaphore_name);
    EXPECT_EQ(0u, r.control_timer_err);
    EXPECT_NE(0u, r.power_on_status & POWER_ON_CONTROL_OK);

    // Each second's pass asked the sensor thread for the 4-20 mA output.
    for (int s = 2; s <= kSeconds; ++s) {
        EXPECT_EQ(1u, r.new_com_io_second[s]) << s;
    }
    // Heat only while the measurement was valid, after the history filled.
    int expected_pulses = 0;
    for (int s = 2; s <= kSeconds; ++s) {
        if (!valid_at(s - 1)) {
            EXPECT_EQ(0, r.on_time[s]) << s;
        }
        expected_pulses += r.on_time[s] > 0 ? 1 : 0;
    }
    EXPECT_GT(expected_pulses, 20);
    // Every pulse is exactly the on-time of its pass, one pass per second at one phase.
    const sim::Nanos phase = r.pulse_start[0] % kSecond;
    EXPECT_LT(phase, 400 * kMillisecond); // the control timer starts early in the first second
    ASSERT_EQ(expected_pulses, r.pulses);
    int pulse = 0;
    for (int s = 2; s <= kSeconds; ++s) {
        if (r.on_time[s] <= 0) {
            continue;
        }
        SCOPED_TRACE(s);
        EXPECT_EQ(r.on_time[s] * kMillisecond, r.pulse_length[pulse]);
        EXPECT_EQ(phase, r.pulse_start[pulse] % kSecond);
        EXPECT_GT(r.pulse_start[pulse], (s - 1) * kSecond);
        EXPECT_LT(r.pulse_start[pulse], s * kSecond);
        ++pulse;
    }
}

} // namespace
