#!/usr/bin/env bash
# The disk commands, and the floppy device contract, against a real floppy
# driver: Debian's own kernel and floppy module booted in QEMU with an
# emulated floppy controller, running the statically linked command-line
# tool and conformance test.
#   usage: run.sh SOURCE_DIR WORK_DIR
# Exits 77 (skipped) only where QEMU or the parts of the test system cannot
# be had. WORK_DIR keeps the static build and the kernel between runs.
set -euo pipefail
src=$(cd "$1" && pwd)
work=$2
mkdir -p "$work"
work=$(cd "$work" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

skip() { echo "SKIPPED: $*" >&2; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }

for tool in qemu-system-x86_64 cpio gzip dpkg-deb apt-get cmake; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/test installs what the tests need)"
done
busybox=""
for candidate in /bin/busybox /usr/bin/busybox; do
  if [ -x "$candidate" ] && ! ldd "$candidate" >/dev/null 2>&1; then busybox=$candidate; break; fi
done
[ -n "$busybox" ] || skip "a statically linked busybox is needed (package busybox-static)"

# The command-line tool and the device conformance test, linked statically,
# in a build of their own.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$src" -B "$work/cli-static" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVORNIX_STATIC_CLI=ON \
  -DKAVORNIX_TESTS=ON -DKAVORNIX_GUI=OFF "${launcher[@]}" >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log"; fail "configuring the static build"; }
cmake --build "$work/cli-static" --target kavornix-cli kavornix-floppy-conformance >"$work/build.log" 2>&1 ||
  { tail -30 "$work/build.log"; fail "building the static command-line tool and conformance test"; }
cli=$work/cli-static/src/cli/kavornix-cli
conformance=$work/cli-static/tests/kavornix-floppy-conformance

# Debian's kernel and the modules the test system loads, unpacked, never
# installed: the floppy driver, and the loop device and vfat for long names.
kernel=$work/kernel
modules=(floppy loop fat vfat nls_cp437 nls_utf8)
have_kernel() {
  [ -s "$kernel/vmlinuz" ] || return 1
  for m in "${modules[@]}"; do [ -s "$kernel/$m.ko" ] || return 1; done
}
if ! have_kernel; then
  kernel_package() { apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}'; }
  package=$(kernel_package)
  if [ -z "$package" ] && [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq >/dev/null 2>&1 || true
    package=$(kernel_package)
  fi
  [ -n "$package" ] || skip "apt-cache does not know linux-image-amd64 (run apt-get update)"
  rm -rf "$kernel" && mkdir -p "$kernel/deb"
  (cd "$kernel/deb" && apt-get download "$package" >/dev/null 2>&1) || skip "apt-get download $package failed"
  patterns=('./boot/vmlinuz-*')
  for m in "${modules[@]}"; do patterns+=("*/$m.ko*"); done
  dpkg-deb --fsys-tarfile "$kernel"/deb/*.deb | tar -x -C "$kernel/deb" --wildcards "${patterns[@]}"
  cp "$kernel"/deb/boot/vmlinuz-* "$kernel/vmlinuz"
  for m in "${modules[@]}"; do
    module=$(find "$kernel/deb" -name "$m.ko*" | head -1)
    case "$module" in
      *.xz) xz -dc "$module" >"$kernel/$m.ko" ;;
      *.zst) zstd -dc "$module" >"$kernel/$m.ko" ;;
      *) cp "$module" "$kernel/$m.ko" ;;
    esac
  done
  rm -rf "$kernel/deb"
fi

run=$(mktemp -d)
trap 'kill "${qemu:-0}" 2>/dev/null || true; rm -rf "$run"' EXIT

# Three different 1.44 MB images with files; A: starts with src, B: too.
mkdir -p "$run/files"
head -c 30000 /dev/urandom >"$run/files/random.bin"
seq 1 3000 >"$run/files/numbers.txt"
for name in src other third; do
  "$cli" new "$run/$name.ima" --format 1.44M
  echo "$name" >"$run/files/name.txt"
  "$cli" inject "$run/$name.ima" "$run/files/name.txt" "$run/files/random.bin" >/dev/null
  [ "$name" = src ] && "$cli" inject "$run/$name.ima" "$run/files/numbers.txt" >/dev/null
  head -c 2000 /dev/urandom >"$run/files/random.bin"
done
cp "$run/src.ima" "$run/A.img"
cp "$run/src.ima" "$run/B.img"

# Long, mixed-case, accented and colliding names: our image of the tree for
# vfat to read, and an empty image for vfat to fill and us to read.
tree=$run/tree
mkdir -p "$tree/docs/old" "$tree/Sub Dir"
printf 'one\n' >"$tree/readme.txt"
printf 'two\n' >"$tree/docs/README.TXT"
printf 'three\n' >"$tree/readme.txt.old"
printf 'long 1\n' >"$tree/Long File Name 1.txt"
printf 'long 2\n' >"$tree/Long File Name 2.txt"
printf 'accents\n' >"$tree/résumé.txt"
printf 'mixed\n' >"$tree/Sub Dir/MiXed.Txt"
head -c 5000 /dev/urandom >"$tree/Sub Dir/a very long name for a binary file.bin"
for i in 1 2 3 4 5 6 7 8 9 10 11; do printf '%s\n' "$i" >"$tree/docs/old/Chapter number $i.txt"; done
printf 'plain\n' >"$tree/docs/old/PLAIN.TXT"
"$cli" new "$run/lfn.ima" --format 1.44M
"$cli" inject "$run/lfn.ima" "$tree"/* >/dev/null
"$cli" new "$run/empty.ima" --format 1.44M

root=$run/root
mkdir -p "$root/bin"
cp "$busybox" "$root/bin/busybox"
cp "$here/guest-init.sh" "$root/init"
chmod +x "$root/init"
for m in "${modules[@]}"; do cp "$kernel/$m.ko" "$root/"; done
cp "$cli" "$conformance" "$run/src.ima" "$run/other.ima" "$run/third.ima" "$run/lfn.ima" "$run/empty.ima" "$root/"
cp -r "$tree" "$root/tree"
(cd "$root" && find . | cpio -o -H newc 2>/dev/null | gzip -1) >"$run/initrd.gz"

# The console is QEMU's standard input and output; Ctrl-A c switches to its monitor.
mkfifo "$run/in"
qemu-system-x86_64 -M pc -accel tcg -m 256 -nographic -no-reboot -kernel "$kernel/vmlinuz" -initrd "$run/initrd.gz" \
  -append "console=ttyS0 panic=-1 quiet" \
  -drive file="$run/A.img",if=floppy,index=0,format=raw \
  -drive file="$run/B.img",if=floppy,index=1,format=raw,readonly=on <"$run/in" >"$run/console.log" 2>&1 &
qemu=$!
exec 3>"$run/in"
monitor() {
  printf '\001c' >&3; sleep 0.5
  printf '%s\n' "$1" >&3; sleep 1
  printf '\001c' >&3; sleep 0.5
  printf '\n' >&3  # the guest goes on
}
done_actions=""
deadline=$((SECONDS + 240))
while kill -0 "$qemu" 2>/dev/null; do
  for action in eject change; do
    case " $done_actions " in *" $action "*) continue ;; esac
    if grep -q "^@@WAIT $action" "$run/console.log"; then
      case $action in
        eject) monitor "eject -f floppy0" ;;
        change) monitor "change floppy0 $run/third.ima raw" ;;
      esac
      done_actions="$done_actions $action"
    fi
  done
  if [ "$SECONDS" -gt "$deadline" ]; then
    kill "$qemu"
    cat "$run/console.log"
    fail "the test system did not finish in time"
  fi
  sleep 0.2
done
exec 3>&-
log=$(tr -d '\r' <"$run/console.log")

failures=0
expect_result() {
  local label=$1 want=$2 got
  got=$(printf '%s\n' "$log" | awk -v l="$label" '$1 == "@@RESULT" && $2 == l {print $3}' | tail -1)
  if [ "$got" = "$want" ]; then
    echo "ok   $label ($got)"
  else
    echo "FAIL $label: status ${got:-none}, expected $want"
    failures=$((failures + 1))
  fi
}
expect_text() {
  if printf '%s\n' "$log" | grep -qF -- "$1"; then
    echo "ok   \"$1\""
  else
    echo "FAIL no \"$1\" on the console"
    failures=$((failures + 1))
  fi
}
expect_result drives 0
expect_text 'A: type 4 (3.5" 1.44 MB), /dev/fd0'
expect_text 'B: type 4 (3.5" 1.44 MB), /dev/fd1'
expect_text '   floppy: in'
expect_text '   floppy: in, write-protected'
expect_result read-a 0
expect_result read-a-same 0
expect_result compare-a 0
expect_text "Disk and image formats are identical"
expect_result write-format 0
expect_result compare-other 0
expect_result read-other 0
expect_result read-other-same 0
expect_result compare-differs 1
expect_text "Floppies do not match"
expect_result write-protected 1
expect_text "Diskette is write-protected"
expect_result read-b 0
expect_result read-b-same 0
expect_result no-disk 1
expect_text "There is no floppy in drive"
expect_result changed-compare 0
expect_result changed-read 0
expect_result changed-read-same 0
expect_result conformance 0
expect_result extract-linux 0
expect_text "[  PASSED  ] 3 tests."
if printf '%s\n' "$log" | grep -qF -- "[  SKIPPED ]"; then
  echo "FAIL the conformance test skipped the real drive"
  failures=$((failures + 1))
fi
# Every file of the tree with its checksum, as vfat read our image and as we
# read the image vfat wrote.
files_of() { printf '%s\n' "$log" | sed -n "s/^$1 //p" | sort; }
want=$(cd "$tree" && find . -type f -exec md5sum {} + | sort)
for tag in @@VFAT-READ @@WE-READ; do
  got=$(files_of "$tag")
  if [ "$got" = "$want" ]; then
    echo "ok   $tag: every name and byte of the tree"
  else
    echo "FAIL $tag differs from the tree:"
    diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") || true
    failures=$((failures + 1))
  fi
done
expect_text "@@DONE"
cmp -s "$run/A.img" "$run/other.ima" || { echo "FAIL A.img does not hold what was written"; failures=$((failures + 1)); }
cmp -s "$run/B.img" "$run/src.ima" || { echo "FAIL the read-only B.img changed"; failures=$((failures + 1)); }
if [ "$failures" -ne 0 ]; then
  echo "---- console ----"
  printf '%s\n' "$log"
  fail "$failures checks"
fi
echo "floppy end-to-end test passed"
