// Runs the whole firmware on the simulated board for one boot, with actions at chosen virtual
// times (faults, chamber changes, request words) and a probe of the published measurement every
// few milliseconds, and hands the samples back to the test.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/AppVariables.h"
#include "sim/board/board.h"
#include "sim/board/firmware_boot.h"
#include "sim/core/boot_harness.h"
#include "tests/support/temp_dir.h"

namespace tlq::test {

struct MeasurementSample {
    double seconds;
    float temperature; // gCurrentMainTemp
    std::uint32_t valid;
    std::uint32_t faults;
    std::uint16_t dac_counts; // gDacOutCounts
    std::uint16_t dac_chip;   // what the 4-20 mA converter holds
    double chamber;           // the chamber's sensor node
    std::uint32_t stopped;    // gIsCommunicationsStopped
};

struct BoardSetup {
    unsigned hardware_version = 0;
    sim::ConverterChip converter = sim::ConverterChip::Ads1248;
    int lm73_address = 0x48;
    double chamber_c = 22.0;
    double chain_offset_c = sim::Pt100Probe::kDefaultChainOffset;
    bool noise = true; // the fluctuation at the probe and the chips' noise
};

class FirmwareScenario {
  public:
    explicit FirmwareScenario(const BoardSetup& setup) {
        sim::BoardConfig& config = sim::board().config();
        config.data_dir = dir_.path();
        config.hardware_version = setup.hardware_version;
        sim::board().sensors().fit() = sim::SensorFit{setup.converter, setup.lm73_address};
        sim::board().sensors().probe().set_chain_offset(setup.chain_offset_c);
        sim::board().sensors().probe().set_fault(sim::Pt100Probe::Fault::None);
        // A chamber held at one temperature: no heater power, ambient equal to it.
        sim::board().chamber().params() = sim::ChamberParams{};
        sim::board().chamber().params().heater_w = 0;
        sim::board().chamber().params().ambient_c = setup.chamber_c;
        if (!setup.noise) {
            sim::board().chamber().params().sensor_noise_c = 0;
        }
        sim::board().sensors().set_chip_noise(setup.noise);
        sim::board().chamber().reset(setup.chamber_c);
    }

    // `action` runs at `seconds` of virtual time in the boot (at least 1 s).
    void at(double seconds, std::function<void()> action) {
        actions_.push_back({seconds, std::move(action)});
    }

    // Sets the chamber (and its ambient) to `celsius` at `seconds`.
    void chamber_at(double seconds, double celsius) {
        at(seconds, [celsius] {
            sim::board().chamber().set_ambient(celsius);
            sim::board().chamber().reset(celsius);
        });
    }

    std::vector<MeasurementSample> run(double seconds, double sample_period = 0.01) {
        static FirmwareScenario* self;
        self = this;
        sample_period_ = sample_period;
        sim::BootHarness harness;
        harness.boot(sim::ResetKind::PowerOn, [seconds] {
            sim::FirmwareRun run;
            run.run_for = static_cast<sim::Nanos>(seconds * 1e9);
            run.each_second = [] { self->second(); };
            run.at_end = [] {
                sim::boot_report(self->samples_.data(), self->samples_.size() * sizeof(MeasurementSample));
            };
            sim::run_firmware(sim::ResetKind::PowerOn, run);
        });
        const std::string report = harness.report();
        std::vector<MeasurementSample> samples(report.size() / sizeof(MeasurementSample));
        std::memcpy(samples.data(), report.data(), samples.size() * sizeof(MeasurementSample));
        return samples;
    }

  private:
    struct Action {
        double seconds;
        std::function<void()> fn;
    };

    static void fire_action(void* context) { static_cast<Action*>(context)->fn(); }
    static void take_sample(void* context) {
        auto* s = static_cast<FirmwareScenario*>(context);
        s->samples_.push_back(MeasurementSample{
            static_cast<double>(sim::clock().now()) / 1e9, gCurrentMainTemp, gIsMainTempValid,
            gMainTempFaults, gDacOutCounts, sim::board().sensors().loop_dac().value(),
            sim::board().chamber().sensor_temperature(), gIsCommunicationsStopped});
    }

    // The first virtual second: arm the actions and the probe.
    void second() {
        if (armed_) {
            return;
        }
        armed_ = true;
        for (Action& a : actions_) {
            sim::clock().schedule_hardware(static_cast<sim::Nanos>(a.seconds * 1e9), 0, &fire_action, &a,
                                           "test action");
        }
        const auto period = static_cast<sim::Nanos>(sample_period_ * 1e9);
        sim::clock().schedule_hardware(sim::clock().now(), period, &take_sample, this, "test probe");
    }

    TempDir dir_;
    std::vector<Action> actions_;
    std::vector<MeasurementSample> samples_;
    double sample_period_ = 0.01;
    bool armed_ = false;
};

// The sample at (or just after) `seconds`.
inline const MeasurementSample& sample_at(const std::vector<MeasurementSample>& samples, double seconds) {
    for (const MeasurementSample& s : samples) {
        if (s.seconds >= seconds - 1e-9) {
            return s;
        }
    }
    return samples.back();
}

} // namespace tlq::test
