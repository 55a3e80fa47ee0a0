#!/usr/bin/env bash
# Runs ctest in a build folder with the given extra arguments and prints only the summary,
# or on failure the output of each failed test (run again on its own).
#   run-ctest-quietly.sh <build folder> [ctest arguments...]
set -uo pipefail
build=$1
shift
log="$build/ctest.log"
if ctest --test-dir "$build" -j "$(nproc)" "$@" >"$log" 2>&1; then
  grep -E "tests passed|Total Test time" "$log"
  exit 0
fi
grep -E "tests passed|tests failed|\(Failed\)|\(SEGFAULT\)|\(Subprocess aborted\)|\(Timeout\)|\(Child aborted\)|Not Run" "$log"
ctest --test-dir "$build" --rerun-failed --output-on-failure 2>&1 | tail -n 150
exit 1
