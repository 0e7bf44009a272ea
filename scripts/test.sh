#!/usr/bin/env bash
# Checks the formatting and the firmware's board build, then builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test, then runs the tests whose threads the schedule
# exploration moves under 20 seeds (scripts/explore.sh --ci); last clang builds the fuzz targets and
# compiles the rest of the tree for its diagnostics, and each target runs a few seconds from its
# seed corpus (scripts/fuzz.sh --ci).
# Each step ends with its time: wall clock and the CPU time of its processes.
set -euo pipefail
cd "$(dirname "$0")/.."
# Runs a step and prints its wall clock time and the CPU time (user + system) of its processes.
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
step() {
    local start=$SECONDS
    times >"$times_file" # `times` in this shell: in a subshell it counts only that one's children
    "$@"
    times >>"$times_file"
    awk -v step="$*" -v wall=$((SECONDS - start)) 'NR % 2 == 0 {
            split($1, u, /[ms]/); split($2, s, /[ms]/); t[NR] = u[1] * 60 + u[2] + s[1] * 60 + s[2] }
        END { printf "== %s: %d s wall, %d s CPU\n", step, wall, t[4] - t[2] + 0.5 }' "$times_file"
}
step scripts/deps.sh all
step scripts/format.sh --check
step scripts/target.sh
jobs=${TLQ_JOBS:-$(nproc)}
# The sanitizer build builds the benchmarks too; they run nowhere in CI.
step cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLQ_SANITIZE=ON -DTLQ_BUILD_BENCH=ON
step cmake --build build/asan -j "$jobs"
# Long tests first (tests/slow-tests.txt), unless this build folder has run its tests before.
costs=build/asan/Testing/Temporary/CTestCostData.txt
if [ ! -f "$costs" ]; then
    mkdir -p "$(dirname "$costs")"
    awk '!/^#/ && NF == 2 { print $1, 1, $2 }' tests/slow-tests.txt >"$costs"
fi
step ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600
step scripts/explore.sh --ci 20
step scripts/fuzz.sh --ci
