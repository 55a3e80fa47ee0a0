#!/usr/bin/env bash
# Builds Veltrane in Release and installs it where hosts look for it, with the same install.sh
# the release archive carries:
#   CLAP        ~/.clap/Veltrane.clap
#   LV2         ~/.lv2/Veltrane.lv2
#   VST3        ~/.vst3/Veltrane.vst3
#   Standalone  ~/.local/bin/Veltrane
#   Renderer    ~/.local/bin/veltrane-render
#   Essentials  ~/.local/share/Veltrane/Essentials.vltb (the preset collection)
# It says so when ~/.local/bin is not on the PATH, and shows the line to add.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export VELTRANE_BUILD_DIR="${VELTRANE_BUILD_DIR:-$here/build/release}"

bash "$here/scripts/release-build.sh"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
bash "$here/scripts/stage-release.sh" "$VELTRANE_BUILD_DIR" "$stage"
sh "$stage/install.sh"
