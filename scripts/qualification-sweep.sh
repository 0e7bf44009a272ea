#!/usr/bin/env bash
# Runs the whole power-cut sweep of the qualification's journal and checkpoint commits (every
# data-flash operation of the checkpoint commit and of the saves after the controlled power cut,
# each cut and torn, each followed by a power-on), where CI checks a sample. Builds without
# sanitizers into build/sweep and runs shards of the sweep in parallel; prints the counts.
# Usage: scripts/qualification-sweep.sh [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-${TLQ_JOBS:-$(nproc)}}
scripts/deps.sh all
cmake -S . -B build/sweep -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/sweep -j "$jobs" --target qualification_sweep_tests
program=build/sweep/tests/qualification/qualification_sweep_tests
status=0
pids=()
for ((shard = 0; shard < jobs; ++shard)); do
    TLQ_QUALIFICATION_SWEEP=full TLQ_QUALIFICATION_SWEEP_SHARD=$shard/$jobs "$program" \
        >"build/sweep/qualification-sweep-$shard.log" 2>&1 &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
cat build/sweep/qualification-sweep-*.log | grep -oE '^[a-z ]+: [0-9]+ cut points checked' |
    awk -F': ' '{n[$1] += $2} END {for (p in n) print p ": " n[p] " cut points"}'
[ "$status" -eq 0 ] || { echo "failures: see build/sweep/qualification-sweep-*.log"; exit 1; }
