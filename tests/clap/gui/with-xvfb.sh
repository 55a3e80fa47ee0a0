#!/usr/bin/env bash
# Runs a command against a private Xvfb: picks a free display, starts the server, creates
# the X atoms that JUCE only looks up (a bare Xvfb has no window manager to make them),
# runs the command with DISPLAY set and stops the server again.
set -euo pipefail

for tool in Xvfb xprop xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "with-xvfb: $tool is missing (install xvfb x11-utils)" >&2; exit 1; }
done

server=""
display=""
for n in $(seq 91 160); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1920x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  server=$!
  for _ in $(seq 1 100); do
    if xdpyinfo -display ":$n" >/dev/null 2>&1; then display=":$n"; break; fi
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$display" ] && break
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=""
done
[ -n "$display" ] || { echo "with-xvfb: could not start Xvfb on any display" >&2; exit 1; }
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT

atoms=(WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE _NET_WM_PING _NET_WM_NAME
  _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO _NET_WM_STATE _NET_WM_STATE_HIDDEN
  _NET_WM_STATE_FULLSCREEN _NET_FRAME_EXTENTS _NET_WORKAREA _NET_WM_ALLOWED_ACTIONS _MOTIF_WM_HINTS)
for atom in "${atoms[@]}"; do
  xprop -display "$display" -root -f "$atom" 8s -set "$atom" x
  xprop -display "$display" -root -remove "$atom"
done

DISPLAY="$display" "$@"
