#!/usr/bin/env bash
# Installs the Debian packages needed to build and test Veltrane. Idempotent and
# non-interactive: packages already present are left alone, nothing is asked.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
  libfreetype-dev libfontconfig1-dev fontconfig-config fonts-dejavu-core
  libasound2-dev libgl-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev
  libflac-dev libvorbis-dev lv2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb x11-utils imagemagick lilv-utils liblilv-dev
  # Audacity's own validation of the LV2 plug-in (tests/formats/lv2-validates-in-audacity.sh)
  audacity
  # fonts a desktop machine often has (from a JRE, Wine, Ghostscript): the editor draws with its
  # own embedded typeface, and the picture tests prove they change nothing
  fonts-dejavu-extra fonts-liberation fonts-urw-base35
  clang clang-format libclang-rt-14-dev lld
  # the documents of the release archives rendered to HTML (scripts/stage-docs.sh); sox and python3
  # for the renderer's tests and the guide's pictures and measurements (docs/)
  cmark-gfm sox python3
  # the Windows cross-build and its tests under Wine (scripts/build-windows.sh, test-windows.sh)
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev mingw-w64-tools
  binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 dpkg-dev zip nsis
)

# JUCE's Debian package hard-depends on the WebKit, GTK 3 and curl development
# packages (hundreds of megabytes). The plug-in is built without the web browser
# and curl, so a small local package stands in for them.
placeholder=veltrane-juce-lean-deps

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
apt_get() { "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"; }

is_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${packages[@]}" juce-modules-source; do
  is_installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages already installed"
  exit 0
fi

if ! apt_get install --no-install-recommends "${packages[@]}"; then
  apt_get update
  apt_get install --no-install-recommends "${packages[@]}"
fi

if ! is_installed juce-modules-source; then
  # Only stand in for the heavy packages when the real ones are absent.
  if ! is_installed "$placeholder" && ! is_installed libwebkit2gtk-4.0-dev; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/pkg/DEBIAN"
    cat > "$work/pkg/DEBIAN/control" <<CONTROL
Package: $placeholder
Version: 1.0
Architecture: all
Maintainer: Veltrane developers <dev@veltrane.invalid>
Provides: libwebkit2gtk-4.0-dev, libgtk-3-dev, libcurl-dev
Description: stands in for JUCE's web-browser and curl build dependencies
 Veltrane builds JUCE with JUCE_WEB_BROWSER=0 and JUCE_USE_CURL=0.
CONTROL
    dpkg-deb --build "$work/pkg" "$work/$placeholder.deb" >/dev/null
    "${sudo_cmd[@]}" dpkg -i "$work/$placeholder.deb"
  fi
  apt_get install --no-install-recommends juce-modules-source
fi
echo "install-deps: done"
