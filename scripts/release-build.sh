#!/usr/bin/env bash
# Installs the build dependencies and builds everything a user installs, in Release, in
# VELTRANE_BUILD_DIR (default build/release). Used by build.sh and package.sh.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VELTRANE_BUILD_DIR:-$here/build/release}"

bash "$here/scripts/install-deps.sh"
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELTRANE_BUILD_TESTS=OFF -DVELTRANE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target Veltrane_All Veltrane_CLAP veltrane-render veltrane_essentials
