#!/usr/bin/env bash
# Runs a command under a private Xvfb display. JUCE only looks up X atoms that already
# exist, and a bare Xvfb without a window manager has none of them, so they are created
# first; -noreset keeps them alive after the last client disconnects.
set -euo pipefail

display=""
for n in $(seq 90 190); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "with-xvfb: no free display" >&2; exit 1; }

Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  DISPLAY="$display" xprop -root >/dev/null 2>&1 && break
  sleep 0.05
done

for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_STATE _NET_FRAME_EXTENTS _NET_WM_NAME \
            _NET_WM_ICON _NET_WM_PID _NET_WM_PING _NET_WM_STATE _NET_WM_STATE_ABOVE _NET_WM_STATE_HIDDEN \
            _NET_WM_STATE_FULLSCREEN _NET_WM_STATE_MAXIMIZED_HORZ _NET_WM_STATE_MAXIMIZED_VERT \
            _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_DIALOG \
            _NET_WM_WINDOW_TYPE_COMBO _NET_WM_WINDOW_TYPE_TOOLTIP _NET_WM_WINDOW_TYPE_DND \
            _NET_ACTIVE_WINDOW _NET_SUPPORTED _NET_WORKAREA _NET_WM_USER_TIME _NET_REQUEST_FRAME_EXTENTS \
            _MOTIF_WM_HINTS _KDE_NET_WM_WINDOW_TYPE_OVERRIDE XdndAware XdndEnter XdndLeave XdndPosition \
            XdndStatus XdndDrop XdndFinished XdndSelection XdndTypeList XdndActionList XdndActionCopy \
            XdndActionPrivate XdndActionDescription CLIPBOARD TARGETS UTF8_STRING JXSelectionWindowProperty \
            _XEMBED _XEMBED_INFO; do
  DISPLAY="$display" xprop -root -f "$atom" 8s -set "$atom" x
  DISPLAY="$display" xprop -root -remove "$atom"
done

DISPLAY="$display" "$@"
