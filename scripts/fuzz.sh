#!/usr/bin/env bash
# Runs every fuzz target built by scripts/test-asan.sh for a bounded time, starting from its
# seed corpus in fuzz/corpus/<target>. Any crash, leak, sanitizer report or timeout fails
# the stage; the log's end and the input that caused it are printed.
#   VELTRANE_FUZZ_SECONDS  seconds per target (default 60)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VELTRANE_ASAN_BUILD_DIR:-$here/build/asan}"
seconds="${VELTRANE_FUZZ_SECONDS:-60}"
source "$here/scripts/sanitizer-options.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for seeds in "$here"/fuzz/corpus/*/; do
  target=$(basename "$seeds")
  program="$build/fuzz/$target"
  [ -x "$program" ] || { echo "fuzz: $target was not built" >&2; failed=1; continue; }
  mkdir -p "$work/$target/corpus" "$work/$target/findings"
  # New inputs go to a scratch corpus; the seeds in the repository stay as they are.
  if "$program" "$work/$target/corpus" "$seeds" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -max_len=16384 -artifact_prefix="$work/$target/findings/" -print_final_stats=1 \
       >"$work/$target/log" 2>&1; then
    runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$work/$target/log" | grep -oE '[0-9]+$' || echo "?")
    echo "fuzz: $target clean after $runs runs in ${seconds} s"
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
