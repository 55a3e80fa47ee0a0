#!/usr/bin/env bash
# Writes the Windows release archive from a finished Windows build (scripts/build-windows.sh):
#   bash scripts/make-windows-archive.sh LINUX_BUILD_DIR DIST_DIR
# gives DIST_DIR/Veltrane-<version>-windows-x86_64.zip with the CLAP and VST3 plug-ins, the standalone
# program, the renderer, the Essentials collection (from the Linux build, which generates it),
# the documents of scripts/stage-docs.sh (README, the guide as HTML with its pictures, LICENSE), the
# embedded typeface's licence (DejaVuFonts-LICENSE.txt) and INSTALL.txt.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
dist="$2"
windows="$here/dist/windows"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "make-windows-archive: no project version in $build/CMakeCache.txt" >&2; exit 1; }
name="Veltrane-$version-windows-x86_64"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name"
for file in Veltrane.clap Veltrane.exe veltrane-render.exe; do
  x86_64-w64-mingw32-strip --strip-unneeded -o "$stage/$name/$file" "$windows/$file"
done
vst3_module=Veltrane.vst3/Contents/x86_64-win/Veltrane.vst3
cp -R "$windows/Veltrane.vst3" "$stage/$name/"
x86_64-w64-mingw32-strip --strip-unneeded "$stage/$name/$vst3_module"
cp "$build/presets/Essentials.vltb" "$build/DejaVuFonts-LICENSE.txt" "$stage/$name/"
bash "$here/scripts/stage-docs.sh" "$stage/$name"
sed 's/$/\r/' > "$stage/$name/INSTALL.txt" <<TEXT
Veltrane $version for 64-bit Windows

CLAP plug-in: copy Veltrane.clap into one of the folders CLAP hosts scan:
  %COMMONPROGRAMFILES%\\CLAP              (for every user; needs administrator rights)
  %LOCALAPPDATA%\\Programs\\Common\\CLAP    (for you alone)
then let the host rescan its plug-ins.

VST3 plug-in: copy the folder Veltrane.vst3 (all of it) into
  %COMMONPROGRAMFILES%\\VST3              (where every VST3 host looks; needs administrator rights)
then let the host rescan its plug-ins.

Standalone program: Veltrane.exe runs on its own; audio settings are in its Options menu.
Renderer: veltrane-render.exe --help lists what it does.
Presets: open the plug-in's MENU, choose "Import Expansion" and pick Essentials.vltb.
TEXT

mkdir -p "$dist"
archive="$(cd "$dist" && pwd)/$name.zip"
rm -f "$archive.part"
(cd "$stage" && zip -q -r -X "$archive.part" "$name")
mv "$archive.part" "$archive"
echo "Wrote $archive"
