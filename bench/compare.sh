#!/usr/bin/env bash
# Runs elastrack-bench on the SDL host and its two peers, xlib-peer (the X server's own
# exclusive-or drawing) and cairo-peer (a background copy, cairo and a shared-memory image),
# under one private Xvfb, alternating, over the same pointer path. Prints the memory bandwidth
# first, then each program's RESULT and CPU lines, labelled, then the ratio of our steps per
# second to each peer's (medians over the rounds):
#
#   MEMORY_BANDWIDTH_GBPS 13.4
#   xlib:      RESULT 1920 1080 big 2000 ...
#   xlib:      CPU 1920 1080 big client_us server_us
#   ...
#   RATIO 1920x1080 big 2000 xlib 3.10
#   RATIO 1920x1080 big 2000 cairo 2.05
#   elastrack: COUNTS 1920 1080 big changed_mean ... boxes_mean
#   PEAK_MEMORY_KB elastrack 14300
#
# The COUNTS line is what the window host's flushes send to the X server per step, from one
# more drag after the timed ones (elastrack-bench --count); the last line is the peak memory of
# the real program with its dialog open during a drag.
#
# With --first, each program is timed over the first drag after its window opens only, as a
# user meets it: a fresh process each time, one drag of STEPS steps (--runs 1), ROUNDS rounds
# (default 5). It then prints, besides each run's RESULT, CPU and OPEN lines, the ratios of
# the medians as FIRST_RATIO lines, and the median time each program took to open its window
# (OPEN lines: from the program's start to its first drag, in milliseconds):
#
#   FIRST_RATIO 1920x1080 small 1000 xlib 1.02
#   OPEN_MS 1920x1080 small elastrack 61.20
#
#   bench/compare.sh [--first] [BUILD_DIR] [WxH] [CASE] [STEPS] [ROUNDS]
#
# Defaults: build 1920x1080 big 2000 3.
set -euo pipefail
first=0
if [[ ${1:-} == --first ]]; then
    first=1
    shift
fi
build=${1:-build}
size=${2:-1920x1080}
case=${3:-big}
steps=${4:-2000}
rounds=${5:-$((first ? 5 : 3))}
runs=$((first ? 1 : 3))
width=${size%x*}
height=${size#*x}

"$build/bench/membw"

# The benchmarks read the X server's processor time through BENCH_SERVER_PID (bench/DragRun.h).
. "$(dirname "$0")/xvfb.sh"
start_xvfb compare.sh "$((width + 200))x$((height + 200))"

declare -A rates opened
# Runs one program and prints its RESULT and CPU lines (and with --first its OPEN line) under
# `label`; notes its steps per second and the time its window took to open.
run() {
    local label=$1
    shift
    local out kinds='RESULT|CPU'
    ((first)) && kinds+='|OPEN'
    out=$("$@" --size "$size" --case "$case" --steps "$steps" --runs "$runs" | grep -E "^($kinds) ")
    echo "$out" | while read -r line; do printf '%-10s %s\n' "$label:" "$line"; done
    rates[$label]+="$(echo "$out" | awk '/^RESULT/ { print $6 }') "
    opened[$label]+="$(echo "$out" | awk '/^OPEN/ { print $5 }') "
}
for ((r = 1; r <= rounds; r++)); do
    run xlib "$build/bench/xlib-peer"
    run cairo "$build/bench/cairo-peer"
    run elastrack "$build/bench/elastrack-bench" --host sdl
done
ourSteps=$(printf '%s\n' ${rates[elastrack]} | median)
for peer in xlib cairo; do
    peerSteps=$(printf '%s\n' ${rates[$peer]} | median)
    echo "$( ((first)) && echo FIRST_)RATIO $size $case $steps $peer $(awk -v a="$ourSteps" -v b="$peerSteps" 'BEGIN { printf "%.2f", a / b }')"
done
if ((first)); then
    for label in xlib cairo elastrack; do
        echo "OPEN_MS $size $case $label $(printf '%s\n' ${opened[$label]} | median)"
    done
    exit 0
fi

# What the window host sends: the shape of its flushes, not the headless host's exact runs.
counts=$("$build/bench/elastrack-bench" --host sdl --size "$size" --case "$case" --steps "$steps" \
    --runs 1 --count | grep '^COUNTS ')
printf '%-10s %s\n' "elastrack:" "$counts"

# Peak memory of the real program: open the dialog, drag across it, read the high-water mark.
TOOLBOX_HOST= "$build/app/elastrack" &
program=$!
window=$(shown_window "$program")
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 150)) $((Y + 150)) mousedown 1
for step in 1 2 3 4 5 6 7 8; do xdotool mousemove $((X + 150 + step * 40)) $((Y + 120 + step * 25)); sleep 0.05; done
xdotool mouseup 1
peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$program/status")
xdotool key Return
wait "$program"
echo "PEAK_MEMORY_KB elastrack $peak"
