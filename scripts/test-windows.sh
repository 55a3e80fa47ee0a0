#!/usr/bin/env bash
# The Windows stage. Cross-builds the plug-in, the standalone program, the renderer and the
# Windows test programs (scripts/build-windows.sh), then runs under Wine, headless:
#   - the unit tests and the CLAP test host's binary-interface checks on the Windows .clap,
#   - the VST3 test host's checks on the Windows VST3 bundle, its editor on Xvfb,
#   - one render and one saved state through the Linux and the Windows .clap, compared,
#   - the editor in a Win32 parent window on Xvfb, its picture compared with the Linux one,
#   - the installer in a fresh prefix: install, load from the installed places, upgrade, uninstall.
# Needs the Linux test build (scripts/test.sh makes it first) for the comparisons.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
linux="${VELTRANE_BUILD_DIR:-$here/build/test}"
cross="$here/build/windows/cross"

timed() { # title command...
  local start=$SECONDS
  "${@:2}"
  echo "-- $1: $((SECONDS - start)) s"
}

timed "cross-build" env VELTRANE_WINDOWS_TESTS=1 bash "$here/scripts/build-windows.sh"
for program in clap_render_check clap_editor_picture; do
  [ -x "$linux/tests/clap/$program" ] || cmake --build "$linux" --target "$program"
done
[ -f "$linux/presets/Essentials.vltb" ] || cmake --build "$linux" --target veltrane_essentials

bash "$here/scripts/windows/check-dll.sh" "$here/dist/windows/Veltrane.clap" clap_entry
bash "$here/scripts/windows/check-dll.sh" "$here/dist/windows/Veltrane.vst3/Contents/x86_64-win/Veltrane.vst3" \
  ExitDll GetPluginFactory InitDll

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A fresh Wine prefix for every run: nothing from an earlier run (a user bank, settings) counts.
export WINEPREFIX="$work/wine"
timed "Wine prefix" "$here/scripts/windows/wine-run.sh" cmd /c exit

timed "unit tests and CLAP checks under Wine" ctest --test-dir "$cross" --output-on-failure -j 2

compare_renders() {
  (cd "$work" && "$linux/tests/clap/clap_render_check" render linux)
  (cd "$work" && "$here/scripts/windows/wine-run.sh" "$cross/tests/windows/clap_render_check.exe" render windows)
  "$linux/tests/clap/clap_render_check" compare "$work/linux.f32" "$work/windows.f32"
  cmp "$work/linux.state" "$work/windows.state"
  echo "saved states are byte-identical ($(stat -c %s "$work/linux.state") bytes)"
}
timed "Linux and Windows renders" compare_renders

timed "editor in a Win32 window" \
  bash "$here/tests/support/with-xvfb.sh" bash "$here/scripts/windows/compare-editor-pictures.sh" "$linux" "$cross" "$work"

# The VST3 editor in JUCE's host window under Wine on Xvfb (the other VST3 checks ran in ctest).
timed "VST3 editor in a host window" \
  bash "$here/tests/support/with-xvfb.sh" bash -c 'cd "$1" && "$2" ./vst3_host_tests.exe --gtest_brief=1 \
  --gtest_filter="Vst3Editor.*"' _ "$cross/tests/windows" "$here/scripts/windows/wine-run.sh"

# The installer, built as scripts/package.sh builds it, in a fresh prefix of its own.
installer() {
  bash "$here/scripts/make-windows-installer.sh" "$linux" "$work/dist"
  bash "$here/scripts/windows/test-installer.sh" "$work"/dist/Veltrane-*-windows-x86_64-setup.exe "$cross"
}
timed "installer" installer
