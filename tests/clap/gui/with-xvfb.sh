#!/usr/bin/env bash
# Runs a command against a private Xvfb: the server picks a free display itself
# (-displayfd, so parallel runs cannot race for one), the X atoms that JUCE only looks up
# are created (a bare Xvfb has no window manager to make them), the command runs with
# DISPLAY set, and the server is stopped again.
set -euo pipefail

for tool in Xvfb xprop; do
  command -v "$tool" >/dev/null || { echo "with-xvfb: $tool is missing (install xvfb x11-utils)" >&2; exit 1; }
done

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$work/display" >"$work/log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT

for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$work/log" >&2; echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$work/display" ] || { echo "with-xvfb: Xvfb gave no display" >&2; exit 1; }
display=":$(tr -d '[:space:]' <"$work/display")"

atoms=(WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE _NET_WM_PING _NET_WM_NAME
  _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO _NET_WM_STATE _NET_WM_STATE_HIDDEN
  _NET_WM_STATE_FULLSCREEN _NET_FRAME_EXTENTS _NET_WORKAREA _NET_WM_ALLOWED_ACTIONS _MOTIF_WM_HINTS)
for atom in "${atoms[@]}"; do
  xprop -display "$display" -root -f "$atom" 8s -set "$atom" x
  xprop -display "$display" -root -remove "$atom"
done

DISPLAY="$display" "$@"
