#!/usr/bin/env bash
# Runs veltrane-snapshot into a fresh folder and checks each PNG's size, that the variants
# differ from the default picture, and that a second run gives the same pixels even when the
# machine offers no fonts at all (every text is drawn in the embedded typeface).
set -euo pipefail
tool="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/differing-pixels.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$tool" "$out/first" >/dev/null
mkdir "$out/no-fonts"
JUCE_FONT_PATH="$out/no-fonts" FONTCONFIG_FILE=/dev/null "$tool" "$out/second" >/dev/null

expect_size() {
  local size
  size=$(identify -format '%wx%h' "$out/first/$1")
  [ "$size" = "$2" ] || { echo "$1 is $size, expected $2"; exit 1; }
}
expect_size editor.png 980x640
expect_size editor-860x560.png 860x560
expect_size editor-1600x1040.png 1600x1040
expect_size editor-free-time.png 980x640
expect_size editor-feedback-engine.png 980x640
# The labelled picture: the default one with a legend strip of five rows below it.
expect_size editor-labelled.png 980x766
convert "$out/first/editor-labelled.png" -crop 980x640+0+0 +repage "$out/labelled-top.png"
labelled_top=$(differing_pixels "$out/first/editor.png" "$out/labelled-top.png")
[ "$labelled_top" != "0" ] || { echo "editor-labelled.png shows no labels"; exit 1; }

for variant in editor-free-time.png editor-feedback-engine.png; do
  differing=$(differing_pixels "$out/first/editor.png" "$out/first/$variant")
  [ "$differing" != "0" ] || { echo "$variant looks like the default picture"; exit 1; }
done
for picture in "$out"/first/*.png; do
  name=$(basename "$picture")
  differing=$(differing_pixels "$picture" "$out/second/$name")
  [ "$differing" = "0" ] || { echo "$name differs between the machine's fonts and none ($differing pixels)"; exit 1; }
done
echo "ok: six pictures"
