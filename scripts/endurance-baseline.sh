#!/usr/bin/env bash
# The endurance baseline run of 129,600 records on the simulated unit, in virtual time: a test host
# starts it through the API table on a commissioned card and follows it to its end; the figures of
# each checkpoint (records, virtual time, block writes per record) and of the run are printed.
# About half a minute of wall time for about 25 minutes of virtual time. CI runs a sample of it
# (the ctest qualification_endurance_run, held at the first checkpoint).
# Usage: scripts/endurance-baseline.sh [build folder (default build/dev)]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
if [ ! -x "$build/tests/qualification/qualification_endurance_run" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "${TLQ_JOBS:-$(nproc)}" --target qualification_endurance_run
fi
TLQ_ENDURANCE_FULL=1 "$build/tests/qualification/qualification_endurance_run" | grep -E '^(checkpoint|run:|blocks|\[  )'
