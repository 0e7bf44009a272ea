#!/usr/bin/env bash
# Builds a benchmark program optimised as the simulator that scripts/sim.sh runs (Release) and runs
# it on one core. Figures move with what else the machine runs: compare on a quiet machine, or run
# two binaries back to back.
#
# Usage: scripts/bench.sh PROGRAM [benchmark options], e.g.
#   scripts/bench.sh firmware_speed_bench --benchmark_filter=BM_LoggingUnitWithTheDoorLine
# TLQ_BENCH_CPU=N picks the core (default: the last one).
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:?a benchmark program, e.g. firmware_speed_bench or gui_bench}
shift
scripts/deps.sh build
cmake -S . -B build/release-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTLQ_BUILD_TESTS=OFF -DTLQ_BUILD_BENCH=ON >/dev/null
cmake --build build/release-bench -j "${TLQ_JOBS:-$(nproc)}" --target "$program"
binary=$(find build/release-bench/bench -type f -name "$program" -perm -u+x | head -n 1)
[ -n "$binary" ] || { echo "no benchmark program $program" >&2; exit 2; }
cpu=${TLQ_BENCH_CPU:-$(($(nproc) - 1))}
exec taskset -c "$cpu" "$binary" "$@"
