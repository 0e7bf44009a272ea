// The simulator's trace of the chamber under control, and its options for it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/AppVariables.h"
#include "chamber/HeaterControl.h"
#include "sim/board/board.h"
#include "sim/board/firmware_boot.h"
#include "sim/program/chamber_trace.h"
#include "sim/program/options.h"
#include "tests/support/temp_dir.h"

namespace {

// This is the length of the firmware run in simulated seconds; the trace must hold exactly this
// many rows, and the heater's high time is summed over the same window.
constexpr int kSeconds = 30;

TEST(ChamberTrace, OneRowPerSecondWithTheHeaterTimeOfThePin) {
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    sim::board().config().hardware_version = 0;
    // Default sensor fit and chamber parameters, no door openings, and air at 36.5 keep the
    // chamber close to the 37 degree set point, so each row can be checked against fixed values.
    sim::board().sensors().fit() = sim::SensorFit{};
    sim::board().chamber().params() = sim::ChamberParams{};
    sim::board().chamber().door_plan().clear();
    sim::board().chamber().reset(36.5);
    // It is static so that the lambdas below, which capture nothing, can still reach it.
    static sim::ChamberTrace trace;
    ASSERT_TRUE(trace.start(dir.file("trace.csv")));
    sim::BootHarness harness;
    harness.boot(sim::ResetKind::PowerOn, [] {
        // The pin must be watched before the run so that high_time can report how long it was
        // high.
        sim::board().ports().watch(sim::kPinHeater);
        sim::FirmwareRun run;
        run.run_for = kSeconds * sim::kSecond;
        run.each_second = [] { trace.second(); };
        run.at_end = [] {
            const sim::Nanos high =
                sim::board().ports().high_time(sim::kPinHeater, 0, kSeconds * sim::kSecond);
            // The firmware runs inside the harness, and the only result passed back is the bytes
            // given to boot_report, which are read below through harness.report().
            sim::boot_report(&high, sizeof(high));
        };
        sim::run_firmware(sim::ResetKind::PowerOn, run);
    });
    sim::Nanos high = 0;
    // The size is checked first so that memcpy copies exactly one Nanos.
    ASSERT_EQ(sizeof(high), harness.report().size());
    std::memcpy(&high, harness.report().data(), sizeof(high));

    std::ifstream in(dir.file("trace.csv"));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // The order of the header fixes the indices used below: v[0] is world_s and v[7] is door_open.
    EXPECT_EQ("world_s,chamber_c,sensor_c,measured_c,measured_valid,set_point_c,heater_duty,door_open", line);
    int rows = 0;
    double duty = 0;
    while (std::getline(in, line)) {
        ++rows;
        std::vector<double> v;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) {
            v.push_back(std::stod(field));
        }
        ASSERT_EQ(8u, v.size()) << line;
        // Row n is written at world second n, so the first row is at second 1.
        EXPECT_EQ(rows, v[0]);
        EXPECT_NEAR(36.5, v[1], 0.5);  // the air settles half a degree below the walls
        EXPECT_NEAR(v[2], v[3], 0.05); // the firmware reads the sensor node
        EXPECT_EQ(1, v[4]);
        EXPECT_EQ(37.0, v[5]);
        EXPECT_EQ(0, v[7]);
        duty += v[6];
    }
    EXPECT_EQ(kSeconds, rows);
    EXPECT_GT(high, 5 * sim::kSecond);
    // The per-second duties should add up to the heater's high time in seconds, within 0.002 per
    // row, which is 0.06 over 30 rows.
    EXPECT_NEAR(static_cast<double>(high) / 1e9, duty, 0.002 * kSeconds);
}

TEST(ChamberTrace, SimulatorOptions) {
    sim::SimOptions options;
    std::string error;
    std::vector<const char*> args = {"tlq-sim", "--trace", "out.csv", "--heater-power", "150.5"};
    ASSERT_TRUE(
        sim::parse_options(static_cast<int>(args.size()), const_cast<char**>(args.data()), options, error))
        << error;
    EXPECT_EQ("out.csv", options.trace);
    EXPECT_EQ(150.5, options.heater_w);
    // A negative value, text, and a number with a unit are each rejected.
    for (const char* bad : {"-1", "lots", "20W"}) {
        sim::SimOptions o;
        std::vector<const char*> a = {"tlq-sim", "--heater-power", bad};
        EXPECT_FALSE(sim::parse_options(static_cast<int>(a.size()), const_cast<char**>(a.data()), o, error))
            << bad;
    }
    // Without --heater-power, the simulator uses the chamber model's default heater power.
    EXPECT_EQ(sim::ChamberParams{}.heater_w, sim::SimOptions{}.heater_w);
}

} // namespace
