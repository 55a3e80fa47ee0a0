#!/usr/bin/env bash
# Makes the guide's spectrograms: the same centred source (plucked notes and a noise burst) through
# each of the four delay types with the same settings, one picture per type in docs/pictures/, the
# left channel above the right.
#   bash docs/make-spectrograms.sh [RENDERER]
# RENDERER defaults to veltrane-render on the PATH, else the one in build/release or build/test.
# Needs sox, which it installs with apt-get when it is missing.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="$here/docs/pictures"

render="${1:-}"
for candidate in "$(command -v veltrane-render || true)" "$here/build/release/tools/veltrane-render" \
  "$here/build/test/tools/veltrane-render"; do
  [ -n "$render" ] || { [ -n "$candidate" ] && [ -x "$candidate" ] && render="$candidate"; } || true
done
[ -n "$render" ] || { echo "no veltrane-render found: run scripts/build.sh first, or name it" >&2; exit 1; }

if ! command -v sox >/dev/null; then
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q \
    install --no-install-recommends sox
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Three plucked notes, a short noise burst, then silence for the repeats: 48 kHz stereo at -6 dBFS.
sox -n -r 48000 -c 1 "$work/a.wav" synth 0.4 pluck 220
sox -n -r 48000 -c 1 "$work/c.wav" synth 0.4 pluck 261.63
sox -n -r 48000 -c 1 "$work/e.wav" synth 0.4 pluck 329.63
sox -n -r 48000 -c 1 "$work/noise.wav" synth 0.12 pinknoise fade 0.005 0.12 0.05
sox -n -r 48000 -c 1 "$work/gap.wav" trim 0 0.35
sox "$work/a.wav" "$work/c.wav" "$work/e.wav" "$work/gap.wav" "$work/noise.wav" "$work/gap.wav" "$work/mono.wav"
sox "$work/mono.wav" -c 2 "$work/source.wav" norm -6

mkdir -p "$out"
types=("Ceruvan Sync" "Razo Zuvo" "Diffusion Cloud" "Gravity Bloom")
for type in "${types[@]}"; do
  slug=$(echo "$type" | tr 'A-Z ' 'a-z-')
  "$render" "$work/source.wav" "$work/$slug.wav" --set delayType="$type" --set noteDivision=1/8D \
    --set repeat=8 --set mix=50% --set feedbackEngine=on --set bloom=50% --set density=30% \
    --bpm 120 --tail 3.5 --bit-depth 32f
  sox "$work/$slug.wav" -n rate 24k spectrogram -x 900 -y 200 -z 80 \
    -t "$type: the same notes and noise burst, dotted eighths at 120 BPM (left above, right below)" \
    -c "veltrane-render + sox" \
    -o "$out/spectrogram-$slug.png"
  echo "wrote $out/spectrogram-$slug.png"
done
