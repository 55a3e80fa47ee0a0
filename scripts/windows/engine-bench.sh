#!/usr/bin/env bash
# The engine benchmark (bench/EngineLoopBench.cpp) cross-built for Windows and run under Wine,
# once as the engine chooses (its AVX2 build where the CPU offers it) and once on the baseline
# build. Needs the Windows cross-build (scripts/build-windows.sh) configured first.
#   engine-bench.sh [BENCHMARK_ARGS...]     e.g. --benchmark_filter='Factory|everything at 1'
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cross="$here/build/windows/cross"
[ -f "$cross/CMakeCache.txt" ] || { echo "engine-bench: run scripts/build-windows.sh first" >&2; exit 1; }

bash "$here/scripts/windows/build-codecs.sh" benchmark
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true
cmake "$cross" >/dev/null
cmake --build "$cross" -j "${VELTRANE_JOBS:-2}" --target veltrane_engine_bench

for isa in "" baseline; do
  VELTRANE_ENGINE_ISA=$isa "$here/scripts/windows/wine-run.sh" "$cross/tests/windows/veltrane_engine_bench.exe" \
    --benchmark_counters_tabular=true "$@"
done
