#!/usr/bin/env bash
# The standalone program opens its window and keeps running (no audio device is needed).
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" "$1" &
pid=$!
for _ in $(seq 1 50); do
  if xwininfo -root -tree | grep -q '"Veltrane"'; then break; fi
  sleep 0.1
done
sleep 1
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid" || true
  echo "the standalone program exited early"; exit 1
fi
xwininfo -root -tree | grep -q '"Veltrane"' || { echo "no window named Veltrane"; kill "$pid"; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "ok: standalone window is up"
