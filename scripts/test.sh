#!/usr/bin/env bash
# Checks the formatting and the firmware's board build, then builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test, then runs the tests whose threads the schedule
# exploration moves under 20 seeds (scripts/explore.sh --ci); last clang builds the whole tree and
# the fuzz targets, and each target runs a few seconds from its seed corpus (scripts/fuzz.sh --ci).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh all
scripts/format.sh --check
scripts/target.sh
jobs=${TLQ_JOBS:-$(nproc)}
# The benchmarks are built by the clang build below; they run nowhere in CI.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLQ_SANITIZE=ON -DTLQ_BUILD_BENCH=OFF
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600
scripts/explore.sh --ci 20
scripts/fuzz.sh --ci
