#!/usr/bin/env bash
# The window as a person uses it: on an X server (Xvfb) with a window manager
# (openbox), driven by xdotool with real keys, from the menus down to saving
# and closing. The saved image is judged by fsck.fat and mtools.
# Usage: window-under-x11.sh KAVORNIX KAVORNIX-CLI (exit 77: a tool is missing)
set -euo pipefail

app=$1
cli=$2
source "$(dirname "$0")/session.sh" fsck.fat mdir mlabel

# An image with one file, and settings that name the extraction directory.
printf 'hello from x11\n' >"$work/note.txt"
"$cli" new "$work/disk.ima" --format 1.44M >/dev/null
"$cli" inject "$work/disk.ima" "$work/note.txt" >/dev/null
printf '[Kavornix]\nDispSplashBegin=0\nsLanguage=ENU\nPathExtract=%s\nMethExtr=CREATE\nDriveA=\nDriveB=\n' \
  "$work/out" >"$work/KAVORNIX.INI"

start_app --settings "$work/KAVORNIX.INI" "$work/disk.ima"

window '^Kavornix - '
xdotool windowactivate --sync "$(xdotool search --name '^Kavornix - ' | head -1)"

# Option > Preference: French, chosen in the list, OK.
keys alt+o p
window '^Options$'
keys alt+g Down Return
window '^Kavornix - '

# Image > Créer un répertoire (French now): a new directory of the image.
keys alt+i r
window '^Cr.*er un r.*pertoire$'
xdotool type --delay 60 'x11dir'
keys Return

# Image > Changer le nom de volume: the label.
keys alt+i v
window '^Changer le nom de volume$'
keys ctrl+a
xdotool type --delay 60 'x11 test'
keys Return

# Extract everything (the dialog first), then save and close.
keys ctrl+x
window '^Extraire$'
keys Return
sleep 1
keys ctrl+s
sleep 1
keys alt+F4
wait_app_end

# What the peers find in the saved image (fsck.fat reads it at its full size).
cp "$work/disk.ima" "$work/checked.ima"
truncate -s 1474560 "$work/checked.ima"
fsck.fat -n "$work/checked.ima" >"$work/fsck.log" || fail "fsck.fat: $(cat "$work/fsck.log")"
mdir -/ -b -i "$work/disk.ima" ::/ | grep -qx '::/X11DIR/' || fail "mdir lists no X11DIR: $(mdir -/ -b -i "$work/disk.ima" ::/)"
mlabel -s -i "$work/disk.ima" :: | grep -q 'X11 TEST' || fail "label: $(mlabel -s -i "$work/disk.ima" ::)"
cmp -s "$work/out/note.txt" "$work/note.txt" || fail "note.txt was not extracted"
grep -q '^sLanguage=FRA' "$work/KAVORNIX.INI" || fail "the language was not kept: $(grep sLanguage "$work/KAVORNIX.INI")"
echo "PASS"
