// Speed of the simulator with the whole firmware: virtual seconds per wall second of a boot
// running the start-up and every thread, the 1 ms interrupt driving the heater pin included; and
// of the running unit logging on a commissioned card with the door sensor's frames on the door
// line and the door opened now and then.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/AppVariables.h"
#include "sdcard/SdCardService.h"
#include "sim/board/board.h"
#include "sim/board/firmware_boot.h"
#include "sim/core/boot_harness.h"
#include "sim/devices/sd_card_image.h"
#include "tests/support/sd_card_images.h"
#include "tests/support/temp_dir.h"

namespace {

void BM_FirmwareVirtualSecondsPerWallSecond(benchmark::State& state) {
    const sim::Nanos run_for = static_cast<sim::Nanos>(state.range(0)) * sim::kSecond;
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    sim::BootHarness harness{64 * 1024};
    static sim::Nanos g_run_for = 0;
    g_run_for = run_for;
    for (auto _ : state) {
        const sim::BootResult r = harness.boot(sim::ResetKind::PowerOn, [] {
            sim::FirmwareRun run;
            run.run_for = g_run_for;
            sim::run_firmware(sim::ResetKind::PowerOn, run);
        });
        if (r.end != sim::BootEnd::Deadline) {
            state.SkipWithError("the boot did not reach its end time");
            return;
        }
    }
    state.counters["virtual_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FirmwareVirtualSecondsPerWallSecond)
    ->Arg(3600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The unit as it runs for days: start-up complete, a "Strt" record a minute stored on the card,
// the door sensor's frames (25 a second) and an opening of the door every hour, the NV RAM written
// every second. Each iteration is a boot of `range(0)` virtual seconds that continues the world's
// time of the one before; the first boot (the data folder's files made) is not timed.
void BM_LoggingUnitWithTheDoorLine(benchmark::State& state) {
    const sim::Nanos run_for = static_cast<sim::Nanos>(state.range(0)) * sim::kSecond;
    tlq::test::TempDir dir;
    sim::BoardConfig& config = sim::board().config();
    config.data_dir = dir.path();
    config.world_time_at_power_on = 0;
    const std::string card = dir.file("card.img");
    std::string error;
    if (!sim::create_sd_image(card, sim::kSdMinStoreSectors, tlq::test::sd_card_properties(1), error) ||
        !tlq::test::commission_sd_image(card, sim::kSdMinStoreSectors)) {
        state.SkipWithError("cannot make the card");
        return;
    }
    config.sd_card_image = card;
    sim::BootHarness harness{64 * 1024};
    static sim::Nanos g_run_for;
    g_run_for = 60 * sim::kSecond;
    const auto boot = [&harness, &config]() {
        std::vector<sim::DoorOpening>& plan = sim::board().chamber().door_plan();
        plan.clear();
        for (sim::Nanos t = 1800 * sim::kSecond; t < g_run_for; t += 3600 * sim::kSecond) {
            plan.push_back(
                {config.world_time_at_power_on + t, config.world_time_at_power_on + t + 90 * sim::kSecond});
        }
        const sim::BootResult r = harness.boot(sim::ResetKind::PowerOn, [] {
            sim::FirmwareRun run;
            run.run_for = g_run_for;
            run.at_end = [] {
                const std::uint32_t stored = gSdLogRecordsCompleted - gSdLogRecordsDropped;
                sim::boot_report(&stored, sizeof(stored));
            };
            sim::run_firmware(sim::ResetKind::PowerOn, run);
        });
        config.world_time_at_power_on += r.virtual_time;
        std::uint32_t stored = 0;
        if (harness.report().size() == sizeof(stored)) {
            std::memcpy(&stored, harness.report().data(), sizeof(stored));
        }
        return r.end == sim::BootEnd::Deadline ? stored : 0u;
    };
    boot();
    g_run_for = run_for;
    std::uint64_t stored = 0;
    for (auto _ : state) {
        const std::uint32_t n = boot();
        if (n == 0) {
            state.SkipWithError("the boot did not reach its end time or stored nothing");
            break;
        }
        stored += n;
    }
    config.sd_card_image.clear();
    sim::board().chamber().door_plan().clear();
    state.counters["virtual_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["records_per_boot"] =
        static_cast<double>(stored) / static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}
BENCHMARK(BM_LoggingUnitWithTheDoorLine)
    ->Arg(6 * 3600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

} // namespace
