#!/usr/bin/env bash
# A unit of the earlier release 00.04.11, then updated to 00.05.00, from the command line: the
# earlier release erases (formats) a blank card and logs on it until the card is pulled, and its
# run's summary counts the records written to the hour files and those the pulled card (or the
# blank card before the format) did not take; the current release on the same
# unit recognises the card as a FAT card that needs initialization and changes nothing on it
# (the image stays the same byte for byte) until the initialization is confirmed, here through the
# initialization mailbox, after which the card holds a commissioned log store.
# Usage: update_to_current_test.sh BUILD_DIR
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
export PATH="/usr/sbin:/sbin:$PATH" MTOOLS_SKIP_CHECK=1 LC_ALL=C
work=$(mktemp -d "${TMPDIR:-/tmp}/tlq-update-XXXXXX")
trap 'rm -rf "$work"' EXIT
earlier=$build/sim/program/tlq-sim-00.04.11
current=$build/sim/program/tlq-sim
tool=$build/tools/sdcard/tlq-sdcard
fail() {
    echo "update_to_current_test: $*" >&2
    exit 1
}

"$tool" create "$work/card.img" --size 1G --serial 0x0411 >/dev/null
"$earlier" --data "$work/unit" --sd-card "$work/card.img" --run-for 20m --sd-remove 930s \
    --write gIsEraseAllLogRecords=1@20s --print gGenericProgressPercent,gSdCardFormatStatus >"$work/earlier.txt"
grep -q '^gGenericProgressPercent=1000$' "$work/earlier.txt" || fail "the earlier release did not format the card"
# The power records before the format and the minute records after the pull (15:30) went nowhere:
# 15 minute records written (01:00 to 15:00), 2 + 4 not.
grep -q "^  records   15 written to the card's hour files, 6 not written (card missing, pulled, full or not FAT), none dropped$" \
    "$work/earlier.txt" || fail "the run's summary does not count the records the card did not take: $(grep records "$work/earlier.txt")"
fsck.fat -n "$work/card.img" >/dev/null || fail "fsck.fat finds faults on the earlier release's card"
mdir -i "$work/card.img" -b ::/2026A | grep -q '\.kvg$' || fail "no hour files on the card"
before=$(sha256sum <"$work/card.img")

# The update: the same unit (data folder and card) runs the current release.
"$current" --data "$work/unit" --sd-card "$work/card.img" --run-for 5m --quiet \
    --print "gSdCardState,gSdCardDetectionStatus+0:u8,gJrwMediaStatus+0:u8,gJrwMediaStatus+80:u32" |
    tee "$work/current.txt"
grep -q '^gSdCardDetectionStatus+0:u8=4$' "$work/current.txt" || fail "the card is not reported as needing initialization"
grep -q '^gJrwMediaStatus+0:u8=1$' "$work/current.txt" || fail "the card is not recognised as a FAT card"
[ "$(sha256sum <"$work/card.img")" = "$before" ] || fail "the card changed without a confirmed initialization"

# Confirmed: the card is commissioned.
bash "$source_dir/tools/sdcard/initialize-by-mailbox.sh" "$build" "$work/unit" "$work/card.img" 4s 15s >/dev/null ||
    fail "the confirmed initialization did not commission the card"
"$tool" info "$work/card.img" | grep -q "records 1 to 1" || fail "the commissioned card does not hold its commissioning record"
echo "update_to_current_test: passed"
