// The clock code against the clock model, without the kernel: the power-on check and repair, the
// robust read, setting the time, the file system's clock, the calibration rule and the counting
// of reference pulses, and the accuracy test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/AppVariables.h"
#include "clock/RtcCalendar.h"
#include "clock/RtcCalibration.h"
#include "clock/RtcClock.h"
#include "fx_api.h"
#include "platform/fs/host/fx_system_clock_host.h"
#include "platform/hal/host/register_bus.h"
#include "r_rtc_registers.h"
#include "sim/board/board.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kSecond;
using sim::RealTimeClock;

struct Trim {
    std::uint32_t aadje, aadjp, pmadj, adj;
};

void set_trim(const Trim& t) {
    gRamConfig.R_RTC__RCR2_b_AADJE = t.aadje;
    gRamConfig.R_RTC__RCR2_b_AADJP = t.aadjp;
    gRamConfig.R_RTC__RADJ_b_PMADJ = t.pmadj;
    gRamConfig.R_RTC__RADJ_b_ADJ = t.adj;
}

Trim trim() {
    return Trim{gRamConfig.R_RTC__RCR2_b_AADJE, gRamConfig.R_RTC__RCR2_b_AADJP,
                gRamConfig.R_RTC__RADJ_b_PMADJ, gRamConfig.R_RTC__RADJ_b_ADJ};
}

class RtcFirmwareTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::clock().reset();
        sim::board().config().data_dir = dir.path();
        ASSERT_TRUE(sim::board().power_on(sim::ResetKind::PowerOn));
        std::memset(&gRamConfig, 0, sizeof(gRamConfig));
        gSeconds2017 = 301580193; // the build time, as the start-up hook leaves it
        gIsClockValid = 7;
        gIsClockInitialized = 0;
    }
    static RealTimeClock& rtc() { return sim::board().rtc(); }
    static void advance(sim::Nanos dt) { sim::clock().advance_to(sim::clock().now() + dt); }
    tlq::test::TempDir dir;
};

TEST_F(RtcFirmwareTest, PowerOnCheckKeepsARunningClockAndRepairsTheRest) {
    struct Case {
        const char* what;
        std::uint32_t counter;
        std::uint8_t rcr2, radj, rcr1, rcr4;
        Trim configured;
        std::uint32_t want_seconds;
        std::uint32_t want_valid;
        std::uint8_t want_rcr2, want_radj;
    };
    const Trim none{0, 0, 0, 0};
    const Trim fast8{1, 1, 2, 8};
    const Case cases[] = {
        {"running as set up", 300000000, 0x81, 0x00, 0, 0, none, 300000000, 1, 0x81, 0x00},
        {"one second before the default", 299635199, 0x81, 0x00, 0, 0, none, 299635200, 0, 0x81, 0x00},
        {"running with its calibrated trim", 300000000, 0xB1, 0x88, 0, 0, fast8, 300000000, 1, 0xB1, 0x88},
        {"trim calibrated since the last set", 300000000, 0x81, 0x00, 0, 0, fast8, 300000000, 1, 0xB1, 0x88},
        {"trim switched off since the last set", 300000000, 0xB1, 0x88, 0, 0, none, 300000000, 1, 0x81, 0x00},
        {"counting the low-speed oscillator", 300000000, 0x81, 0x00, 0, 1, none, 299635200, 0, 0x81, 0x00},
        {"with an interrupt enabled", 300000000, 0x81, 0x00, 0x04, 0, none, 299635200, 0, 0x81, 0x00},
        {"stopped", 300000000, 0x80, 0x00, 0, 0, none, 299635200, 0, 0x81, 0x00},
        {"in calendar mode", 300000000, 0x01, 0x00, 0, 0, none, 299635200, 0, 0x81, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rtc().preset_running(c.counter, c.rcr2, c.radj);
        rtc().write(RealTimeClock::kRCR1, 1, c.rcr1);
        rtc().write(RealTimeClock::kRCR4, 1, c.rcr4);
        set_trim(c.configured);
        gSeconds2017 = 301580193;
        RtcPowerOnCheck();
        EXPECT_EQ(c.want_seconds, gSeconds2017);
        EXPECT_EQ(static_cast<std::int64_t>(c.want_seconds) + RTC_UNIX_SECONDS_AT_2017, gUtcSeconds);
        EXPECT_EQ(c.want_valid, gIsClockValid);
        EXPECT_EQ(c.want_rcr2, rtc().rcr2());
        EXPECT_EQ(c.want_radj, rtc().radj());
        EXPECT_EQ(0, rtc().rcr1());
        EXPECT_EQ(0, rtc().rcr4());
        EXPECT_EQ(c.want_seconds, rtc().seconds());
    }
}

// A clock whose start and reset bits never follow: every poll runs out and the check goes on.
TEST_F(RtcFirmwareTest, StuckControlBitsEndThePollsAtTheirLimits) {
    rtc().preset_running(300000000, 0x80, 0); // stopped: it must be restarted
    rtc().set_stuck_start(true);
    rtc().set_stuck_reset(true);
    const sim::Nanos before = sim::clock().now();
    RtcPowerOnCheck();
    const sim::Nanos spent = sim::clock().now() - before;
    // The stopped clock passes the stop polls at once; the reset poll (500000 reads) and the
    // final start poll (50000 reads) run out, at 100 ns a read.
    EXPECT_GE(spent, (RTC_START_POLL_LIMIT + RTC_RESET_POLL_LIMIT) * 100u);
    EXPECT_LT(spent, (RTC_START_POLL_LIMIT + RTC_RESET_POLL_LIMIT) * 100u + sim::kMillisecond);
    EXPECT_EQ(RTC_DEFAULT_JRW_SECONDS, gSeconds2017);
    EXPECT_EQ(0u, gIsClockValid);
}

// Bytes read by SyncClocks, served from a script of counter values: one value per four reads.
struct ScriptedCounter : tlq::hal::RegisterHandler {
    std::vector<std::uint32_t> values;
    unsigned reads = 0;
    std::uint32_t read(std::uint32_t offset, unsigned, std::uint32_t stored) override {
        if (offset < RealTimeClock::kBCNT0 || offset > RealTimeClock::kBCNT3) {
            return stored;
        }
        const std::uint32_t v = values[std::min<std::size_t>(reads++ / 4, values.size() - 1)];
        return v >> (8 * ((offset - RealTimeClock::kBCNT0) / 2)) & 0xFFu;
    }
};

TEST_F(RtcFirmwareTest, SyncClocksTakesTheFirstOfTwoEqualSuccessiveReads) {
    struct Case {
        std::vector<std::uint32_t> reads;
        std::uint32_t want; // 0: no change
    };
    const std::uint32_t t = 300000000;
    const Case cases[] = {
        {{t, t + 1, t + 1, t + 1}, t + 1},
        {{t, t, t + 1, t + 1}, t},
        {{t, t + 1, t + 2, t + 2}, t + 2},
        {{0x000001FF, 0x00000100, 0x00000100, 0x00000100}, 0x00000100}, // a torn first read
        {{t, t + 1, t + 2, t + 3}, 0},
    };
    for (const Case& c : cases) {
        ScriptedCounter script;
        script.values = c.reads;
        const tlq::hal::ScopedRegisterHandler scripted(g_R_RTC_host, &script);
        gSeconds2017 = 42;
        gIsClockValid = 0;
        SyncClocks();
        EXPECT_EQ(16u, script.reads);
        EXPECT_EQ(c.want == 0 ? 42u : c.want, gSeconds2017);
        EXPECT_EQ(c.want == 0 ? 0u : 1u, gIsClockValid);
    }
}

// Reads across the carry from 0xFF to 0x100, started at every 50 ns around it: always one of the
// two true values, never a mix of their bytes.
TEST_F(RtcFirmwareTest, SyncClocksNeverTakesATornCounter) {
    for (sim::Nanos offset = 0; offset <= 3000; offset += 50) {
        sim::clock().reset();
        rtc().preset_running(0xFF, 0x81, 0);
        advance(kSecond - 2500 + offset);
        gIsClockValid = 0;
        SyncClocks();
        EXPECT_TRUE(gSeconds2017 == 0xFFu || gSeconds2017 == 0x100u) << offset << ": " << gSeconds2017;
        EXPECT_EQ(1u, gIsClockValid);
    }
}

TEST_F(RtcFirmwareTest, SettingTheTimeRefusesTimesBefore2017AndBeyondTheCounter) {
    rtc().preset_running(300000000, 0x81, 0);
    gIsClockInitialized = 1;
    struct Case {
        int year, mon, mday, hour, min, sec;
        bool accepted;
        std::uint32_t count;
    };
    const Case cases[] = {
        {2016, 11, 31, 23, 59, 59, false, 0},   {2017, 0, 1, 0, 0, 0, true, 0},
        {2027, 2, 4, 5, 6, 7, true, 320907967}, {2153, 1, 7, 6, 28, 15, true, 0xFFFFFFFFu},
        {2153, 1, 7, 6, 28, 16, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        std::tm t = {};
        t.tm_year = c.year - 1900;
        t.tm_mon = c.mon;
        t.tm_mday = c.mday;
        t.tm_hour = c.hour;
        t.tm_min = c.min;
        t.tm_sec = c.sec;
        const std::uint32_t before_rtc = rtc().seconds();
        gSeconds2017 = 5;
        gIsClockValid = 0;
        EXPECT_EQ(c.accepted ? 1u : 0u, SetTimeDateIntoRtc(&t));
        if (!c.accepted) {
            EXPECT_EQ(5u, gSeconds2017);
            EXPECT_EQ(0u, gIsClockValid);
            EXPECT_EQ(before_rtc, rtc().seconds());
            continue;
        }
        EXPECT_EQ(c.count, gSeconds2017);
        EXPECT_EQ(c.count, rtc().seconds());
        EXPECT_EQ(1u, gIsClockValid);
        EXPECT_EQ(0x81, rtc().rcr2());
    }
    // The file system's clock followed the last accepted set.
    std::tm t = {};
    t.tm_year = 2027 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 5;
    t.tm_min = 6;
    t.tm_sec = 7;
    ASSERT_EQ(1u, SetTimeDateIntoRtc(&t));
    UINT y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    fx_system_date_get(&y, &mo, &d);
    fx_system_time_get(&h, &mi, &s);
    EXPECT_EQ(2027u, y);
    EXPECT_EQ(3u, mo);
    EXPECT_EQ(4u, d);
    EXPECT_EQ(5u, h);
    EXPECT_EQ(6u, mi);
    EXPECT_EQ(7u, s);
    std::tm back = {};
    GetTimeDateFromRtc(&back);
    EXPECT_EQ(127, back.tm_year);
    EXPECT_EQ(4, back.tm_mday);
    EXPECT_EQ(0, back.tm_isdst);
}

// Readers on other threads (the home screen, the USB thread) get the calendar time from the
// counter itself and change nothing shared: the system time has one writer, the Misc thread.
TEST_F(RtcFirmwareTest, CalendarReadsTakeTheCounterAndWriteNothingShared) {
    rtc().preset_running(300000000, 0x81, 0); // 2026-07-05 05:20:00 UTC
    gSeconds2017 = 42;
    gUtcSeconds = 7;
    gIsClockValid = 0;
    std::tm t = {};
    GetTimeDateFromRtc(&t);
    EXPECT_EQ(126, t.tm_year);
    EXPECT_EQ(6, t.tm_mon);
    EXPECT_EQ(5, t.tm_mday);
    EXPECT_EQ(5, t.tm_hour);
    EXPECT_EQ(20, t.tm_min);
    EXPECT_EQ(42u, gSeconds2017);
    EXPECT_EQ(7, gUtcSeconds);
    EXPECT_EQ(0u, gIsClockValid);
}

// The date/time screen asks; the Misc thread's pass sets the clock. A time the clock refuses is
// refused at once and asks nothing. The pass also puts the system time in step with the counter
// once a second.
TEST_F(RtcFirmwareTest, TheMiscThreadSetsTheClockAskedForAndKeepsTheSystemTimeInStep) {
    rtc().preset_running(300000000, 0x81, 0);
    gIsClockInitialized = 1;
    std::tm refused = {};
    refused.tm_year = 116;
    refused.tm_mon = 11;
    refused.tm_mday = 31;
    refused.tm_hour = 23;
    refused.tm_min = 59;
    refused.tm_sec = 59;
    EXPECT_EQ(0u, RtcRequestTimeSet(&refused));
    EXPECT_EQ(0u, gIsRtcSetRequested);

    std::tm wanted = {};
    wanted.tm_year = 127; // 2027-03-04 05:06:00
    wanted.tm_mon = 2;
    wanted.tm_mday = 4;
    wanted.tm_hour = 5;
    wanted.tm_min = 6;
    gMsTicks = 5000;
    ASSERT_EQ(1u, RtcRequestTimeSet(&wanted));
    EXPECT_EQ(300000000u, rtc().seconds()) << "nothing changes before the Misc thread's pass";
    RtcClockService();
    EXPECT_EQ(0u, gIsRtcSetRequested);
    EXPECT_EQ(320907960u, rtc().seconds());
    EXPECT_EQ(320907960u, gSeconds2017);

    gSeconds2017 = 1000; // drifted
    gMsTicks = 5999;
    RtcClockService();
    EXPECT_EQ(1000u, gSeconds2017) << "not yet a second since the last read";
    gMsTicks = 6000;
    RtcClockService();
    EXPECT_EQ(320907960u, gSeconds2017);
    EXPECT_EQ(1u, gIsClockValid);
}

TEST_F(RtcFirmwareTest, FileSystemClockWaitsForTheClockAndReportsFailures) {
    gSeconds2017 = 299635200;
    EXPECT_EQ(RTC_FILEX_CLOCK_NOT_INITIALIZED, FileXSyncSystemClockFromRtc());
    gIsClockInitialized = 1;
    tlq::host::fx_set_date_fails(true);
    EXPECT_EQ(FX_INVALID_YEAR, FileXSyncSystemClockFromRtc());
    UINT h = 9, mi = 9, s = 9;
    fx_system_time_get(&h, &mi, &s);
    EXPECT_EQ(0u, h + mi + s); // the time is set only after the date
    tlq::host::fx_set_date_fails(false);
    gSeconds2017 = 299635200 + 3661;
    EXPECT_EQ(FX_SUCCESS, FileXSyncSystemClockFromRtc());
    UINT y = 0, mo = 0, d = 0;
    fx_system_date_get(&y, &mo, &d);
    fx_system_time_get(&h, &mi, &s);
    EXPECT_EQ(2026u * 10000 + 7 * 100 + 1, y * 10000 + mo * 100 + d);
    EXPECT_EQ(10101u, h * 10000 + mi * 100 + s);
}

TEST_F(RtcFirmwareTest, CalibrationRuleAndItsRange) {
    struct Case {
        std::int64_t error; // cycles counted minus nominal
        bool stored;
        Trim want;
    };
    // A plausible count beyond the trim's range is corrected as far as the trim goes (63);
    // only a count off by more than about 1000 ppm (1966 cycles) is refused.
    const Case cases[] = {
        {60, true, {1, 1, 2, 8}},     {0, true, {0, 1, 0, 0}},      {-6, true, {1, 1, 1, 0}},
        {-98, true, {1, 1, 1, 13}},   {472, true, {1, 1, 2, 62}},   {473, true, {1, 1, 2, 63}},
        {-473, true, {1, 1, 1, 63}},  {480, true, {1, 1, 2, 63}}, // 64 before the cap
        {-1080, true, {1, 1, 1, 63}},                             // 144 before the cap
        {1966, true, {1, 1, 2, 63}},  {-1966, true, {1, 1, 1, 63}}, {1967, false, {}},
        {-1967, false, {}},           {-1966080, false, {}}, // no cycles counted at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const Trim before{1, 0, 1, 33};
        set_trim(before);
        gIsSaveConfigToEeprom = 0;
        RtcCalibrationEvaluate(static_cast<std::uint32_t>(RTC_CALIBRATION_NOMINAL_CYCLES + c.error));
        const Trim got = trim();
        const Trim want = c.stored ? c.want : before;
        EXPECT_EQ(want.aadje, got.aadje);
        EXPECT_EQ(want.aadjp, got.aadjp);
        EXPECT_EQ(want.pmadj, got.pmadj);
        EXPECT_EQ(want.adj, got.adj);
        EXPECT_EQ(c.stored ? 1u : 0u, gIsSaveConfigToEeprom);
        EXPECT_EQ(c.stored ? RTC_CALIBRATION_SAVED : RTC_CALIBRATION_OUT_OF_RANGE, gClockCalibrationResult);
    }
}

// Reference pulses counted in turn, each after `interval` ms (as the door line's callback would
// deliver them), with the crystal `ppb` off.
class CalibrationPulses : public RtcFirmwareTest {
  protected:
    void start(std::int64_t ppb) {
        rtc().set_crystal_error_ppb(ppb);
        rtc().preset_running(300000000, 0x81, 0);
        gCalibrationSeconds = 0;
        gTotalRtcCycles = 0;
        gIsCalibratingClock = 1;
    }
    void pulse_after(std::uint32_t interval_ms) {
        advance(interval_ms * sim::kMillisecond);
        gMsTicks = gMsTicks + interval_ms;
        EXPECT_TRUE(RtcReferencePulse());
    }
};

TEST_F(CalibrationPulses, SixtyOneReferenceSecondsGiveTheTrim) {
    start(50'000);
    for (int i = 0; i < 61; ++i) {
        pulse_after(1000);
    }
    EXPECT_EQ(0u, gIsCalibratingClock);
    EXPECT_EQ(61u, gCalibrationSeconds);
    EXPECT_EQ(61u, m_frame_error_count);
    EXPECT_NEAR(1966178.3, gTotalRtcCycles, 1.0); // 60 s of a crystal 50 ppm fast
    const Trim t = trim();
    EXPECT_EQ(2u, t.pmadj);
    EXPECT_EQ(13u, t.adj); // 98 cycles / 6 x 0.8
    EXPECT_EQ(1u, gIsSaveConfigToEeprom);
    EXPECT_EQ(0u, mAgtErr);
    gIsCalibratingClock = 0;
    EXPECT_FALSE(RtcReferencePulse()); // neither calibration nor the test runs: not for the clock
}

TEST_F(CalibrationPulses, NoiseAndMissedPulsesStartTheCountAgain) {
    start(-50'000);
    for (int i = 0; i < 30; ++i) {
        pulse_after(1000);
    }
    for (int i = 0; i < 100; ++i) {
        pulse_after(7); // a burst of line errors: not reference seconds
    }
    EXPECT_EQ(1u, gIsCalibratingClock);
    EXPECT_EQ(0u, gIsSaveConfigToEeprom);
    pulse_after(2000); // a missed pulse
    EXPECT_EQ(1u, gCalibrationSeconds);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(0u, gIsSaveConfigToEeprom);
        pulse_after(1000);
    }
    EXPECT_EQ(0u, gIsCalibratingClock);
    EXPECT_EQ(1u, gIsSaveConfigToEeprom);
    EXPECT_NEAR(1965981.7, gTotalRtcCycles, 1.0); // 60 s of a crystal 50 ppm slow
    EXPECT_EQ(1u, trim().pmadj);
    EXPECT_EQ(13u, trim().adj);
    EXPECT_EQ(101u, gClockCalibrationRestarts);
}

// A crystal off by 300 ppm needs 78 steps: it is trimmed as far as the trim goes and saved. One
// off by 1200 ppm is no crystal fit on this board but a wrong reference: nothing is stored.
TEST_F(CalibrationPulses, ACrystalBeyondTheTrimsRangeIsTrimmedAsFarAsItGoes) {
    struct Case {
        std::int64_t ppb;
        std::uint32_t result;
        std::uint32_t pmadj, adj; // stored trim
    };
    const Case cases[] = {
        {300'000, RTC_CALIBRATION_SAVED, 2, 63},          // 590 cycles a minute fast
        {-1'200'000, RTC_CALIBRATION_OUT_OF_RANGE, 0, 0}, // 2359 cycles a minute slow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ppb);
        gIsSaveConfigToEeprom = 0;
        set_trim(Trim{0, 0, 0, 0});
        start(c.ppb);
        for (int i = 0; i < 61; ++i) {
            pulse_after(1000);
        }
        EXPECT_EQ(0u, gIsCalibratingClock);
        EXPECT_EQ(c.result, gClockCalibrationResult);
        EXPECT_EQ(c.result == RTC_CALIBRATION_SAVED ? 1u : 0u, gIsSaveConfigToEeprom);
        EXPECT_EQ(c.pmadj, trim().pmadj);
        EXPECT_EQ(c.adj, trim().adj);
    }
}

TEST_F(CalibrationPulses, AccuracyTestCountsReferenceSecondsAndMissedPulses) {
    rtc().preset_running(300000000, 0x81, 0);
    gIsClkDisplayAccuracyTestMain = 1;
    gClkRtcSecondsStart = 0;
    gSeconds2017 = 300000001; // in step with the counter at the first pulse (the Misc thread's sync)
    for (int i = 0; i < 10; ++i) {
        pulse_after(1000);
        gSeconds2017 = gSeconds2017 + 1; // the 1 ms interrupt's second
    }
    EXPECT_EQ(300000001u, gClkRtcSecondsStart); // the system time at the first pulse
    EXPECT_EQ(0, gClkRefSecondsMinusgClkRtcSeconds);
    // The first five pulses set the reference to the clock; the text lags one pulse behind.
    EXPECT_STREQ("Current  ::Ref Clk: 8 RTC Clk: 8 Diff: 0", gClkCommentOne);
    // Two pulses missed: the reference counts them at once, the clock's seconds at the end of
    // the step, so the step shows the gap; the next one is even again.
    gSeconds2017 = gSeconds2017 + 2;
    pulse_after(3000);
    EXPECT_STREQ("Current  ::Ref Clk: 11 RTC Clk: 9 Diff: -2", gClkCommentOne);
    gSeconds2017 = gSeconds2017 + 1;
    pulse_after(1000);
    EXPECT_EQ(0, gClkRefSecondsMinusgClkRtcSeconds);
    // The clock one second ahead for more than five pulses: the difference is recorded once.
    gSeconds2017 = gSeconds2017 + 1;
    for (int i = 0; i < 8; ++i) {
        gSeconds2017 = gSeconds2017 + 1;
        pulse_after(1000);
    }
    EXPECT_EQ(1, gClkRefSecondsMinusgClkRtcSeconds);
    EXPECT_EQ(1, gClkLastDiffVal);
    EXPECT_STREQ(" 14:1,", gClkCommentTwo);
    EXPECT_STREQ("", gClkCommentThree);
    // Many changes: the second text fills up to 109 characters, then the third; then they stop.
    for (int change = 0; change < 60; ++change) {
        gSeconds2017 = gSeconds2017 + (change % 2 == 0 ? 1 : -1);
        for (int i = 0; i < 7; ++i) {
            gSeconds2017 = gSeconds2017 + 1;
            pulse_after(1000);
        }
    }
    EXPECT_LE(std::strlen(gClkCommentTwo), RTC_ACCURACY_TEXT_LIMIT);
    EXPECT_GT(std::strlen(gClkCommentTwo), RTC_ACCURACY_TEXT_LIMIT - 12);
    EXPECT_LE(std::strlen(gClkCommentThree), RTC_ACCURACY_TEXT_LIMIT);
    EXPECT_GT(std::strlen(gClkCommentThree), RTC_ACCURACY_TEXT_LIMIT - 12);
}

} // namespace
