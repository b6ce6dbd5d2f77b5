#!/usr/bin/env bash
# Makes the fuzz seed corpus: make-seeds.sh KAVORNIX-CLI FUZZ-IMAGE-TOOL SOURCE-DIR OUT-DIR
#   OUT/images     images of every format from our own tool and, where
#                  installed, from mkfs.fat, mformat and mcopy (long names,
#                  subdirectories, deleted entries, labels), as fuzz inputs
#   OUT/list-file  image list files
#   OUT/settings   settings files
#   OUT/language   the program's language files
#   OUT/image-file ImageDisk, gzip and zip files holding images
set -euo pipefail
cli=$1 tool=$2 src=$3 out=$4
export MTOOLS_SKIP_CHECK=1 ASAN_OPTIONS=detect_leaks=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out/images" "$out/list-file" "$out/settings" "$out/language" "$out/image-file"

# A small host tree: long and non-ASCII names, empty and multi-cluster files, depth.
host=$work/host
mkdir -p "$host/Sub dir/deeper" "$host/GAMES"
printf 'hello\n' >"$host/README.TXT"
: >"$host/EMPTY.DAT"
head -c 3000 /dev/zero | tr '\0' 'k' >"$host/Long name here.txt"
head -c 1500 /dev/zero | tr '\0' 'u' >"$host/Übung café.txt"
head -c 5000 /dev/zero | tr '\0' 'd' >"$host/Sub dir/deeper/data.bin"
printf 'x' >"$host/GAMES/CHESS.EXE"

n=0
seed() {  # seed IMAGE [encode options]
  local image=$1
  shift
  n=$((n + 1))
  "$tool" encode "$image" "$out/images/$(printf '%03d' $n)-$(basename "$image")" "$@"
}

# Our own tool: every format, then files, a label, a deleted file.
for format in 160K 180K 320K 360K 720K 1.2M 1.44M 2.88M 820K 1.72M; do
  img=$work/new-$format.ima
  "$cli" new "$img" --format "$format" >/dev/null
  seed "$img"
done
for format in 360K 1.44M 2.88M; do
  img=$work/tree-$format.ima
  "$cli" new "$img" --format "$format" >/dev/null
  "$cli" inject "$img" "$host"/* --yes >/dev/null
  "$cli" label "$img" "SEED DISK" >/dev/null
  "$cli" rm "$img" '\README.TXT' >/dev/null
  seed "$img"
  seed "$img" --code-page 850 --choice 1
done
# Files loaded as they are: cut after the last used cylinder, and behind a foreign header.
"$cli" copy "$work/tree-1.44M.ima" "$work/cut.ima" --truncate >/dev/null
seed "$work/cut.ima" --file
{ head -c 128 /dev/zero; cat "$work/cut.ima"; } >"$work/header.ima"
seed "$work/header.ima" --file

# The peers, when installed: geometries and layouts of their own.
if command -v mkfs.fat >/dev/null && command -v mcopy >/dev/null; then
  peers=(
    "mkfs.fat -C -n ARCHIVE {} 1440"
    "mkfs.fat -C -s 2 {} 1440"
    "mkfs.fat -C -s 4 {} 2880"
    "mkfs.fat -C -s 8 {} 1440"
    "mkfs.fat -C {} 720"
    "mkfs.fat -C {} 2880"
    "mformat -C -f 360 -v OLDDISK -i {} ::"
    "mformat -C -t 82 -h 2 -s 10 -i {} ::"
    "mformat -C -f 2880 -i {} ::"
    "mformat -C -f 160 -i {} ::"
  )
  for i in "${!peers[@]}"; do
    img=$work/peer-$i.ima
    make=${peers[$i]//\{\}/$img}
    $make >/dev/null 2>&1 || continue
    mmd -i "$img" ::/GAMES ::/GAMES/CHESS ::/DOCS
    mcopy -i "$img" -s "$host/Sub dir" "$host/Long name here.txt" "$host/Übung café.txt" ::/DOCS
    mcopy -i "$img" "$host/README.TXT" "$host/EMPTY.DAT" ::/
    mcopy -i "$img" "$host/GAMES/CHESS.EXE" ::/GAMES/CHESS
    mdel -i "$img" ::/README.TXT "::/DOCS/Long name here.txt"
    mlabel -i "$img" ::"Mixed Case" 2>/dev/null || true
    seed "$img" --choice "$((i % 16))"
  done
fi

# Image files that hold an image: ours as ImageDisk, plain and packed.
"$cli" new "$work/small.ima" --format 160K >/dev/null
"$cli" copy "$work/small.ima" "$out/image-file/small.imd" >/dev/null
"$cli" copy "$work/tree-360K.ima" "$out/image-file/tree.imd" >/dev/null
gzip -9 -c "$work/small.ima" >"$out/image-file/small.ima.gz" || true
if command -v zip >/dev/null; then
  (cd "$out/image-file" && zip -q -9 "$work/imd.zip" small.imd && mv "$work/imd.zip" .)
fi
if command -v dsktrans >/dev/null; then
  dsktrans -itype raw -otype imd "$work/tree-360K.ima" "$out/image-file/libdsk.imd" >/dev/null 2>&1 || true
fi

# Image list files.
printf '[Image]\r\nDISK1.IMA\r\nDISK2.IMA\r\n[Comment]\r\nA set of two.\r\n' >"$out/list-file/crlf.kvl"
printf '[image]\nA:\\GAMES\\DISK1.IMA\n/tmp/x/GAME.IMA\n\n[comment]\nline one\nline two\n' >"$out/list-file/lf.kvl"
printf '[Image]\rdisk9.ima\r[Other]\rignored\r' >"$out/list-file/cr.kvl"

# Settings files.
cat >"$out/settings/KAVORNIX.INI" <<'INI'
[Kavornix]
sLanguage=FRA
IgnoreRead=1
TruncIma=FALSE
Verify=Yes
DefaultViewer=xdg-open
Font=DejaVu Sans
HeightFont=-16
WeightFont=700
MethExtr=CREATE
PathExtract=/home/user/out
Floppy=1
SortDir=75
DriveA=sim:/tmp/a.flp
CodePage=850
NbLruItem=9
File1=/home/user/disk1.ima
File2=/home/user/disk2.ima
EndReadFlopTypeOfSound=P
EndReadFlopSoundFile=/usr/share/sounds/done.wav
EndReadFlopMessage=1
Time=1234
Read=5
INI
printf '; comment\r\n[Other]\r\nFloppy=0\r\n[KAVORNIX]\r\n  floppy = 1 \r\n[Kavornix]\r\nFloppy=2\r\n' >"$out/settings/repeated.ini"

# Language files.
cp "$src/resources/lang/enu.t16" "$src/resources/lang/fra.t16" "$src/resources/lang/KAVORNDE.T16" "$out/language/"

touch "$out/stamp"
