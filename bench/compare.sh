#!/usr/bin/env bash
# Runs elastrack-bench on the SDL host and xlib-peer under one private Xvfb, alternating, over the
# same pointer path, and prints each result and the ratio of their steps per second. Also reports
# the peak memory of the program with its dialog open during a drag.
#
#   bench/compare.sh [BUILD_DIR] [WxH] [CASE] [STEPS] [ROUNDS]
#
# Defaults: build 1920x1080 big 2000 3.
set -euo pipefail
build=${1:-build}
size=${2:-1920x1080}
case=${3:-big}
steps=${4:-2000}
rounds=${5:-3}
width=${size%x*}
height=${size#*x}

exec {fd}<> <(:)
log=$(mktemp)
Xvfb -displayfd "$fd" -screen 0 "$((width + 200))x$((height + 200))x24" -nolisten tcp >"$log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$log"' EXIT
read -r -t 10 display <&"$fd" || { echo "compare.sh: Xvfb did not start" >&2; cat "$log" >&2; exit 1; }
export DISPLAY=":$display"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ours=()
peer=()
for ((r = 1; r <= rounds; r++)); do
    line=$("$build/bench/xlib-peer" --size "$size" --case "$case" --steps "$steps" --runs 3 | grep '^RESULT')
    echo "peer:      $line"
    peer+=("$(echo "$line" | awk '{ print $6 }')")
    line=$("$build/bench/elastrack-bench" --host sdl --size "$size" --case "$case" --steps "$steps" --runs 3 | grep '^RESULT')
    echo "elastrack: $line"
    ours+=("$(echo "$line" | awk '{ print $6 }')")
done
ourSteps=$(printf '%s\n' "${ours[@]}" | median)
peerSteps=$(printf '%s\n' "${peer[@]}" | median)
echo "RATIO $size $case $steps $(awk -v a="$ourSteps" -v b="$peerSteps" 'BEGIN { printf "%.2f", a / b }')"

# Peak memory of the real program: open the dialog, drag across it, read the high-water mark.
TOOLBOX_HOST= "$build/app/elastrack" &
program=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$program" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 150)) $((Y + 150)) mousedown 1
for step in 1 2 3 4 5 6 7 8; do xdotool mousemove $((X + 150 + step * 40)) $((Y + 120 + step * 25)); sleep 0.05; done
xdotool mouseup 1
peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$program/status")
xdotool key Return
wait "$program"
echo "PEAK_MEMORY_KB elastrack $peak"
