#!/usr/bin/env bash
# Runs one fuzz target for a fixed time: run-target.sh FUZZ-BUILD-DIR SOURCE-DIR TARGET SECONDS
# First each kept regression input whole, then the seeds and new inputs. The
# corpus grows in FUZZ-BUILD-DIR/corpus/TARGET from one run to the next;
# an input that fails is written to FUZZ-BUILD-DIR/findings/TARGET/.
set -euo pipefail
build=$1 src=$2 target=$3 seconds=$4
source "$src/tests/fuzz/Targets.sh"
fuzzer=$build/tests/fuzz/fuzz-$target
corpus=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$findings"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# Files given one by one run whole, whatever their length.
regressions=("$src/tests/fuzz/regressions/$target"/*)
[ -e "${regressions[0]}" ] && "$fuzzer" -artifact_prefix="$findings/" "${regressions[@]}"

mapfile -t inputs < <(fuzz_inputs "$build" "$src" "$target")
exec "$fuzzer" -max_total_time="$seconds" -max_len="$(fuzz_max_len "$target")" \
  -dict="$(fuzz_dict "$src" "$target")" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$corpus" "${inputs[@]}"
