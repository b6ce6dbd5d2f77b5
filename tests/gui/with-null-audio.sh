#!/usr/bin/env bash
# Runs a command with a sound server of its own whose only output is a null
# sink, so that sounds really play on machines without sound hardware. When
# PulseAudio is not installed the command runs as it is (its sound tests skip).
set -uo pipefail

if ! command -v pulseaudio >/dev/null; then
  exec "$@"
fi
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime HOME=$runtime
pulseaudio -n --daemonize=no --exit-idle-time=-1 -F /dev/null --load=module-null-sink \
  --load=module-native-protocol-unix >"$runtime/pulseaudio.log" 2>&1 &
server=$!
for _ in $(seq 50); do [ -S "$runtime/pulse/native" ] && break; sleep 0.1; done
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$runtime"
exit $status
