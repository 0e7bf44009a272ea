#!/usr/bin/env bash
# The chart's columns built from the chart window after a history load of the card of 99 days
# (bench/chart/chart_columns_plot), drawn by gnuplot (bench/chart/plot_chart_columns.gp).
# Writes to OUT (default build/chart-plots):
#   day.csv door.csv sensor.csv gap.csv  the columns
#   chart-cache-day.png    one day at 24 h zoom
#   chart-cache-hours.png  three hours at 1 h zoom (one 5-second slot per column)
# With --docs the two plots are also copied to docs/images/.
# Usage: scripts/chart-plots.sh [OUT] [--docs]
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/chart-plots
docs=0
for arg in "$@"; do
    case "$arg" in
    --docs) docs=1 ;;
    *) out=$arg ;;
    esac
done
scripts/deps.sh all >/dev/null
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTLQ_BUILD_TESTS=OFF -DTLQ_BUILD_BENCH=ON >/dev/null
cmake --build build/release --target chart_columns_plot
mkdir -p "$out"
build/release/bench/chart/chart_columns_plot "$out"
gnuplot -e "dir='$out'; day_png='$out/chart-cache-day.png'; hours_png='$out/chart-cache-hours.png'" \
    bench/chart/plot_chart_columns.gp
if [ "$docs" = 1 ]; then
    cp "$out/chart-cache-day.png" "$out/chart-cache-hours.png" docs/images/
fi
echo "plots: $out/chart-cache-day.png, $out/chart-cache-hours.png"
