// Cost of the chamber measurement in the simulation: the chamber model alone under a heater duty
// and sensor reads, and the whole firmware with each sensor path live, in virtual seconds per
// wall second.
#include <benchmark/benchmark.h>

#include <string>

#include "sim/board/board.h"
#include "sim/board/firmware_boot.h"
#include "sim/core/boot_harness.h"
#include "tests/support/temp_dir.h"

namespace {

// One virtual hour of a 1 s heater cycle with 300 ms on, and a sensor read every 160 ms.
void BM_ChamberModel(benchmark::State& state) {
    sim::IoPorts ports;
    sim::Chamber chamber;
    for (auto _ : state) {
        sim::clock().reset();
        ports.power_on();
        chamber.reset(22.0);
        chamber.power_on(ports, 0, "");
        double sum = 0;
        for (int s = 0; s < 3600; ++s) {
            const sim::Nanos base = static_cast<sim::Nanos>(s) * sim::kSecond;
            sim::clock().advance_to(base);
            ports.write(sim::kPinHeater, true);
            for (int r = 0; r < 7; ++r) {
                sim::clock().advance_to(base + static_cast<sim::Nanos>(r) * 160 * sim::kMillisecond);
                sum += chamber.sensor_temperature();
                if (r == 2) {
                    ports.write(sim::kPinHeater, false);
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["virtual_s_per_wall_s"] =
        benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChamberModel)->Unit(benchmark::kMillisecond);

// The firmware for ten virtual minutes per boot (each boot is a child process: wall time) on a board: 0 port
// pins with an ADS1248, 1 port pins with a MAX31865, 2 the LM73, 3 the bridge with an ADS1248.
void BM_FirmwareWithMeasurement(benchmark::State& state) {
    const int board = static_cast<int>(state.range(0));
    tlq::test::TempDir dir;
    sim::BoardConfig& config = sim::board().config();
    config.data_dir = dir.path();
    config.hardware_version = board >= 2 ? 1 : 0;
    sim::board().sensors().fit() = sim::SensorFit{
        board == 1 ? sim::ConverterChip::Max31865 : sim::ConverterChip::Ads1248, board == 3 ? -1 : 0x48};
    constexpr double kSeconds = 600;
    sim::BootHarness harness;
    for (auto _ : state) {
        harness.boot(sim::ResetKind::PowerOn, [] {
            sim::FirmwareRun run;
            run.run_for = static_cast<sim::Nanos>(kSeconds) * sim::kSecond;
            sim::run_firmware(sim::ResetKind::PowerOn, run);
        });
    }
    state.counters["virtual_s_per_wall_s"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FirmwareWithMeasurement)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

} // namespace
