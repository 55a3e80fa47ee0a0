#!/usr/bin/env bash
# Builds everything (plug-ins, tools, tests, benchmarks) and runs every test.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VELTRANE_BUILD_DIR:-$here/build/test}"

bash "$here/scripts/install-deps.sh"
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELTRANE_BUILD_TESTS=ON -DVELTRANE_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
