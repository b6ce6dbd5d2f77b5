#!/usr/bin/env bash
# Drag and drop between the window and another program, moved by the real
# mouse (xdotool) on an X server with a window manager: a file dragged out of
# the list arrives extracted, an image dragged in opens, files and a directory
# dragged in are injected, and the image dragged from the toolbar arrives
# saved. The image is judged by fsck.fat and mtools.
# Usage: drag-and-drop-under-x11.sh KAVORNIX KAVORNIX-CLI X11-PEER (exit 77: a tool is missing)
# With KAVORNIX_SHOTS set to a directory, screenshots of the steps go there.
set -euo pipefail

app=$1
cli=$2
peer=$3
source "$(dirname "$0")/session.sh" fsck.fat mdir mcopy

# The window's image holds one file; another image, files and a tree to drag in.
printf 'hello from x11\n' >"$work/note.txt"
"$cli" new "$work/disk.ima" --format 1.44M >/dev/null
"$cli" inject "$work/disk.ima" "$work/note.txt" >/dev/null
printf 'other image\n' >"$work/other.txt"
"$cli" new "$work/other.ima" --format 720K >/dev/null
"$cli" inject "$work/other.ima" "$work/other.txt" >/dev/null
mkdir -p "$work/tree/deeper"
printf 'one\n' >"$work/tree/one.txt"
printf 'two\n' >"$work/tree/deeper/two.txt"
printf 'loose\n' >"$work/loose.txt"
printf '[Kavornix]\nDispSplashBegin=0\nsLanguage=ENU\nPathExtract=%s\nAskExtrDrop=0\nAskInjDrop=0\nDriveA=\nDriveB=\n' \
  "$work/out" >"$work/KAVORNIX.INI"

shot() {
  [ -n "${KAVORNIX_SHOTS:-}" ] && "$peer" screenshot "$KAVORNIX_SHOTS/$1.png" || true
}

# Client geometry of a window: sets X, Y, WIDTH, HEIGHT.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
}

# Presses the left button at x1 y1, moves in steps to x2 y2 and lets go there.
drag() {
  xdotool mousemove --sync "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove --sync $(($1 + ($3 - $1) * step / 10)) $(($2 + ($4 - $2) * step / 10))
    sleep 0.15
  done
  sleep 0.5
  xdotool mouseup 1
  sleep 1.5
}

# Starts a peer and places its window.
peer_window() {
  local title=$1 x=$2 y=$3
  shift 3
  "$peer" "$@" >"$work/peer.log" 2>&1 &
  pids+=($!)
  peer_pid=$!
  window "^$title\$"
  xdotool windowmove --sync "$(xdotool search --name "^$title\$" | head -1)" "$x" "$y"
  sleep 0.4
}

start_app --settings "$work/KAVORNIX.INI" "$work/disk.ima"
window '^Kavornix - '
main=$(xdotool search --name '^Kavornix - ' | head -1)
xdotool windowsize --sync "$main" 700 420
xdotool windowmove --sync "$main" 0 0
sleep 0.5
peer_window 'drop target' 740 0 target "$work/dropped.txt"
target=$(xdotool search --name '^drop target$' | head -1)

# A file of the list onto the target: it receives the extracted file.
geometry "$main"
main_x=$X main_y=$Y main_width=$WIDTH
geometry "$target"
target_x=$((X + WIDTH / 2)) target_y=$((Y + HEIGHT / 2))
# The first line of the list: under the toolbar (30) and the column titles.
drag $((main_x + 60)) $((main_y + 58)) "$target_x" "$target_y"
shot 1-file-out
[ -s "$work/dropped.txt" ] || fail "the target received nothing: $(cat "$work/app.log")"
[ "$(tail -1 "$work/dropped.txt")" = "$work/out/note.txt" ] || fail "the target received $(cat "$work/dropped.txt")"
cmp -s "$work/out/note.txt" "$work/note.txt" || fail "the dropped file does not hold note.txt"

# An image file onto the window: it opens.
peer_window 'drag source' 740 300 source "$work/other.ima"
geometry "$(xdotool search --name '^drag source$' | head -1)"
drag $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) $((main_x + 300)) $((main_y + 200))
window '^Kavornix - .*other\.ima$'
shot 2-image-in
kill "$peer_pid"

# Files and a directory onto the open image: injected, the image modified.
peer_window 'drag source' 740 300 source "$work/tree" "$work/loose.txt"
geometry "$(xdotool search --name '^drag source$' | head -1)"
drag $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) $((main_x + 300)) $((main_y + 200))
window '^Kavornix - .*other\.ima\*$'
shot 3-files-in
kill "$peer_pid"

# The image from the toolbar's background onto the target: saved first.
drag $((main_x + main_width - 15)) $((main_y + 12)) "$target_x" "$target_y"
shot 4-image-out
[ "$(tail -1 "$work/dropped.txt")" = "$work/other.ima" ] || fail "the target received $(cat "$work/dropped.txt")"
window '^Kavornix - .*other\.ima$'

# What the peers find in the saved image (fsck.fat reads it at its full size).
cp "$work/other.ima" "$work/checked.ima"
truncate -s 737280 "$work/checked.ima"
fsck.fat -n "$work/checked.ima" >"$work/fsck.log" || fail "fsck.fat: $(cat "$work/fsck.log")"
listing=$(mdir -/ -b -i "$work/other.ima" ::/)
# The names as dropped, kept in long-name entries.
for path in ::/other.txt ::/loose.txt ::/tree/ ::/tree/one.txt ::/tree/deeper/ ::/tree/deeper/two.txt; do
  grep -qx "$path" <<<"$listing" || fail "mdir lists no $path: $listing"
done
[ "$(mcopy -n -i "$work/other.ima" ::/TREE/DEEPER/TWO.TXT -)" = "two" ] || fail "TWO.TXT does not hold its bytes"

xdotool windowactivate --sync "$main"
keys alt+F4
wait_app_end
echo "PASS"
