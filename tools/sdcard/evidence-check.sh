#!/usr/bin/env bash
# Checks the USB evidence of a full qualification run on a drive image, as a host would on the
# drive itself: the folder's four evidence files against the SHA-256 digests of MANIFEST.JSON, and
# DONE.OK against the digest of the manifest (sha256sum, files read with mtools). The digests find
# damaged or truncated files; they are not a signature.
#
# Usage: tools/sdcard/evidence-check.sh IMAGE [FOLDER]
#   IMAGE a FAT drive image, FOLDER the run's folder (SDQxxxxxxxx); without it the folder that
#   \LATEST.TXT names. Prints one line per file and "evidence complete" or what is wrong; exits 0
#   only when every digest matches and DONE.OK is there.
set -euo pipefail
image=$1
folder=${2:-}
export MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null LC_ALL=C
work=$(mktemp -d "${TMPDIR:-/tmp}/tlq-evidence.XXXXXX")
trap 'rm -rf "$work"' EXIT

get() { mcopy -n -i "$image" "::$1" "$work/$2" 2>/dev/null; }
if [ -z "$folder" ]; then
    get /LATEST.TXT latest.txt || { echo "no LATEST.TXT"; exit 1; }
    folder=$(tr -d '\r' <"$work/latest.txt" | sed -n 's/^Folder: //p')
fi
case "$folder" in SDQ[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]) ;;
*) echo "not a run folder: $folder"; exit 1 ;;
esac
get "/$folder/MANIFEST.JSON" manifest || { echo "$folder: no MANIFEST.JSON"; exit 1; }
status=0
for name in PLAN.JSON EVENTS.NDJ RESULTS.JSON SUMMARY.TXT; do
    listed=$(sed -n "s/.*\"$name\":\"\([0-9a-f]\{64\}\)\".*/\1/p" "$work/manifest")
    if ! get "/$folder/$name" file; then
        echo "$name: missing"; status=1; continue
    fi
    actual=$(sha256sum "$work/file" | cut -c1-64)
    if [ "$actual" = "$listed" ]; then echo "$name: $actual ok"; else echo "$name: $actual differs from the manifest"; status=1; fi
done
manifest=$(sha256sum "$work/manifest" | cut -c1-64)
if ! get "/$folder/DONE.OK" done; then
    echo "DONE.OK: missing (the run is not complete)"; status=1
elif printf '{"manifest_sha256":"%s"}\n' "$manifest" | cmp -s - "$work/done"; then
    echo "DONE.OK: $manifest ok"
else
    echo "DONE.OK: does not hold the manifest's digest $manifest"; status=1
fi
if [ $status -eq 0 ]; then echo "$folder: evidence complete"; else echo "$folder: evidence NOT complete"; fi
exit $status
