#!/usr/bin/env bash
# Builds Veltrane in Release and installs it where hosts look for it:
#   CLAP        ~/.clap/Veltrane.clap
#   LV2         ~/.lv2/Veltrane.lv2
#   Standalone  ~/.local/bin/Veltrane
#   Renderer    ~/.local/bin/veltrane-render
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VELTRANE_BUILD_DIR:-$here/build/release}"

bash "$here/scripts/install-deps.sh"
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELTRANE_BUILD_TESTS=OFF -DVELTRANE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target Veltrane_All $(cmake --build "$build" --target help | grep -oE '^(Veltrane_CLAP|veltrane-render):' | tr -d ':')

artefacts="$build/Veltrane_artefacts/Release"
install_to() { # source destination
  rm -rf "$2"
  mkdir -p "$(dirname "$2")"
  cp -R "$1" "$2"
  echo "Installed $2"
}

install_to "$artefacts/LV2/Veltrane.lv2" "$HOME/.lv2/Veltrane.lv2"
install_to "$artefacts/Standalone/Veltrane" "$HOME/.local/bin/Veltrane"
if [ -f "$build/clap/Veltrane.clap" ]; then
  install_to "$build/clap/Veltrane.clap" "$HOME/.clap/Veltrane.clap"
fi
if [ -f "$build/tools/veltrane-render" ]; then
  install_to "$build/tools/veltrane-render" "$HOME/.local/bin/veltrane-render"
fi
