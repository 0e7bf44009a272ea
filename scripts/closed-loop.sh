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
#
# With --door, the door table instead (default OUT build/closed-loop-door): ADS1248 on port pins,
# rooms 18 and 28 degC, set points 30, 37 and 45 degC, heaters of 150, 250 and 350 W, each a cold
# start held for three hours, the door open for 1, 3, 10 or 30 minutes, three hours more; 72 runs,
# about 2 minutes on three cores. Writes runs.txt, matrix.md and trace-37-18-600.csv (250 W). With
# --before DIR (the OUT of a run of an earlier firmware, made with --sweep pointing at that build's
# closed_loop_sweep), the table shows "before -> now" and door-37c-10min.png plots both traces;
# --docs copies the plot to docs/images/.
# Usage: scripts/closed-loop.sh [OUT] [--docs]
#        scripts/closed-loop.sh --door [OUT] [--before DIR] [--sweep PROGRAM] [--docs]
set -euo pipefail
cd "$(dirname "$0")/.."
out=""
docs=0
door=0
before=""
sweep=""
while [ $# -gt 0 ]; do
    case "$1" in
    --docs) docs=1 ;;
    --door) door=1 ;;
    --before) before=$2; shift ;;
    --sweep) sweep=$2; shift ;;
    *) out=$1 ;;
    esac
    shift
done
if [ -z "$sweep" ]; then
    scripts/deps.sh all >/dev/null
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTLQ_BUILD_TESTS=OFF -DTLQ_BUILD_BENCH=ON >/dev/null
    cmake --build build/release --target closed_loop_sweep
    sweep=build/release/bench/measurement/closed_loop_sweep
fi

if [ "$door" = 1 ]; then
    out=${out:-build/closed-loop-door}
    mkdir -p "$out"
    for a in 18 28; do
        for s in 30 37 45; do
            for d in 60 180 600 1800; do
                for w in 150 250 350; do
                    echo "$a $s $d $w"
                done
            done
        done
    done | xargs -P "${TLQ_JOBS:-3}" -n 4 sh -c '
        trace=""
        if [ "$0 $1 $2 $3" = "18 37 600 250" ]; then trace="--trace '"$out"'/trace-37-18-600.csv"; fi
        exec '"$sweep"' --path ads1248-pins --ambient "$0" --set-point "$1" --door-for "$2" --heater-w "$3" $trace' \
        >"$out/runs.txt.unsorted"
    sort -t= -k3,3n -k4,4n -k6,6n -k5,5n "$out/runs.txt.unsorted" >"$out/runs.txt"
    rm "$out/runs.txt.unsorted"
    if [ -n "$before" ]; then
        awk -v before="$before/runs.txt" -f tools/trace/door_table.awk "$out/runs.txt" >"$out/matrix.md"
        gnuplot -e "before='$before/trace-37-18-600.csv'; after='$out/trace-37-18-600.csv'; door_at=10800; out='$out/door-37c-10min.png'; title='Door open 10 min at 37.0 degC in an 18 degC room, 250 W heater: before (red) and after (blue) the limit of the heater while the door is open'" \
            tools/trace/plot_door.gp
        if [ "$docs" = 1 ]; then
            cp "$out/door-37c-10min.png" docs/images/
        fi
    else
        awk -f tools/trace/door_table.awk "$out/runs.txt" >"$out/matrix.md"
    fi
    cat "$out/matrix.md"
    echo "table: $out/matrix.md"
    exit 0
fi

out=${out:-build/closed-loop}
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
