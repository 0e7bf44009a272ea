#!/usr/bin/env bash
# Every SD card diagnostic driven from the command line through its RAM command words
# (tools/sdcard/qualification-by-host.sh): each ends with the status the test host expects, the
# card is read back by the store's reader after each, and the full run continues after the power
# cut it asked for to its verdict.
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/sdcard/tlq-sdcard" create "$work/card.img" --size min --serial 0x5252 --commission >/dev/null
bash "$source_dir/tools/sdcard/qualification-by-host.sh" "$build" "$work/data" "$work/card.img" >"$work/out" 2>&1 ||
    { cat "$work/out"; exit 1; }
expect() {
    grep -qx -- "$1" "$work/out" || { echo "missing: $1"; cat "$work/out"; exit 1; }
}
section() { sed -n "/^== $1/,/^== /p" "$work/out"; }
# Lane diagnostic: passed, all ten tests.
section 1 | grep -qx 'gJrwLaneDiagnosticStatus+0:u8=2' || { cat "$work/out"; exit 1; }
expect 'gJrwLaneDiagnosticStatus+4:u32=1023'
# Readback: passed, no gap.
expect 'gJrwLaneDiagnosticStatus+176:u32=0'
# Scrub: passed over the whole card.
expect 'gJrwFullAddressScrubStatus+0:u8=2'
expect 'gJrwFullAddressScrubStatus+80:u64=860182'
# Power cut: held at boundary 3; after the cut the record is there, durable but unacknowledged.
expect 'gJrwPowerCutDiagnosticStatus+1:u8=3'
expect 'gJrwPowerCutDiagnosticStatus+64:u32=1'
# Wrap: passed, 16 records read back, the card in the qualification layout.
expect 'gJrwWrapDiagnosticStatus+0:u8=2'
expect 'gJrwWrapDiagnosticStatus+20:u32=16'
# Full run: complete after the recovery passed, all ten steps, evidence incomplete (no drive).
expect 'gJrwSdQualificationStatus+16:u32=6'
expect 'gJrwSdQualificationStatus+36:u32=10'
expect 'gJrwSdQualificationStatus+40:u32=1023'
expect 'gJrwSdQualificationStatus+88:u32=4'
expect 'gJrwPowerCutDiagnosticStatus+0:u8=6'
test "$(grep -c '^log store    OK' "$work/out")" -eq 4
grep -q 'qualification layout' "$work/out"
