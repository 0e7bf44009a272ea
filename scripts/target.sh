#!/usr/bin/env bash
# Builds the firmware alone for the board (Cortex-M4F, arm-none-eabi) and checks that it fits:
# no heap or exception machinery, memory use within the part's memories, every thread's worst-case
# stack within its size. Fails when it does not. Report: build/target/target-report.txt
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh all
cmake -S . -B build/target -G Ninja --toolchain cmake/arm-none-eabi.cmake >/dev/null
cmake --build build/target -j "${TLQ_JOBS:-$(nproc)}"
