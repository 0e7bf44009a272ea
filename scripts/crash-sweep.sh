#!/usr/bin/env bash
# Runs the log store's whole power-cut sweep: every cut point of every scenario, where CI checks
# a fixed sample. Builds without sanitizers into build/sweep and runs the scenario parts in
# parallel; prints each part's count and the total.
# Usage: scripts/crash-sweep.sh [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
scripts/deps.sh all
cmake -S . -B build/sweep -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/sweep -j "$jobs" --target store_crash_sweep
log=build/sweep/crash-sweep.log
TLQ_CRASH_SWEEP=full ctest --test-dir build/sweep -R 'CrashSweep' -j "$jobs" --output-on-failure -V >"$log" 2>&1 &&
    status=0 || status=$?
grep -oE '[A-Za-z]+ part [0-9]+/[0-9]+: .*opened' "$log" | sort
grep -oE '[0-9]+ cut points checked' "$log" | awk '{n += $1} END {print n " cut points in all"}'
[ "$status" -eq 0 ] || { echo "failures: see $log"; exit "$status"; }
