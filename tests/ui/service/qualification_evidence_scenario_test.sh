#!/usr/bin/env bash
# The full qualification run from the screens with the endurance run and USB evidence
# (docs/scenarios/qualification-489-evidence.txt): a blank FAT32 drive in the USB socket, the run
# chosen and started by touches, the controlled power cut, the endurance run, the verdict; then the
# drive as a host reads it: each evidence file's sha256sum equals MANIFEST.JSON, DONE.OK holds the
# manifest's digest, the summary and the run index carry the verdict. Every picture is taken.
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d -p "$build")
trap 'rm -rf "$work"' EXIT
export MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null LC_ALL=C TMPDIR=$work
# The scenario writes its pictures beside it, into ../images/qualification/.
mkdir -p "$work/scenarios" "$work/images/qualification"
cp "$source_dir/docs/scenarios/qualification-489-evidence.txt" "$work/scenarios/"
mkfs.fat -F 32 -C "$work/drive.img" 65536 >/dev/null
# The verdict comes at about 1,790 s (the scenario's last pictures are timed for it); on the
# schedule exploration's slowest CPU most of the endurance run's work units take a tick more and it
# comes at about 2,760 s. The unit then stays on the dashboard until the run's end.
"$build/sim/program/tlq-sim" --data "$work/data" --run-for 3600s --quiet --usb-drive "$work/drive.img" \
    --scenario "$work/scenarios/qualification-489-evidence.txt" \
    --cut-power-when gJrwPowerCutDiagnosticStatus+0:u8=2+10s \
    --print gJrwSdQualificationStatus+16:u32,gJrwSdQualificationStatus+36:u32,gJrwSdQualificationStatus+40:u32,gJrwSdQualificationStatus+20:u32,gJrwSdQualificationStatus+80:u32,gJrwSdQualificationStatus+84:u32,gJrwSdQualificationStatus+88:u32,mJrwSdqDashboardActive \
    >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
expect() {
    grep -q -- "$2" "$1" || { echo "missing in $(basename "$1"): $2"; cat "$1"; exit 1; }
}
expect "$work/out" 'boot 1 ended by power cut'
expect "$work/out" 'boots=2'
# Complete after the tenth step with no reason, every step's bit set, the endurance run and USB
# evidence chosen on the screens (session flags 3), the evidence complete (5) and the run's
# disposition with it (3).
expect "$work/out" '^gJrwSdQualificationStatus+16:u32=6$'
expect "$work/out" '^gJrwSdQualificationStatus+36:u32=10$'
expect "$work/out" '^gJrwSdQualificationStatus+20:u32=0$'
expect "$work/out" '^gJrwSdQualificationStatus+40:u32=1023$'
expect "$work/out" '^gJrwSdQualificationStatus+80:u32=3$'
expect "$work/out" '^gJrwSdQualificationStatus+84:u32=5$'
expect "$work/out" '^gJrwSdQualificationStatus+88:u32=3$'
expect "$work/out" '^mJrwSdqDashboardActive=1$'
pictures=$(grep -c 'screenshot' "$work/scenarios/qualification-489-evidence.txt")
taken=$(find "$work/images/qualification" -name 'evidence-*.png' | wc -l)
[ "$taken" -eq "$pictures" ] || { echo "$taken of $pictures pictures taken"; exit 1; }

# The drive as a host reads it.
bash "$source_dir/tools/sdcard/evidence-check.sh" "$work/drive.img" >"$work/check" 2>&1 ||
    { cat "$work/check"; exit 1; }
expect "$work/check" '^SDQ[0-9A-F]\{8\}: evidence complete$'
folder=$(sed -n 's/^\(SDQ[0-9A-F]\{8\}\): evidence complete$/\1/p' "$work/check")
mcopy -n -i "$work/drive.img" "::/$folder/SUMMARY.TXT" "$work/summary"
mcopy -n -i "$work/drive.img" "::/RUNS.CSV" "$work/runs"
tr -d '\r' <"$work/summary" >"$work/summary.txt"
expect "$work/summary.txt" '^RESULT: PASS$'
expect "$work/summary.txt" '^Mode: FULL - service 487 included$'
expect "$work/summary.txt" "^Evidence folder: $folder\$"
expect "$work/summary.txt" '^CID continuity: MATCH$'
steps=$(grep -c '^ *[0-9]*\. 48[1-7] .* PASS$' "$work/summary.txt")
[ "$steps" -eq 10 ] || { echo "$steps of 10 steps PASS"; cat "$work/summary.txt"; exit 1; }
# One row for the run, though it was powered off and on: the reboot went on in the same folder.
rows=$(grep -c ",FULL_WITH_487,.*,$folder,SUMMARY.TXT,DONE.OK" "$work/runs")
[ "$rows" -eq 1 ] || { echo "$rows rows for the run"; cat "$work/runs"; exit 1; }
