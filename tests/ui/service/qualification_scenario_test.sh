#!/usr/bin/env bash
# The full qualification run from the screens (docs/scenarios/qualification-489.txt) on a unit as
# delivered: the touches reach the dashboard, the unit holds at its power checkpoint, the power is
# cut as the dashboard asks, the home screen brings the dashboard back after the reboot and the run
# completes all ten steps. The same run stopped from its dashboard
# (docs/scenarios/qualification-489-stop.txt) ends stopped by the operator. Every picture of the
# two scenarios is taken.
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d -p "$build")
trap 'rm -rf "$work"' EXIT
# The scenario writes its pictures beside it, into ../images/qualification/.
mkdir -p "$work/scenarios" "$work/images/qualification"
cp "$source_dir/docs/scenarios/qualification-489.txt" "$source_dir/docs/scenarios/qualification-489-stop.txt" \
    "$work/scenarios/"
"$build/sim/program/tlq-sim" --data "$work/data" --run-for 100s --quiet \
    --scenario "$work/scenarios/qualification-489.txt" \
    --cut-power-when gJrwPowerCutDiagnosticStatus+0:u8=2+10s \
    --print gJrwSdQualificationStatus+16:u32,gJrwSdQualificationStatus+36:u32,gJrwSdQualificationStatus+40:u32,mJrwSdqDashboardActive \
    >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
expect() {
    grep -q -- "$1" "$work/out" || { echo "missing: $1"; cat "$work/out"; exit 1; }
}
expect 'gJrwPowerCutDiagnosticStatus+0:u8=2 seen at'
expect 'boot 1 ended by power cut'
expect 'boots=2'
# Complete, after the last step, every step's bit set (the bypassed endurance counts as done).
expect '^gJrwSdQualificationStatus+16:u32=6$'
expect '^gJrwSdQualificationStatus+36:u32=10$'
expect '^gJrwSdQualificationStatus+40:u32=1023$'
# The dashboard is on show at the end: the home screen brought it back after the reboot.
expect '^mJrwSdqDashboardActive=1$'
pictures=$(grep -c 'screenshot' "$work/scenarios/qualification-489.txt")
taken=$(find "$work/images/qualification" -name 'run-*.png' | wc -l)
[ "$taken" -eq "$pictures" ] || { echo "$taken of $pictures pictures taken"; exit 1; }

# The stopped run: blocked, stopped by the operator, no stop pending any more.
"$build/sim/program/tlq-sim" --data "$work/data-stop" --run-for 40s --quiet \
    --scenario "$work/scenarios/qualification-489-stop.txt" \
    --print gJrwSdQualificationStatus+16:u32,gJrwSdQualificationStatus+20:u32,mJrwSdqAbortPending \
    >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
expect '^gJrwSdQualificationStatus+16:u32=7$'
expect '^gJrwSdQualificationStatus+20:u32=21$'
expect '^mJrwSdqAbortPending=0$'
pictures=$(grep -c 'screenshot' "$work/scenarios/qualification-489-stop.txt")
taken=$(find "$work/images/qualification" -name 'stop-*.png' | wc -l)
[ "$taken" -eq "$pictures" ] || { echo "$taken of $pictures pictures of the stop taken"; exit 1; }
