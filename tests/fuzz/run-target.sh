#!/usr/bin/env bash
# Runs one fuzz target for a fixed time: run-target.sh FUZZ-BUILD-DIR SOURCE-DIR TARGET SECONDS
# First every seed and every kept regression input, then new inputs. The
# corpus grows in FUZZ-BUILD-DIR/corpus/TARGET from one run to the next;
# an input that fails is written to FUZZ-BUILD-DIR/findings/TARGET/.
set -euo pipefail
build=$1 src=$2 target=$3 seconds=$4
source "$src/tests/fuzz/Targets.sh"
corpus=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$findings"
mapfile -t inputs < <(fuzz_inputs "$build" "$src" "$target")
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
exec "$build/tests/fuzz/fuzz-$target" -max_total_time="$seconds" -max_len="$(fuzz_max_len "$target")" \
  -dict="$(fuzz_dict "$src" "$target")" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
  "$corpus" "${inputs[@]}"
