#!/usr/bin/env bash
# Runs a command against a private Xvfb: the server picks a free display itself (-displayfd,
# so tests running in parallel cannot race for one), the X atoms that JUCE only looks up are
# created first (a bare Xvfb has no window manager to make them; -noreset keeps them after the
# last client leaves), the command runs with DISPLAY set, and the server is stopped again.
set -euo pipefail

for tool in Xvfb xprop; do
  command -v "$tool" >/dev/null || { echo "with-xvfb: $tool is missing (install xvfb x11-utils)" >&2; exit 1; }
done

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$work/display" >"$work/log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT

# A minute for the server to come up: a loaded machine makes it slower, not absent.
deadline=$((SECONDS + 60))
until [ -s "$work/display" ] || [ "$SECONDS" -ge "$deadline" ]; do
  kill -0 "$server" 2>/dev/null || { cat "$work/log" >&2; echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$work/display" ] || { echo "with-xvfb: Xvfb gave no display" >&2; exit 1; }
display=":$(tr -d '[:space:]' <"$work/display")"

for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE _NET_FRAME_EXTENTS _NET_WM_NAME \
            _NET_WM_ICON _NET_WM_PID _NET_WM_PING _NET_WM_STATE _NET_WM_STATE_ABOVE _NET_WM_STATE_HIDDEN \
            _NET_WM_STATE_FULLSCREEN _NET_WM_STATE_MAXIMIZED_HORZ _NET_WM_STATE_MAXIMIZED_VERT \
            _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_DIALOG \
            _NET_WM_WINDOW_TYPE_COMBO _NET_WM_WINDOW_TYPE_TOOLTIP _NET_WM_WINDOW_TYPE_DND \
            _NET_WM_ALLOWED_ACTIONS _NET_ACTIVE_WINDOW _NET_SUPPORTED _NET_WORKAREA _NET_WM_USER_TIME \
            _NET_REQUEST_FRAME_EXTENTS _MOTIF_WM_HINTS _KDE_NET_WM_WINDOW_TYPE_OVERRIDE XdndAware XdndEnter \
            XdndLeave XdndPosition XdndStatus XdndDrop XdndFinished XdndSelection XdndTypeList XdndActionList \
            XdndActionCopy XdndActionPrivate XdndActionDescription CLIPBOARD TARGETS UTF8_STRING \
            JXSelectionWindowProperty _XEMBED _XEMBED_INFO; do
  xprop -display "$display" -root -f "$atom" 8s -set "$atom" x
  xprop -display "$display" -root -remove "$atom"
done

DISPLAY="$display" "$@"
