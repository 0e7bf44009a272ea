// Closed loop of the whole firmware with the factory gains in the simulated benchtop chamber: a
// representative part of the sweep of scripts/closed-loop.sh (which runs every path at ambients
// 10, 22 and 30 degrees and set points 25, 37, 50 and 70 degrees). Each case checks what the
// control step must give the chamber; the figures are printed for the record.
//
// What the cases guard: the derivative (the approach and the door recovery), the integral hold
// after the door (the integral stands still while the door is open and for MainTemp_LoopSeconds
// after it closed), the integral preset (a restart after a short power cut), the integral limit
// (low ambient), and every measurement path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "chamber/CurrentLoopScale.h"
#include "chamber/HeaterControl.h"
#include "tests/chamber/closed_loop_run.h"

namespace {

using tlq::test::find_loop_path;
using tlq::test::kLoopTolerance;
using tlq::test::LoopFigures;
using tlq::test::LoopPlan;
using tlq::test::LoopSecond;

// Runs `plan` on `path` with a blank data flash: the unit runs its factory configuration.
LoopFigures run(const char* path, const LoopPlan& plan, std::vector<LoopSecond>* out = nullptr) {
    const std::vector<LoopSecond> seconds = tlq::test::run_closed_loop(*find_loop_path(path), plan);
    EXPECT_EQ(static_cast<std::size_t>(plan.seconds), seconds.size()) << "the run did not reach its end";
    const LoopFigures f = tlq::test::loop_figures(seconds, plan);
    std::printf("%s, ambient %.0f degC, set point %.0f degC: %s\n", path, plan.ambient_c,
                static_cast<double>(plan.set_point), tlq::test::describe(f).c_str());
    if (out != nullptr) {
        *out = seconds;
    }
    return f;
}

// The unit's configuration in this process, for the firmware's functions that read it. Only after
// the runs: a boot starts only from a process whose firmware memory is at its reset values.
void use_factory_configuration() {
    AppConfigBuildFactoryDefaults(&gRamConfig, 0);
}

// The heater's mean duty that holds the air at `air_c`: the heat balance of the chamber's wall and
// air with the model's parameters.
float holding_duty(double ambient_c, double air_c) {
    const sim::ChamberParams p;
    const double wall = air_c + p.air_loss_w_per_k * (air_c - ambient_c) / p.wall_to_air_w_per_k;
    const double power = p.wall_loss_w_per_k * (wall - ambient_c) + p.air_loss_w_per_k * (air_c - ambient_c);
    return static_cast<float>(power / p.heater_w);
}

// Cold start at 22 degrees to the default set point, two hours held, the door open for a minute.
// The factory gains hold the set point within 0.05 degree, but a minute of open door costs more
// than 7 degrees at the probe. With the heater limited while the door is open the chamber comes
// back from below, within 0.1 degree about 5 minutes after the door closed (without the limit it
// came back 0.5 degree above the set point, the heat the walls took against the open door).
TEST(ClosedLoop, ColdStartHoldsTheSetPointAndComesBackAfterTheDoor) {
    const LoopPlan plan = tlq::test::standard_loop_plan(22.0, 37.0f);
    const LoopFigures f = run("ads1248-pins", plan);
    EXPECT_GE(f.valid_from, 1);
    EXPECT_LE(f.valid_from, 5);
    EXPECT_GT(f.rise_90, 300);
    EXPECT_LT(f.rise_90, 900);
    EXPECT_LT(f.within, 1200);
    // The derivative brakes the approach: without it the chamber overshoots by half a degree.
    EXPECT_LE(f.overshoot, 0.3f);
    EXPECT_GE(f.band_low, -kLoopTolerance);
    EXPECT_LE(f.band_high, kLoopTolerance);
    EXPECT_GE(f.air_low, -kLoopTolerance);
    EXPECT_LE(f.air_high, kLoopTolerance);
    EXPECT_NEAR(holding_duty(22.0, 37.0), f.mean_duty, 0.005f);
    EXPECT_LT(f.dip, -5.0f);
    // Without the derivative (and without the limit while the door is open): 1270 s to recover
    // and 2 degrees above the set point.
    EXPECT_GE(f.recovered, 0);
    EXPECT_LT(f.recovered, 600);
    EXPECT_LE(f.after_high, 0.7f);
}

// The integral stands still while the door is open and for 300 s after it closed, so the heat
// the heater gave against the open door is not also wound into the integral: the chamber comes
// back without overshoot, within 0.1 degree about 6 minutes after the door closed (the heater
// limited while the door was open, the walls are cooler than before the opening). (Without the
// hold and the limit: 0.55 degree above the set point and 19 minutes to come back within 0.1
// degree.)
TEST(ClosedLoop, IntegralHeldThroughTheDoorOpening) {
    const LoopPlan plan = tlq::test::standard_loop_plan(30.0, 50.0f);
    std::vector<LoopSecond> seconds;
    const LoopFigures f = run("ads1248-pins", plan, &seconds);
    ASSERT_FALSE(seconds.empty());
    use_factory_configuration();
    const int hold_ends = plan.door_at + plan.door_for + static_cast<int>(gRamConfig.MainTemp_LoopSeconds);
    // Seconds are recorded on the whole second, the control passes run a fraction later: the
    // record of the door's second shows the last pass before it opened.
    const float at_open = seconds[static_cast<std::size_t>(plan.door_at - 1)].integral;
    for (int s = plan.door_at + 1; s <= hold_ends; ++s) {
        ASSERT_EQ(at_open, seconds[static_cast<std::size_t>(s - 1)].integral) << "second " << s;
    }
    EXPECT_NE(at_open, seconds[static_cast<std::size_t>(hold_ends + 60)].integral); // running again
    EXPECT_GE(f.recovered, 0);
    EXPECT_LT(f.recovered, 480);
    EXPECT_LE(f.after_high, 0.2f);
    EXPECT_GE(f.band_low, -kLoopTolerance);
    EXPECT_LE(f.band_high, kLoopTolerance);
}

// While the door is open the heater's on-time is limited, so that what it puts into the walls
// against the open door cannot carry the chamber over the set point once the door is closed. A few
// cells of the door table of scripts/closed-loop.sh, shortened (held 90 minutes, half an hour after
// the door), where the unlimited heater overshoots by 5 and 9 degrees and raises the
// over-temperature alarm: now the chamber comes back to within 0.5 degree of the set point from
// below, without the alarm.
TEST(ClosedLoop, HeatAgainstTheOpenDoorDoesNotCarryTheChamberOverTheSetPoint) {
    struct Case {
        double room;
        float set_point;
        double heater_w;
        int door_for;
        int back_within; // seconds from closing until within 0.5 degree for good, at most
    };
    for (const Case c : {Case{28.0, 37.0f, 250.0, 600, 600}, Case{18.0, 30.0f, 350.0, 180, 600}}) {
        SCOPED_TRACE(testing::Message() << "room " << c.room << ", set point " << c.set_point << ", "
                                        << c.heater_w << " W, door open " << c.door_for << " s");
        const LoopPlan plan =
            tlq::test::door_loop_plan(c.room, c.set_point, c.heater_w, c.door_for, 5400, 1800);
        const std::vector<LoopSecond> seconds =
            tlq::test::run_closed_loop(*find_loop_path("ads1248-pins"), plan);
        ASSERT_EQ(static_cast<std::size_t>(plan.seconds), seconds.size()) << "the run did not reach its end";
        const tlq::test::DoorFigures f = tlq::test::door_figures(seconds, plan);
        std::printf("room %.0f, set point %.0f, %.0f W, door %d s: peak %+.3f, %d s above +0.5, back within "
                    "0.5 after %d s, over-temperature alarm %d\n",
                    c.room, static_cast<double>(c.set_point), c.heater_w, c.door_for,
                    static_cast<double>(f.peak), f.above, f.back, f.over_alarm ? 1 : 0);
        EXPECT_TRUE(f.holds);
        EXPECT_LE(f.peak, tlq::test::kDoorBand);
        EXPECT_EQ(0, f.above);
        EXPECT_FALSE(f.over_alarm);
        EXPECT_GE(f.back, 0);
        EXPECT_LE(f.back, c.back_within);
    }
}

// A restart after a short power cut finds the chamber warm: the integral starts from its preset,
// 90 ms below the limit (144 ms at 37 degrees, about what holding 37 degrees in 22 takes), and is
// held for the first 300 s; the chamber stays within 0.35 degree. (Without the preset the integral
// starts at 0 and the chamber sags by 0.42 degree.)
TEST(ClosedLoop, RestartInAWarmChamberStartsFromTheIntegralPreset) {
    LoopPlan plan = tlq::test::held_loop_plan(22.0, 37.0f, 3600, 1800);
    plan.start_c = 37.0;
    std::vector<LoopSecond> seconds;
    const LoopFigures f = run("ads1248-pins", plan, &seconds);
    float lowest = 0;
    float highest = -1e9f;
    for (const LoopSecond& s : seconds) {
        if (s.valid == 1) {
            lowest = std::min(lowest, s.measured - s.set_point);
            highest = std::max(highest, s.measured - s.set_point);
        }
    }
    std::printf("warm restart: from %+.3f to %+.3f degC of the set point\n", lowest, highest);
    EXPECT_GE(lowest, -0.35f);
    EXPECT_LE(highest, kLoopTolerance);
    EXPECT_GE(f.band_low, -kLoopTolerance);
    EXPECT_LE(f.band_high, kLoopTolerance);
}

// Every measurement path holds the default set point within 0.1 degree in steady state, the
// 4-20 mA output follows the measurement (also through the bridge on hardware version 1), and the
// coarser sensors (the MAX31865's 0.024-degree steps, the LM73's 0.0625) still do.
TEST(ClosedLoop, EveryMeasurementPathHoldsTheSetPoint) {
    for (const char* path : {"max31865-pins", "ads1248-bridge", "lm73"}) {
        SCOPED_TRACE(path);
        const LoopPlan plan = tlq::test::held_loop_plan(22.0, 37.0f, 3 * 3600, 2 * 3600);
        std::vector<LoopSecond> seconds;
        const LoopFigures f = run(path, plan, &seconds);
        EXPECT_LE(f.overshoot, 0.3f);
        EXPECT_GE(f.band_low, -kLoopTolerance);
        EXPECT_LE(f.band_high, kLoopTolerance);
        EXPECT_GE(f.air_low, -kLoopTolerance);
        EXPECT_LE(f.air_high, kLoopTolerance);
        ASSERT_FALSE(seconds.empty());
        // The output written at the last control pass shows a measurement of that second.
        const LoopSecond& last = seconds.back();
        EXPECT_NEAR(currentLoopCountsForTemperature(last.measured, 0, 0, 0), last.dac, 2);
    }
}

// In a 10-degree room the chamber needs about 256 ms of heat a second to hold 37 degrees, more than
// the factory integral limit there (234 ms): the integral sits at its limit and the proportional
// term makes up the rest with the chamber about 0.06 degree low. The ADS1248 path still holds
// within 0.1 degree; the LM73's 0.0625-degree steps do not (see the sweep).
TEST(ClosedLoop, LowAmbientRunsTheIntegralAtItsLimit) {
    const LoopPlan plan = tlq::test::held_loop_plan(10.0, 37.0f, 4 * 3600, 2 * 3600);
    std::vector<LoopSecond> seconds;
    const LoopFigures f = run("ads1248-pins", plan, &seconds);
    double error = 0;
    for (std::size_t i = 2 * 3600; i < seconds.size(); ++i) {
        error += seconds[i].measured - seconds[i].set_point;
    }
    error /= static_cast<double>(seconds.size() - 2 * 3600);
    use_factory_configuration();
    const float limit = mainTempIntegralLimit(37.0f);
    for (std::size_t i = 2 * 3600; i < seconds.size(); ++i) {
        ASSERT_EQ(limit, seconds[i].integral) << i;
    }
    EXPECT_GT(holding_duty(10.0, 37.0), 0.234f);
    EXPECT_LT(error, -0.03);
    EXPECT_GT(error, -0.09);
    EXPECT_GE(f.band_low, -kLoopTolerance);
    EXPECT_LE(f.band_high, kLoopTolerance);
}

} // namespace

namespace {

// A unit switched on in the cold (a chamber at -10 degrees, below the PT100 table's 0 degrees): the
// probe reads a cold chamber, not a shorted one, so the measurement is valid from the start and the
// heater brings the chamber up.
TEST(ClosedLoop, UnitSwitchedOnInTheColdHeatsItselfOut) {
    for (const char* path : {"ads1248-pins", "max31865-bridge"}) {
        SCOPED_TRACE(path);
        const LoopPlan plan = tlq::test::held_loop_plan(-10.0, 37.0f, 1200, 1200);
        std::vector<LoopSecond> seconds;
        const LoopFigures f = run(path, plan, &seconds);
        EXPECT_GE(f.valid_from, 1);
        EXPECT_LE(f.valid_from, 5);
        ASSERT_FALSE(seconds.empty());
        EXPECT_NEAR(-10.0, seconds[4].measured, 0.3);
        EXPECT_GT(seconds.back().air, 10.0f);
        EXPECT_NEAR(seconds.back().sensor, seconds.back().measured, 0.2);
    }
}

} // namespace
