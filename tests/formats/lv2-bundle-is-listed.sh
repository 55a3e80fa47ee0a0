#!/usr/bin/env bash
# lilv must find the bundle, name the plug-in and see its parameters and stereo ports.
set -euo pipefail
export LV2_PATH="$1"
uri=https://orrinwood.example/plugins/veltrane
lv2ls | grep -qx "$uri" || { echo "lv2ls does not list $uri"; lv2ls; exit 1; }
info=$(lv2info "$uri")
grep -q "Name: *Veltrane" <<<"$info" || { echo "$info"; exit 1; }
grep -q "Author: *Orrinwood" <<<"$info" || { echo "$info"; exit 1; }
[ "$(grep -c 'lv2core#AudioPort' <<<"$info")" -eq 4 ] || { echo "$info"; exit 1; }
params=$(grep -c 'a lv2:Parameter' "$1/Veltrane.lv2/dsp.ttl" || true)
[ "$params" -ge 36 ] || { echo "dsp.ttl declares $params parameters"; exit 1; }
echo "ok: $uri with $params parameters"
