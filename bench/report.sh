#!/usr/bin/env bash
# Takes every figure of docs/PERFORMANCE.md in one run: the drawing benchmarks (with the
# machine's memory bandwidth), the whole-program drag on the headless host, and the drag in a
# real window against the X server peer, for each window size and path.
#
#   bench/report.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
here=$(dirname "$0")

echo "== drawing benchmarks"
"$build/bench/draw_bench" --benchmark_min_time=0.2 2>/dev/null | grep -E '^BM_'

echo "== whole drag, headless host"
for size in 640x480 1920x1080 3840x2160; do
    for case in big small far; do
        "$build/bench/elastrack-bench" --host headless --size "$size" --case "$case" --steps 2000 --runs 5 | grep '^RESULT'
    done
done

echo "== whole drag, window host against the X server peer"
for size in 640x480 1920x1080 3840x2160; do
    for case in big small far; do
        "$here/compare.sh" "$build" "$size" "$case" 2000 1 | grep -E '^(peer|elastrack|RATIO)'
    done
done
"$here/compare.sh" "$build" 640x480 small 10 1 | grep '^PEAK_MEMORY_KB'
