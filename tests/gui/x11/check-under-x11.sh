#!/usr/bin/env bash
# Image > Check image as a person uses it: on Xvfb with openbox, driven by
# xdotool: a damaged image is opened, checked, repaired and saved; fsck.fat
# judges the saved file. With SHOTS=DIR (and ImageMagick's import) the
# screen is kept as PNGs there.
# Usage: check-under-x11.sh KAVORNIX KAVORNIX-CLI (exit 77: a tool is missing)
set -euo pipefail

app=$1
cli=$2
source "$(dirname "$0")/session.sh" fsck.fat mdir

shot() {
  [ -n "${SHOTS:-}" ] && command -v import >/dev/null || return 0
  mkdir -p "$SHOTS"
  import -window root "$SHOTS/$1.png"
}

# NOTE.TXT in cluster 2; COPY.TXT is a second entry on the same cluster (a
# cross-link) and cluster 10 a chain of no file (lost), in both FAT copies.
printf 'hello from x11\n' >"$work/NOTE.TXT"
"$cli" new "$work/disk.ima" --format 1.44M >/dev/null
"$cli" inject "$work/disk.ima" "$work/NOTE.TXT" >/dev/null
patch() { printf "$2" | dd of="$work/disk.ima" bs=1 seek="$1" conv=notrunc status=none; }
patch $((9728 + 32)) 'COPY    TXT\x20\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x02\0\x0f\0\0\0'
patch $((512 + 15)) '\xff\x0f'
patch $((512 + 9 * 512 + 15)) '\xff\x0f'
patch $((33 * 512 + 8 * 512)) 'lost bytes'
cp "$work/disk.ima" "$work/before.ima"
"$cli" check "$work/disk.ima" >"$work/check-before.log" && fail "the damaged image was found clean"

printf '[Kavornix]\nDispSplashBegin=0\nsLanguage=ENU\nDriveA=\nDriveB=\n' >"$work/KAVORNIX.INI"
start_app --settings "$work/KAVORNIX.INI" "$work/disk.ima"

window '^Kavornix - '
xdotool windowactivate --sync "$(xdotool search --name '^Kavornix - ' | head -1)"
shot 1-opened

# Image > Check image: the report.
keys alt+i c
window '^Check image$'
shot 2-report
# Repair (its access key), then Close.
keys alt+r
sleep 1
shot 3-repaired
keys Escape
window '^Kavornix - .*\*$'
shot 4-modified

# The file is as it was until Save.
cmp -s "$work/disk.ima" "$work/before.ima" || fail "the repair wrote the file"
keys ctrl+s
sleep 1
keys alt+F4
wait_app_end

# fsck.fat reads the saved file at its full size.
cp "$work/disk.ima" "$work/checked.ima"
truncate -s 1474560 "$work/checked.ima"
fsck.fat -n "$work/checked.ima" >"$work/fsck.log" || fail "fsck.fat: $(cat "$work/fsck.log")"
"$cli" check "$work/checked.ima" >"$work/check-after.log" || fail "check after the repair: $(cat "$work/check-after.log")"
mdir -/ -b -i "$work/disk.ima" ::/ | grep -qi '::/FOUND.000/FILE0000.CHK' || fail "no FOUND.000: $(mdir -/ -b -i "$work/disk.ima" ::/)"
echo "PASS"
