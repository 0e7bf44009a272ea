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
#          Each test program runs once per seed with its tests of the subset; a failure names its
#          seed, its tests and the command that runs one alone.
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
# Tests that fix their own seeds, do not run the firmware's threads or build the board's firmware
# gain nothing from a seed; the CI subset also leaves out its longest scenario.
exclude='^(Kernel\.ExplorationIsTheSameForASeed|BootHarnessTest\.ASpinOnRam|target_tool)'
[ -n "$subset" ] && exclude='^(Kernel\.ExplorationIsTheSameForASeed|BootHarnessTest\.ASpinOnRam|target_tool|MeasurementSystem\.EveryFault)'
listed() {
    ctest --test-dir "$1" -N -R "$subset" -E "$exclude" | sed -n 's/^ *Test *#[0-9]*: //p' | sort
}
if [ -n "$subset" ]; then
    # Only the test programs that hold a suite of the subset (found in their sources) and what
    # they need: the rest of the tree is built and tested by the other builds of scripts/test.sh.
    found=$(python3 scripts/test-programs.py build/explore "$subset")
    [ -n "$found" ] || { echo "exploration: no test program holds the subset"; exit 1; }
    mapfile -t programs <<<"$found"
    echo "exploration programs: ${programs[*]}"
    cmake --build build/explore -j "$jobs" --target "${programs[@]}"
    # A test of the subset that the sanitizer build (when there) lists and this one does not lives
    # in a program the search missed: then everything is built.
    if [ -f build/asan/CTestTestfile.cmake ] &&
        [ -n "$(comm -23 <(listed build/asan) <(listed build/explore))" ]; then
        echo "exploration: the sanitizer build lists tests of the subset in other programs; building all"
        cmake --build build/explore -j "$jobs"
    fi
else
    cmake --build build/explore -j "$jobs"
fi
if [ -n "$subset" ]; then
    # Each test program once per seed with its tests of the subset (scripts/explore-run.py).
    python3 scripts/explore-run.py build/explore "$subset" "$exclude" "$seeds" "$first" "$jobs"
    exit
fi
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
