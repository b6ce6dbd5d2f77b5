#!/usr/bin/env bash
# The window as a person uses it: on an X server (Xvfb) with a window manager
# (openbox), driven by xdotool with real keys, from the menus down to saving
# and closing. The saved image is judged by fsck.fat and mtools.
# Usage: window-under-x11.sh KAVORNIX KAVORNIX-CLI (exit 77: a tool is missing)
set -euo pipefail

app=$1
cli=$2
for tool in Xvfb openbox xdotool fsck.fat mdir mlabel; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A free display of its own, so that tests can run side by side.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# An image with one file, and settings that name the extraction directory.
printf 'hello from x11\n' >"$work/note.txt"
"$cli" new "$work/disk.ima" --format 1.44M >/dev/null
"$cli" inject "$work/disk.ima" "$work/note.txt" >/dev/null
printf '[Kavornix]\nDispSplashBegin=0\nsLanguage=ENU\nPathExtract=%s\nMethExtr=CREATE\nDriveA=\nDriveB=\n' \
  "$work/out" >"$work/KAVORNIX.INI"

LC_ALL=C.UTF-8 "$app" --settings "$work/KAVORNIX.INI" "$work/disk.ima" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

# Waits for a window whose title matches, and for the events before it to settle.
window() {
  timeout 20 xdotool search --sync --onlyvisible --name "$1" >/dev/null || fail "no window '$1'"
  sleep 0.4
}
keys() {
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/app.log")"
  xdotool key --clearmodifiers --delay 120 "$@"
  sleep 0.5
}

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
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$app_pid" 2>/dev/null && fail "the window did not close"
wait "$app_pid" || fail "the program ended with status $?: $(cat "$work/app.log")"

# What the peers find in the saved image (fsck.fat reads it at its full size).
cp "$work/disk.ima" "$work/checked.ima"
truncate -s 1474560 "$work/checked.ima"
fsck.fat -n "$work/checked.ima" >"$work/fsck.log" || fail "fsck.fat: $(cat "$work/fsck.log")"
mdir -/ -b -i "$work/disk.ima" ::/ | grep -qx '::/X11DIR/' || fail "mdir lists no X11DIR: $(mdir -/ -b -i "$work/disk.ima" ::/)"
mlabel -s -i "$work/disk.ima" :: | grep -q 'X11 TEST' || fail "label: $(mlabel -s -i "$work/disk.ima" ::)"
cmp -s "$work/out/note.txt" "$work/note.txt" || fail "note.txt was not extracted"
grep -q '^sLanguage=FRA' "$work/KAVORNIX.INI" || fail "the language was not kept: $(grep sLanguage "$work/KAVORNIX.INI")"
echo "PASS"
