#!/usr/bin/env bash
# Builds the release archive from this build, unpacks it into a temporary HOME, installs it with
# its own install.sh, loads the installed CLAP with the test host, the installed VST3 with the
# VST3 test host and finds the LV2 with lv2ls,
# checks that the README names every library the binaries need and that every link of the README
# and the guide works inside the unpacked folder, then uninstalls.
#   archive-installs.sh SOURCE_DIR BUILD_DIR LOAD_CLAP_PROGRAM VST3_TEST_PROGRAM
set -euo pipefail
source_dir="$1" build="$2" load_clap="$3" vst3_tests="$4"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$source_dir/scripts/make-archive.sh" "$build" "$work/dist" >/dev/null
archives=("$work"/dist/Veltrane-*-linux-x86_64.tar.gz)
[ ${#archives[@]} -eq 1 ] && [ -f "${archives[0]}" ] || { echo "no archive written"; exit 1; }
mkdir "$work/home" "$work/unpacked"
tar -C "$work/unpacked" -xzf "${archives[0]}"
folder=$(echo "$work"/unpacked/Veltrane-*)
vst3_module=Veltrane.vst3/Contents/x86_64-linux/Veltrane.so
for item in Veltrane.clap Veltrane.lv2/manifest.ttl "$vst3_module" Veltrane veltrane-render Essentials.vltb README.md \
  README.html docs/guide.html LICENSE DejaVuFonts-LICENSE.txt install.sh; do
  [ -e "$folder/$item" ] || { echo "the archive lacks $item"; exit 1; }
done
grep -q "GNU GENERAL PUBLIC LICENSE" "$folder/LICENSE" && grep -q "Version 3" "$folder/LICENSE" \
  || { echo "LICENSE is not the GPL version 3"; exit 1; }
grep -q "Bitstream Vera" "$folder/DejaVuFonts-LICENSE.txt" || { echo "DejaVuFonts-LICENSE.txt is not the typeface's licence"; exit 1; }

bash "$source_dir/tests/package/check-links.sh" "$folder"

# Every shared library the binaries ask for is listed in the README.
for binary in Veltrane.clap Veltrane.lv2/libVeltrane.so "$vst3_module" Veltrane veltrane-render; do
  for library in $(objdump -p "$folder/$binary" | awk '/NEEDED/ { print $2 }'); do
    grep -qF "$library" "$folder/README.md" || { echo "README.md does not list $library (needed by $binary)"; exit 1; }
  done
done

export HOME="$work/home" PATH="/usr/bin:/bin"
(cd "$folder" && sh ./install.sh) > "$work/install.log"
grep -q 'export PATH="$HOME/.local/bin:$PATH"' "$work/install.log" || { echo "install.sh gave no PATH advice"; exit 1; }
for installed in .clap/Veltrane.clap .lv2/Veltrane.lv2/manifest.ttl ".vst3/$vst3_module" .local/bin/Veltrane .local/bin/veltrane-render \
  .local/share/Veltrane/Essentials.vltb; do
  [ -e "$HOME/$installed" ] || { echo "install.sh did not install ~/$installed"; exit 1; }
done

"$load_clap" "$HOME/.clap/Veltrane.clap"
VELTRANE_VST3_PATH="$HOME/.vst3/Veltrane.vst3" "$vst3_tests" --gtest_brief=1 \
  --gtest_filter=Vst3Module.DeclaresOneStereoDelayEffect >/dev/null \
  || { echo "the VST3 test host does not load the installed VST3"; exit 1; }
unset LV2_PATH
lv2ls | grep -qx "https://orrinwood.example/plugins/veltrane" || { echo "lv2ls does not find the installed bundle"; exit 1; }
"$HOME/.local/bin/veltrane-render" --list-presets "$HOME/.local/share/Veltrane/Essentials.vltb" | grep -qx "Slapback" \
  || { echo "the installed renderer does not list the installed Essentials"; exit 1; }

mkdir -p "$HOME/.config/Veltrane" && echo mine > "$HOME/.config/Veltrane/UserBank.vltb"
(cd "$folder" && sh ./install.sh --uninstall) >/dev/null
left=$(cd "$HOME" && find . -type f | sort)
[ "$left" = "./.config/Veltrane/UserBank.vltb" ] || { echo "after --uninstall these remain: $left"; exit 1; }
echo "ok: $(basename "${archives[0]}") installs, loads and uninstalls"
