#!/usr/bin/env bash
# Boots a floppy image in qemu, waits for the expected text screen, prints it.
#
# usage: boot-in-qemu.sh [options] FLOPPY.IMG [HARDDISK.IMG]
#
#   --with-bootable-hd   attach a 1 MB hard disk whose boot sector is
#                        hd-mbr.asm (prints "HARD DISK BOOTED"); needs nasm
#   --expect TEXT        wait until a screen line contains TEXT; after a --key,
#                        wait until TEXT shows on more lines than before the key
#   --key KEY            press KEY (a qemu sendkey name, e.g. ret)
#   --timeout SECONDS    give up after this long (default 30)
#
# --expect and --key run in the order given.  Without any --expect the script
# waits for "HARD DISK BOOTED" or "Insert Systemdisk and press any key.".
#
# Prints the 25 lines of the text screen (trailing blanks removed) on stdout.
# Exit status: 0 all expectations met, 1 timed out or qemu stopped early,
# 2 bad usage or missing tools.

set -u

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

usage() {
  sed -n '3,18p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

fail_setup() {
  echo "boot-in-qemu: $*" >&2
  exit 2
}

with_bootable_hd=0
timeout_seconds=30
steps=()          # "expect:TEXT" or "key:NAME"
positional=()
while [ $# -gt 0 ]; do
  case "$1" in
    --with-bootable-hd) with_bootable_hd=1 ;;
    --expect) [ $# -ge 2 ] || usage; steps+=("expect:$2"); shift ;;
    --key) [ $# -ge 2 ] || usage; steps+=("key:$2"); shift ;;
    --timeout) [ $# -ge 2 ] || usage; timeout_seconds=$2; shift ;;
    -h|--help) usage ;;
    --) shift; positional+=("$@"); break ;;
    -*) usage ;;
    *) positional+=("$1") ;;
  esac
  shift
done

case "$timeout_seconds" in ''|*[!0-9]*) usage ;; esac
[ ${#positional[@]} -ge 1 ] && [ ${#positional[@]} -le 2 ] || usage
floppy=${positional[0]}
harddisk=${positional[1]:-}
[ -f "$floppy" ] || fail_setup "no such floppy image: $floppy"
if [ -n "$harddisk" ]; then
  [ $with_bootable_hd -eq 0 ] || fail_setup "--with-bootable-hd and HARDDISK.IMG exclude each other"
  [ -f "$harddisk" ] || fail_setup "no such hard disk image: $harddisk"
fi

qemu=${QEMU:-qemu-system-i386}
command -v "$qemu" >/dev/null 2>&1 || fail_setup "$qemu not found"
command -v od >/dev/null 2>&1 || fail_setup "od not found"

work=$(mktemp -d "${TMPDIR:-/tmp}/boot-in-qemu.XXXXXX") || fail_setup "cannot make a temporary directory"
qemu_pid=
cleanup() {
  exec 3>&-
  if [ -n "$qemu_pid" ] && kill -0 "$qemu_pid" 2>/dev/null; then
    kill "$qemu_pid" 2>/dev/null
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$qemu_pid" 2>/dev/null || break
      sleep 0.2
    done
    kill -9 "$qemu_pid" 2>/dev/null
  fi
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

floppy=$(readlink -f "$floppy")
if [ $with_bootable_hd -eq 1 ]; then
  command -v nasm >/dev/null 2>&1 || fail_setup "nasm not found (needed for --with-bootable-hd)"
  nasm -f bin "$script_dir/hd-mbr.asm" -o "$work/hd-mbr.bin" || fail_setup "cannot assemble hd-mbr.asm"
  harddisk=$work/harddisk.img
  dd if=/dev/zero of="$harddisk" bs=1024 count=1024 2>/dev/null || fail_setup "cannot make the hard disk image"
  dd if="$work/hd-mbr.bin" of="$harddisk" bs=512 count=1 conv=notrunc 2>/dev/null ||
    fail_setup "cannot write the hard disk boot sector"
elif [ -n "$harddisk" ]; then
  harddisk=$(readlink -f "$harddisk")
fi

# Commas in -drive values are written twice.
drive_file() { printf '%s' "${1//,/,,}"; }

qemu_args=(-M pc -accel tcg -m 16 -display none -nic none -snapshot
           -serial none -parallel none -monitor stdio -no-reboot
           -drive "file=$(drive_file "$floppy"),if=floppy,format=raw,index=0")
if [ -n "$harddisk" ]; then
  qemu_args+=(-drive "file=$(drive_file "$harddisk"),if=ide,format=raw,index=0")
fi
qemu_args+=(-boot a)

mkfifo "$work/monitor" || fail_setup "cannot make the monitor pipe"
exec 3<>"$work/monitor"
# qemu runs in the work directory so pmemsave gets plain file names.
(cd "$work" && exec timeout --kill-after=5 $((timeout_seconds + 30)) \
   "$qemu" "${qemu_args[@]}" <&3 >"$work/qemu.log" 2>&1) &
qemu_pid=$!

deadline=$((SECONDS + timeout_seconds))
dump_number=0
screen=

# Reads VGA text memory and sets $screen to its 25 lines.
read_screen() {
  dump_number=$((dump_number + 1))
  local name=screen$dump_number.bin
  echo "pmemsave 0xb8000 4000 $name" >&3 2>/dev/null || return 1
  local tries=0
  while [ "$(stat -c %s "$work/$name" 2>/dev/null || echo 0)" -lt 4000 ]; do
    kill -0 "$qemu_pid" 2>/dev/null || return 1
    tries=$((tries + 1))
    [ $tries -le 50 ] || return 1
    sleep 0.1
  done
  screen=$(LC_ALL=C od -An -v -tu1 -w160 "$work/$name" | LC_ALL=C awk '{
      line = ""
      for (i = 1; i <= NF; i += 2) line = line (($i >= 32 && $i < 127) ? sprintf("%c", $i) : " ")
      sub(/ +$/, "", line)
      print line
    }'; echo .)
  screen=${screen%.}
  rm -f "$work/$name"
}

lines_with() { # TEXT SCREEN
  [ -n "$2" ] || { echo 0; return; }
  printf '%s\n' "$2" | grep -c -F -- "$1"
}

# Polls the screen until the check function succeeds or time runs out.
wait_for() { # CHECK-FUNCTION ARGS...
  while :; do
    if ! kill -0 "$qemu_pid" 2>/dev/null; then
      echo "boot-in-qemu: qemu stopped early" >&2
      sed 's/\x1b\[[0-9;]*[A-Za-z]//g' "$work/qemu.log" | tail -n 5 >&2
      return 1
    fi
    if read_screen && "$@"; then return 0; fi
    if [ $SECONDS -ge $deadline ]; then
      echo "boot-in-qemu: timed out after ${timeout_seconds}s waiting for: ${*:2}" >&2
      return 1
    fi
    sleep 0.5
  done
}

before_key=
shows_more() { [ "$(lines_with "$1" "$screen")" -gt "$(lines_with "$1" "$before_key")" ]; }
shows_final_state() {
  [ "$(lines_with "HARD DISK BOOTED" "$screen")" -gt 0 ] ||
    [ "$(lines_with "Insert Systemdisk and press any key." "$screen")" -gt 0 ]
}

[ ${#steps[@]} -gt 0 ] || steps=("final")
status=0
for step in "${steps[@]}"; do
  case "$step" in
    final) wait_for shows_final_state "a final boot screen" || { status=1; break; } ;;
    expect:*) wait_for shows_more "${step#expect:}" || { status=1; break; } ;;
    key:*)
      before_key=$screen
      echo "sendkey ${step#key:}" >&3 2>/dev/null || { status=1; break; }
      ;;
  esac
done

# One last look so the printed screen is current.
if kill -0 "$qemu_pid" 2>/dev/null; then
  read_screen || true
  echo quit >&3 2>/dev/null
  for _ in $(seq 1 25); do
    kill -0 "$qemu_pid" 2>/dev/null || break
    sleep 0.2
  done
fi

printf '%s' "$screen"
exit $status
