#!/usr/bin/env bash
# Runs the tests under the seeded schedule exploration (docs/ARCHITECTURE.md, "Schedule
# exploration"): the firmware is built instrumented in build/explore, and the tests run once per
# seed, with TLQ_EXPLORE_SEED set to each seed in turn. A failure names its seed; run it again with
#   TLQ_EXPLORE_SEED=<seed> build/explore/tests/<suite>/<program> --gtest_filter=<test>
#
# Usage: scripts/explore.sh [--ci] [seeds (20)] [first seed (1)]
#   --ci   the tests whose threads the exploration moves (publications between threads, start-up,
#          the 1 ms timebase, control, background thread, clock, SD log queue and status blocks,
#          the chart and export threads, the touch path, kernel, the service screens' stores seen at
#          the store), each publication scenario with one seed per run: what scripts/test.sh runs.
#   else   the whole suite, each publication scenario with eight seeds per run (nightly).
set -euo pipefail
cd "$(dirname "$0")/.."
subset=""
if [ "${1:-}" = --ci ]; then
    subset='^(00\.04\.11:)?(Publications|EarlierPublications|Kernel|BootHarnessTest|Startup|MsTimer|ControllerSystem|PeriodicLog|Misc[A-Za-z]*|LogQueue|RtcFirmwareTest|CalibrationPulses|SdCardSlot|ConfigLoader|ConfigStore|MeasurementSystem|StatusPublication|ExportThreads|TouchPath|MessageFramework|ServiceStoreOrder)\.'
    export TLQ_EXPLORE_SEEDS=1
    shift
fi
seeds=${1:-20}
first=${2:-1}
scripts/deps.sh build
jobs=${TLQ_JOBS:-$(nproc)}
cmake -S . -B build/explore -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLQ_EXPLORE=ON -DTLQ_BUILD_BENCH=OFF >/dev/null
cmake --build build/explore -j "$jobs"
# Tests that fix their own seeds, do not run the firmware's threads or build the board's firmware
# gain nothing from a seed; the CI subset also leaves out its longest scenario.
exclude='^(Kernel\.ExplorationIsTheSameForASeed|BootHarnessTest\.ASpinOnRam|target_tool)'
[ -n "$subset" ] && exclude='^(Kernel\.ExplorationIsTheSameForASeed|BootHarnessTest\.ASpinOnRam|target_tool|MeasurementSystem\.EveryFault)'
failed=()
for ((seed = first; seed < first + seeds; ++seed)); do
    echo "exploration seed $seed"
    if ! TLQ_EXPLORE_SEED=$seed ctest --test-dir build/explore -j "$jobs" --timeout 900 --output-on-failure \
        ${subset:+-R "$subset"} -E "$exclude" >"build/explore/seed-$seed.log" 2>&1; then
        failed+=("$seed")
        grep -E "^[[:space:]]+[0-9]+ - " "build/explore/seed-$seed.log" || true
    fi
    tail -n 1 "build/explore/seed-$seed.log"
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "exploration failed under seeds: ${failed[*]} (logs: build/explore/seed-<seed>.log)"
    exit 1
fi
echo "exploration: $seeds seeds from $first passed"
