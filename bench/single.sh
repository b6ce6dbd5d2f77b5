#!/usr/bin/env bash
# Single-image commands, each a whole process as a script runs it, against
# the mtools command that does the same job on the same image and against
# the floor, `cat` or `cp` of the same bytes. kavornix-cli saves durably
# (the data is on the disk before it returns); mtools does not, so the
# commands that change an image are paired with mtools followed by
# `sync -d` of the same file, and the floor is `cp` followed by `sync -d`.
# kavornix saves through a new file that takes the old one's place, so a
# failed save leaves the image as it was; inject is also paired with mtools
# doing the same (copy, mcopy, sync -d, mv).
# The image is a full 1.44 MB image of the packed tree (175 entries, six
# levels of directories); ls-long and inject-long use long names (the text
# files of the tree under long names; a root of fifty long names that share
# their first letters). Each changed image starts out on the disk.
#
# Run: bench/single.sh [NAME...]   NAME: ls ls-long info extract cat new inject inject-long
#      defrag convert (default: all)
#      BENCH_RUNS=N (default 60), BENCH_WORK=DIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
RUNS="${BENCH_RUNS:-60}"
make_images

S="$W/single"
if [ ! -f "$S.done" ]; then
  rm -rf "$S"
  mkdir -p "$S"
  cp "$W/packed/DISK005.IMA" "$S/full.ima"
  # The host copy of its tree: the floor of extracting it.
  mkdir "$S/tree"
  mcopy -s -m -n -i "$S/full.ima" '::*' "$S/tree/"
  "$KVX" new "$S/empty.ima" >/dev/null
  python3 -c 'import random,sys; sys.stdout.buffer.write(random.Random(17).randbytes(1 << 20))' >"$S/one.bin"
  # A fragmented image: holes left by deleted files, then one file across them.
  cp "$S/full.ima" "$S/frag.ima"
  mdir -/ -b -i "$S/frag.ima" :: | awk 'tolower($0) ~ /\.bin$/' | xargs -r mdel -i "$S/frag.ima"
  mdir -/ -b -i "$S/frag.ima" :: | awk 'tolower($0) ~ /\.txt$/ && ++n % 3 == 0' | xargs -r mdel -i "$S/frag.ima"
  head -c 300000 "$S/one.bin" >"$S/spread.bin"
  mcopy -i "$S/frag.ima" "$S/spread.bin" ::/
  # Long names: the tree without its binaries under long names, and a root
  # of files whose long names share their first eight letters.
  (cd "$S/tree" && find . -type d) | while read -r d; do
    mkdir -p "$S/longtree/${d//\/d/\/Folder number }"
  done
  (cd "$S/tree" && find . -type f -iname '*.txt') | while read -r f; do
    dir=$(dirname "$f")
    cp -p "$S/tree/$f" "$S/longtree/${dir//\/d/\/Folder number }/Text file number $(basename "$f")"
  done
  mformat -C -f 1440 -i "$S/long.ima" ::
  mcopy -s -m -i "$S/long.ima" "$S/longtree/"* ::/
  mformat -C -f 1440 -i "$S/longroot.ima" ::
  for y in $(seq 1970 2019); do
    echo "$y" >"$S/Report for the year $y.txt"
    mcopy -i "$S/longroot.ima" "$S/Report for the year $y.txt" ::/
    rm "$S/Report for the year $y.txt"
  done
  cp "$S/one.bin" "$S/Report for the year in full.bin"
  sync
  touch "$S.done"
fi

# One file deep in the tree, for the commands that read a single file.
FILE=$(mdir -/ -b -i "$S/full.ima" :: | awk 'tolower($0) ~ /\.bin$/' | head -1)  # ::/D000/.../B02131.BIN
FILE=${FILE#::}
DOSFILE=${FILE//\//\\}
HOSTFILE="$S/tree${FILE}"
HOSTFILE=$(find "$S/tree" -ipath "$HOSTFILE" | head -1)

O="$W/single-out"
mkdir -p "$O"
# mtools with the safety of kavornix's save: the change made in a copy,
# the copy flushed, then put in the image's place.
safe="cp '$O/i.ima' '$O/.i.ima.new' && mcopy -i '$O/.i.ima.new'"
safe_end=":: && sync -d '$O/.i.ima.new' && mv '$O/.i.ima.new' '$O/i.ima'"
want=("$@")
[ ${#want[@]} -eq 0 ] && want=(ls ls-long info extract cat new inject inject-long defrag convert)

for name in "${want[@]}"; do
  case $name in
  ls)
    bench single-ls -N \
      -n "kavornix ls -R" "'$KVX' ls -R '$S/full.ima'" \
      -n "mdir -/" "mdir -/ -a -i '$S/full.ima' ::" \
      -n cat "cat '$S/full.ima'"
    ;;
  ls-long)
    bench single-ls-long -N \
      -n "kavornix ls -R" "'$KVX' ls -R '$S/long.ima'" \
      -n "mdir -/" "mdir -/ -a -i '$S/long.ima' ::" \
      -n cat "cat '$S/long.ima'"
    ;;
  info)
    bench single-info -N \
      -n "kavornix info" "'$KVX' info '$S/full.ima'" \
      -n minfo "minfo -i '$S/full.ima' ::" \
      -n cat "cat '$S/full.ima'"
    ;;
  extract)
    bench single-extract -N --prepare "rm -rf '$O/x' && mkdir '$O/x'" \
      -n "kavornix extract" "'$KVX' extract '$S/full.ima' -d '$O/x'" \
      -n "mcopy -s" "mcopy -s -m -n -i '$S/full.ima' '::*' '$O/x/'" \
      -n "cp -r" "cp -r '$S/tree' '$O/x/tree'"
    ;;
  cat)
    # One file out of the image: to standard output where the tool has cat.
    if "$KVX" cat --help >/dev/null 2>&1; then
      bench single-cat -N \
        -n "kavornix cat" "'$KVX' cat '$S/full.ima' '$DOSFILE'" \
        -n mtype "mtype -i '$S/full.ima' '::$FILE'" \
        -n cat "cat '$HOSTFILE'"
    else
      bench single-cat -N --prepare "rm -rf '$O/x' && mkdir '$O/x'" \
        -n "kavornix extract (one file)" "'$KVX' extract '$S/full.ima' '$DOSFILE' -d '$O/x'" \
        -n "mcopy (one file)" "mcopy -n -m -i '$S/full.ima' '::$FILE' '$O/x/'" \
        -n cp "cp '$HOSTFILE' '$O/x/'"
    fi
    ;;
  new)
    bench single-new --prepare "rm -f '$O/n.ima'" \
      -n "kavornix new" "'$KVX' new '$O/n.ima' >/dev/null" \
      -n "mformat + sync -d" "mformat -C -f 1440 -i '$O/n.ima' :: && sync -d '$O/n.ima'" \
      -n "cp + sync -d" "cp '$S/empty.ima' '$O/n.ima' && sync -d '$O/n.ima'"
    ;;
  inject)
    ready="cp '$S/empty.ima' '$O/i.ima' && sync '$O/i.ima'"
    bench single-inject --prepare "$ready" --prepare "$ready" --prepare "$ready" --prepare "rm -f '$O/c.bin'" \
      -n "kavornix inject" "'$KVX' inject '$O/i.ima' '$S/one.bin'" \
      -n "mcopy + sync -d" "mcopy -i '$O/i.ima' '$S/one.bin' :: && sync -d '$O/i.ima'" \
      -n "mcopy, saved as kavornix saves" "$safe '$S/one.bin' $safe_end" \
      -n "cp + sync -d" "cp '$S/one.bin' '$O/c.bin' && sync -d '$O/c.bin'"
    ;;
  inject-long)
    # A long name beside fifty that share its first letters.
    ready="cp '$S/longroot.ima' '$O/i.ima' && sync '$O/i.ima'"
    bench single-inject-long --prepare "$ready" --prepare "$ready" --prepare "$ready" --prepare "rm -f '$O/c.bin'" \
      -n "kavornix inject" "'$KVX' inject '$O/i.ima' '$S/Report for the year in full.bin'" \
      -n "mcopy + sync -d" "mcopy -i '$O/i.ima' '$S/Report for the year in full.bin' :: && sync -d '$O/i.ima'" \
      -n "mcopy, saved as kavornix saves" "$safe '$S/Report for the year in full.bin' $safe_end" \
      -n "cp + sync -d" "cp '$S/one.bin' '$O/c.bin' && sync -d '$O/c.bin'"
    ;;
  defrag)
    # mtools has no defrag: it rebuilds the image from a copy of its tree.
    ready="rm -rf '$O/t' '$O/d2.ima' && mkdir '$O/t' && cp '$S/frag.ima' '$O/d.ima' && sync '$O/d.ima'"
    bench single-defrag --prepare "$ready" --prepare "$ready" --prepare "rm -f '$O/d3.ima'" \
      -n "kavornix defrag" "'$KVX' defrag '$O/d.ima'" \
      -n "mtools rebuild + sync -d" "mcopy -s -m -n -i '$O/d.ima' '::*' '$O/t/' && mformat -C -f 1440 -i '$O/d2.ima' :: && mcopy -s -m -i '$O/d2.ima' '$O/t/'* ::/ && mv '$O/d2.ima' '$O/d.ima' && sync -d '$O/d.ima'" \
      -n "cp + sync -d" "cp '$S/frag.ima' '$O/d3.ima' && sync -d '$O/d3.ima'"
    ;;
  convert)
    ready="rm -rf '$O/t' '$O/c.ima' && mkdir '$O/t'"
    bench single-convert --prepare "$ready" --prepare "$ready" --prepare "rm -f '$O/c.ima'" \
      -n "kavornix convert" "'$KVX' convert '$S/full.ima' -f 2.88M -o '$O/c.ima'" \
      -n "mtools rebuild + sync -d" "mcopy -s -m -n -i '$S/full.ima' '::*' '$O/t/' && mformat -C -f 2880 -i '$O/c.ima' :: && mcopy -s -m -i '$O/c.ima' '$O/t/'* ::/ && sync -d '$O/c.ima'" \
      -n "cp + sync -d" "cp '$S/full.ima' '$O/c.ima' && sync -d '$O/c.ima'"
    ;;
  *)
    echo "unknown benchmark $name" >&2
    exit 2
    ;;
  esac
done
