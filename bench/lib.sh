# Shared by the benchmark scripts: installs what they need, builds the
# command-line tool (build-bench/, optimised, no GUI, no tests; or $KVX when
# set) and prepares the data once under $BENCH_WORK (default
# /tmp/kavornix-bench), all from fixed seeds.

set -euo pipefail
BENCH_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$BENCH_DIR/../scripts/common.sh"   # cds to the repository
# The peer, the peak-memory meter, the timer and data maker.
BENCH_PACKAGES=(mtools time python3)
install_missing "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
if [ -z "${KVX:-}" ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVORNIX_TESTS=OFF -DKAVORNIX_GUI=OFF >/dev/null
  cmake --build build-bench --target kavornix-cli >/dev/null
  KVX="$PWD/build-bench/src/cli/kavornix-cli"
fi

W="${BENCH_WORK:-/tmp/kavornix-bench}"
RUNS="${BENCH_RUNS:-10}"
mkdir -p "$W"
export KVX W

# The 40 MB host tree.
make_tree() {
  [ -f "$W/tree.done" ] && return 0
  rm -rf "$W/tree"
  python3 "$BENCH_DIR/make-tree.py" "$W/tree" 40 20240601
  touch "$W/tree.done"
}

# The tree packed into 1.44 MB images, and 200 images made by going round them.
make_images() {
  make_tree
  [ -f "$W/img.done" ] && return 0
  rm -rf "$W/packed" "$W/img"
  mkdir -p "$W/packed" "$W/img"
  "$KVX" batch --from-dir "$W/tree" --to-images "$W/packed/DISK001"
  local packed=("$W"/packed/*.IMA) i
  for ((i = 0; i < 200; i++)); do
    cp "${packed[i % ${#packed[@]}]}" "$(printf '%s/img/IMG%03d.IMA' "$W" $((i + 1)))"
  done
  touch "$W/img.done"
}

# Paired runs (paired.py: every command once per round, in turn) with the
# common settings; the table also as Markdown, every time as JSON, in $W.
bench() {
  local name=$1
  shift
  BENCH_OUT="$W" python3 "$BENCH_DIR/paired.py" "$name" --runs "$RUNS" "$@" | tee "$W/$name.md"
}
