#!/usr/bin/env bash
# Builds Veltrane in Release and writes the release archive:
#   dist/Veltrane-<version>-linux-x86_64.tar.gz
# and, when the Windows build exists (scripts/build-windows.sh wrote dist/windows), also
#   dist/Veltrane-<version>-windows-x86_64.zip
#   dist/Veltrane-<version>-windows-x86_64-setup.exe
# Unpack it anywhere and run "sh install.sh" inside it (see README.md).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export VELTRANE_BUILD_DIR="${VELTRANE_BUILD_DIR:-$here/build/release}"

bash "$here/scripts/release-build.sh"
bash "$here/scripts/make-archive.sh" "$VELTRANE_BUILD_DIR" "$here/dist"
if [ -f "$here/dist/windows/Veltrane.clap" ]; then
  bash "$here/scripts/make-windows-archive.sh" "$VELTRANE_BUILD_DIR" "$here/dist"
  bash "$here/scripts/make-windows-installer.sh" "$VELTRANE_BUILD_DIR" "$here/dist"
else
  echo "No Windows build in dist/windows: run scripts/build-windows.sh first for the Windows archive."
fi
