#!/usr/bin/env bash
# The standalone program opens its window and keeps running (no audio device is needed).
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" "$1" &
pid=$!
# The window has a minute to appear: a loaded machine makes the test slower, not wrong.
deadline=$((SECONDS + 60))
until xwininfo -root -tree | grep -q '"Veltrane"' || [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$pid" 2>/dev/null; do
  sleep 0.1
done
# Then it must stay up a while.
sleep 1
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid" || true
  echo "the standalone program exited early"; exit 1
fi
xwininfo -root -tree | grep -q '"Veltrane"' || { echo "no window named Veltrane"; kill "$pid"; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "ok: standalone window is up"
