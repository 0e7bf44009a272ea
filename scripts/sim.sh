#!/usr/bin/env bash
# Builds the simulator and runs it with its defaults (data folder ./sim-data). Extra arguments go
# to tlq-sim, for example: scripts/sim.sh --run-for 2h --print gCurrentMainTemp
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTLQ_BUILD_TESTS=OFF -DTLQ_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target tlq-sim tlq-sdcard
exec build/release/sim/program/tlq-sim "$@"
