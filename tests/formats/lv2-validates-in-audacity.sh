#!/usr/bin/env bash
# Runs Audacity's own plug-in validation on the LV2 bundle, headless, with a HOME of its own so
# no user settings or plug-ins take part.
# Usage: lv2-validates-in-audacity.sh AUDACITY_VALIDATION AUDACITY LV2_FOLDER
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  bash "$here/../support/with-xvfb.sh" "$1" "$2" "$(cd "$3" && pwd)" https://orrinwood.example/plugins/veltrane \
  2> >(grep -v -e 'Gdk-CRITICAL' -e '^$' >&2)
