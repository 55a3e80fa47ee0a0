#!/usr/bin/env bash
# Unpacks Debian's JUCE (the packages juce-modules-source and juce-modules-source-data) into
# build/juce, where CMakeLists.txt finds it, and prints the folder of its CMake configuration
# (for JUCE_DIR). Nothing is installed: the package itself depends on the WebKit, GTK 3 and curl
# development packages, which this build leaves out (JUCE_WEB_BROWSER=0, JUCE_USE_CURL=0).
# apt-get download checks the files against Debian's signed package lists, as an install does;
# it needs no root, only those lists (scripts/install-deps.sh updates them when it must).
# Debian's configuration names its files by absolute /usr paths (the modules, juceaide, the LV2
# helper); the unpacked copy's name them inside this folder instead, so no file of the system's
# is used. Unpacked once; remove build/juce to fetch again (after a Debian update of JUCE, say).
#   VELTRANE_JUCE_ROOT  where to unpack (default build/juce in the source)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
root="${VELTRANE_JUCE_ROOT:-$here/build/juce}"
packages=(juce-modules-source juce-modules-source-data)

mkdir -p "$root"
root=$(cd "$root" && pwd)
exec 9>"$root/.lock"
flock 9 # builds started together unpack once

config_dir() { find "$root/usr/lib" -path '*/cmake/JUCE-*/JUCEConfig.cmake' -printf '%h\n' 2>/dev/null | head -n1; }
# The stamp holds the folder the paths were written for: a moved clone unpacks again.
stamp="$root/unpacked-into"
if [ "$(cat "$stamp" 2>/dev/null)" = "$root" ] && [ -n "$(config_dir)" ]; then
  config_dir
  exit 0
fi

rm -rf "$root/usr" "$root/debs" "$stamp"
mkdir -p "$root/debs"
log="$root/debs/download.log"
if ! (cd "$root/debs" && apt-get -q download "${packages[@]}") >"$log" 2>&1; then
  cat "$log" >&2
  echo "fetch-juce: apt-get download ${packages[*]} failed (are the package lists there? apt-get update)" >&2
  exit 1
fi
for deb in "$root"/debs/*.deb; do dpkg-deb -x "$deb" "$root"; done

config=$(config_dir)
[ -n "$config" ] && [ -x "$root"/usr/lib/*/juce/juceaide ] && [ -d "$root/usr/share/juce/modules/juce_core" ] \
  || { echo "fetch-juce: the packages did not hold JUCE's configuration, juceaide and modules" >&2; exit 1; }
# Every quoted path that starts at /usr now starts at the unpacked copy's usr.
JUCE_USR="$root/usr" perl -pi -e 's{"/usr(?=[/"])}{"$ENV{JUCE_USR}}g' "$config"/*.cmake
if grep -n '"/usr[/"]' "$config"/*.cmake >&2; then
  echo "fetch-juce: paths into the system's /usr are left in $config" >&2
  exit 1
fi
echo "$root" >"$stamp"
echo "$config"
