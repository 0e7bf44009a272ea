// Closed loop in the simulated chamber with the factory configuration: a cold chamber at 22 degC
// ambient heated to the default set point 37.0 degC, two hours of steady state, and a 60-second
// door opening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/AppVariables.h"
#include "chamber/HeaterControl.h"
#include "sim/board/board.h"
#include "sim/board/firmware_boot.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kSecond;

constexpr int kDoorAt = 3 * 3600; // seconds into the run
constexpr int kDoorFor = 60;
constexpr int kSeconds = 4 * 3600;

struct Sample {
    float measured; // gCurrentMainTemp
    float air;      // the model's chamber air
    float duty;     // P203 high time over the second, 0..1
    std::uint8_t valid;
};

Sample g_samples[kSeconds + 1];
sim::Nanos g_high_total;
sim::Nanos g_high_since;
bool g_high;
sim::Nanos g_high_at_last_second;

void on_heater(void*, std::uint16_t, bool level) {
    const sim::Nanos now = sim::clock().now();
    if (level && !g_high) {
        g_high_since = now;
    } else if (!level && g_high) {
        g_high_total += now - g_high_since;
    }
    g_high = level;
}

void each_second() {
    const sim::Nanos now = sim::clock().now();
    const int s = static_cast<int>(now / kSecond);
    const sim::Nanos high = g_high_total + (g_high ? now - g_high_since : 0);
    if (s <= kSeconds) {
        g_samples[s] = Sample{gCurrentMainTemp, static_cast<float>(sim::board().chamber().air_temperature()),
                              static_cast<float>(high - g_high_at_last_second) / static_cast<float>(kSecond),
                              static_cast<std::uint8_t>(gIsMainTempValid)};
    }
    g_high_at_last_second = high;
}

struct Figures {
    int valid_from = -1; // first second with a valid measurement
    int rise_90 = -1;    // seconds to 90 % of the step
    int within = -1;     // seconds to within kTolerance of the set point
    float overshoot = 0; // highest measured above the set point before the door
    float band_low = 0;  // steady-state window, measured and chamber air
    float band_high = 0;
    float air_low = 0;
    float air_high = 0;
    float mean_duty = 0;
    float door_dip = 0; // lowest measured below the set point after the door opened
    int recovered = -1; // seconds after the door closed until within kTolerance for good
    float after_door_high = 0;
};

constexpr float kSetPoint = 37.0f;
constexpr float kTolerance = 0.1f;
constexpr int kBandFrom = 3600;
constexpr int kBandTo = kDoorAt;

Figures figures(const Sample* s) {
    Figures f;
    const float start = s[1].measured;
    f.band_low = f.band_high = s[kBandFrom].measured - kSetPoint;
    f.air_low = f.air_high = s[kBandFrom].air - kSetPoint;
    double duty = 0;
    for (int t = 1; t <= kSeconds; ++t) {
        const float m = s[t].measured;
        const float e = m - kSetPoint;
        if (f.valid_from < 0 && s[t].valid == 1) {
            f.valid_from = t;
        }
        if (f.rise_90 < 0 && m >= start + 0.9f * (kSetPoint - start)) {
            f.rise_90 = t;
        }
        if (f.within < 0 && e >= -kTolerance) {
            f.within = t;
        }
        if (t < kDoorAt) {
            f.overshoot = std::max(f.overshoot, e);
        }
        if (t >= kBandFrom && t < kBandTo) {
            f.band_low = std::min(f.band_low, e);
            f.band_high = std::max(f.band_high, e);
            f.air_low = std::min(f.air_low, s[t].air - kSetPoint);
            f.air_high = std::max(f.air_high, s[t].air - kSetPoint);
            duty += s[t].duty;
        }
        if (t > kDoorAt) {
            f.door_dip = std::min(f.door_dip, e);
        }
        if (t > kDoorAt + kDoorFor) {
            if (std::fabs(e) > kTolerance) {
                f.recovered = -1;
            } else if (f.recovered < 0) {
                f.recovered = t - (kDoorAt + kDoorFor);
            }
            f.after_door_high = std::max(f.after_door_high, e);
        }
    }
    f.mean_duty = static_cast<float>(duty / (kBandTo - kBandFrom));
    return f;
}

Figures run_closed_loop(bool door_sensed) {
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    sim::board().chamber().params() = sim::ChamberParams{};
    sim::board().chamber().reset(22.0);
    sim::board().chamber().door_plan().assign(
        1, sim::DoorOpening{static_cast<sim::Nanos>(kDoorAt) * kSecond,
                            static_cast<sim::Nanos>(kDoorAt + kDoorFor) * kSecond});
    sim::board().ports().remove_hooks(nullptr);
    sim::board().ports().on_change(sim::kPinHeater, &on_heater, nullptr);
    // The door sensor unit on the door line tells the controller where the door is; unplugged,
    // the controller has a door-sensor fault and takes the door as closed.
    sim::board().door_sensor().settings() = sim::DoorSensorSettings{};
    sim::board().door_sensor().settings().fitted = door_sensed;
    sim::BootHarness harness;
    const sim::BootResult result = harness.boot(sim::ResetKind::PowerOn, [] {
        sim::FirmwareRun run;
        run.run_for = static_cast<sim::Nanos>(kSeconds) * kSecond;
        run.each_second = each_second;
        run.at_end = [] { sim::boot_report(g_samples, sizeof(g_samples)); };
        sim::run_firmware(sim::ResetKind::PowerOn, run);
    });
    EXPECT_EQ(sim::BootEnd::Deadline, result.end);
    EXPECT_EQ(sizeof(g_samples), harness.report().size());
    if (harness.report().size() == sizeof(g_samples)) {
        std::memcpy(g_samples, harness.report().data(), sizeof(g_samples));
    }
    const Figures f = figures(g_samples);
    std::printf("door %s: valid from %d s, rise to 90%% %d s, within %.1f degC %d s, overshoot %+.3f degC, "
                "band %+.3f..%+.3f degC (air %+.3f..%+.3f degC), mean duty %.3f, door dip %+.3f degC, "
                "recovered %d s after closing, highest after %+.3f degC\n",
                door_sensed ? "sensed" : "not sensed", f.valid_from, f.rise_90, kTolerance, f.within,
                f.overshoot, f.band_low, f.band_high, f.air_low, f.air_high, f.mean_duty, f.door_dip,
                f.recovered, f.after_door_high);
    return f;
}

void expect_closed_loop(const Figures& f) {
    EXPECT_GE(f.valid_from, 1);
    EXPECT_LE(f.valid_from, 5);
    // Full power heats the 15 degrees in about 16 minutes; the derivative brakes on the way up.
    EXPECT_GT(f.rise_90, 600);
    EXPECT_LT(f.rise_90, 1200);
    EXPECT_LT(f.within, 1800);
    EXPECT_LE(f.overshoot, kTolerance);
    // Two hours of steady state within the band, as measured and as the chamber air is.
    EXPECT_GE(f.band_low, -kTolerance);
    EXPECT_LE(f.band_high, kTolerance);
    EXPECT_GE(f.air_low, -kTolerance);
    EXPECT_LE(f.air_high, kTolerance);
    // The heater's duty holds the loss to ambient: 2.76 W/K x 15 K of 200 W.
    EXPECT_NEAR(2.76f * 15.0f / 200.0f, f.mean_duty, 0.005f);
    // The door costs more than a degree; the chamber is back within the band within 15 minutes.
    EXPECT_LT(f.door_dip, -1.0f);
    EXPECT_GE(f.recovered, 0);
    EXPECT_LT(f.recovered, 900);
    EXPECT_LE(f.after_door_high, kTolerance);
}

// Without its door sensor the controller does not know the door was open.
TEST(ClosedLoop, ColdChamberToTheSetPointHoldsItAndRecoversFromTheDoor) {
    expect_closed_loop(run_closed_loop(false));
}

// With the door sensed through the sensor unit's frames, the integral is held while it is open
// and for five minutes after.
TEST(ClosedLoop, SameWithTheDoorSensed) {
    expect_closed_loop(run_closed_loop(true));
}

} // namespace
