#!/usr/bin/env bash
# Listing every directory of 200 packed 1.44 MB images, against mtools
# (`mdir -/` per image) and the floor, `cat` of the same images.
#
# Run: bench/list.sh   (BENCH_RUNS=N, BENCH_WORK=DIR)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
make_images

cat >"$W/list-mtools.sh" <<MT
#!/usr/bin/env bash
for img in "$W"/img/*.IMA; do mdir -/ -a -i "\$img" ::/; done >/dev/null
MT
chmod +x "$W/list-mtools.sh"

bench list \
  -n kavornix "'$KVX' batch --from-images '$W'/img/*.IMA --list-only >/dev/null" \
  -n mtools "'$W/list-mtools.sh'" \
  -n cat "cat '$W'/img/*.IMA >/dev/null"
