#!/usr/bin/env bash
# Runs every fuzz target built by scripts/test-asan.sh over a fixed number of inputs, starting
# from its seed corpus in fuzz/corpus/<target>. Any crash, leak, sanitizer report or timeout
# fails the stage; the log's end and the input that caused it are printed. So does a target
# that ran out of time before it tried all its inputs: a shorter search is not a pass.
# The runs are deterministic (a fixed seed and a fixed number of inputs), so CI gives the
# same verdict on every machine; a longer search is one variable away.
#   VELTRANE_FUZZ_RUNS     inputs per target (default 16000; each line of the log says how long
#                          its target took)
#   VELTRANE_FUZZ_SECONDS  upper bound in seconds per target (default 600: room for a loaded
#                          machine, while a hung target still ends)
#   VELTRANE_FUZZ_SEED     the mutation seed (default 1)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VELTRANE_ASAN_BUILD_DIR:-$here/build/asan}"
seconds="${VELTRANE_FUZZ_SECONDS:-600}"
runs_wanted="${VELTRANE_FUZZ_RUNS:-16000}"
seed="${VELTRANE_FUZZ_SEED:-1}"
source "$here/scripts/sanitizer-options.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for seeds in "$here"/fuzz/corpus/*/; do
  target=$(basename "$seeds")
  program="$build/fuzz/$target"
  [ -x "$program" ] || { echo "fuzz: $target was not built" >&2; failed=1; continue; }
  mkdir -p "$work/$target/corpus" "$work/$target/findings"
  start=$SECONDS
  # New inputs go to a scratch corpus; the seeds in the repository stay as they are.
  if "$program" "$work/$target/corpus" "$seeds" -seed="$seed" -runs="$runs_wanted" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -max_len=16384 -artifact_prefix="$work/$target/findings/" -print_final_stats=1 \
       >"$work/$target/log" 2>&1; then
    runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$work/$target/log" | grep -oE '[0-9]+$' || echo 0)
    if [ "$runs" -ge "$runs_wanted" ]; then
      echo "fuzz: $target clean after $runs runs in $((SECONDS - start)) s (seed $seed)"
    else
      echo "fuzz: $target FAILED: only $runs of $runs_wanted runs within $seconds s" \
           "(raise VELTRANE_FUZZ_SECONDS on a slow machine)" >&2
      tail -n 5 "$work/$target/log" >&2
      failed=1
    fi
  else
    echo "fuzz: $target FAILED" >&2
    tail -n 40 "$work/$target/log" >&2
    for finding in "$work/$target/findings"/*; do
      [ -f "$finding" ] && { echo "input $(basename "$finding") (base64):" >&2; head -c 4096 "$finding" | base64 >&2; }
    done
    failed=1
  fi
done
exit "$failed"
