// The real-time clock model: a counter computed from the world's time and the sub-clock crystal,
// kept through power cycles, trimmed by the automatic adjustment, with start, reset and byte reads
// as the hardware does them; and the low-power timers counting the same sub-clock.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/board/board.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kSecond;
using sim::RealTimeClock;

class RtcModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::clock().reset();
        sim::board().config().data_dir = dir.path();
        power_on_at(0);
    }
    void power_on_at(sim::Nanos world) {
        sim::clock().reset();
        sim::board().config().world_time_at_power_on = world;
        ASSERT_TRUE(sim::board().power_on(sim::ResetKind::PowerOn));
    }
    static void advance(sim::Nanos dt) { sim::clock().advance_to(sim::clock().now() + dt); }
    static RealTimeClock& rtc() { return sim::board().rtc(); }
    static std::uint8_t reg(std::uint32_t offset) {
        return static_cast<std::uint8_t>(rtc().read(offset, 1, 0));
    }
    tlq::test::TempDir dir;
};

TEST_F(RtcModelTest, KeepsCountingThroughPowerCycles) {
    rtc().preset_running(299635200, 0x81, 0);
    advance(10 * kSecond);
    EXPECT_EQ(299635210u, rtc().seconds());
    // Off for a day: the battery keeps the crystal and the counter going.
    power_on_at(86400 * kSecond);
    EXPECT_EQ(299635200u + 86400u, rtc().seconds());
    EXPECT_EQ(0x81, rtc().rcr2());
    rtc().remove_battery();
    EXPECT_EQ(1, rtc().sosccr());
    EXPECT_FALSE(rtc().running());
    EXPECT_EQ(0x00, rtc().rcr2());
}

TEST_F(RtcModelTest, CrystalErrorAndTrimSetTheRate) {
    struct Case {
        std::int64_t ppb;
        std::uint8_t rcr2;
        std::uint8_t radj;
        double seconds_gained_per_day;
    };
    // One adjustment step is one sub-clock cycle per period: 1/32768 s every 10 s or every 60 s.
    const double step10 = 8640.0 / 32768.0;
    const Case cases[] = {
        {0, 0x81, 0x00, 0.0},
        {50'000, 0x81, 0x00, 4.32},
        {-50'000, 0x81, 0x00, -4.32},
        {0, 0xB1, 0x40 | 63, 63 * step10},         // add 63 every 10 s: +16.6 s a day
        {0, 0xB1, 0x80 | 63, -63 * step10},        // subtract 63 every 10 s
        {0, 0x91, 0x40 | 63, 63 * 1440.0 / 32768}, // add 63 every minute
        {0, 0xA1, 0x40 | 63, 0.0},                 // adjustment period set but adjustment off
        {50'000, 0xB1, 0x80 | 16, 4.32 - 16 * step10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ppb << " ppb, RCR2 " << int(c.rcr2) << ", RADJ " << int(c.radj));
        power_on_at(0);
        rtc().set_crystal_error_ppb(c.ppb);
        rtc().preset_running(1000, c.rcr2, c.radj);
        advance(86400 * kSecond);
        const double gained = static_cast<double>(rtc().seconds()) - 1000.0 - 86400.0;
        EXPECT_LE(std::abs(gained - c.seconds_gained_per_day), 1.0) << gained;
    }
}

TEST_F(RtcModelTest, StartAndResetFollowTheSubClock) {
    rtc().preset_running(5, 0x80, 0); // oscillator running, clock stopped
    rtc().write(RealTimeClock::kRCR2, 1, 0x81);
    EXPECT_EQ(0x80, reg(RealTimeClock::kRCR2)); // not yet synchronised
    advance(65 * sim::kMicrosecond);            // two sub-clock cycles
    EXPECT_EQ(0x81, reg(RealTimeClock::kRCR2));
    rtc().write(RealTimeClock::kRCR2, 1, 0x80);
    advance(65 * sim::kMicrosecond);
    rtc().write(RealTimeClock::kRADJ, 1, 0x45);
    rtc().write(RealTimeClock::kRCR2, 1, 0x82);
    EXPECT_EQ(0x82, reg(RealTimeClock::kRCR2));
    advance(65 * sim::kMicrosecond);
    EXPECT_EQ(0x80, reg(RealTimeClock::kRCR2));
    EXPECT_EQ(0x00, reg(RealTimeClock::kRADJ)); // the reset clears the trim
    // Counter bytes can be written while stopped.
    for (std::uint32_t i = 0; i < 4; ++i) {
        rtc().write(RealTimeClock::kBCNT0 + 2 * i, 1, 0x11 * (i + 1));
    }
    EXPECT_EQ(0x44332211u, rtc().seconds());
}

TEST_F(RtcModelTest, WithTheOscillatorStoppedNothingIsEverSynchronised) {
    EXPECT_EQ(1, rtc().sosccr());
    rtc().write(RealTimeClock::kRCR2, 1, 0x81);
    advance(10 * kSecond);
    EXPECT_EQ(0x80, reg(RealTimeClock::kRCR2)); // the mode bit is taken, the start waits
    // Starting the oscillator lets the pending start through once it has settled.
    rtc().write_sosccr(0);
    advance(400 * sim::kMillisecond);
    EXPECT_EQ(0x80, reg(RealTimeClock::kRCR2));
    advance(200 * sim::kMillisecond);
    EXPECT_EQ(0x81, reg(RealTimeClock::kRCR2));
}

TEST_F(RtcModelTest, ByteReadsCanStraddleACarry) {
    rtc().preset_running(0x000000FF, 0x81, 0);
    advance(kSecond - 150);
    const std::uint8_t low = reg(RealTimeClock::kBCNT0);
    advance(200);
    const std::uint8_t next = reg(RealTimeClock::kBCNT0 + 2);
    EXPECT_EQ(0xFF, low);
    EXPECT_EQ(0x01, next); // together 0x01FF: neither 0xFF nor 0x100
}

TEST_F(RtcModelTest, LowPowerTimersCountSubClockCyclesAndUnderflows) {
    rtc().set_crystal_error_ppb(50'000);
    rtc().preset_running(0, 0x81, 0);
    sim::AgtTimers& agt = sim::board().agt();
    agt.write(0, sim::AgtTimers::kAGTMR1, 1, 0x60); // sub-clock
    agt.write(1, sim::AgtTimers::kAGTMR1, 1, 0x50); // AGT0 underflows
    for (int unit : {0, 1}) {
        agt.write(unit, sim::AgtTimers::kAGT, 2, 0xFFFF);
        agt.write(unit, sim::AgtTimers::kAGTCR, 1, 0x01);
    }
    advance(60 * kSecond);
    for (int unit : {1, 0}) {
        agt.write(unit, sim::AgtTimers::kAGTCR, 1, 0x00);
    }
    const std::uint32_t t0 = agt.read(0, sim::AgtTimers::kAGT, 2, 0);
    const std::uint32_t t1 = agt.read(1, sim::AgtTimers::kAGT, 2, 0);
    const std::uint32_t cycles = (~t1 & 0xFFFFu) * 65536u + (~t0 & 0xFFFFu);
    EXPECT_EQ(1966178u, cycles); // 60 s of a crystal 50 ppm fast
}

} // namespace
