#!/usr/bin/env bash
# jalv.gtk3 opens the plug-in's own window as an LV2 X11 UI, embedded in its own window, on a
# JACK server of its own (the dummy driver). Run under tests/support/with-xvfb.sh.
# Usage: lv2-window-in-jalv.sh LV2_FOLDER. Exits 77 (skipped) when jalv.gtk3 or jackd is missing.
set -euo pipefail
command -v jalv.gtk3 >/dev/null && command -v jackd >/dev/null || {
  echo "SKIPPED: jalv or jackd is not installed (scripts/install-deps.sh installs them)"
  exit 77
}
LV2_PATH=$(realpath "$1")
export LV2_PATH JACK_DEFAULT_SERVER=veltrane-window-$$ JACK_NO_START_SERVER=1
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)
deadline=$((SECONDS + 60))
until jack_lsp >/dev/null 2>&1; do
  ((SECONDS < deadline)) || { echo "the JACK server did not start:"; cat "$work/jackd.log"; exit 1; }
  sleep 0.2
done
jalv.gtk3 https://orrinwood.example/plugins/veltrane >"$work/out" 2>&1 &
jalv=$!
pids+=("$jalv")

# The plug-in's window: one of at least 600 x 400 made by another X connection than jalv's own
# windows (the plug-in opens its own connection), so not jalv's generic controls.
plugin_window() {
  local tree line id size jalv="" big=()
  tree=$(xwininfo -root -tree)
  while read -r line; do
    id=${line%% *}
    [[ $id == 0x* ]] || continue
    [[ -z $jalv && $line == *'"jalv.gtk3": ("jalv.gtk3"'* ]] && jalv=$((id >> 21))
    size=$(grep -oE '[0-9]+x[0-9]+\+' <<<"$line" | head -1) || continue
    size=${size%+}
    ((${size%x*} >= 600 && ${size#*x} >= 400)) && big+=("$id")
  done <<<"$tree"
  [ -n "$jalv" ] || return 1
  for id in "${big[@]}"; do (((id >> 21) != jalv)) && return 0; done
  return 1
}
deadline=$((SECONDS + 60))
until grep -q "UI: *https://orrinwood.example/plugins/veltrane:UI" "$work/out" && plugin_window; do
  kill -0 "$jalv" 2>/dev/null || { echo "jalv.gtk3 ended:"; cat "$work/out"; exit 1; }
  ((SECONDS < deadline)) || { echo "no plug-in window:"; cat "$work/out"; xwininfo -root -tree; exit 1; }
  sleep 0.2
done
sleep 2
kill -0 "$jalv" 2>/dev/null || { echo "jalv.gtk3 ended with the window open:"; cat "$work/out"; exit 1; }
echo "ok: jalv.gtk3 shows the plug-in's window"
