#!/usr/bin/env bash
# What the pixel scale costs a drag step: elastrack-bench on the SDL host with the same port
# shown at TOOLBOX_SCALE=1 and 2, alternating, under one private Xvfb. At 2 every port pixel is
# a 2x2 block, so a step changes four times the screen's pixels; the step should cost no more
# than that, and for a small band much less, since most of it does not depend on the pixels.
# Prints the memory bandwidth, each run's RESULT and CPU lines labelled with the scale, then
# the medians over the rounds and the cost at 2 over the cost at 1:
#
#   SCALE 960x540 small 1 7.51
#   SCALE 960x540 small 2 8.46
#   SCALE_RATIO 960x540 small 1.13
#
#   bench/scale.sh [BUILD_DIR] [WxH] [STEPS] [ROUNDS] [CASES]
#
# Defaults: build 960x540 (a 1920x1080 window at scale 2) 2000 3 "small big".
set -euo pipefail
build=${1:-build}
size=${2:-960x540}
steps=${3:-2000}
rounds=${4:-3}
cases=${5:-small big}
width=${size%x*}
height=${size#*x}

"$build/bench/membw"

. "$(dirname "$0")/xvfb.sh"
start_xvfb scale.sh "$((width * 2 + 200))x$((height * 2 + 200))"

for case in $cases; do
    declare -A us=()
    for ((r = 1; r <= rounds; r++)); do
        for k in 1 2; do
            out=$(TOOLBOX_SCALE=$k "$build/bench/elastrack-bench" --host sdl --size "$size" \
                --case "$case" --steps "$steps" --runs 3 | grep -E '^(RESULT|CPU) ')
            echo "$out" | sed "s/^/scale $k: /"
            us[$k]+="$(echo "$out" | awk '/^RESULT/ { print $7 }') "
        done
    done
    one=$(printf '%s\n' ${us[1]} | median)
    two=$(printf '%s\n' ${us[2]} | median)
    echo "SCALE $size $case 1 $one"
    echo "SCALE $size $case 2 $two"
    echo "SCALE_RATIO $size $case $(awk -v a="$two" -v b="$one" 'BEGIN { printf "%.2f", a / b }')"
    unset us
done
