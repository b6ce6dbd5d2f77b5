#!/usr/bin/env bash
# Peak memory (maximum resident set, from /usr/bin/time) of batch runs over
# 20 and over 200 images: it should not grow with the number of images.
#
# Run: bench/memory.sh   (BENCH_WORK=DIR)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
make_images

peak() {  # peak KB of a command
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
}

all=("$W"/img/*.IMA)
twenty=("${all[@]:0:20}")

# Trees that pack into about 20 and about 200 images.
for mb in 27 270; do
  if [ ! -f "$W/tree$mb.done" ]; then
    rm -rf "$W/tree$mb"
    python3 "$BENCH_DIR/make-tree.py" "$W/tree$mb" "$mb" 7
    touch "$W/tree$mb.done"
  fi
done

row() {
  printf '| %-34s | %8s | %8s |\n' "$1" "$2" "$3"
}
clean() { rm -rf "$W/mem-out" && mkdir -p "$W/mem-out"; }

echo "| batch run (max RSS, KB)            | 20 images | 200 images |"
echo "|:-----------------------------------|---------:|---------:|"
clean; a=$(peak "$KVX" batch --from-images "${twenty[@]}" --list-only)
clean; b=$(peak "$KVX" batch --from-images "${all[@]}" --list-only)
row "listing (--list-only)" "$a" "$b"
clean; a=$(peak "$KVX" batch --from-images "${twenty[@]}" --to-dir "$W/mem-out/x" --increment)
clean; b=$(peak "$KVX" batch --from-images "${all[@]}" --to-dir "$W/mem-out/x" --increment)
row "extraction (--to-dir)" "$a" "$b"
clean; a=$(peak "$KVX" batch --from-images "${twenty[@]}" --to-images "$W/mem-out/C001" --list "$W/mem-out/c.kvl")
clean; b=$(peak "$KVX" batch --from-images "${all[@]}" --to-images "$W/mem-out/C001" --list "$W/mem-out/c.kvl")
row "image set copy (--to-images)" "$a" "$b"
clean; a=$(peak "$KVX" batch --from-dir "$W/tree27" --to-images "$W/mem-out/P001")
n20=$(ls "$W/mem-out" | wc -l)
clean; b=$(peak "$KVX" batch --from-dir "$W/tree270" --to-images "$W/mem-out/P001")
n200=$(ls "$W/mem-out" | wc -l)
row "packing (--from-dir, $n20 / $n200 images)" "$a" "$b"
clean
