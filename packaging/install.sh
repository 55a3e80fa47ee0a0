#!/bin/sh
# Installs Veltrane from this folder into your home folder, where hosts look for it:
#   CLAP        ~/.clap/Veltrane.clap
#   LV2         ~/.lv2/Veltrane.lv2
#   VST3        ~/.vst3/Veltrane.vst3
#   Standalone  ~/.local/bin/Veltrane
#   Renderer    ~/.local/bin/veltrane-render
#   Essentials  ~/.local/share/Veltrane/Essentials.vltb (MENU > Import Expansion starts there)
# "sh install.sh --uninstall" removes exactly these again; your own presets in
# ~/.config/Veltrane are never touched.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

# source in this folder, destination
items="Veltrane.clap $HOME/.clap/Veltrane.clap
Veltrane.lv2 $HOME/.lv2/Veltrane.lv2
Veltrane.vst3 $HOME/.vst3/Veltrane.vst3
Veltrane $HOME/.local/bin/Veltrane
veltrane-render $HOME/.local/bin/veltrane-render
Essentials.vltb $HOME/.local/share/Veltrane/Essentials.vltb"

case "${1:-}" in
  "")
    echo "$items" | while read -r source destination; do
      rm -rf "$destination"
      mkdir -p "$(dirname "$destination")"
      cp -R "$here/$source" "$destination"
      echo "Installed $destination"
    done
    case ":$PATH:" in
      *":$HOME/.local/bin:"*) ;;
      *)
        echo
        echo "Note: $HOME/.local/bin is not on your PATH, so 'Veltrane' and 'veltrane-render' are not found by name."
        echo "Add this line to ~/.bashrc (or your shell's profile) and open a new shell:"
        echo '  export PATH="$HOME/.local/bin:$PATH"'
        ;;
    esac
    ;;
  --uninstall)
    echo "$items" | while read -r source destination; do
      if [ -e "$destination" ]; then
        rm -rf "$destination"
        echo "Removed $destination"
      fi
    done
    rmdir "$HOME/.local/share/Veltrane" 2>/dev/null || true
    ;;
  *)
    echo "usage: sh install.sh [--uninstall]" >&2
    exit 2
    ;;
esac
