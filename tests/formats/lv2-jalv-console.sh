#!/usr/bin/env bash
# jalv, LV2's reference host, runs the plug-in as a JACK client on a JACK server of its own (the
# dummy driver, so no sound card is needed). Its console must list every control port with its
# default value and set ports by symbol: "set delayMs 250" must read back as exactly 250.
# Usage: lv2-jalv-console.sh LV2_FOLDER. Exits 77 (skipped) when jalv or jackd is missing.
set -euo pipefail
command -v jalv >/dev/null && command -v jackd >/dev/null || {
  echo "SKIPPED: jalv or jackd is not installed (scripts/install-deps.sh installs them)"
  exit 77
}
LV2_PATH=$(realpath "$1")
export LV2_PATH
export JACK_DEFAULT_SERVER=veltrane-jalv-$$
uri=https://orrinwood.example/plugins/veltrane
work=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $2 seconds for the text $1 in jalv's output.
await() {
  local deadline=$((SECONDS + $2))
  until grep -qF -- "$1" "$work/out" 2>/dev/null; do
    if ((SECONDS >= deadline)); then
      echo "jalv never printed '$1'; it printed:"; cat "$work/out"; echo "jackd:"; cat "$work/jackd.log"
      exit 1
    fi
    sleep 0.2
  done
}

jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)
# jalv must find this server rather than start one of its own.
export JACK_NO_START_SERVER=1
deadline=$((SECONDS + 60))
until jack_lsp >/dev/null 2>&1; do
  ((SECONDS < deadline)) || { echo "the JACK server did not start:"; cat "$work/jackd.log"; exit 1; }
  sleep 0.2
done
mkfifo "$work/in"
# Its output goes to a file, so it is line-buffered to be read while jalv runs.
stdbuf -oL jalv -n "veltrane-$$" "$uri" <"$work/in" >"$work/out" 2>&1 &
pids+=($!)
exec 3>"$work/in"

await "Update rate" 60
echo "controls" >&3
await "delayMs = 375.000000" 10
for expected in "mix = 0.400000" "delayType = 0.000000" "noteDivision = 8.000000" "enabled = 1.000000"; do
  await "$expected" 5
done
echo "set delayMs 250" >&3
echo "set delayType 2" >&3
echo "controls" >&3
await "delayMs = 250.000000" 10
await "delayType = 2.000000" 10
# The settings the engine never hears are no ports.
if grep -q "eqLowGain\|preDelayMs" "$work/out"; then
  echo "jalv lists a setting the engine never hears:"; cat "$work/out"; exit 1
fi
echo "ok: jalv lists and sets the control ports"
