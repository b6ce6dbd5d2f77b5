#!/usr/bin/env bash
# The Disk menu, the sound dialog and the batch assistant as a person uses
# them, on an X server (Xvfb) with a window manager (openbox), driven by
# xdotool with real keys, against a virtual floppy bound to A:: the image is
# formatted and written onto it ("Write completed" shown), read back through
# a disk error answered Retry, the sound dialog and the Batch dialog opened
# in English and French, and a batch run reading the floppy into an image.
# With KAVORNIX_SHOTS set to a directory, screenshots of the steps go there.
# Usage: disks-and-batch-under-x11.sh KAVORNIX KAVORNIX-CLI PEER (exit 77: a tool is missing)
set -euo pipefail

app=$1
cli=$2
peer=$3
source "$(dirname "$0")/session.sh" mdir

shot() {
  [ -n "${KAVORNIX_SHOTS:-}" ] && "$peer" screenshot "$KAVORNIX_SHOTS/$1.png" || true
}
# A failure leaves a picture of the screen as it was.
fail() {
  shot failed
  echo "FAIL: $*" >&2
  exit 1
}
activate() {
  window "$1"
  xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "$1" | head -1)" 2>/dev/null || true
}

printf 'hello from a floppy\n' >"$work/note.txt"
"$cli" new "$work/disk.ima" --format 1.44M >/dev/null
"$cli" inject "$work/disk.ima" "$work/note.txt" >/dev/null
"$cli" sim new "$work/a.kvf" --blank >/dev/null
printf '[Kavornix]\nDispSplashBegin=0\nsLanguage=ENU\nDriveA=sim-1.44M:%s\nDriveB=\nFloppy=0\n' "$work/a.kvf" \
  >"$work/KAVORNIX.INI"
printf 'EndWriteFlopTypeOfSound=NoSound\nEndWriteFlopMessage=1\nEndBatchTypeOfSound=NoSound\nEndBatchMessage=1\n' \
  >>"$work/KAVORNIX.INI"

start_app --settings "$work/KAVORNIX.INI" "$work/disk.ima"
activate '^Kavornix - '

# Disk > Format and write: the blank floppy is formatted and written.
keys ctrl+f
window 'completed$'
shot 1-write-completed
keys Return
activate '^Kavornix - '

# Close the image, damage a track once, and read the floppy: the error box
# comes over the disk progress dialog; Retry reads on.
keys alt+f c
activate '^Kavornix$'
"$cli" sim fault "$work/a.kvf" crc 30/0 --times 1 >/dev/null
keys ctrl+r
sleep 2
shot 2-read-disk-error
keys Return
activate '^Kavornix - \(Untitled\)\*$'
shot 3-read-done

# Option > Sound and notification, then Cancel.
keys alt+o s Return
window '^Sound and notification$'
shot 4-sound-dialog
keys Escape
activate '^Kavornix - '

# File > Batch Assistant (the read image is not saved: No), in English.
keys alt+f b
window '^Kavornix$'
keys alt+n
window '^Batch assistant$'
shot 5-batch-english
# One floppy from A: into an image set: tick it, name the first image, OK.
keys alt+e Tab
xdotool type --delay 40 "$work/FROMA"
keys Return
window '^Batch assistant$'
shot 6-batch-insert-floppy
keys Return
window 'completed$'
shot 7-batch-completed
keys Return
activate '^Kavornix$'
[ -f "$work/FROMA.IMA" ] || fail "the batch wrote no FROMA.IMA: $(ls "$work")"
mdir -/ -b -i "$work/FROMA.IMA" ::/ | grep -qi 'note.txt' || fail "FROMA.IMA lacks note.txt"

# French, then the Batch dialog again.
keys alt+o p
window '^Options$'
keys alt+g Down Return
activate '^Kavornix$'
keys alt+f a
window '^Assistant de traitement par lots$'
shot 8-batch-french
keys Escape
activate '^Kavornix$'
keys alt+F4
wait_app_end
