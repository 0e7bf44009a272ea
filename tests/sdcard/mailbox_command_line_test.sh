#!/usr/bin/env bash
# The initialization mailbox driven from the command line: a blank card in a fresh simulated unit
# is commissioned by a mailbox publication that tlq-sim writes into RAM, and the card then holds
# the commissioning record and nothing else.
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/sdcard/tlq-sdcard" create "$work/card.img" --size min --serial 0x5151 >/dev/null
bash "$source_dir/tools/sdcard/initialize-by-mailbox.sh" "$build" "$work/data" "$work/card.img" 4s 10s
"$build/tools/sdcard/tlq-sdcard" info "$work/card.img" | grep -q "records 1 to 1"
