#!/usr/bin/env bash
# Builds the tests with clang and ThreadSanitizer in build/tsan and runs the ones in which
# the audio thread runs alongside the message thread: state save and load, parameters,
# programs and preset files applied, the editor's timer (ConcurrentAccess), the CLAP host's
# audio and main threads (ClapThreads) and the soak program's ten-second run, which opens
# and closes the editor too.
#   VELTRANE_TSAN_TESTS  ctest name pattern of the tests to run
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VELTRANE_TSAN_BUILD_DIR:-$here/build/tsan}"
pattern="${VELTRANE_TSAN_TESTS:-ConcurrentAccess|ClapThreads|SoakRunsTenSeconds}"
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELTRANE_SANITIZE=thread -DVELTRANE_BUILD_TESTS=ON -DVELTRANE_BUILD_BENCHMARKS=OFF >/dev/null
# Only the programs of those tests (the CLAP module comes with the host's).
if ! cmake --build "$build" -j "$(nproc)" --target veltrane_tests clap_host_tests veltrane_soak \
     >"$build/build.log" 2>&1; then
  tail -n 60 "$build/build.log"
  echo "test-tsan: build failed" >&2
  exit 1
fi

source "$here/scripts/sanitizer-options.sh"
bash "$here/scripts/run-ctest-quietly.sh" "$build" -R "$pattern" --no-tests=error
