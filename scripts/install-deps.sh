#!/usr/bin/env bash
# Installs the Debian 12 packages Veltrane needs and unpacks Debian's JUCE into build/juce
# (scripts/fetch-juce.sh). Idempotent and non-interactive: packages already present are left
# alone, nothing is asked.
#   install-deps.sh          what building and installing needs (scripts/packages/build.list)
#   install-deps.sh --tests  that and what the tests need (scripts/packages/test.list)
# Earlier versions registered a stand-in package, veltrane-juce-lean-deps, that claimed to be
# the WebKit, GTK 3 and curl development packages, so that JUCE's package would install without
# them. Where it is still installed, it goes again, with the JUCE packages it was installed for,
# unless something else on the machine needs them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

lists=("$here/scripts/packages/build.list")
case "${1:-}" in
  "") ;;
  --tests) lists+=("$here/scripts/packages/test.list") ;;
  *) echo "usage: install-deps.sh [--tests]" >&2; exit 2 ;;
esac
mapfile -t packages < <(sed 's/#.*//' "${lists[@]}" | tr -s ' \t' '\n' | grep -v '^$')

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
apt_get() { "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"; }
is_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

retire_stand_in() {
  local stand_in=veltrane-juce-lean-deps
  is_installed "$stand_in" || return 0
  # It was only ever installed together with juce-modules-source, which depends on it; the JUCE
  # packages go with it, the data package only if it came in as a dependency.
  local goes=("$stand_in") wanted removed
  is_installed juce-modules-source && goes+=(juce-modules-source)
  if is_installed juce-modules-source-data && apt-mark showauto juce-modules-source-data | grep -q .; then
    goes+=(juce-modules-source-data)
  fi
  # What apt would remove with them: anything more is something else that needs them.
  wanted=$(printf '%s\n' "${goes[@]}" | sort)
  removed=$(apt-get -s remove "${goes[@]}" 2>/dev/null | awk '$1 == "Remv" { sub(/:.*/, "", $2); print $2 }' | sort)
  if [ "$removed" = "$wanted" ]; then
    echo "install-deps: removing $stand_in, which earlier versions installed, with ${goes[*]:1}"
    apt_get remove "${goes[@]}"
  else
    echo "install-deps: $stand_in (from an earlier version) stays: removing it would also remove" \
      $(comm -13 <(echo "$wanted") <(echo "$removed")) >&2
    echo "install-deps: to replace it with the real packages:" \
      "sudo apt-get install libwebkit2gtk-4.0-dev libgtk-3-dev libcurl4-gnutls-dev && sudo dpkg -r $stand_in" >&2
  fi
}

missing=()
for p in "${packages[@]}"; do
  is_installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if ! apt_get install --no-install-recommends "${missing[@]}"; then
    apt_get update
    apt_get install --no-install-recommends "${missing[@]}"
  fi
fi
retire_stand_in
if ! bash "$here/scripts/fetch-juce.sh" >/dev/null; then
  apt_get update
  bash "$here/scripts/fetch-juce.sh" >/dev/null
fi
echo "install-deps: done"
