#!/usr/bin/env bash
# Runs the sprite scene (bench/sprite_scene/main.lua) on the engine's player and
# on the peer (Debian's `love`, installed here when missing and never listed in
# scripts/packages.txt), the configurations alternated in one run, and prints
# each mode's time per frame and the ratio engine / peer (below 1: the engine
# is faster). The time per frame is the difference of a run of F frames and
# one of a single frame, which takes start-up and shutdown out; a run's own
# noise (on a shared machine) then counts once, not twice over as between two
# long runs. Both wall and CPU time (user + system, every thread) are given:
# in a window the engine's display link paces frames to the display's 60 Hz,
# so once a frame takes less than 16.7 ms its wall time is the refresh period
# and only the CPU time tells the work.
# Headless, the engine is not paced and wall time is the figure (the peer's
# CPU time may also count its virtual X server). Each mode also gets both
# processes' peak resident memory, from the runs of F frames.
#   bench/compare-peer.sh [--size WxH] [--count N] [--frames F] [--rounds R] [--headless] [--player FILE]
# Without --headless both draw in windows of one X server: the display's, or
# without a display one virtual X server (xvfb-run, installed when missing)
# that the whole run shares. --headless runs the engine off screen and the
# peer under a virtual X server of its own. --player times that player binary
# instead of building one (e.g. to compare two builds).
set -euo pipefail
cd "$(dirname "$0")/.."

size=960x640 count=10000 frames=600 rounds=3 headless=0 player=""
arguments=("$@")
while [[ $# -gt 0 ]]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --count) count=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --headless) headless=1; shift ;;
    --player) player=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
[[ $size =~ ^[0-9]+x[0-9]+$ && $count =~ ^[0-9]+$ && $frames =~ ^[0-9]+$ && $frames -ge 2 && $rounds =~ ^[0-9]+$ ]] || {
  echo "bad option value" >&2
  exit 2
}

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return
  local sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

peer_runner=()
if [[ $headless -eq 1 ]]; then
  install_missing love xvfb xauth
  peer_runner=(xvfb-run -a -s "-screen 0 ${size}x24")
elif [[ -z ${DISPLAY:-} ]]; then
  install_missing love xvfb xauth
  # -noreset: a server resetting as one run's window closes drops the next run's connection.
  exec xvfb-run -a -s "-screen 0 ${size}x24 -noreset" "$0" "${arguments[@]}"
else
  install_missing love
fi

scripts/install-packages
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOWE_TESTS=OFF >/dev/null
cmake --build "$build" --target pack-scripts $([[ -z $player ]] && echo varnowe) >/dev/null
[[ -n $player ]] || player=$build/app/ios/varnowe
[[ -x $player ]] || { echo "no player at $player" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scene=bench/sprite_scene
mkdir -p "$work/engine/res" "$work/engine/scripts" "$work/engine/framework" "$work/peer"
cp "$scene/main.lua" "$work/engine/scripts/main.lua"
cp "$scene/sprite.png" "$work/engine/sprite.png"
cp "$scene/main.lua" "$scene/sprite.png" "$work/peer/"
# The player loads a framework archive too; one empty module fills it.
echo "return {}" >"$work/engine/framework/scene_framework.lua"
"$build/tools/pack-scripts/pack-scripts" "$work/engine/scripts" "$work/engine/res/game.zip" >/dev/null
"$build/tools/pack-scripts/pack-scripts" "$work/engine/framework" "$work/engine/res/framework_precompiled.zip" >/dev/null

width=${size%x*} height=${size#*x}
engine_backend=--window
[[ $headless -eq 1 ]] && engine_backend=--headless

# Prints "wall cpu peak" for one run of the command: seconds, seconds, megabytes.
seconds_of() {
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%U %S %M" -o "$work/cpu" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s.%N)
  echo "$(echo "$end - $start" | bc -l) $(awk '{print $1 + $2, $3 / 1024}' "$work/cpu")"
}

engine_run() {  # mode frames
  SPRITE_SCENE_ARGS="--size $size --count $count --mode $1" seconds_of \
    "$player" --root "$work/engine" $engine_backend --frames "$2" --size "$size" --scale 1
}

peer_run() {  # mode frames
  seconds_of "${peer_runner[@]}" love "$work/peer" --size "$size" --count "$count" --mode "$1" --frames "$2"
}

per_frame() {  # runner mode: prints "wall cpu" in ms per frame and the long run's peak in MB
  local short long
  read -r -a short <<<"$("$1" "$2" 1)"
  read -r -a long <<<"$("$1" "$2" "$frames")"
  echo "$(echo "(${long[0]} - ${short[0]}) / ($frames - 1) * 1000" | bc -l) $(echo "(${long[1]} - ${short[1]}) / ($frames - 1) * 1000" | bc -l) ${long[2]}"
}

command -v bc >/dev/null || install_missing bc
[[ -x /usr/bin/time ]] || install_missing time
declare -A engine_wall peer_wall engine_cpu peer_cpu engine_peak peer_peak cpu_ratios
for mode in lua actions static; do
  engine_wall[$mode]=0 peer_wall[$mode]=0 engine_cpu[$mode]=0 peer_cpu[$mode]=0 engine_peak[$mode]=0 peer_peak[$mode]=0
  cpu_ratios[$mode]=""
done
for ((round = 1; round <= rounds; round++)); do
  for mode in lua actions static; do
    # The peer has no actions: its "actions" run is moved from Lua.
    peer_mode=$mode
    [[ $mode == actions ]] && peer_mode=lua
    read -r ew ec em <<<"$(per_frame engine_run "$mode")"
    read -r pw pc pm <<<"$(per_frame peer_run "$peer_mode")"
    engine_wall[$mode]=$(echo "${engine_wall[$mode]} + $ew" | bc -l)
    peer_wall[$mode]=$(echo "${peer_wall[$mode]} + $pw" | bc -l)
    engine_cpu[$mode]=$(echo "${engine_cpu[$mode]} + $ec" | bc -l)
    peer_cpu[$mode]=$(echo "${peer_cpu[$mode]} + $pc" | bc -l)
    engine_peak[$mode]=$(echo "${engine_peak[$mode]} + $em" | bc -l)
    peer_peak[$mode]=$(echo "${peer_peak[$mode]} + $pm" | bc -l)
    cpu_ratios[$mode]+="$(echo "$ec / $pc" | bc -l) "
    printf "round %d %-8s wall: engine %7.3f peer %7.3f ms/frame, ratio %.3f   cpu: engine %7.3f peer %7.3f ms/frame, ratio %.3f   peak: engine %4.0f peer %4.0f MB\n" \
      "$round" "$mode" "$ew" "$pw" "$(echo "$ew / $pw" | bc -l)" "$ec" "$pc" "$(echo "$ec / $pc" | bc -l)" "$em" "$pm"
  done
done
# The median of the rounds' CPU ratios is less swayed by one disturbed round.
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
echo "mean over $rounds rounds, $count sprites, ${width}x${height}, $([[ $engine_backend == --window ]] && echo window || echo headless):"
for mode in lua actions static; do
  printf "  %-8s ratio engine / peer: wall %.3f, cpu %.3f (median of rounds %.3f)   peak: engine %4.0f peer %4.0f MB\n" \
    "$mode" "$(echo "${engine_wall[$mode]} / ${peer_wall[$mode]}" | bc -l)" \
    "$(echo "${engine_cpu[$mode]} / ${peer_cpu[$mode]}" | bc -l)" "$(median <<<"${cpu_ratios[$mode]}")" \
    "$(echo "${engine_peak[$mode]} / $rounds" | bc -l)" "$(echo "${peer_peak[$mode]} / $rounds" | bc -l)"
done
