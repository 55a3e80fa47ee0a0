#!/usr/bin/env bash
# Copies what a release holds from a finished build into a folder, the contents of the archive:
#   bash scripts/stage-release.sh BUILD_DIR FOLDER
# the CLAP, the LV2 and VST3 bundles, the standalone program, the renderer, the Essentials collection,
# the documents (scripts/stage-docs.sh: README, the guide as HTML with its pictures, LICENSE), the
# licence of the typeface compiled into the binaries (DejaVuFonts-LICENSE.txt) and install.sh, which
# installs the rest from that folder. The binaries are
# stripped: the main command installs what the archive carries.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$1" folder="$2"
artefacts="$build/Veltrane_artefacts/Release"

mkdir -p "$folder"
copy() { # source
  [ -e "$1" ] || { echo "stage-release: missing $1 (build it first)" >&2; exit 1; }
  rm -rf "${folder:?}/$(basename "$1")"
  cp -R "$1" "$folder/"
}
copy "$build/clap/Veltrane.clap"
copy "$artefacts/LV2/Veltrane.lv2"
copy "$artefacts/VST3/Veltrane.vst3"
copy "$artefacts/Standalone/Veltrane"
copy "$build/tools/veltrane-render"
copy "$build/presets/Essentials.vltb"
bash "$here/scripts/stage-docs.sh" "$folder"
copy "$build/DejaVuFonts-LICENSE.txt"
copy "$here/packaging/install.sh"
# Symbols are for debugging the build, not for users.
strip --strip-unneeded "$folder/Veltrane.clap" "$folder/Veltrane" "$folder/veltrane-render" \
  "$folder/Veltrane.lv2/libVeltrane.so" "$folder/Veltrane.vst3/Contents/x86_64-linux/Veltrane.so"
