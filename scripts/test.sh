#!/usr/bin/env bash
# Builds everything (plug-ins, tools, tests, benchmarks) and runs every test, then the
# reliability stages: the test suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# each fuzz target for a bounded time, and the threaded tests under ThreadSanitizer.
# Between the two comes the Windows stage (scripts/test-windows.sh): the cross-built plug-in
# and its tests under Wine, compared with the Linux build.
#   VELTRANE_SKIP_WINDOWS=1     leaves out the Windows stage (for quick local runs)
#   VELTRANE_SKIP_SANITIZERS=1  leaves out the sanitizer and fuzzing stages (for quick local runs)
#   VELTRANE_FUZZ_RUNS=N        inputs per fuzz target (default 16000, fixed seed)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VELTRANE_BUILD_DIR:-$here/build/test}"

bash "$here/scripts/install-deps.sh" --tests
bash "$here/scripts/check-format.sh"
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELTRANE_BUILD_TESTS=ON -DVELTRANE_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build"
# Tests run with a HOME of their own, so no test reads or changes the user's presets.
test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT
HOME="$test_home" ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

stage() { # title script
  local start=$SECONDS
  echo "== $1"
  bash "$here/scripts/$2"
  echo "== $1: passed in $((SECONDS - start)) s"
}
if [ "${VELTRANE_SKIP_WINDOWS:-0}" != 1 ]; then
  stage "Windows (cross-built, under Wine)" test-windows.sh
fi

if [ "${VELTRANE_SKIP_SANITIZERS:-0}" = 1 ]; then exit 0; fi
stage "AddressSanitizer + UndefinedBehaviorSanitizer" test-asan.sh
stage "fuzzing" fuzz.sh
stage "ThreadSanitizer" test-tsan.sh
