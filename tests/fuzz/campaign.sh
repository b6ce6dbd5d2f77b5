#!/usr/bin/env bash
# A long fuzz campaign over every target, in rounds:
#   campaign.sh FUZZ-BUILD-DIR OUT-DIR [SECONDS-PER-TARGET-AND-ROUND] [ROUNDS] [JOBS]
# (defaults: 600 s, 6 rounds, 1 job). Each target keeps its corpus in
# OUT/corpus/TARGET and writes the inputs that crash, hang, leak or run out
# of memory to OUT/findings/TARGET/; it goes on past them. OUT/logs/TARGET.log
# holds libFuzzer's output; OUT/summary.log one line per target and round.
set -euo pipefail
build=$(cd "$1" && pwd) out=$2 seconds=${3:-600} rounds=${4:-6} jobs=${5:-1}
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$src/tests/fuzz/Targets.sh"
mkdir -p "$out/logs"
out=$(cd "$out" && pwd)
for round in $(seq 1 "$rounds"); do
  for target in "${FUZZ_TARGETS[@]}"; do
    mkdir -p "$out/corpus/$target" "$out/findings/$target"
    log=$out/logs/$target.log
    mapfile -t inputs < <(fuzz_inputs "$build" "$src" "$target")
    echo "=== round $round $(date -Is)" >>"$log"
    # Fork mode goes on after a crash, a hang or a leak; each is kept.
    (cd "$out/findings/$target" &&
      "$build/tests/fuzz/fuzz-$target" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -max_len="$(fuzz_max_len "$target")" -dict="$(fuzz_dict "$src" "$target")" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/findings/$target/" \
        "$out/corpus/$target" "${inputs[@]}") >>"$log" 2>&1 || true
    echo "round $round $target: $(grep -E '^#[0-9]+' "$log" | tail -1)" >>"$out/summary.log"
  done
done
