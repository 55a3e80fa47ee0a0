#!/usr/bin/env bash
# Writes the Windows installer from a finished Windows build (scripts/build-windows.sh):
#   bash scripts/make-windows-installer.sh LINUX_BUILD_DIR DIST_DIR
# gives DIST_DIR/Veltrane-<version>-windows-x86_64-setup.exe (NSIS, packaging/windows/Veltrane.nsi)
# with the CLAP and VST3 plug-ins, the standalone program, the renderer (as staged, stripped, in
# dist/windows), the Essentials collection (from the Linux build, which generates it) and the licences
# (the program's, and that of the typeface compiled into the binaries).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
essentials="$1/presets/Essentials.vltb"
windows="$here/dist/windows"
version=$(sed -n 's/^project(Veltrane VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "make-windows-installer: no x.y.z version in CMakeLists.txt" >&2; exit 1; }
command -v makensis >/dev/null || { echo "make-windows-installer: makensis missing (scripts/install-deps.sh --tests)" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp -R "$windows/Veltrane.clap" "$windows/Veltrane.vst3" "$windows/Veltrane.exe" "$windows/veltrane-render.exe" \
  "$essentials" "$stage/"
# Windows shows the licence with Windows line ends.
sed 's/$/\r/' "$here/LICENSE" > "$stage/LICENSE.txt"
sed 's/$/\r/' "$1/DejaVuFonts-LICENSE.txt" > "$stage/DejaVuFonts-LICENSE.txt"

mkdir -p "$2"
installer="$(cd "$2" && pwd)/Veltrane-$version-windows-x86_64-setup.exe"
makensis -V2 -NOCD -DVERSION="$version" -DFILES="$stage" -DLICENSE_FILE="$stage/LICENSE.txt" \
  -DOUTFILE="$installer.part" "$here/packaging/windows/Veltrane.nsi"
mv "$installer.part" "$installer"
echo "Wrote $installer"
