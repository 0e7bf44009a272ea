#!/usr/bin/env bash
# Builds the simulator and runs it with its defaults (data folder ./sim-data). Extra arguments go
# to tlq-sim, for example: scripts/sim.sh --run-for 2h --print gCurrentMainTemp
# With --release 00.04.11 first, the earlier release's firmware runs (tlq-sim-00.04.11).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTLQ_BUILD_TESTS=OFF -DTLQ_BUILD_BENCH=OFF >/dev/null
program=tlq-sim
if [ "${1:-}" = --release ] && [ "${2:-}" != 00.05.00 ]; then
    program=tlq-sim-${2:?--release needs a release, e.g. 00.04.11}
    shift 2
elif [ "${1:-}" = --release ]; then
    shift 2
fi
cmake --build build/release --target "$program" tlq-sdcard tlq-soundclips
exec "build/release/sim/program/$program" "$@"
