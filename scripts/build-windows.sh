#!/usr/bin/env bash
# Cross-builds Veltrane for 64-bit Windows with MinGW-w64 and writes
#   dist/windows/Veltrane.clap        the CLAP plug-in
#   dist/windows/Veltrane.vst3        the VST3 plug-in (a bundle: Contents/x86_64-win/Veltrane.vst3)
#   dist/windows/Veltrane.exe         the standalone program
#   dist/windows/veltrane-render.exe  the command-line renderer
# Installs what it needs first (the test packages: MinGW-w64, Wine; the codec sources). The
# codecs are built once into build/windows/codecs and reused.
#   VELTRANE_WINDOWS_TESTS=1  also builds the Windows test programs (scripts/test-windows.sh)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build/windows"

bash "$here/scripts/install-deps.sh" --tests
bash "$here/scripts/windows/build-codecs.sh"
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true

# The same unpacked JUCE as the Linux build (its juceaide runs on this machine).
juce_dir=$(bash "$here/scripts/fetch-juce.sh")
tests=OFF
if [ "${VELTRANE_WINDOWS_TESTS:-0}" = 1 ]; then tests=ON; fi
cmake -S "$here" -B "$build/cross" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/windows/MinGW64.cmake" -DJUCE_DIR="$juce_dir" \
  -DVELTRANE_BUILD_TESTS=$tests -DVELTRANE_BUILD_BENCHMARKS=OFF >/dev/null
targets=(Veltrane_CLAP Veltrane_VST3 Veltrane_Standalone veltrane-render)
if [ "$tests" = ON ]; then targets+=(veltrane_windows_tests); fi
cmake --build "$build/cross" -j "${VELTRANE_JOBS:-2}" --target "${targets[@]}"

# The build keeps symbols (for the AVX check); the staged copies are stripped.
dist="$here/dist/windows"
mkdir -p "$dist"
stage() { x86_64-w64-mingw32-strip --strip-unneeded -o "$2" "$1"; }
stage "$build/cross/clap/Veltrane.clap" "$dist/Veltrane.clap"
rm -rf "$dist/Veltrane.vst3"
cp -R "$build/cross/Veltrane_artefacts/Release/VST3/Veltrane.vst3" "$dist/Veltrane.vst3"
x86_64-w64-mingw32-strip --strip-unneeded "$dist/Veltrane.vst3/Contents/x86_64-win/Veltrane.vst3"
stage "$build/cross/Veltrane_artefacts/Release/Standalone/Veltrane.exe" "$dist/Veltrane.exe"
stage "$build/cross/tools/veltrane-render.exe" "$dist/veltrane-render.exe"
for file in "$dist"/*; do echo "Built $file"; done
