#!/usr/bin/env bash
# Writes the release archive from a finished build:
#   bash scripts/make-archive.sh BUILD_DIR DIST_DIR
# gives DIST_DIR/Veltrane-<version>-linux-x86_64.tar.gz holding one folder of that name with
# what stage-release.sh copies. package.sh builds first and then calls this; the package test
# calls it on the test build.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
dist="$2"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "make-archive: no project version in $build/CMakeCache.txt" >&2; exit 1; }
name="Veltrane-$version-linux-x86_64"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
bash "$here/scripts/stage-release.sh" "$build" "$stage/$name"

mkdir -p "$dist"
archive="$(cd "$dist" && pwd)/$name.tar.gz"
tar -C "$stage" --owner=0 --group=0 -czf "$archive.part" "$name"
mv "$archive.part" "$archive"
echo "Wrote $archive"
