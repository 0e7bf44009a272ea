// The chamber's thermal model: heater power into the wall, the air heated by the wall, a lagging
// sensor; exact between input changes; the door exchanging the air; a reproducible fluctuation at
// the probe; the state kept across boots.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/board/board.h"
#include "sim/chamber/chamber.h"
#include "tests/chamber/sim_bench_helpers.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using tlq::test::run_for;

// Wall and air in steady state with a mean heater power `power` (the balance of both nodes).
struct Steady {
    double wall;
    double air;
};
Steady steady_state(const sim::ChamberParams& p, double power) {
    // (Gwa + Gw) W - Gwa A = P + Gw T;  -Gwa W + (Gwa + Ga) A = Ga T
    const double a11 = p.wall_to_air_w_per_k + p.wall_loss_w_per_k;
    const double a12 = -p.wall_to_air_w_per_k;
    const double a22 = p.wall_to_air_w_per_k + p.air_loss_w_per_k;
    const double b1 = power + p.wall_loss_w_per_k * p.ambient_c;
    const double b2 = p.air_loss_w_per_k * p.ambient_c;
    const double det = a11 * a22 - a12 * a12;
    return Steady{(b1 * a22 - a12 * b2) / det, (a11 * b2 - a12 * b1) / det};
}

class ChamberTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::clock().reset();
        ports.power_on();
        ports.set_output(sim::kPinHeater, true);
        chamber.params().sensor_noise_c = 0;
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
    EXPECT_NEAR(22.0, chamber.wall_temperature(), 1e-9);
    EXPECT_NEAR(22.0, chamber.air_temperature(), 1e-9);
    EXPECT_NEAR(22.0, chamber.sensor_temperature(), 1e-9);
}

// Full heat settles where the heater's power leaves through the insulation and the door seal, the
// wall a little above the air; the dominant time constant is about 50 minutes.
TEST_F(ChamberTest, FullHeatSettlesAtTheHeatBalance) {
    const sim::ChamberParams& p = chamber.params();
    const Steady s = steady_state(p, p.heater_w);
    ports.write(sim::kPinHeater, true);
    run_for(3000 * kSecond);
    const double after_3000 = chamber.air_temperature();
    EXPECT_NEAR(s.air + (22.0 - s.air) * std::exp(-1.0), after_3000, 2.0);
    run_for(20 * 3600 * kSecond);
    EXPECT_NEAR(s.wall, chamber.wall_temperature(), 1e-3);
    EXPECT_NEAR(s.air, chamber.air_temperature(), 1e-3);
    EXPECT_NEAR(s.air, chamber.sensor_temperature(), 1e-3);
    EXPECT_GT(s.wall, s.air);
    EXPECT_NEAR(p.heater_w * (3000 + 20 * 3600), chamber.heater_energy_j(), 1e-3);
}

// The heater's duty sets the steady state: about 142 ms a second hold 37 degrees in 22.
TEST_F(ChamberTest, DutyOfTheHeaterPinSetsTheSteadyState) {
    const sim::ChamberParams& p = chamber.params();
    const Steady s = steady_state(p, 0.142 * p.heater_w);
    heat(10 * 3600, 142);
    EXPECT_NEAR(s.air, chamber.air_temperature(), 0.02);
    EXPECT_NEAR(37.0, chamber.air_temperature(), 0.1);
}

TEST_F(ChamberTest, ExactSolutionAgreesWithFineIntegration) {
    // Heater 300 ms per second from 22 degrees for ten minutes with the door open from 200 s to
    // 260 s, compared with a 1 ms Euler step.
    const sim::ChamberParams p = chamber.params();
    double wall = 22.0;
    double air = 22.0;
    double sensor = 22.0;
    for (int ms = 0; ms < 600 * 1000; ++ms) {
        const double power = (ms % 1000) < 300 ? p.heater_w : 0.0;
        const bool door = ms >= 200 * 1000 && ms < 260 * 1000;
        const double g_air = p.air_loss_w_per_k + (door ? p.door_exchange_w_per_k : 0.0);
        const double dt = 1e-3;
        const double d_wall =
            (power - p.wall_to_air_w_per_k * (wall - air) - p.wall_loss_w_per_k * (wall - p.ambient_c)) /
            p.wall_heat_capacity_j_per_k;
        const double d_air = (p.wall_to_air_w_per_k * (wall - air) - g_air * (air - p.ambient_c)) /
                             p.air_heat_capacity_j_per_k;
        sensor += (air - sensor) / p.sensor_lag_s * dt;
        wall += d_wall * dt;
        air += d_air * dt;
    }
    heat(200, 300);
    chamber.set_door_open(true);
    heat(60, 300);
    chamber.set_door_open(false);
    heat(340, 300);
    EXPECT_NEAR(wall, chamber.wall_temperature(), 2e-3);
    EXPECT_NEAR(air, chamber.air_temperature(), 2e-3);
    EXPECT_NEAR(sensor, chamber.sensor_temperature(), 2e-3);
    EXPECT_GT(chamber.wall_temperature() - chamber.air_temperature(), 0.1); // heated through the wall
}

TEST_F(ChamberTest, SensorLagIsFirstOrder) {
    chamber.reset(40.0, 22.0);
    sim::ChamberParams p = chamber.params();
    p.wall_loss_w_per_k = 0; // hold the chamber
    p.air_loss_w_per_k = 0;
    chamber.set_params(p);
    run_for(static_cast<sim::Nanos>(p.sensor_lag_s) * kSecond);
    EXPECT_NEAR(40.0, chamber.air_temperature(), 1e-9);
    EXPECT_NEAR(40.0 - 18.0 * std::exp(-1.0), chamber.sensor_temperature(), 1e-6);
}

// An open door exchanges the light air with the room within seconds while the walls hardly cool;
// once it closes the walls warm the air back.
TEST_F(ChamberTest, OpenDoorExchangesTheAirAndTheWallsWarmItBack) {
    const sim::ChamberParams& p = chamber.params();
    chamber.reset(37.0);
    chamber.set_door_open(true);
    run_for(20 * kSecond);
    const double wall = chamber.wall_temperature();
    const double g_open = p.air_loss_w_per_k + p.door_exchange_w_per_k;
    const double open_air =
        (p.wall_to_air_w_per_k * wall + g_open * p.ambient_c) / (p.wall_to_air_w_per_k + g_open);
    EXPECT_NEAR(open_air, chamber.air_temperature(), 0.2);
    EXPECT_LT(chamber.air_temperature(), 30.0);
    run_for(40 * kSecond);
    EXPECT_GT(chamber.wall_temperature(), 36.0); // a minute open costs the walls under a degree
    EXPECT_GT(chamber.sensor_temperature(), chamber.air_temperature() + 2.0); // the probe lags
    chamber.set_door_open(false);
    run_for(60 * kSecond);
    const double closed_air =
        (p.wall_to_air_w_per_k * chamber.wall_temperature() + p.air_loss_w_per_k * p.ambient_c) /
        (p.wall_to_air_w_per_k + p.air_loss_w_per_k);
    EXPECT_NEAR(closed_air, chamber.air_temperature(), 0.05);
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
    EXPECT_NEAR(22.0, chamber.air_temperature(), 1e-9);
    run_for(600 * kSecond);
    EXPECT_GT(chamber.air_temperature(), 22.5);
    EXPECT_LT(chamber.air_temperature(), 30.0);
    run_for(20 * 3600 * kSecond);
    EXPECT_NEAR(30.0, chamber.air_temperature(), 1e-3);
}

// The sensors measure the sensor node plus a fluctuation of the stated size and correlation time,
// the same on every run.
TEST_F(ChamberTest, FluctuationAtTheProbe) {
    chamber.params().sensor_noise_c = 0.01;
    const auto draw = [](sim::Chamber& c, int count, sim::Nanos step) {
        std::vector<double> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(c.sensed_temperature() - c.sensor_temperature());
            run_for(step);
        }
        return out;
    };
    const std::vector<double> x = draw(chamber, 20000, kSecond);
    double mean = 0;
    double square = 0;
    double lagged = 0; // products 20 s apart, the correlation time
    for (std::size_t i = 0; i < x.size(); ++i) {
        mean += x[i];
        square += x[i] * x[i];
        if (i >= 20) {
            lagged += x[i] * x[i - 20];
        }
    }
    mean /= static_cast<double>(x.size());
    const double rms = std::sqrt(square / static_cast<double>(x.size()));
    EXPECT_NEAR(0.0, mean, 0.002);
    EXPECT_NEAR(0.01, rms, 0.0015);
    EXPECT_NEAR(std::exp(-1.0), lagged / static_cast<double>(x.size() - 20) / (rms * rms), 0.1);
    // Reproducible: another chamber from power-on draws the same sequence.
    sim::clock().reset();
    sim::IoPorts other_ports;
    other_ports.power_on();
    sim::Chamber other;
    other.params().sensor_noise_c = 0.01;
    other.reset(22.0);
    ASSERT_TRUE(other.power_on(other_ports, 0, ""));
    const std::vector<double> y = draw(other, 100, kSecond);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(x[i], y[i]) << i;
    }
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
    // The same chamber kept in this process: 10 s of heat, then an hour off.
    sim::clock().reset();
    sim::IoPorts ref_ports;
    ref_ports.power_on();
    sim::Chamber reference;
    reference.reset(50.0);
    ASSERT_TRUE(reference.power_on(ref_ports, 0, ""));
    ref_ports.write(sim::kPinHeater, true);
    run_for(10 * kSecond);
    ref_ports.write(sim::kPinHeater, false);
    run_for(3600 * kSecond);
    const double expected[3] = {reference.wall_temperature(), reference.air_temperature(),
                                reference.sensor_temperature()};
    // Powered on again one hour (of world time) later: the heater went off with the power.
    sim::clock().reset();
    sim::Chamber again;
    ASSERT_TRUE(again.power_on(ports, 3610 * kSecond, path));
    EXPECT_FALSE(again.heater_on());
    EXPECT_NEAR(expected[0], again.wall_temperature(), 1e-9);
    EXPECT_NEAR(expected[1], again.air_temperature(), 1e-9);
    EXPECT_NEAR(expected[2], again.sensor_temperature(), 1e-9);
    EXPECT_LT(again.air_temperature(), 45.0);
}

} // namespace
