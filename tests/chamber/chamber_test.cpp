// The chamber's thermal model: exact between input changes, heated through the heater pin's duty,
// cooled faster with the door open, seen through a lagging sensor, and kept across boots.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/board/board.h"
#include "sim/chamber/chamber.h"
#include "tests/chamber/sim_bench_helpers.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using tlq::test::run_for;

class ChamberTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::clock().reset();
        ports.power_on();
        ports.set_output(sim::kPinHeater, true);
        chamber.reset(22.0);
        ASSERT_TRUE(chamber.power_on(ports, 0, ""));
    }

    // Drives the heater pin with `on_ms` of every second, for `seconds`.
    void heat(double seconds, int on_ms) {
        for (int s = 0; s < seconds; ++s) {
            if (on_ms > 0) {
                ports.write(sim::kPinHeater, true);
                run_for(static_cast<sim::Nanos>(on_ms) * kMillisecond);
            }
            ports.write(sim::kPinHeater, false);
            run_for(static_cast<sim::Nanos>(1000 - on_ms) * kMillisecond);
        }
    }

    sim::IoPorts ports;
    sim::Chamber chamber;
};

TEST_F(ChamberTest, ColdChamberStaysAtAmbient) {
    run_for(3600 * kSecond);
    EXPECT_DOUBLE_EQ(22.0, chamber.air_temperature());
    EXPECT_DOUBLE_EQ(22.0, chamber.sensor_temperature());
}

TEST_F(ChamberTest, FullHeatApproachesItsLimitWithTheOneHourTimeConstant) {
    const sim::ChamberParams& p = chamber.params();
    const double limit = p.ambient_c + p.heater_w / p.loss_w_per_k; // 94.46
    const double tau = p.heat_capacity_j_per_k / p.loss_w_per_k;    // 3600 s
    ports.write(sim::kPinHeater, true);
    run_for(3600 * kSecond);
    EXPECT_NEAR(limit + (22.0 - limit) * std::exp(-1.0), chamber.air_temperature(), 1e-9);
    EXPECT_NEAR(200.0 * 3600, chamber.heater_energy_j(), 1e-6);
    run_for(10 * 3600 * kSecond);
    EXPECT_NEAR(limit, chamber.air_temperature(), 0.01);
    EXPECT_NEAR(3600.0, tau, 0.1);
}

TEST_F(ChamberTest, DutyOfTheHeaterPinSetsTheSteadyState) {
    // 207 ms per second holds about 37 degrees in 22.
    chamber.reset(37.0);
    heat(2 * 3600, 207);
    EXPECT_NEAR(22.0 + 0.207 * 200 / 2.76, chamber.air_temperature(), 0.05);
    EXPECT_NEAR(37.0, chamber.air_temperature(), 0.05);
}

TEST_F(ChamberTest, ExactSolutionAgreesWithFineIntegration) {
    // Heater 300 ms per second from 22 degrees for ten minutes, compared with a 1 ms Euler step.
    const sim::ChamberParams p = chamber.params();
    double air = 22.0;
    double sensor = 22.0;
    for (int ms = 0; ms < 600 * 1000; ++ms) {
        const double power = (ms % 1000) < 300 ? p.heater_w : 0.0;
        const double dt = 1e-3;
        const double d_air = (power - p.loss_w_per_k * (air - p.ambient_c)) / p.heat_capacity_j_per_k;
        sensor += (air - sensor) / p.sensor_lag_s * dt;
        air += d_air * dt;
    }
    heat(600, 300);
    EXPECT_NEAR(air, chamber.air_temperature(), 1e-3);
    EXPECT_NEAR(sensor, chamber.sensor_temperature(), 1e-3);
    EXPECT_GT(chamber.air_temperature() - chamber.sensor_temperature(), 0.005); // the sensor lags
}

TEST_F(ChamberTest, SensorLagIsFirstOrder) {
    chamber.reset(40.0, 22.0);
    sim::ChamberParams p = chamber.params();
    p.loss_w_per_k = 1e-12; // hold the chamber
    chamber.set_params(p);
    run_for(30 * kSecond);
    EXPECT_NEAR(40.0 - 18.0 * std::exp(-1.0), chamber.sensor_temperature(), 1e-4);
}

TEST_F(ChamberTest, OpenDoorAddsLoss) {
    chamber.reset(37.0);
    chamber.set_door_open(true);
    run_for(60 * kSecond);
    const double g = chamber.params().loss_w_per_k + chamber.params().door_loss_w_per_k;
    const double expected = 22.0 + 15.0 * std::exp(-60.0 * g / chamber.params().heat_capacity_j_per_k);
    EXPECT_NEAR(expected, chamber.air_temperature(), 1e-9);
    EXPECT_LT(chamber.air_temperature(), 34.5);
    chamber.set_door_open(false);
    const double at_close = chamber.air_temperature();
    run_for(60 * kSecond);
    EXPECT_GT(chamber.air_temperature(), at_close - 0.3); // slow again once closed
}

TEST_F(ChamberTest, PlannedDoorOpeningFollowsWorldTime) {
    chamber.door_plan() = {sim::DoorOpening{10 * kSecond, 70 * kSecond}};
    ASSERT_TRUE(chamber.power_on(ports, 0, ""));
    run_for(9 * kSecond);
    EXPECT_FALSE(chamber.door_open());
    run_for(2 * kSecond);
    EXPECT_TRUE(chamber.door_open());
    run_for(60 * kSecond);
    EXPECT_FALSE(chamber.door_open());
}

TEST_F(ChamberTest, AmbientChangeTakesEffectFromNow) {
    run_for(100 * kSecond);
    chamber.set_ambient(30.0);
    EXPECT_DOUBLE_EQ(22.0, chamber.air_temperature());
    run_for(3600 * kSecond);
    EXPECT_NEAR(30.0 - 8.0 * std::exp(-1.0), chamber.air_temperature(), 1e-9);
}

TEST(ChamberRecord, StateSurvivesInTheDataFolderAndCoolsWhileOff) {
    tlq::test::TempDir dir;
    const std::string path = dir.file("chamber.bin");
    sim::IoPorts ports;
    {
        sim::clock().reset();
        sim::Chamber chamber;
        ASSERT_TRUE(chamber.power_on(ports, 0, path));
        EXPECT_DOUBLE_EQ(22.0, chamber.air_temperature()); // a new unit is at ambient
        chamber.reset(50.0);
        ports.write(sim::kPinHeater, true);
        run_for(10 * kSecond);
        chamber.air_temperature(); // the sensor is read often; the record is as recent as that
    }
    sim::clock().reset();
    sim::Chamber again;
    // Powered on again one hour (of world time) later: the heater went off with the power.
    ASSERT_TRUE(again.power_on(ports, 3610 * kSecond, path));
    EXPECT_FALSE(again.heater_on());
    const double at_cut = 22.0 + (50.0 - 22.0 - 200.0 / 2.76) * std::exp(-10.0 / 3600) + 200.0 / 2.76;
    EXPECT_NEAR(22.0 + (at_cut - 22.0) * std::exp(-1.0), again.air_temperature(), 1e-6);
}

} // namespace
