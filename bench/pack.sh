#!/usr/bin/env bash
# Packing a 40 MB host tree (about 3000 files, mostly small text files, some
# 50-300 KB binaries, nested directories) into 1.44 MB images, against the
# same work done with mtools (mformat and mcopy per image, from the same file
# sets, staged beforehand) and against the floor, `cp -r` of the tree.
#
# Run: bench/pack.sh   (BENCH_RUNS=N for more runs, BENCH_WORK=DIR for the data)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
make_images

# The file set of each packed image, for mtools: the images extracted one by one.
if [ ! -f "$W/stage.done" ]; then
  rm -rf "$W/stage"
  "$KVX" batch --from-images "$W"/packed/*.IMA --to-dir "$W/stage/s" --increment
  touch "$W/stage.done"
fi

cat >"$W/pack-mtools.sh" <<MT
#!/usr/bin/env bash
set -e
for s in "$W"/stage/s*; do
  img="$W/pack-out/\$(basename "\$s").IMA"
  mformat -C -f 1440 -i "\$img" ::
  mcopy -s -m -i "\$img" "\$s"/* ::/
done
MT
chmod +x "$W/pack-mtools.sh"

bench pack --prepare "rm -rf '$W/pack-out' && mkdir '$W/pack-out' && sync" \
  -n kavornix "'$KVX' batch --from-dir '$W/tree' --to-images '$W/pack-out/DISK001'" \
  -n mtools "'$W/pack-mtools.sh'" \
  -n "cp -r" "cp -r '$W/tree' '$W/pack-out/tree'"
