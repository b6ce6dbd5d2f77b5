# Sourced by the tests that run the real program on an X server: a display of
# its own (Xvfb) with a window manager (openbox), a work directory, and the
# helpers that wait for windows and type. Needs `app` set to the program.
# Exits 77 when a tool is missing.

for tool in Xvfb openbox xdotool "$@"; do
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

# Starts the program with these arguments; its log is app.log.
start_app() {
  LC_ALL=C.UTF-8 "$app" "$@" >"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
}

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

# Waits for the program to end by itself.
wait_app_end() {
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$app_pid" 2>/dev/null && fail "the window did not close"
  wait "$app_pid" || fail "the program ended with status $?: $(cat "$work/app.log")"
}
