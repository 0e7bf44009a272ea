// The real-time clock in the whole firmware: started at its default time on a new unit, keeping
// time through power cycles, calibrated from reference pulses on the door line with a crystal
// 50 ppm off, and keeping its time when the new trim is applied at the next power-on.
#include <gtest/gtest.h>

#include <cmath>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "clock/RtcCalibration.h"
#include "clock/RtcClock.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using tlq::test::FirmwareScenario;
using tlq::test::report_value;
using tlq::test::reported;

void report_clock() {
    report_value("seconds", gSeconds2017);
    report_value("valid", gIsClockValid);
    report_value("initialized", gIsClockInitialized);
    report_value("rtc", sim::board().rtc().seconds());
    report_value("rcr2", sim::board().rtc().rcr2());
    report_value("radj", sim::board().rtc().radj());
    report_value("world_s", static_cast<long long>(sim::board().rtc().world_now() / kSecond));
}

class MiscClockTest : public ::testing::Test {
  protected:
    void SetUp() override { sim::board().config().data_dir = dir.path(); }
    std::string boot(sim::Nanos world, FirmwareScenario s) {
        sim::board().config().world_time_at_power_on = world;
        if (!s.at_end) {
            s.at_end = report_clock;
        }
        EXPECT_EQ(sim::BootEnd::Deadline, tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, s).end);
        return harness.report();
    }
    tlq::test::TempDir dir;
    sim::BootHarness harness;
};

TEST_F(MiscClockTest, ANewUnitStartsAtTheDefaultTimeAndKeepsTimeThroughPowerCycles) {
    FirmwareScenario first;
    first.run_for = 10 * kSecond;
    std::string r = boot(0, first);
    // The oscillator had to start (a second to settle); then the clock started at the default,
    // and the Misc thread has read it since.
    EXPECT_EQ(1, reported(r, "valid"));
    EXPECT_EQ(1, reported(r, "initialized"));
    EXPECT_NEAR(RTC_DEFAULT_JRW_SECONDS + 9, reported(r, "seconds"), 1);
    EXPECT_EQ(0x81, reported(r, "rcr2"));
    const long long rtc_at_off = reported(r, "rtc");

    // Off for a day; on again for 5 seconds.
    FirmwareScenario second;
    second.run_for = 5 * kSecond;
    r = boot(10 * kSecond + 86400 * kSecond, second);
    EXPECT_EQ(1, reported(r, "valid"));
    EXPECT_NEAR(rtc_at_off + 86400 + 5, reported(r, "seconds"), 1);
    EXPECT_NEAR(rtc_at_off + 86400 + 5, reported(r, "rtc"), 1);
}

// The system time follows the clock's counter, not the 1 ms interrupt alone: on a unit whose
// crystal runs 5 % fast the Misc thread's reads keep them within a second of each other.
TEST_F(MiscClockTest, TheSystemTimeFollowsTheCounterOfAFastCrystal) {
    FirmwareScenario s;
    s.run_for = 300 * kSecond;
    s.before_start = [] { sim::board().rtc().set_crystal_error_ppb(50000000); };
    const std::string r = boot(0, s);
    EXPECT_NEAR(static_cast<double>(reported(r, "rtc")), static_cast<double>(reported(r, "seconds")), 1.0);
    EXPECT_GT(reported(r, "seconds") - RTC_DEFAULT_JRW_SECONDS, 305) << "the counter ran fast";
}

// The reference is connected, the service function starts the calibration, and 61 pulses later
// the trim is stored and saved. The next power-on applies it to the running clock, which keeps
// its time, and the clock then runs close to true time.
class Calibration : public MiscClockTest, public ::testing::WithParamInterface<std::int64_t> {};

TEST_P(Calibration, FindsTheTrimOfTheRuleAndKeepsTimeWhenItIsApplied) {
    const std::int64_t ppb = GetParam();
    FirmwareScenario fresh;
    fresh.run_for = 3 * kSecond;
    boot(0, fresh);

    FirmwareScenario calibrate;
    calibrate.run_for = 70 * kSecond;
    calibrate.before_start = [ppb] {
        sim::board().rtc().set_crystal_error_ppb(ppb);
        sim::board().reference_pulses().set_handler([](void*, std::uint32_t) { (void)RtcReferencePulse(); },
                                                    nullptr);
        sim::ReferencePulses::Plan plan;
        plan.first = 2500 * kMillisecond;
        plan.count = 66;
        sim::board().reference_pulses().start(plan);
    };
    calibrate.at.emplace_back(2 * kSecond, [] {
        gIsClkDisplayAccuracyTestMain = 0;
        gClkRtcSecondsStart = 0;
        gTotalRtcCycles = 0;
        gCalibrationSeconds = 0;
        gIsCalibratingClock = 1;
    });
    calibrate.at_end = [] {
        report_clock();
        report_value("cycles", gTotalRtcCycles);
        report_value("calibrating", gIsCalibratingClock);
        report_value("result", gClockCalibrationResult);
        for (std::uint32_t copy = 0; copy < 2; ++copy) {
            const S_Config& c = configBlock(copy)->Copy.Record;
            const std::string k = "copy" + std::to_string(copy) + ".";
            report_value(k + "aadje", c.R_RTC__RCR2_b_AADJE);
            report_value(k + "aadjp", c.R_RTC__RCR2_b_AADJP);
            report_value(k + "pmadj", c.R_RTC__RADJ_b_PMADJ);
            report_value(k + "adj", c.R_RTC__RADJ_b_ADJ);
        }
    };
    std::string r = boot(100 * kSecond, calibrate);
    const long long cycles = reported(r, "cycles");
    const double expected_cycles = 60.0 * 32768.0 * (1.0 + static_cast<double>(ppb) * 1e-9);
    EXPECT_NEAR(expected_cycles, static_cast<double>(cycles), 1.0);
    // The rule: a sixth of the minute's error per 10-second period, times 0.8, truncated.
    const long long error = cycles - 1966080;
    const long long want_adj =
        static_cast<long long>(static_cast<float>(error > 0 ? error : -error) / 6.0f * 0.8f);
    EXPECT_EQ(13, want_adj);
    EXPECT_EQ(0, reported(r, "calibrating"));
    EXPECT_EQ(RTC_CALIBRATION_SAVED, reported(r, "result"));
    for (const char* k : {"copy0.", "copy1."}) {
        EXPECT_EQ(1, reported(r, std::string(k) + "aadje"));
        EXPECT_EQ(1, reported(r, std::string(k) + "aadjp"));
        EXPECT_EQ(ppb > 0 ? 2 : 1, reported(r, std::string(k) + "pmadj"));
        EXPECT_EQ(want_adj, reported(r, std::string(k) + "adj"));
    }
    // Until the next power-on the clock runs with its old trim.
    EXPECT_EQ(0x81, reported(r, "rcr2"));

    // Power cycle an hour later: the clock keeps its time and takes the new trim.
    const long long rtc_before = reported(r, "rtc");
    FirmwareScenario next;
    next.run_for = 3 * kSecond;
    const sim::Nanos world3 = 170 * kSecond + 3600 * kSecond;
    r = boot(world3, next);
    EXPECT_EQ(1, reported(r, "valid"));
    EXPECT_NEAR(static_cast<double>(rtc_before + 3603), static_cast<double>(reported(r, "seconds")), 2.0);
    EXPECT_EQ(0xB1, reported(r, "rcr2"));
    EXPECT_EQ((ppb > 0 ? 0x80 : 0x40) | want_adj, reported(r, "radj"));

    // A day later the clock has drifted by the residual error only: 50 ppm less 13 steps of
    // 3.05 ppm, about 0.9 s a day instead of 4.3 s.
    const long long rtc3 = reported(r, "rtc");
    const long long world3_end = reported(r, "world_s");
    FirmwareScenario day;
    day.run_for = 1 * kSecond;
    r = boot(world3 + 3 * kSecond + 86400 * kSecond, day);
    const double drift =
        static_cast<double>((reported(r, "rtc") - rtc3) - (reported(r, "world_s") - world3_end));
    const double residual =
        (static_cast<double>(ppb) * 1e-9 - (ppb > 0 ? 1 : -1) * 13.0 / 327680.0) * 86400.0;
    EXPECT_NEAR(residual, drift, 1.0);
    EXPECT_LT(std::abs(drift), 2.0);
}

INSTANTIATE_TEST_SUITE_P(CrystalError, Calibration, ::testing::Values(50'000, -50'000), [](const auto& info) {
    return info.param > 0 ? std::string("Fast50ppm") : std::string("Slow50ppm");
});

} // namespace
