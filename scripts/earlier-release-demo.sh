#!/usr/bin/env bash
# The earlier release 00.04.11 on the simulator, end to end (docs/earlier-release.md): a blank card
# is erased (formatted) by the unit, two virtual days of logging with a door opening each day,
# then a power cycle with a USB drive on which a range of 36 hours is exported. Checks and writes
# to OUT (default build/earlier-demo):
#   fsck.txt, listing.txt   fsck.fat -n and the mdir listing of the card
#   hour-files.txt          the records of each hour file of both mirrors, read with mtools
#   day0.csv, day1.csv      the chart's columns of 1 and 2 July from the window the release loads
#                           from the hour files (bench/chart/earlier_chart_columns)
#   export.csv              the CSV file the unit wrote to the drive
#   earlier-chart.png, earlier-export.png   pictures of both (bench/chart/plot_earlier_release.gp)
# With --docs the two pictures are also copied to docs/images/. About a minute once built.
# Usage: scripts/earlier-release-demo.sh [OUT] [--docs]
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/earlier-demo
docs=0
for arg in "$@"; do
    case "$arg" in
    --docs) docs=1 ;;
    *) out=$arg ;;
    esac
done
export PATH="/usr/sbin:/sbin:$PATH" MTOOLS_SKIP_CHECK=1 LC_ALL=C TZ=UTC
scripts/deps.sh all >/dev/null
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTLQ_BUILD_TESTS=OFF -DTLQ_BUILD_BENCH=ON >/dev/null
cmake --build build/release -j "${TLQ_JOBS:-$(nproc)}" --target tlq-sim-00.04.11 tlq-sdcard earlier_chart_columns
sim=build/release/sim/program/tlq-sim-00.04.11
rm -rf "$out"
mkdir -p "$out"
card=$out/card.img

# 2026-07-01 00:00:00 UTC, where a new unit's clock starts, in seconds since 2017 and Unix seconds.
july1=299635200
unix=1483228800
build/release/tools/sdcard/tlq-sdcard create "$card" --size 2G --serial 0x0411 >/dev/null
"$sim" --data "$out/unit" --sd-card "$card" --run-for 2885m --quiet \
    --write gIsEraseAllLogRecords=1@20s --door-open 9h+4m,33h+4m \
    --print gGenericProgressPercent,gSdCardFormatStatus,gSeconds2017 | tee "$out/run.txt"
grep -q '^gGenericProgressPercent=1000$' "$out/run.txt"

fsck.fat -n "$card" | tee "$out/fsck.txt"
mdir -i "$card" -/ :: >"$out/listing.txt"
python3 - "$card" "$out/hour-files.txt" <<'PY'
import struct, subprocess, sys
card, report = sys.argv[1], sys.argv[2]
lines, minutes = [], {181: 0, 182: 0}
for day in (181, 182):
    for hour in range(24):
        name = "%03d_%02d.kvg" % (day, hour)
        data = {}
        for mirror in "AB":
            data[mirror] = subprocess.run(["mtype", "-i", card, "::/2026%s/%s" % (mirror, name)],
                                          capture_output=True).stdout
        assert data["A"] == data["B"], name + ": the mirrors differ"
        records = [data["A"][i:i + 64] for i in range(0, len(data["A"]), 64)]
        kinds = [r[0:4][::-1].decode() for r in records]
        strt = [struct.unpack_from("<I", r, 4)[0] for r, k in zip(records, kinds) if k == "Strt"]
        assert all(t % 60 == 0 for t in strt) and strt == sorted(strt), name
        minutes[day] += len(strt)
        lines.append("%s  %3d records: %3d minute records, %d events" % (name, len(records), len(strt),
                                                                        len(records) - len(strt)))
lines.append("minute records: 1 July %d (from 00:01, after the format), 2 July %d" % (minutes[181], minutes[182]))
assert minutes[181] == 1439 and minutes[182] == 1440, minutes
open(report, "w").write("\n".join(lines) + "\n")
print(lines[-1])
PY

# The next power-on, with a drive: the range 1 July 06:00 to 2 July 18:00 exported.
first=$((july1 + 6 * 3600))
last=$((july1 + 86400 + 18 * 3600))
drive=$out/drive.img
mkfs.fat -C "$drive" 65536 >/dev/null
"$sim" --data "$out/unit" --sd-card "$card" --run-for 3m --quiet --usb-drive "$drive" \
    --write "gStartTimeJrwSeconds=$first@30s" --write "gEndTimeJrwSeconds=$last@30s" \
    --write "gStartTimeUtcSeconds=$((first + unix))@30s" --write "gEndTimeUtcSeconds=$((last + unix))@30s" \
    --write "gExportToUsbFileName+0:s50=EXPORT.CSV@30s" --write gIsNewUsbExportLogProcess=1@31s \
    --print gGenericProgressPercent,gNumLogRecordsInSdram | tee "$out/export-run.txt"
grep -q '^gGenericProgressPercent=1000$' "$out/export-run.txt"
mcopy -n -i "$drive" ::/EXPORT.CSV "$out/export.csv"

build/release/bench/chart/earlier_chart_columns "$card" $((july1 + 2 * 86400 + 600)) "$july1" "$out"
python3 - "$out/export.csv" "$out/export.dat" "$out/export-head.txt" <<'PY'
import sys, time, calendar
rows, head = [], []
with open(sys.argv[1], newline="") as f:
    text = f.read()
for line in text.split("\r\n"):
    parts = [p.strip() for p in line.split(",")]
    if len(parts) >= 7 and parts[0].isdigit():
        t = calendar.timegm(time.strptime(parts[1], "%a %b %d %H:%M:%S %Y"))
        rows.append("%d %s %s %d" % (t, parts[2], parts[3], 1 if parts[4] else 0))
open(sys.argv[2], "w").write("\n".join(rows) + "\n")
lines = text.replace("\n\r\n", "\n").split("\r\n")
shown = lines[:9] + ["..."] + [l for l in lines if "Door Open" in l][:2] + ["..."] + [l for l in lines if l][-2:]
open(sys.argv[3], "w").write("\n".join(shown) + "\n")
print("export.csv: %d rows" % len(rows))
PY
gnuplot -e "dir='$out'" bench/chart/plot_earlier_release.gp
if [ "$docs" = 1 ]; then
    cp "$out/earlier-chart.png" "$out/earlier-export.png" docs/images/
fi
echo "earlier release: $out/earlier-chart.png, $out/earlier-export.png"
