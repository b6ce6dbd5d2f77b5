#!/usr/bin/env bash
# Extracting every file of 200 packed 1.44 MB images (each into its own
# directory), against mtools (`mcopy -s` per image, as a script would) and the
# floor, `cp -r` of the extracted files.
#
# Run: bench/extract.sh   (BENCH_RUNS=N, BENCH_WORK=DIR)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
make_images

if [ ! -f "$W/extracted.done" ]; then
  rm -rf "$W/extracted"
  "$KVX" batch --from-images "$W"/img/*.IMA --to-dir "$W/extracted/x" --increment
  touch "$W/extracted.done"
fi

cat >"$W/extract-mtools.sh" <<MT
#!/usr/bin/env bash
set -e
for img in "$W"/img/*.IMA; do
  out="$W/x-out/\$(basename "\$img" .IMA)"
  mkdir -p "\$out"
  mcopy -s -m -n -i "\$img" '::*' "\$out/"
done
MT
chmod +x "$W/extract-mtools.sh"

bench extract --prepare "rm -rf '$W/x-out' && mkdir '$W/x-out' && sync" \
  -n kavornix "'$KVX' batch --from-images '$W'/img/*.IMA --to-dir '$W/x-out/x' --increment" \
  -n mtools "'$W/extract-mtools.sh'" \
  -n "cp -r" "cp -r '$W/extracted' '$W/x-out/copy'"
