#!/usr/bin/env bash
# Packing a 40 MB host tree (about 3000 files, mostly small text files, some
# 50-300 KB binaries, nested directories) into 1.44 MB images, against the
# same work done with mtools (mformat and mcopy per image, from the same file
# sets, staged beforehand) and against the floor, `cp -r` of the tree; then
# all of them again with 1 GB of unrelated data not yet written to the disk.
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

clean="rm -rf '$W/pack-out' '$W/dirty.bin' && mkdir '$W/pack-out' && sync"
bench pack --prepare "$clean" \
  -n kavornix "'$KVX' batch --from-dir '$W/tree' --to-images '$W/pack-out/DISK001'" \
  -n mtools "'$W/pack-mtools.sh'" \
  -n "cp -r" "cp -r '$W/tree' '$W/pack-out/tree'"

# The same with 1 GB of another program's data written and not yet on the
# disk: the set is made durable without waiting for it.
dirty="$clean && dd if=/dev/zero of='$W/dirty.bin' bs=1M count=1024 status=none"
bench pack-dirty --warmup 1 --cleanup "rm -f '$W/dirty.bin'" \
  --prepare "$dirty" --prepare "$clean" --prepare "$dirty" --prepare "$dirty" \
  -n "kavornix, 1 GB dirty" "'$KVX' batch --from-dir '$W/tree' --to-images '$W/pack-out/DISK001'" \
  -n kavornix "'$KVX' batch --from-dir '$W/tree' --to-images '$W/pack-out/DISK001'" \
  -n "mtools, 1 GB dirty" "'$W/pack-mtools.sh'" \
  -n "cp -r, 1 GB dirty" "cp -r '$W/tree' '$W/pack-out/tree'"
