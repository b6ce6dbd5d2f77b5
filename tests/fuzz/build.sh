#!/usr/bin/env bash
# Builds the fuzz targets in their own tree:
#   build.sh SOURCE-DIR FUZZ-BUILD-DIR CLANG++ SEED-CLI [LAUNCHER]
# SEED-CLI is the kavornix-cli that makes the seed images.
set -euo pipefail
src=$1 build=$2 cxx=$3 cli=$4 launcher=${5:-}
args=(-S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVORNIX_FUZZ=ON
      -DCMAKE_CXX_COMPILER="$cxx" -DKAVORNIX_FUZZ_SEED_CLI="$cli")
[ -n "$launcher" ] && args+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
cmake "${args[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
