#!/usr/bin/env bash
# The closed loop in the simulated chamber with the factory gains: every measurement path at
# ambients 10, 22 and 30 degC and set points 25, 37, 50 and 70 degC, each a cold start held for
# two hours, a 60-second door opening at 4 h and two more hours (bench/measurement/closed_loop_sweep).
# Writes to OUT (default build/closed-loop):
#   runs.txt          the figures of every run, one line each
#   matrix.md         the figures as a table
#   trace-*.csv       the traces of the 37 degC runs
#   closed-loop-37c.png           the 37 degC run at 22 degC ambient (ADS1248 on port pins)
#   closed-loop-37c-ambients.png  the 37 degC runs at the three ambients, and the LM73 at 10 degC
# With --docs the two plots are also copied to docs/images/.
# Usage: scripts/closed-loop.sh [OUT] [--docs]
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/closed-loop
docs=0
for arg in "$@"; do
    case "$arg" in
    --docs) docs=1 ;;
    *) out=$arg ;;
    esac
done
scripts/deps.sh all >/dev/null
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTLQ_BUILD_TESTS=OFF -DTLQ_BUILD_BENCH=ON >/dev/null
cmake --build build/release --target closed_loop_sweep
sweep=build/release/bench/measurement/closed_loop_sweep
mkdir -p "$out"
rm -f "$out"/trace-*.csv
paths="ads1248-pins max31865-pins ads1248-bridge max31865-bridge lm73"
for p in $paths; do
    for a in 10 22 30; do
        for s in 25 37 50 70; do
            echo "$p $a $s"
        done
    done
done | xargs -P "$(nproc)" -n 3 sh -c '
    trace=""
    if [ "$2" = 37 ]; then trace="--trace '"$out"'/trace-$0-$1.csv"; fi
    exec '"$sweep"' --path "$0" --ambient "$1" --set-point "$2" $trace' >"$out/runs.txt.unsorted"
# Sorted by path (in the order above), ambient and set point.
for p in $paths; do
    grep "^path=$p " "$out/runs.txt.unsorted" | sort -t= -k3,3n -k4,4n
done >"$out/runs.txt"
rm "$out/runs.txt.unsorted"
awk -f tools/trace/closed_loop_table.awk "$out/runs.txt" >"$out/matrix.md"
cat "$out/matrix.md"
gnuplot -e "trace='$out/trace-ads1248-pins-22.csv'; out='$out/closed-loop-37c.png'; title='Cold chamber at 22 degC to 37.0 degC, factory gains, door open 60 s at 4 h (ADS1248 on port pins)'" \
    tools/trace/plot_trace.gp
gnuplot -e "dir='$out'; out='$out/closed-loop-37c-ambients.png'" tools/trace/plot_ambients.gp
if [ "$docs" = 1 ]; then
    cp "$out/closed-loop-37c.png" "$out/closed-loop-37c-ambients.png" docs/images/
fi
echo "table: $out/matrix.md; plots: $out/closed-loop-37c.png, $out/closed-loop-37c-ambients.png"
