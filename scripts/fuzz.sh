#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and fuzzes the chosen ones for a time, TLQ_JOBS of them at
# once (default: every core).
# Usage: scripts/fuzz.sh [seconds per target (600)] [target...]
#        scripts/fuzz.sh --ci   what scripts/test.sh runs: clang builds every target and compiles
#                               the rest of the tree for its diagnostics (scripts/clang-check.py),
#                               and each target runs 5 seconds from its seed corpus.
# Each target starts from its committed seed corpus (fuzz/<suite>/corpus/<target>) and keeps what it
# finds in build/clang/fuzz-runs/corpus/<target> (a fresh folder for each --ci run); crashes land in
# build/clang/fuzz-runs/artifacts/, the figures of each run in build/clang/fuzz-runs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
ci=0
if [ "${1:-}" = --ci ]; then
    ci=1
    shift
    set -- 5
fi
seconds=${1:-600}
shift || true
jobs=${TLQ_JOBS:-$(nproc)}
out=build/clang/fuzz-runs
scripts/deps.sh all
# The test programs are compiled here for clang's diagnostics; they run in the other builds, so
# their own code is not optimised (their precompiled header is made with these flags).
CC=clang CXX=clang++ cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLQ_FUZZ=ON "-DTLQ_TEST_CODE_FLAGS=-O0;-g1" >/dev/null
if [ $# -eq 0 ]; then
    mapfile -t targets < <(find fuzz -name '*_fuzz.cpp' -exec basename {} .cpp \; | sort)
else
    targets=("$@")
fi
if [ $ci -eq 1 ]; then
    # The fuzz targets are built; every other unit of the tree is compiled for clang's diagnostics
    # only (the sanitizer build compiles, links and runs it with GCC).
    cmake --build build/clang -j "$jobs" --target "${targets[@]}" tlq_test_pch
    python3 scripts/clang-check.py build/clang "$jobs" "${targets[@]}" tlq_test_pch
else
    cmake --build build/clang -j "$jobs" --target "${targets[@]}"
fi
mkdir -p "$out/artifacts" "$out/corpus"
run() {
    local t=$1 seeds work exe
    seeds=$(dirname "$(find fuzz -name "$t.cpp" | head -1)")/corpus/$t
    if [ $ci -eq 1 ]; then
        work=$(mktemp -d "$out/ci-corpus.XXXXXX")
    else
        work=$out/corpus/$t
        mkdir -p "$work"
    fi
    exe=$(find build/clang/fuzz -type f -name "$t" -perm -u+x | head -1)
    local status=0
    "$exe" "$work" "$seeds" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$out/artifacts/$t-" -print_final_stats=1 >"$out/$t.log" 2>&1 || status=$?
    [ $ci -eq 1 ] && rm -rf "$work"
    return $status
}
pids=()
names=()
status=0
report() {
    local i=$1
    if ! wait "${pids[$i]}"; then
        echo "${names[$i]}: FAILED (see $out/${names[$i]}.log)"
        status=1
    fi
    grep -E "stat::number_of_executed_units|cov: .* ft: |Done" "$out/${names[$i]}.log" | tail -n 3 |
        sed "s/^/${names[$i]}: /" || true
}
done_up_to=0
for t in "${targets[@]}"; do
    if [ ${#pids[@]} -ge $((done_up_to + jobs)) ]; then
        report $done_up_to
        done_up_to=$((done_up_to + 1))
    fi
    run "$t" &
    pids+=($!)
    names+=("$t")
done
for ((i = done_up_to; i < ${#pids[@]}; ++i)); do
    report $i
done
[ $status -eq 0 ] && echo "fuzz: ${#targets[@]} targets ran ${seconds} s each without a finding"
exit $status
