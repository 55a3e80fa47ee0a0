#!/usr/bin/env bash
# Veltrane's processing cost side by side with the open-source delays and reverbs users pick
# instead, on the same stereo noise at 48 kHz in 256-frame blocks. Only the thread CPU time
# inside the plug-in's run() (LV2, through a lilv host of ours) or process() (CLAP, through
# the project's test host) counts. Rounds are interleaved, so a machine that gets busier
# part-way through weighs on every plug-in alike; each figure is the median of its rounds.
# A benchmark, not a test: CI does not run it.
#   bash bench/compare-peers.sh [ROUNDS]    (default 5)
#   VELTRANE_PEER_SECONDS=S   audio timed per run (default 10)
#   VELTRANE_BUILD_DIR=DIR    build folder (default build/test, shared with scripts/test.sh)
#   VELTRANE_ENGINE_ISA=baseline  time the engine's baseline build on an AVX2 machine
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VELTRANE_BUILD_DIR:-$here/build/test}"
rounds="${1:-5}"
seconds="${VELTRANE_PEER_SECONDS:-10}"

# The peers and lilv, installed when missing.
packages=(guitarix-lv2 calf-plugins dragonfly-reverb-lv2 liblilv-dev lilv-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  apt_get() { "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"; }
  apt_get install --no-install-recommends "${missing[@]}" || { apt_get update && apt_get install --no-install-recommends "${missing[@]}"; }
fi

export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELTRANE_BUILD_TESTS=ON -DVELTRANE_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target Veltrane_LV2 Veltrane_CLAP veltrane_lv2_timer veltrane_clap_timer >/dev/null

bundle=$(find "$build" -type d -name Veltrane.lv2 -print -quit)
[ -n "$bundle" ] || { echo "compare-peers: no Veltrane.lv2 under $build" >&2; exit 1; }
# Only the system's plug-ins and this build's, never a copy in the user's ~/.lv2.
export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"

guitarix="http://guitarix.sourceforge.net/plugins/gx_digital_delay_st_#_digital_delay_st_"
calf="http://calf.sourceforge.net/plugins/VintageDelay"
dragonfly="https://github.com/michaelwillis/dragonfly-reverb"
veltrane="https://orrinwood.example/plugins/veltrane"
listed=$(lv2ls)
for uri in "$guitarix" "$calf" "$dragonfly" "$veltrane"; do
  grep -qxF "$uri" <<<"$listed" || { echo "compare-peers: $uri is not installed (lv2ls)" >&2; exit 1; }
done

# The full setting: feedback engine on, "Gravity Bloom", epic/bloom/density/smear/diffusion 1, drive 0.5.
full=(feedbackEngine=1 delayType=3 epicEngine=1 bloom=1 density=1 smear=1 diffusion=1 drive=0.5)
full_clap=("Feedback Engine=1" "Delay Type=3" "Epic Engine=1" "Bloom=1" "Density=1" "Smear=1" "Diffusion=1"
           "Drive=0.5")
lv2_full=() clap_full=()
for setting in "${full[@]}"; do lv2_full+=(--control "$setting"); done
for setting in "${full_clap[@]}"; do clap_full+=(--param "$setting"); done

lv2_timer="$build/bench/peers/veltrane_lv2_timer"
clap_timer="$build/bench/peers/veltrane_clap_timer"
names=("guitarix Digital Delay St" "Calf Vintage Delay" "Dragonfly Hall"
       "Veltrane LV2 Factory Init" "Veltrane LV2 full" "Veltrane CLAP Factory Init" "Veltrane CLAP full")
run_one() { # index
  case "$1" in
    0) "$lv2_timer" "$guitarix" --seconds "$seconds" ;;
    1) "$lv2_timer" "$calf" --seconds "$seconds" ;;
    2) "$lv2_timer" "$dragonfly" --seconds "$seconds" ;;
    3) "$lv2_timer" "$veltrane" --seconds "$seconds" ;;
    4) "$lv2_timer" "$veltrane" "${lv2_full[@]}" --seconds "$seconds" ;;
    5) "$clap_timer" --seconds "$seconds" ;;
    6) "$clap_timer" "${clap_full[@]}" --seconds "$seconds" ;;
  esac
}

results=$(mktemp) timers=$(mktemp)
trap 'rm -rf "$results" "$timers"' EXIT
for round in $(seq 1 "$rounds"); do
  for i in "${!names[@]}"; do
    line=$(run_one "$i")
    ns=$(sed -n 's/.*ns_per_frame=\([0-9.]*\).*/\1/p' <<<"$line")
    level=$(sed -n 's/.*output_dbfs=\([-0-9.]*\).*/\1/p' <<<"$line")
    timer=$(sed -n 's/.*timer_ns_each_frame=\([0-9.]*\).*/\1/p' <<<"$line")
    [ -n "$ns" ] || { echo "compare-peers: no figure from ${names[$i]}: $line" >&2; exit 1; }
    echo "$i $ns $level" >>"$results"
    echo "${timer:-0}" >>"$timers"
  done
  echo "round $round of $rounds done" >&2
done

median() { # index
  awk -v i="$1" '$1 == i { print $2 }' "$results" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
spread() { # index: lowest and highest
  awk -v i="$1" '$1 == i { print $2 }' "$results" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo "-" hi }'
}
level() { awk -v i="$1" '$1 == i { l = $3 } END { print l }' "$results"; }

echo
echo "ns per stereo frame, 48 kHz, 256-frame blocks, median of $rounds interleaved rounds of $seconds s:"
printf '  %-28s %10s  %-17s %s\n' "plug-in" "ns/frame" "range" "output dBFS"
declare -a m
for i in "${!names[@]}"; do
  m[$i]=$(median "$i")
  printf '  %-28s %10.1f  %-17s %s\n' "${names[$i]}" "${m[$i]}" "$(spread "$i")" "$(level "$i")"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo
# The engine runs its AVX2 build where the CPU has AVX2 and FMA, unless VELTRANE_ENGINE_ISA=baseline
# asks for the baseline build; the goals differ.
if [ "${VELTRANE_ENGINE_ISA:-}" != baseline ] && grep -qw avx2 /proc/cpuinfo && grep -qw fma /proc/cpuinfo; then
  engine_build="AVX2" goal="0.80"
else
  engine_build="baseline" goal="1.00"
fi
echo "ratios, $engine_build engine build (at or below $goal is the goal):"
echo "  Veltrane Factory Init / guitarix Digital Delay St:  LV2 $(ratio "${m[3]}" "${m[0]}")  CLAP $(ratio "${m[5]}" "${m[0]}")"
echo "  Veltrane full / Dragonfly Hall:                     LV2 $(ratio "${m[4]}" "${m[2]}")  CLAP $(ratio "${m[6]}" "${m[2]}")"

# Reading the thread's CPU time twice costs the same for every plug-in and is counted in every
# figure above; on virtual machines where it is a slow system call it moves every ratio toward 1.
timer=$(sort -g "$timers" | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }')
net() { awk -v a="$1" -v b="$2" -v t="$timer" 'BEGIN { printf "%.2f", (a - t) / (b - t) }'; }
echo
echo "the timer's own cost, included above: $timer ns per frame (median of the runs' empty windows)"
echo "ratios without it:"
echo "  Veltrane Factory Init / guitarix Digital Delay St:  LV2 $(net "${m[3]}" "${m[0]}")  CLAP $(net "${m[5]}" "${m[0]}")"
echo "  Veltrane full / Dragonfly Hall:                     LV2 $(net "${m[4]}" "${m[2]}")  CLAP $(net "${m[6]}" "${m[2]}")"
