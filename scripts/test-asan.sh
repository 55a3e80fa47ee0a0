#!/usr/bin/env bash
# Builds everything with clang, AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's
# coverage instrumentation in build/asan, and runs the whole test suite there (the fuzz
# targets' seed corpora included). The fuzz targets built here are run by scripts/fuzz.sh.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VELTRANE_ASAN_BUILD_DIR:-$here/build/asan}"
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true

# The VST3 module is JUCE's own wrapper around the processor these tests already drive, and
# its test host compiles a second copy of JUCE: this stage leaves both out to keep CI short.
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELTRANE_SANITIZE=address,undefined -DVELTRANE_FUZZ=ON -DVELTRANE_BUILD_VST3=OFF \
  -DVELTRANE_BUILD_TESTS=ON -DVELTRANE_BUILD_BENCHMARKS=OFF >/dev/null
if ! cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1; then
  tail -n 60 "$build/build.log"
  echo "test-asan: build failed" >&2
  exit 1
fi

source "$here/scripts/sanitizer-options.sh"
# Left out here, run in the main stage:
# - the tests that open real X windows (MetersRepaintOnlyTheirAreas, AccessibilityTreeNamesEveryControl,
#   ConfirmBoxIconStaysInsideItsFrame, StandaloneWindowAtItsMinimum): under LeakSanitizer they report allocations made inside the
#   X libraries JUCE loads and unloads at run time, which no suppression can name (their module is
#   gone when the report is made);
# - Lv2IsValidInAudacity, Lv2EchoesToneInAudacity, Lv2PortsSetByNameInJalv, Lv2WindowOpensInJalv:
#   Audacity and jalv, which are not instrumented, load the LV2 module themselves, and an instrumented
#   module cannot start without the sanitizer runtime loaded first (the lv2.* tests drive the same
#   module from an instrumented host and stay in).
asan_exclude='^(MetersRepaintOnlyTheirAreas|AccessibilityTreeNamesEveryControl|ConfirmBoxIconStaysInsideItsFrame|StandaloneWindowAtItsMinimum|Lv2IsValidInAudacity|Lv2EchoesToneInAudacity|Lv2PortsSetByNameInJalv|Lv2WindowOpensInJalv)$'
bash "$here/scripts/run-ctest-quietly.sh" "$build" -E "${VELTRANE_ASAN_EXCLUDE:-$asan_exclude}"
