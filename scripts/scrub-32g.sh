#!/usr/bin/env bash
# The full-address read scrub of a 32 GiB card on the simulated unit, in virtual time: a sparse
# card image commissioned by tlq-sdcard, the scrub started through its RAM command word, and the
# figures of the scrub's status block printed at the end (about half a minute of wall time for
# about 33 minutes of virtual time). The image is sparse: it costs no disk until written.
# Usage: scripts/scrub-32g.sh [build folder (default build/dev)]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
if [ ! -x "$build/sim/program/tlq-sim" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "${TLQ_JOBS:-$(nproc)}" --target tlq-sim tlq-sdcard
fi
work=$(mktemp -d -p "${TMPDIR:-/tmp}")
trap 'rm -rf "$work"' EXIT
"$build/tools/sdcard/tlq-sdcard" create "$work/card.img" --size 32G --commission
s=gJrwFullAddressScrubStatus
out=$("$build/sim/program/tlq-sim" --data "$work/data" --sd-card "$work/card.img" --run-for 45m --quiet \
    --write gJrwFullAddressScrubCommand=0x4A534352@10s \
    --print "$s+0:u8,$s+4:u32,$s+8:u32,$s+16:u32,$s+20:u32,$s+36:u32,$s+40:u32,$s+44:u32,$s+48:u32,$s+64:u64,$s+80:u64,gSdLogRecordsCompleted,gSdLogRecordsDropped")
echo "$out"
v() { echo "$out" | sed -n "s/^$1=//p"; }
ticks=$(($(v "$s+44:u32") - $(v "$s+40:u32")))
sectors=$(v "$s+80:u64")
passes=$(((sectors + 1023) / 1024))
echo "state $(v "$s+0:u8") (2 passed), $sectors of $(v "$s+64:u64") sectors, $(v "$s+16:u32") reads, $(v "$s+20:u32") failed sectors"
echo "$passes passes in $ticks ticks ($((ticks / 100)) s virtual): $((ticks * 10 / passes)) ms a pass of 1024 sectors," \
    "longest slice $(v "$s+36:u32") tick(s); the Control Thread ran $(v "$s+48:u32") times meanwhile;" \
    "log records taken $(v gSdLogRecordsCompleted), dropped $(v gSdLogRecordsDropped)"
