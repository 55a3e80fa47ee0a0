#!/usr/bin/env bash
# Runs veltrane-snapshot on a private X display, where it also renders the save dialog and the
# expansion menu, and checks those pictures and the user-bank picture of the preset bar.
set -euo pipefail
tool="$1"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/differing-pixels.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

bash "$here/../support/with-xvfb.sh" "$tool" "$out" >/dev/null

for picture in editor-user-bank.png save-dialog.png expansion-menu.png; do
  [ -s "$out/$picture" ] || { echo "$picture is missing"; exit 1; }
done
[ "$(identify -format '%wx%h' "$out/editor-user-bank.png")" = "980x640" ] || { echo "editor-user-bank.png has the wrong size"; exit 1; }
differing=$(differing_pixels "$out/editor.png" "$out/editor-user-bank.png")
[ "$differing" != "0" ] || { echo "the user bank picture looks like the default picture"; exit 1; }

# A dialog with four fields and two buttons, and a menu of six entries, are taller than wide.
size=$(identify -format '%w %h' "$out/save-dialog.png"); w=${size% *}; h=${size#* }
[ "$w" -ge 300 ] && [ "$h" -ge 250 ] || { echo "save-dialog.png is only ${w}x${h}"; exit 1; }
size=$(identify -format '%w %h' "$out/expansion-menu.png"); w=${size% *}; h=${size#* }
[ "$w" -ge 120 ] && [ "$h" -ge 120 ] || { echo "expansion-menu.png is only ${w}x${h}"; exit 1; }
echo "ok: preset bar, save dialog and expansion menu"
