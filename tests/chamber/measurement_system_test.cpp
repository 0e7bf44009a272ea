// The sensor thread on the simulated board: every converter path reads the chamber, every fault
// makes the published temperature invalid within 5 s and valid again once it clears, and the
// 4-20 mA output follows the measurement.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/AppGlobalDefs.h"
#include "core/AppVariables.h"
#include "chamber/CurrentLoopScale.h"
#include "chamber/TempMeasurement.h"
#include "synergy_gen/hal_data.h"
#include "sim/board/board.h"
#include "tests/chamber/firmware_scenario.h"
#include "tests/support/monitor_release.h"

namespace {

using sim::ConverterChip;
using tlq::test::BoardSetup;
using tlq::test::FirmwareScenario;
using tlq::test::MeasurementSample;
using tlq::test::sample_at;

// One board variant; the resolution widens the 0.05 degree tolerance of every reading compared on
// that board.
struct BoardCase {
    const char* name;
    unsigned hardware_version;
    ConverterChip converter;
    int lm73_address;
    double resolution; // of the converter, degrees
};

// ADS1248: 24-bit counts, 1/13000 degree. MAX31865: one step of its 15-bit ratio is 307.3 table
// counts, 0.024 degree. LM73 at 13 bits: 0.0625 degree.
const BoardCase kBoards[] = {
    {"port pins, ADS1248", 0, ConverterChip::Ads1248, 0x48, 0.0001},
    {"port pins, MAX31865", 0, ConverterChip::Max31865, 0x48, 0.024},
    {"straps 6, ADS1248", 6, ConverterChip::Ads1248, 0x48, 0.0001},
    {"bridge, ADS1248", 1, ConverterChip::Ads1248, -1, 0.0001},
    {"bridge, MAX31865", 1, ConverterChip::Max31865, -1, 0.024},
    {"LM73 at 0x4D", 1, ConverterChip::Ads1248, 0x4D, 0.0625},
};

TEST(MeasurementSystem, EveryPathReadsTheChamberFromZeroToSeventyDegrees) {
    const double temperatures[] = {0.0,   0.4,  5.0,  12.7, 22.0, 25.0, 30.3, 37.0,
                                   37.55, 45.0, 50.0, 55.5, 62.1, 69.9, 70.0};
    constexpr double kStep = 6.0; // seconds per temperature: the averaging window is refilled
    for (const BoardCase& b : kBoards) {
        SCOPED_TRACE(b.name);
        FirmwareScenario scenario(
            BoardSetup{b.hardware_version, b.converter, b.lm73_address, temperatures[0]});
        for (std::size_t k = 0; k < std::size(temperatures); ++k) {
            scenario.chamber_at(2.0 + kStep * static_cast<double>(k), temperatures[k]);
        }
        // The run ends at 2 + 6 * 15 + 0.5 = 92.5 s, so the last step's check at 91.9 s is
        // covered.
        const auto samples = scenario.run(2.0 + kStep * std::size(temperatures) + 0.5, 0.1);
        for (std::size_t k = 0; k < std::size(temperatures); ++k) {
            // Each temperature is checked 0.1 s before the next step: for k = 0 the step at 2 s is
            // sampled at 2 + 6 - 0.1 = 7.9 s, its last moment before 8 s.
            const MeasurementSample& s = sample_at(samples, 2.0 + kStep * static_cast<double>(k + 1) - 0.1);
            EXPECT_EQ(1u, s.valid) << temperatures[k];
            EXPECT_NEAR(temperatures[k], s.temperature, b.resolution + 0.05) << temperatures[k];
        }
    }
}

// With no offset the table temperature 37.0 publishes 34.6; adding the offset at 5 s then shifts
// the reading at 7.9 s to 34.6 + 1.5 = 36.1.
TEST(MeasurementSystem, ConverterCorrectionAndConfiguredOffset) {
    // With a probe chain that does not read high, a table temperature of 37.0 publishes 34.6; the
    // configured offset is added to it. (The table's rows are rounded to 0.01 ohm: 0.01 degree.)
    BoardSetup setup{0, ConverterChip::Ads1248, 0x48, 37.0, 0.0, false};
    FirmwareScenario scenario(setup);
    scenario.at(5.0, [] { gRamConfig.MainTemp_Offset = 1.5f; });
    const auto samples = scenario.run(8.0);
    EXPECT_NEAR(34.6, sample_at(samples, 4.9).temperature, 0.01);
    EXPECT_NEAR(36.1, sample_at(samples, 7.9).temperature, 0.01);
    // The difference is checked to 1e-5, so the offset arrives whole within three seconds.
    EXPECT_NEAR(1.5, sample_at(samples, 7.9).temperature - sample_at(samples, 4.9).temperature, 1e-5);
}

TEST(MeasurementSystem, NeverValidWithoutAConverter) {
    // The published temperature stays at its reset value 0, marked invalid.
    for (const unsigned hw : {0u, 1u}) {
        FirmwareScenario scenario(BoardSetup{hw, ConverterChip::None, -1, 30.0});
        const auto samples = scenario.run(20.0, 0.1);
        for (const MeasurementSample& s : samples) {
            // ASSERT stops a board's check at its first valid sample, so one report names the
            // hardware version and time.
            ASSERT_EQ(0u, s.valid) << "hardware version " << hw << " at " << s.seconds;
        }
        // Both reasons show together: no reading was ever made and no converter was found.
        EXPECT_EQ(MAIN_TEMP_FAULT_NO_READING | MAIN_TEMP_FAULT_NO_CONVERTER, samples.back().faults) << hw;
    }
}

// set(true) starts the fault and set(false) removes it; fault_bit must show in at least one
// invalid sample while the fault lasts.
struct FaultCase {
    const char* name;
    BoardCase board;
    std::uint32_t fault_bit; // a reason that must show while the fault lasts
    std::function<void(bool)> set;
};

// The chain is looked up on every call, so the lambdas act on the board of the scenario running
// when they fire.
sim::SensorChain& chain() {
    return sim::board().sensors();
}

// Cases take their boards from kBoards by index: reordering kBoards moves these faults onto other
// boards.
std::vector<FaultCase> fault_cases() {
    const BoardCase pinsAds = kBoards[0];
    const BoardCase pinsMax = kBoards[1];
    const BoardCase bridgeAds = kBoards[3];
    const BoardCase bridgeMax = kBoards[4];
    const BoardCase lm73 = kBoards[5];
    using F = sim::Pt100Probe::Fault;
    return {
        {"ADS1248 probe open", pinsAds, MAIN_TEMP_FAULT_RANGE,
         [](bool on) { chain().probe().set_fault(on ? F::Open : F::None); }},
        {"ADS1248 probe shorted", pinsAds, MAIN_TEMP_FAULT_RANGE,
         [](bool on) { chain().probe().set_fault(on ? F::Shorted : F::None); }},
        {"MAX31865 probe open", pinsMax, MAIN_TEMP_FAULT_CONVERTER,
         [](bool on) { chain().probe().set_fault(on ? F::Open : F::None); }},
        {"MAX31865 fault bit", pinsMax, MAIN_TEMP_FAULT_CONVERTER,
         [](bool on) { chain().max31865().faults().status_bits = on ? 0x04 : 0x00; }},
        {"MAX31865 probe shorted behind the bridge", bridgeMax, MAIN_TEMP_FAULT_CONVERTER,
         [](bool on) { chain().probe().set_fault(on ? F::Shorted : F::None); }},
        {"converter unplugged from the port pins", pinsAds, MAIN_TEMP_FAULT_NO_CONVERTER,
         [](bool on) { chain().set_converter_connected(!on); }},
        {"converter unplugged from the bridge", bridgeMax, MAIN_TEMP_FAULT_NO_CONVERTER,
         [](bool on) { chain().set_converter_connected(!on); }},
        {"MAX31865 stops converting", pinsMax, MAIN_TEMP_FAULT_NO_READING,
         [](bool on) { chain().max31865().faults().never_ready = on; }},
        {"ADS1248 stops converting behind the bridge", bridgeAds, MAIN_TEMP_FAULT_NO_READING,
         [](bool on) { chain().ads1248().faults().never_ready = on; }},
        {"ADS1248 registers do not read back after its reset", pinsAds, MAIN_TEMP_FAULT_NO_CONVERTER,
         [](bool on) {
             // The registers read back corrupted while the converter never becomes ready; the
             // resulting time-out makes the firmware reset it, and the reset's readback check then
             // fails.
             chain().ads1248().faults().readback_xor = on ? 0x10 : 0x00;
             chain().ads1248().faults().never_ready = on; // the time-out makes the firmware reset it
         }},
        {"bridge stops answering", bridgeMax, MAIN_TEMP_FAULT_BUS,
         [](bool on) { chain().i2c().faults().nack_address = on ? 0x2C : -1; }},
        {"bridge refuses reads", bridgeAds, MAIN_TEMP_FAULT_BUS,
         [](bool on) { chain().bridge().faults().nack_reads = on; }},
        {"LM73 stops answering", lm73, MAIN_TEMP_FAULT_BUS,
         [](bool on) { chain().i2c().faults().nack_address = on ? 0x4D : -1; }},
        {"LM73 reads fail", lm73, MAIN_TEMP_FAULT_BUS,
         [](bool on) { chain().lm73().faults().fail_reads = on; }},
        {"LM73 reads beyond its range", lm73, MAIN_TEMP_FAULT_RANGE,
         [](bool on) { chain().lm73().faults().forced_raw = on ? 0x7FFC : -1; }},
    };
}

// Timeline: fault at 10 s, chamber from 30 to 40 degrees at 20 s, fault removed at 30 s, run ends
// at 45 s.
TEST(MeasurementSystem, EveryFaultInvalidatesWithinFiveSecondsAndClears) {
    constexpr double kInject = 10.0;
    constexpr double kClear = 30.0;
    constexpr double kEnd = 45.0;
    for (const FaultCase& c : fault_cases()) {
        SCOPED_TRACE(c.name);
        FirmwareScenario scenario(
            BoardSetup{c.board.hardware_version, c.board.converter, c.board.lm73_address, 30.0});
        scenario.at(kInject, [&c] { c.set(true); });
        // The chamber moves while the sensor is failing: the first good reading after it must
        // show the new temperature, not a mixture with readings from before the fault.
        scenario.chamber_at(20.0, 40.0);
        scenario.at(kClear, [&c] { c.set(false); });
        const auto samples = scenario.run(kEnd);

        // The case is meaningful only if the measurement was valid just before the fault.
        ASSERT_EQ(1u, sample_at(samples, kInject - 0.01).valid);
        double invalid_at = -1;
        double valid_again_at = -1;
        bool reason_seen = false;
        for (const MeasurementSample& s : samples) {
            if (s.seconds >= kInject && s.seconds < kClear) {
                // Once the first invalid sample is seen, every later sample before the clearing
                // must stay invalid.
                if (invalid_at < 0 && s.valid == 0) {
                    invalid_at = s.seconds;
                }
                if (invalid_at >= 0) {
                    EXPECT_EQ(0u, s.valid) << "valid again during the fault at " << s.seconds;
                    reason_seen = reason_seen || (s.faults & c.fault_bit) != 0;
                }
            }
            // The first valid sample after clearing must already read 40 degrees, not an average
            // with the 30 degrees measured before the fault.
            if (s.seconds >= kClear && valid_again_at < 0 && s.valid == 1) {
                valid_again_at = s.seconds;
                EXPECT_NEAR(40.0, s.temperature, c.board.resolution + 0.05)
                    << "first reading after the fault";
            }
        }
        ASSERT_GE(invalid_at, kInject);
        EXPECT_LE(invalid_at - kInject, 5.0);
        EXPECT_TRUE(reason_seen) << "fault bits never showed " << c.fault_bit;
        ASSERT_GE(valid_again_at, kClear) << "never valid again";
        EXPECT_LE(valid_again_at - kClear, 5.0);
        EXPECT_EQ(1u, samples.back().valid);
        EXPECT_NEAR(40.0, samples.back().temperature, c.board.resolution + 0.05);
        // The latencies are printed for information only; the limits are checked above.
        std::printf("%-55s invalid after %.2f s, valid again %.2f s after clearing\n", c.name,
                    invalid_at - kInject, valid_again_at - kClear);
    }
}

TEST(MeasurementSystem, CurrentLoopOutputFollowsTheMeasurementOnEveryBoard) {
    // Port pins with an ADS1248, the bridge with an ADS1248, and the LM73 at 0x4D.
    for (const BoardCase& b : {kBoards[0], kBoards[3], kBoards[5]}) {
        SCOPED_TRACE(b.name);
        FirmwareScenario scenario(BoardSetup{b.hardware_version, b.converter, b.lm73_address, 35.0});
        // A control pass asks for the output once a second: the test asks itself, from 5 s on,
        // with the control loop stopped before its first pass (and the System Monitor released by
        // the test in its place).
        scenario.at(1.0, [] {
            // With the control timer stopped, only the flag set each second below asks for the
            // output.
            g_control_timer.p_api->stop(g_control_timer.p_ctrl);
            tlq::test::release_monitor_each_second();
        });
        for (int second = 5; second < 20; ++second) {
            scenario.at(second, [] { gIsNewComIoSecond = 1; });
        }
        scenario.at(8.5, [] {
            // Once calibrated, 35 degrees gives about 2000 counts instead of 1965.
            gRamConfig.Is_4_20_Calibrated = CURRENT_LOOP_BOTH_POINTS_CALIBRATED;
            gRamConfig.Counts_4_ma_Out = 700;
            gRamConfig.Counts_20_ma_Out = 3300;
        });
        scenario.at(11.5, [] {
            // While the 4 mA point is being trimmed, the edit value 812 goes to the output as is;
            // clearing the key at 13.5 s returns to the measurement.
            gCurrentEditValueInteger = 812;
            gCalibratingCurrentLoopKey = CURRENT_LOOP_CAL_4MA_REQUEST;
        });
        scenario.at(13.5, [] { gCalibratingCurrentLoopKey = 0; });
        scenario.chamber_at(14.5, 85.0); // beyond the 20 mA point: held there
        const auto samples = scenario.run(20.0);
        const MeasurementSample& plain = sample_at(samples, 7.5);
        EXPECT_EQ(currentLoopCountsForTemperature(plain.temperature, 0, 0, 0), plain.dac_counts);
        EXPECT_NEAR(1965, plain.dac_counts, 1);
        // dac_counts is what the firmware computed and dac_chip what the chip received; they must
        // match.
        EXPECT_EQ(plain.dac_counts, plain.dac_chip);
        const MeasurementSample& calibrated = sample_at(samples, 10.5);
        EXPECT_NEAR(2000, calibrated.dac_counts, 1);
        EXPECT_EQ(calibrated.dac_counts, calibrated.dac_chip);
        const MeasurementSample& trimming = sample_at(samples, 12.5);
        EXPECT_EQ(812, trimming.dac_counts);
        EXPECT_EQ(812, trimming.dac_chip);
        const MeasurementSample& hot = sample_at(samples, 19.5);
        EXPECT_NEAR(85.0, hot.temperature, 0.2);
        // 85 degrees is held at the configured 20 mA counts, 3300.
        EXPECT_EQ(3300, hot.dac_chip);
        // Before the first control pass the output was written when the measurement became
        // valid: it shows the reading.
        EXPECT_EQ(currentLoopCountsForTemperature(sample_at(samples, 4.9).temperature, 0, 0, 0),
                  sample_at(samples, 4.9).dac_chip);
    }
}

// The stop request at 5 s shows by 5.01 s, and the reading still follows the chamber's change to
// 26 degrees at 6 s.
TEST(MeasurementSystem, StopRequestIsAcknowledgedWithinATickAndMeasuringGoesOn) {
    FirmwareScenario scenario(BoardSetup{0, ConverterChip::Ads1248, 0x48, 25.0});
    scenario.at(5.0, [] { gIsStopCommunications = 1; });
    scenario.chamber_at(6.0, 26.0);
    const auto samples = scenario.run(10.0);
    EXPECT_EQ(0u, sample_at(samples, 4.99).stopped);
    EXPECT_EQ(1u, sample_at(samples, 5.01).stopped);
    EXPECT_EQ(1u, samples.back().valid);
    EXPECT_NEAR(26.0, samples.back().temperature, 0.05);
}

} // namespace
