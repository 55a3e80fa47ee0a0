#!/usr/bin/env bash
# Builds the tests with clang and ThreadSanitizer in build/tsan and runs the ones in which
# the audio thread runs alongside the message thread (state save and load, parameters and
# programs, the editor's timer, preset loads, the CLAP host's threads).
#   VELTRANE_TSAN_TESTS  ctest name pattern of the tests to run
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VELTRANE_TSAN_BUILD_DIR:-$here/build/tsan}"
pattern="${VELTRANE_TSAN_TESTS:-ConcurrentAccess|Concurrency|Threads}"
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELTRANE_SANITIZE=thread -DVELTRANE_BUILD_TESTS=ON -DVELTRANE_BUILD_BENCHMARKS=OFF >/dev/null
# Only the test programs: the plug-in formats add nothing that runs threads under test.
targets=$(cmake --build "$build" --target help | grep -oE '^[A-Za-z0-9_]+_tests?:' | tr -d ':' | tr '\n' ' ')
if ! cmake --build "$build" -j "$(nproc)" --target $targets >"$build/build.log" 2>&1; then
  tail -n 60 "$build/build.log"
  echo "test-tsan: build failed" >&2
  exit 1
fi

source "$here/scripts/sanitizer-options.sh"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -R "$pattern" --no-tests=error
