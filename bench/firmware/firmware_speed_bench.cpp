// Speed of the simulator with the whole firmware: virtual seconds per wall second of a boot
// running the start-up and every thread, the 1 ms interrupt driving the heater pin included, and
// the display: the splash screen, then the home screen refreshing once a second (temperature,
// heater bar, and in the second case a clock with seconds, so that the display changes every
// second; counters: frames the display presented per virtual second, pixels drawn per frame); and
// of the running unit logging on a commissioned card with the door sensor's frames on the door
// line and the door opened now and then.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/AppVariables.h"
#include "core/KorvConfig.h"
#include "gx_api.h"
#include "sdcard/SdCardService.h"
#include "sim/board/board.h"
#include "sim/board/firmware_boot.h"
#include "sim/core/boot_harness.h"
#include "sim/devices/sd_card_image.h"
#include "synergy_gen/display_data.h"
#include "tests/support/sd_card_images.h"
#include "tests/support/temp_dir.h"

namespace {

sim::Nanos g_run_for = 0;
bool g_clock_with_seconds = false;

long long reported(const std::string& report, const std::string& key) {
    const auto at = report.find(key + "=");
    return at == std::string::npos ? 0 : std::stoll(report.substr(at + key.size() + 1));
}

void run_boot(benchmark::State& state, bool clock_with_seconds) {
    const sim::Nanos run_for = static_cast<sim::Nanos>(state.range(0)) * sim::kSecond;
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    sim::BootHarness harness{64 * 1024};
    g_run_for = run_for;
    g_clock_with_seconds = clock_with_seconds;
    long long frames = 0;
    long long pixels = 0;
    for (auto _ : state) {
        const sim::BootResult r = harness.boot(sim::ResetKind::PowerOn, [] {
            sim::FirmwareRun run;
            run.run_for = g_run_for;
            if (g_clock_with_seconds) {
                // The operator chose a clock with seconds on the home screen.
                run.each_second = [] {
                    gRamConfig.Ui_MainScreenTimeDisplayed = MAIN_TIME_DISPLAY_MMM_DD_HHMMSS_24;
                };
            }
            run.at_end = [] {
                GX_DRAW_STATISTICS s = {};
                gx_system_draw_statistics_get(&s);
                sim::boot_report("frames=" + std::to_string(g_sf_el_gx.p_ctrl->frames_shown) +
                                 "\npixels=" + std::to_string(s.pixels_written) + "\n");
            };
            sim::run_firmware(sim::ResetKind::PowerOn, run);
        });
        if (r.end != sim::BootEnd::Deadline) {
            state.SkipWithError("the boot did not reach its end time");
            return;
        }
        frames = reported(harness.report(), "frames");
        pixels = reported(harness.report(), "pixels");
    }
    state.counters["virtual_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["frames_per_virtual_s"] =
        static_cast<double>(frames) / static_cast<double>(state.range(0));
    state.counters["pixels_per_frame"] =
        frames > 0 ? static_cast<double>(pixels) / static_cast<double>(frames) : 0;
}

void BM_FirmwareVirtualSecondsPerWallSecond(benchmark::State& state) {
    run_boot(state, false);
}
BENCHMARK(BM_FirmwareVirtualSecondsPerWallSecond)
    ->Arg(3600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The unit as it runs for days: start-up complete, a "Strt" record a minute stored on the card,
// the door sensor's frames (25 a second) and an opening of the door every hour, the NV RAM written
// every second. Each iteration is a boot of `range(0)` virtual seconds that continues the world's
// time of the one before; the first boot (the data folder's files made) is not timed. A virtual day
// on the home screen, with the display drawn and dark (the simulator's --display off), shows what
// drawing costs.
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
    config.display_drawn = state.range(1) != 0;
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
    config.display_drawn = true;
    sim::board().chamber().door_plan().clear();
    state.counters["virtual_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["records_per_boot"] =
        static_cast<double>(stored) / static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}
BENCHMARK(BM_LoggingUnitWithTheDoorLine)
    ->ArgNames({"virtual_s", "display"})
    ->Args({86400, 1})
    ->Args({86400, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

void BM_FirmwareWithAClockShowingSeconds(benchmark::State& state) {
    run_boot(state, true);
}
BENCHMARK(BM_FirmwareWithAClockShowingSeconds)
    ->Arg(3600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

} // namespace
