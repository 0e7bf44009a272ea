#!/usr/bin/env bash
# The closed loop in the simulated chamber: a cold chamber at 22 degC ambient heated to the
# default set point with the factory gains, a 60-second door opening at 3 h, then one more hour.
# Writes the simulator's trace, its figures and a plot to OUT (default build/closed-loop):
#   trace.csv, figures.txt, closed-loop.png
# Usage: scripts/closed-loop.sh [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/closed-loop}
scripts/deps.sh all >/dev/null
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTLQ_BUILD_TESTS=OFF -DTLQ_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target tlq-sim
rm -rf "$out/data"
mkdir -p "$out"
build/release/sim/program/tlq-sim --data "$out/data" --sd-card none --quiet --ambient 22 \
    --run-for 4h --door-open 3h+60s --trace "$out/trace.csv"
awk -v door_at=10800 -v door_for=60 -v band_from=3600 -v band_to=10800 -v tol=0.1 \
    -f tools/trace/closed_loop_figures.awk "$out/trace.csv" | tee "$out/figures.txt"
gnuplot -e "trace='$out/trace.csv'; out='$out/closed-loop.png'; title='Cold chamber at 22 degC to 37.0 degC, factory gains, door open 60 s at 3 h'" \
    tools/trace/plot_trace.gp
echo "plot: $out/closed-loop.png"
