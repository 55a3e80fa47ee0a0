#!/usr/bin/env bash
# lilv's own tools must find the bundle, name the plug-in and list its stereo audio ports and
# one control input per setting the engine hears, with ranges and named choices.
set -euo pipefail
export LV2_PATH="$1"
uri=https://orrinwood.example/plugins/veltrane
lv2ls | grep -qx "$uri" || { echo "lv2ls does not list $uri"; lv2ls; exit 1; }
info=$(lv2info "$uri")
fail() { echo "$1"; echo "$info"; exit 1; }
grep -q "Name: *Veltrane" <<<"$info" || fail "no name"
grep -q "Author: *Orrinwood" <<<"$info" || fail "no author"
[ "$(grep -c 'lv2core#AudioPort' <<<"$info")" -eq 4 ] || fail "not four audio ports"
controls=$(grep -c 'lv2core#ControlPort' <<<"$info" || true)
[ "$controls" -eq 24 ] || fail "$controls control ports, not 24"
for symbol in delayMs mix delayType stereoMode noteDivision repeat enabled; do
  grep -q "Symbol: *$symbol\$" <<<"$info" || fail "no port $symbol"
done
grep -q "Minimum: *1.000000" <<<"$info" && grep -q "Maximum: *8000.000000" <<<"$info" || fail "no delay range"
for choice in "Ceruvan Sync" "Diffusion Cloud" "1/8D" "Ping"; do
  grep -q "= \"$choice\"" <<<"$info" || fail "no scale point $choice"
done
echo "ok: $uri with $controls control ports"
