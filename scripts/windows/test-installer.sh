#!/usr/bin/env bash
# Checks the Windows installer under Wine in a fresh prefix, as a studio rolls it out:
#   test-installer.sh SETUP.exe CROSS_BUILD_DIR
# 1. "setup.exe /S" puts every file where Windows hosts look and nothing else, and registers
#    its uninstaller (name, publisher, version, size) under Programs and Features;
# 2. the installed CLAP and VST3 load in the test hosts from their installed places, and the
#    installed renderer reads the installed Essentials;
# 3. a second silent install over the first (an upgrade) succeeds and leaves the same files;
# 4. the silent uninstall removes everything it installed and leaves the user's own bank.
# What Wine's processes leave behind (files, registry values) is polled for, never read once: on
# a loaded machine a registry query right after the install has come back empty.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$here/tests/support/poll-until.sh"
patience=${VELTRANE_WINE_SECONDS:-120} # seconds to wait for what Wine's processes write
setup=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tests="$2/tests/windows"
version=$(sed -n 's/^project(Veltrane VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
fail() { echo "test-installer: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX="$work/wine"
wine_run() { "$here/scripts/windows/wine-run.sh" "$@"; }
settle() { wineserver -w 2>/dev/null || true; } # until every process of the prefix has ended
wine_run cmd /c exit
settle # the prefix's own services have written what they write before the first listing
drive="$WINEPREFIX/drive_c"
roaming_folder() { ls -d "$drive"/users/*/AppData/Roaming 2>/dev/null | grep -v /Public/ | head -n1 | grep .; }
poll_until "$patience" roaming_folder >/dev/null || fail "the new prefix has no user's AppData/Roaming"
roaming=$(roaming_folder)

# Every file of the prefix outside Windows' own folder and the temporary folders.
files() { (cd "$drive" && find . -path ./windows -prune -o -type f -print | grep -v '/Temp/' | sort); }
files > "$work/before"
new_files() { files | comm -13 "$work/before" -; }
new_files_are() { [ "$(new_files)" = "$1" ]; }

install() {
  wine_run "$setup" /S || fail "setup.exe /S failed ($1)"
  settle
  local expected
  expected=$(sort <<LIST
./Program Files/Common Files/CLAP/Veltrane.clap
./Program Files/Common Files/VST3/Veltrane.vst3/Contents/x86_64-win/Veltrane.vst3
./Program Files/Orrinwood/Veltrane/DejaVuFonts-LICENSE.txt
./Program Files/Orrinwood/Veltrane/LICENSE.txt
./Program Files/Orrinwood/Veltrane/Uninstall.exe
./Program Files/Orrinwood/Veltrane/Veltrane.exe
./Program Files/Orrinwood/Veltrane/veltrane-render.exe
./ProgramData/Microsoft/Windows/Start Menu/Programs/Veltrane.lnk
./ProgramData/Veltrane/Essentials.vltb
LIST
)
  poll_until "$patience" new_files_are "$expected" || fail "after the $1 install the new files are:
$(new_files)
instead of:
$expected"
}

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
uninstall_value() { # NAME: the value of the uninstaller's registry entry
  wine_run reg query "$uninstall_key\\Veltrane" /v "$1" 2>/dev/null \
    | tr -d '\r' | awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
uninstall_value_is() { [ "$(uninstall_value "$1")" = "$2" ]; }
# The size shown in Programs and Features, in KiB, within a tenth of what was installed.
estimated_size_fits() {
  estimated=$(uninstall_value EstimatedSize)
  [[ "$estimated" =~ ^(0x[0-9a-fA-F]+|[0-9]+)$ ]] || return 1
  estimated=$((estimated))
  ((estimated >= installed_kib * 9 / 10 && estimated <= installed_kib * 11 / 10 + 16))
}
# An empty answer is no proof that the entry has gone (Wine may not have answered at all): the
# query of the parent key must succeed (reg's status 0) and list no Veltrane below it.
uninstall_entry_gone() {
  local listing
  listing=$(wine_run reg query "$uninstall_key" 2>/dev/null | tr -d '\r') || return 1
  ! grep -qi '\\Uninstall\\Veltrane$' <<<"$listing"
}

install first
for entry in "DisplayName=Veltrane" "Publisher=Orrinwood" "DisplayVersion=$version" \
  "UninstallString=\"C:\\Program Files\\Orrinwood\\Veltrane\\Uninstall.exe\"" \
  "QuietUninstallString=\"C:\\Program Files\\Orrinwood\\Veltrane\\Uninstall.exe\" /S"; do
  poll_until "$patience" uninstall_value_is "${entry%%=*}" "${entry#*=}" \
    || fail "registry: ${entry%%=*} is \"$(uninstall_value "${entry%%=*}")\""
done
installed_kib=$(new_files | (cd "$drive" && tr '\n' '\0' | xargs -0 stat -c %s) | awk '{ s += $1 } END { print int(s / 1024) }')
poll_until "$patience" estimated_size_fits \
  || fail "registry: EstimatedSize \"$estimated\" KiB for $installed_kib KiB installed"
for exe in "$setup" "$drive/Program Files/Orrinwood/Veltrane/Uninstall.exe"; do
  resource=$(strings -el "$exe")
  for text in ProductName Veltrane CompanyName Orrinwood ProductVersion "$version"; do
    grep -qx "$text" <<<"$resource" || fail "$(basename "$exe") has no version resource with \"$text\""
  done
done
echo "test-installer: silent install: every file in place, uninstaller registered ($estimated KiB)"

wine_run "$tests/veltrane_load_clap.exe" 'C:\Program Files\Common Files\CLAP\Veltrane.clap' \
  || fail "the CLAP test host does not load the installed Veltrane.clap"
# JUCE 7's Windows host takes the module file inside the bundle.
(cd "$tests" && VELTRANE_VST3_PATH='C:\Program Files\Common Files\VST3\Veltrane.vst3\Contents\x86_64-win\Veltrane.vst3' \
  wine_run ./vst3_host_tests.exe --gtest_brief=1 --gtest_filter=Vst3Module.DeclaresOneStereoDelayEffect) \
  || fail "the VST3 test host does not load the installed Veltrane.vst3"
wine_run 'C:\Program Files\Orrinwood\Veltrane\veltrane-render.exe' --list-presets 'C:\ProgramData\Veltrane\Essentials.vltb' \
  | tr -d '\r' | grep -qx Slapback || fail "the installed renderer does not list the installed Essentials"
echo "test-installer: the installed CLAP and VST3 load, the installed renderer reads Essentials"

install second
echo "test-installer: a second silent install over the first succeeds"

mkdir -p "$roaming/Veltrane" && echo mine > "$roaming/Veltrane/UserBank.vltb"
bank="./${roaming#"$drive/"}/Veltrane/UserBank.vltb"
wine_run 'C:\Program Files\Orrinwood\Veltrane\Uninstall.exe' /S || fail "the silent uninstall failed"
settle # the uninstaller runs on from a copy of itself
poll_until "$patience" new_files_are "$bank" || fail "after the uninstall these remain: $(new_files)"
poll_until "$patience" uninstall_entry_gone || fail "the uninstaller left its registry entry"
for folder in "Program Files/Orrinwood" "Program Files/Common Files/VST3/Veltrane.vst3" "ProgramData/Veltrane"; do
  poll_until "$patience" test ! -e "$drive/$folder" || fail "the uninstaller left the folder $folder"
done
echo "test-installer: the silent uninstall leaves only the user's bank"
