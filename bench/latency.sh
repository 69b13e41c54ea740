#!/usr/bin/env bash
# Input-to-screen latency of the real program under a private Xvfb: the pointer moved through
# XTEST during a drag, a few pixels at a time, and the time until the band's new corner is on
# the screen (see bench/Latency.cpp). Prints the memory bandwidth, then
#
#   LATENCY W H MOVES median_ms p90_ms p99_ms max_ms
#
#   bench/latency.sh [BUILD_DIR] [dialog|big] [MOVES]
#
# dialog: the program's own dialog (resources/dialogs.json, a 480x286 drag area in a 520x400
# window). big: the same program given a 1920x1080 dialog whose drag area fills the window
# (bench/latency-1920x1080.json, through TOOLBOX_RESOURCES), so that the band is as big as the
# big band of elastrack-bench at 1920x1080. Defaults: build dialog 500.
#
# With BENCH_WINDOW_CHURN naming tests/e2e's x11-test-helper, another client opens and closes
# windows on the same server all the while, as on a busy desktop.
set -euo pipefail
build=${1:-build}
variant=${2:-dialog}
moves=${3:-500}
here=$(cd "$(dirname "$0")" && pwd)
case $variant in
    dialog) resources=$here/../resources/dialogs.json screen=1024x768 ;;
    big) resources=$here/latency-1920x1080.json screen=2000x1160 ;;
    *) echo "latency.sh: the variant is dialog or big" >&2; exit 2 ;;
esac

"$build/bench/membw"

. "$here/xvfb.sh"
start_xvfb latency.sh "$screen"
if [[ -n ${BENCH_WINDOW_CHURN:-} ]]; then
    "$BENCH_WINDOW_CHURN" churn 120000 &
    churn_pid=$!
fi
"$build/bench/elastrack-latency" --program "$build/app/elastrack" \
    --resources "$resources" --moves "$moves"
if [[ -n ${churn_pid:-} ]]; then
    kill "$churn_pid" 2>/dev/null || true
fi
