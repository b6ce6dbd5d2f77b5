#!/usr/bin/env bash
# A new image boots on a PC: it shows its two messages without a bootable hard
# disk, hands over to the hard disk when there is one, and starts again after
# a key.   usage: new-image-boots.sh KAVORNIX-CLI
set -eu
cli=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cli" new "$work/boot.ima" --format 1.44M
"$here/boot-in-qemu.sh" --expect "Disk formatted with Kavornix 1.20" \
  --expect "No Systemdisk. Booting from harddisk." --expect "Cannot load from harddisk." \
  --expect "Insert Systemdisk and press any key." \
  --key ret --expect "Disk formatted with Kavornix 1.20" "$work/boot.ima"
"$here/boot-in-qemu.sh" --with-bootable-hd --expect "No Systemdisk. Booting from harddisk." \
  --expect "HARD DISK BOOTED" "$work/boot.ima"

"$cli" new "$work/old.ima" --format 360K
"$here/boot-in-qemu.sh" --expect "Insert Systemdisk and press any key." "$work/old.ima"
