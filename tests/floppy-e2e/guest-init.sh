#!/bin/busybox sh
# /init of the test system: the floppy driver, then the disk commands
# against the emulated drives A: (read-write) and B: (read-only). Lines
# starting with @@ are for the host: @@RESULT LABEL STATUS, @@WAIT ACTION
# (the host changes the disk, then sends a line).
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mkdir -p /tmp
insmod /floppy.ko
export HOME=/tmp KAVORNIX_SETTINGS=/tmp/kavornix.ini XDG_DATA_HOME=/tmp/data
cli=/kavornix-cli

# run LABEL ARGS...: the command without a terminal, its output, its status.
run() {
  label=$1
  shift
  echo "@@RUN $label: $*"
  "$cli" "$@" </dev/null >/tmp/out 2>&1
  status=$?
  cat /tmp/out
  echo "@@RESULT $label $status"
}
same() {
  if cmp "$2" "$3" >/dev/null 2>&1; then echo "@@RESULT $1 0"; else echo "@@RESULT $1 1"; fi
}
wait_for_host() {
  echo "@@WAIT $1"
  read -r answer
}

run drives drives
run read-a read-disk A: -o /tmp/a.ima
same read-a-same /tmp/a.ima /src.ima
run compare-a compare /src.ima A:
run write-format write-disk /other.ima A: --format --yes
run compare-other compare /other.ima A:
run read-other read-disk A: -o /tmp/other.ima
same read-other-same /tmp/other.ima /other.ima
run compare-differs compare /src.ima A:
run write-protected write-disk /other.ima B: --no-disk-check
run read-b read-disk B: -o /tmp/b.ima
same read-b-same /tmp/b.ima /src.ima
wait_for_host eject
run no-disk read-disk A: -o /tmp/none.ima
wait_for_host change
run changed-compare compare /third.ima A:
run changed-read read-disk A: -o /tmp/third.ima
same changed-read-same /tmp/third.ima /third.ima
# The device contract against the driver, on the disk now in A:.
echo "@@RUN conformance"
KAVORNIX_TEST_FLOPPY=/dev/fd0 /kavornix-floppy-conformance --gtest_filter='*LinuxFloppy*' --gtest_color=no </dev/null 2>&1
echo "@@RESULT conformance $?"

# Long names: vfat reads the tree from our image; we read it back from an
# image vfat wrote. @@VFAT-READ / @@WE-READ: a checksum and a path.
for m in loop fat vfat nls_cp437 nls_utf8; do insmod /$m.ko; done
mkdir -p /mnt /tmp/back
vfat="-t vfat -o loop,iocharset=utf8,codepage=437"
if mount $vfat,ro /lfn.ima /mnt; then
  (cd /mnt && find . -type f -exec md5sum {} + | sed 's/^/@@VFAT-READ /')
  umount /mnt
fi
cp /empty.ima /tmp/linux.ima
if mount $vfat /tmp/linux.ima /mnt; then
  cp -r /tree/. /mnt/
  umount /mnt
  run extract-linux extract /tmp/linux.ima -d /tmp/back
  (cd /tmp/back && find . -type f -exec md5sum {} + | sed 's/^/@@WE-READ /')
fi
echo "@@DONE"
poweroff -f
