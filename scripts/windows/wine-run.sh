#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of its own (never ~/.wine), quietly and
# without any display unless the caller gives one. WINEPREFIX may be set by the caller.
#   wine-run.sh PROGRAM.exe [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/build/windows/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No .NET or Gecko installers, and a crashing program exits instead of waiting in the debugger.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  # Several test processes may start at once: one creates the prefix, the others wait.
  ( flock 9; [ -f "$WINEPREFIX/system.reg" ] || DISPLAY= wineboot --init >/dev/null 2>&1; wineserver -w ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
