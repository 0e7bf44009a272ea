#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and fuzzes the chosen ones, in parallel, for a time.
# Usage: scripts/fuzz.sh [seconds per target] [target...]
# Each target starts from its committed seed corpus (fuzz/<suite>/corpus/<target>) and keeps
# what it finds in build/fuzz/corpus/<target>; crashes land in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTLQ_FUZZ=ON -DTLQ_BUILD_TESTS=OFF -DTLQ_BUILD_BENCH=OFF >/dev/null
if [ $# -eq 0 ]; then
    mapfile -t targets < <(find fuzz -name '*_fuzz.cpp' -exec basename {} .cpp \; | sort)
else
    targets=("$@")
fi
cmake --build build/fuzz -j "$(nproc)" --target "${targets[@]}"
mkdir -p build/fuzz/artifacts
pids=()
for t in "${targets[@]}"; do
    seeds=$(dirname "$(find fuzz -name "$t.cpp" | head -1)")/corpus/$t
    work=build/fuzz/corpus/$t
    mkdir -p "$work"
    exe=$(find build/fuzz -type f -name "$t" -perm -u+x | head -1)
    "$exe" "$work" "$seeds" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix=build/fuzz/artifacts/"$t"- -print_final_stats=1 >"build/fuzz/$t.log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        echo "${targets[$i]}: FAILED (see build/fuzz/${targets[$i]}.log)"
        status=1
    fi
    grep -E "stat::number_of_executed_units|Done" "build/fuzz/${targets[$i]}.log" | sed "s/^/${targets[$i]}: /" || true
done
exit $status
