// Speed of the simulator with the whole firmware: virtual seconds per wall second of a boot
// running the start-up and every thread, the 1 ms interrupt driving the heater pin included.
#include <benchmark/benchmark.h>

#include "sim/board/board.h"
#include "sim/board/firmware_boot.h"
#include "sim/core/boot_harness.h"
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

} // namespace
