#!/usr/bin/env bash
# Pictures the editor embedded through the CLAP module on Linux (X11 parent) and on Windows
# (Win32 parent, under Wine), both on the X server of $DISPLAY, and compares them.
#   compare-editor-pictures.sh LINUX_BUILD WINDOWS_BUILD WORK_FOLDER
# Both builds draw every text from the typeface compiled into them, with JUCE's own renderer,
# whatever fonts the machine or Wine offer: on a machine with many fonts the two pictures were
# identical (RMSE 0). The limit leaves room for last-bit rounding of other maths libraries only;
# a wrong layout, colour, text or a missing control moves the figure far more.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
linux=$1 cross=$2 work=$3
limit=${VELTRANE_PICTURE_LIMIT:-0.002}

(cd "$work" && "$linux/tests/clap/clap_editor_picture" linux.ppm)
(cd "$work" && VELTRANE_EDITOR_PICTURE=windows.ppm "$here/scripts/windows/wine-run.sh" \
  "$cross/tests/windows/clap_win32_window_tests.exe" --gtest_brief=1)
# Wine's own processes leave before the X server does.
WINEPREFIX="${WINEPREFIX:-$here/build/windows/wineprefix}" wineserver -k 2>/dev/null || true
convert "$work/linux.ppm" "$work/linux.png"
convert "$work/windows.ppm" "$work/windows.png"
# compare exits with 1 when the pictures differ at all; the figure decides.
rmse=$( (compare -metric RMSE "$work/linux.png" "$work/windows.png" null: 2>&1 || true) | sed -n 's/.*(\(.*\)).*/\1/p')
echo "editor pictures differ by an RMSE of $rmse of full scale (limit $limit)"
if [ -n "${VELTRANE_PICTURES_TO:-}" ]; then cp "$work/linux.png" "$work/windows.png" "$VELTRANE_PICTURES_TO/"; fi
awk -v r="$rmse" -v limit="$limit" 'BEGIN { exit !(r != "" && r <= limit) }'
