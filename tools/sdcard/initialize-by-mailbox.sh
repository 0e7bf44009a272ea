#!/usr/bin/env bash
# Initializes the SD card of a simulated unit through its initialization mailbox, as a test host
# does: a dry run on a copy of the unit reads the boot-session witness (the simulation is
# deterministic, so the real run's boot has the same one), tlq-sdcard builds the mailbox
# publication for the card and that witness, and the real run writes it into RAM at AT.
# Prints the acknowledgement and the status block; fails unless the card ended commissioned.
# Usage: initialize-by-mailbox.sh BUILD_DIR DATA_DIR CARD_IMAGE [AT [RUN_FOR]]
set -euo pipefail
build=$1
data=$2
card=$3
at=${4:-5s}
run_for=${5:-15s}
sim=$build/sim/program/tlq-sim
tool=$build/tools/sdcard/tlq-sdcard
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$data"
cp -a "$data" "$work/data"
cp --sparse=always "$card" "$work/card.img"
cp "$card.cid" "$work/card.img.cid"
witness=$("$sim" --data "$work/data" --sd-card "$work/card.img" --run-for "$at" --quiet \
    --print gSdCardBootSessionWitness | sed -n 's/^gSdCardBootSessionWitness=//p')
"$tool" mailbox "$card" "$work/mailbox.bin" --witness "$witness" --sequence 1
"$sim" --data "$data" --sd-card "$card" --run-for "$run_for" --quiet \
    --write-bytes "gJrwInitializationCommandMailbox@$at=$work/mailbox.bin" \
    --print "gSdCardState,gJrwInitializationCommandAcknowledgement+12:u32,gJrwInitializationCommandAcknowledgement+28:u32,gJrwInitializationStatus+8:u32,gJrwInitializationStatus+144:u32" |
    tee "$work/out.txt"
grep -q '^gJrwInitializationStatus+8:u32=3$' "$work/out.txt"
