#!/usr/bin/env bash
# Builds the image and audio codecs that Debian's JUCE takes from the system (libpng,
# libjpeg-turbo, FLAC) as static MinGW-w64 libraries, from Debian's own sources, into
#   build/windows/codecs/prefix
# Done once: a later run finds the stamp and returns at once. zlib comes from
# libz-mingw-w64-dev.
#   build-codecs.sh benchmark   builds Google Benchmark the same way instead (for the engine
#                               benchmark under Wine, scripts/windows/engine-bench.sh)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work="$here/build/windows/codecs"
prefix="$work/prefix"
stamp="$prefix/.complete"
what=${1:-codecs}
if [ "$what" = benchmark ]; then stamp="$prefix/.benchmark"; fi
[ -f "$stamp" ] && exit 0
[ "$what" = benchmark ] && [ ! -f "$prefix/.complete" ] && bash "$0"

if [ "$what" = codecs ]; then rm -rf "$work"; fi
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources.list.d" "$work/src"

# A private APT configuration with source lines for the main archive only, so the
# machine's own configuration stays untouched.
cat > "$work/apt/sources.list" <<SOURCES
deb-src http://deb.debian.org/debian bookworm main
SOURCES
apt_private=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache" -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=root")
apt-get -q "${apt_private[@]}" update >/dev/null
fetch_sources() { (cd "$work/src" && apt-get -q "${apt_private[@]}" source "$@" >/dev/null); }

toolchain="$here/cmake/windows/MinGW64.cmake"
jobs=${VELTRANE_JOBS:-2}
build_codec() { # source-folder-glob cmake-options...
  local source
  source=$(find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1" | head -n1)
  shift
  cmake -S "$source" -B "$source/build-mingw" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_COMPILER_LAUNCHER=ccache \
    -DCMAKE_CROSSCOMPILING_EMULATOR= "$@" >/dev/null
  cmake --build "$source/build-mingw" -j "$jobs" >/dev/null
  cmake --install "$source/build-mingw" >/dev/null
  echo "$source"
}

if [ "$what" = benchmark ]; then
  fetch_sources benchmark
  build_codec 'benchmark-*' -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_INSTALL_DOCS=OFF -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DGIT_VERSION="$(basename "$(find "$work/src" -maxdepth 1 -type d -name "benchmark-*")" | cut -d- -f2)" >/dev/null
  touch "$stamp"
  echo "build-codecs: static MinGW Google Benchmark in $prefix"
  exit 0
fi

fetch_sources libpng1.6 libjpeg-turbo flac
build_codec 'libpng1.6-*' -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_BUILD_ZLIB=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON >/dev/null
jpeg=$(build_codec 'libjpeg-turbo-*' -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
  -DWITH_JAVA=OFF)
# JUCE's loader reads libjpeg's internals, whose header the install leaves out.
cp "$jpeg/jpegint.h" "$prefix/include/"
build_codec 'flac-*' -DBUILD_SHARED_LIBS=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
  -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DWITH_STACK_PROTECTOR=OFF >/dev/null

touch "$stamp"
echo "build-codecs: static MinGW codecs in $prefix"
