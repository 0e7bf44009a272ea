#!/usr/bin/env bash
# Drives every SD card diagnostic of the unit through its RAM command words, as a test host or a
# debugger does, with tlq-sim --write, and prints the status blocks they leave (tlq-sim --print,
# fields by their offsets in src/qualification/*.h) and the card as the store's reader sees it
# (tlq-sdcard info) after each. Each tlq-sim run is a power cycle of the same unit (data folder).
#
#   1. lane diagnostic, readback, full-address scrub;
#   2. power-cut diagnostic armed at boundary 3 (the commit's final write): the unit holds, and the
#      run ends there: the power is off while it holds;
#   3. the recovery after that cut: the host writes the interrupted sequence and the boundary it
#      printed in 2, then the recover command;
#   4. the wrap diagnostic, which leaves the card in the qualification layout;
#   5. the full qualification run (service 489) by the host's start word: step 2 commissions the
#      card again, step 6 asks for the power cut (the simulation cuts where the unit holds,
#      --cut-power-when), the unit reboots and the run continues from its journal to its verdict.
#
# Usage: tools/sdcard/qualification-by-host.sh BUILD DATA CARD
#   BUILD  a build folder (tlq-sim and tlq-sdcard in it), DATA a data folder for the unit, CARD a
#   commissioned card image (tlq-sdcard create CARD --size min --commission).
set -euo pipefail
build=$1
data=$2
card=$3
sim="$build/sim/program/tlq-sim"
sdcard="$build/tools/sdcard/tlq-sdcard"
run() { "$sim" --data "$data" --sd-card "$card" --quiet "$@"; }
field() { echo "$1" | sed -n "s/^$2=//p"; }

lane='gJrwLaneDiagnosticStatus'
scrub='gJrwFullAddressScrubStatus'
cut='gJrwPowerCutDiagnosticStatus'
wrap='gJrwWrapDiagnosticStatus'
qual='gJrwSdQualificationStatus'

echo "== 1. lane diagnostic"
run --run-for 15s --write gJrwLaneDiagnosticCommand=0x4A4C4401@5s \
    --print "$lane+0:u8,$lane+4:u32,$lane+8:u32,$lane+24:u32,$lane+48:u32,$lane+64:u32,$lane+68:u32,$lane+156:u32,$lane+160:u32"
echo "== readback"
run --run-for 10s --write gJrwLaneDiagnosticCommand=0x4A4C4402@5s \
    --print "$lane+0:u8,$lane+4:u32,$lane+168:u32,$lane+172:u32,$lane+176:u32,$lane+184:u32,$lane+192:u64,$lane+200:u64"
echo "== full-address scrub"
run --run-for 60s --write gJrwFullAddressScrubCommand=0x4A534352@5s \
    --print "$scrub+0:u8,$scrub+4:u32,$scrub+8:u32,$scrub+16:u32,$scrub+20:u32,$scrub+36:u32,$scrub+64:u64,$scrub+80:u64"
"$sdcard" info "$card" | sed -n '/^log store/,$p'

echo "== 2. power cut armed at boundary 3: the unit holds, then its power is off"
out=$(run --run-for 10s --write gJrwPowerCutDiagnosticCommand=0x4A504333@5s \
    --print "$cut+0:u8,$cut+1:u8,$cut+32:u32,$cut+120:u64,$cut+128:u64")
echo "$out"
interrupted=$(field "$out" "$cut+120:u64")

echo "== 3. recovery of sequence $interrupted after the cut at boundary 3"
out=$(run --run-for 15s --write "gJrwPowerCutRecoveryExpectedSequence=$interrupted@5s" \
    --write gJrwPowerCutRecoveryBoundary=3@5s --write gJrwPowerCutDiagnosticCommand=0x4A505231@5s \
    --print "$cut+0:u8,$cut+4:u32,$cut+8:u32,$cut+56:u32,$cut+64:u32,$cut+68:u32,$cut+80:u32,$cut+136:u64")
echo "$out"
"$sdcard" info "$card" | sed -n '/^log store/,$p'

echo "== 4. wrap diagnostic"
out=$(run --run-for 20s --write gJrwWrapDiagnosticCommand=0x4A575250@5s \
    --print "$wrap+0:u8,$wrap+4:u32,$wrap+8:u32,$wrap+16:u32,$wrap+20:u32,$wrap+24:u32,$wrap+72:u32,$wrap+80:u32,$wrap+104:u64,gSdCardState")
echo "$out"
"$sdcard" info "$card" | sed -n '/^log store/,$p'

echo "== 5. full qualification run by the host's start word, power cut where the unit asks"
out=$(run --run-for 5m --write gJrwSdQualificationSessionFlagsCommand=0@5s \
    --write gJrwSdQualificationSessionStartCommand=0x53445153@5s \
    --cut-power-when "$cut+0:u8=2+5s" \
    --print "$qual+16:u32,$qual+20:u32,$qual+36:u32,$qual+40:u32,$qual+88:u32,$cut+0:u8,$cut+56:u32" 2>&1)
echo "$out"
"$sdcard" info "$card" | sed -n '/^log store/,$p'
