#!/usr/bin/env bash
# Takes every figure of docs/PERFORMANCE.md in one run and prints them: the memory bandwidth,
# the drawing benchmarks, the whole-program drag on the headless host with its per-step counts
# of changed and sent pixels, the drag in a real window against both peers (xlib-peer and
# cairo-peer, bench/compare.sh) with the same counts for what the window host sends, the peak
# memory of the real program, the cost of the pixel scale (bench/scale.sh), its
# input-to-screen latency (bench/latency.sh), and the memory bandwidth again at the end.
#
# The same numbers go to OUT_DIR/results.tsv, one per row (see the header it writes), and
# bench/plot.sh draws OUT_DIR/step-cost.png and OUT_DIR/step-split.png from that file, so the
# plots always show this run.
#
#   bench/report.sh [BUILD_DIR] [OUT_DIR]
#
# Defaults: build docs/perf. A shorter run for checking that it all works (the CTest smoke run
# does this) can be asked for through the environment: REPORT_SIZES (default "640x480
# 1920x1080 3840x2160"), REPORT_STEPS (2000), REPORT_RUNS (5, headless runs), REPORT_ROUNDS
# (1, rounds of compare.sh, each three runs of every program), REPORT_MOVES (500, latency
# moves), REPORT_BENCH_TIME (0.2, seconds per drawing benchmark) and REPORT_BENCH_FILTER (all);
# the first drag after the window opens (compare.sh --first) through REPORT_FIRST_SIZES
# ("1920x1080 3840x2160"), REPORT_FIRST_STEPS (1000) and REPORT_FIRST_ROUNDS (5).
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
out=${2:-$here/../docs/perf}
sizes=${REPORT_SIZES:-640x480 1920x1080 3840x2160}
steps=${REPORT_STEPS:-2000}
runs=${REPORT_RUNS:-5}
rounds=${REPORT_ROUNDS:-1}
moves=${REPORT_MOVES:-500}
benchTime=${REPORT_BENCH_TIME:-0.2}
benchFilter=${REPORT_BENCH_FILTER:-.}
firstSizes=${REPORT_FIRST_SIZES:-1920x1080 3840x2160}
firstSteps=${REPORT_FIRST_STEPS:-1000}
firstRounds=${REPORT_FIRST_ROUNDS:-5}
cases="big small far"

mkdir -p "$out"
# The table is made aside and takes the place of the old one only when the run is complete.
table=$(mktemp)
trap 'rm -f "$table"' EXIT
row() { printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >>"$table"; }
{
    echo "# bench/report.sh, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -sr)"
    echo "# xvfb $(dpkg-query -W -f '${Version}' xvfb 2>/dev/null || echo unknown), steps $steps, headless runs $runs, compare rounds $rounds, latency moves $moves"
    printf 'measure\tprogram\twidth\theight\tcase\tvalue\n'
} >"$table"

bandwidth() {
    local line
    line=$("$build/bench/membw")
    echo "$line"
    row memory_bandwidth_gbps membw - - "$1" "${line#* }"
}
bandwidth start

echo "== drawing benchmarks (microseconds)"
result=$("$build/bench/draw-bench" --benchmark_min_time="$benchTime" \
    --benchmark_filter="$benchFilter" 2>/dev/null | grep -E '^BM_')
echo "$result"
echo "$result" | awk '{ n = split($1, p, "/"); name = substr(p[1], 4); if (n >= 3) name = name "/" p[2];
           w = n >= 4 ? p[n - 1] : "-"; h = n >= 4 ? p[n] : "-";
           printf "draw_us\tdraw-bench\t%s\t%s\t%s\t%s\n", w, h, name, $2 }' >>"$table"

# The rows of elastrack-bench's COUNTS lines (labelled or not) on standard input, for program $1.
countRows() {
    sed 's/^[a-z]*: *//' | awk -v program="$1" '$1 == "COUNTS" {
        n = split("changed_px_mean changed_px_median changed_px_p99 sent_px_mean sent_px_median sent_px_p99 boxes_mean", m, " ")
        for (i = 1; i <= n; ++i) printf "%s\t%s\t%s\t%s\t%s\t%s\n", m[i], program, $2, $3, $4, $(4 + i)
    }'
}

echo "== whole drag, headless host, with counts per step"
for size in $sizes; do
    for case in $cases; do
        result=$("$build/bench/elastrack-bench" --host headless --size "$size" --case "$case" \
            --steps "$steps" --runs "$runs" --count | grep -E '^(RESULT|CPU|COUNTS) ')
        echo "$result"
        echo "$result" | awk '
            $1 == "RESULT" { printf "step_us\theadless\t%s\t%s\t%s\t%s\n", $2, $3, $4, $7 }
            $1 == "CPU" { printf "client_cpu_us\theadless\t%s\t%s\t%s\t%s\n", $2, $3, $4, $5 }' >>"$table"
        echo "$result" | countRows headless >>"$table"
    done
done

echo "== whole drag, window host against the X server peer and the cairo peer"
peak=0
for size in $sizes; do
    for case in $cases; do
        result=$("$here/compare.sh" "$build" "$size" "$case" "$steps" "$rounds")
        echo "$result" | grep -E '^(xlib|cairo|elastrack|RATIO)'
        # Medians over the rounds, per program.
        echo "$result" | awk '
            function median(list,   n, v, i, j, t) {
                n = split(list, v, " ")
                for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
                return v[int((n + 1) / 2)]
            }
            $2 == "RESULT" { p = $1; sub(":", "", p); w = $3; h = $4; c = $5; us[p] = us[p] " " $8; seen[p] = 1 }
            $2 == "CPU" { p = $1; sub(":", "", p); cl[p] = cl[p] " " $6; if ($7 != "-") sv[p] = sv[p] " " $7 }
            $1 == "RATIO" { printf "ratio\t%s\t%s\t%s\t%s\t%s\n", $5, w, h, c, $6 }
            END {
                for (p in seen) {
                    name = p == "elastrack" ? "window" : p
                    printf "step_us\t%s\t%s\t%s\t%s\t%s\n", name, w, h, c, median(us[p])
                    printf "client_cpu_us\t%s\t%s\t%s\t%s\t%s\n", name, w, h, c, median(cl[p])
                    if (sv[p] != "") printf "server_cpu_us\t%s\t%s\t%s\t%s\t%s\n", name, w, h, c, median(sv[p])
                }
            }' >>"$table"
        echo "$result" | countRows window >>"$table"
        kb=$(echo "$result" | awk '/^PEAK_MEMORY_KB/ { print $3 }')
        if ((kb > peak)); then peak=$kb; fi
    done
done
echo "PEAK_MEMORY_KB elastrack $peak"
row peak_memory_kb elastrack 520 400 dialog "$peak"

echo "== the first drag after the window opens, a fresh process each, against both peers"
for size in $firstSizes; do
    for case in $cases; do
        result=$("$here/compare.sh" --first "$build" "$size" "$case" "$firstSteps" "$firstRounds")
        echo "$result" | grep -E '^(MEMORY|FIRST_RATIO|OPEN_MS)'
        echo "$result" | awk -v size="$size" -v pathCase="$case" '
            function median(list,   n, v, i, j, t) {
                n = split(list, v, " ")
                for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
                return v[int((n + 1) / 2)]
            }
            $2 == "RESULT" { p = $1; sub(":", "", p); w = $3; h = $4; c = $5; us[p] = us[p] " " $8; seen[p] = 1 }
            $1 == "FIRST_RATIO" { printf "first_ratio\t%s\t%s\t%s\t%s\t%s\n", $5, w, h, c, $6 }
            $1 == "OPEN_MS" { name = $4 == "elastrack" ? "window" : $4; printf "open_ms\t%s\t%s\t%s\t%s\t%s\n", name, w, h, c, $5 }
            $1 == "MEMORY_BANDWIDTH_GBPS" { split(size, d, "x"); printf "memory_bandwidth_gbps\tmembw\t%s\t%s\tfirst-%s\t%s\n", d[1], d[2], pathCase, $2 }
            END {
                for (p in seen) {
                    name = p == "elastrack" ? "window" : p
                    printf "first_step_us\t%s\t%s\t%s\t%s\t%s\n", name, w, h, c, median(us[p])
                }
            }' >>"$table"
    done
done

echo "== the pixel scale: the same port at TOOLBOX_SCALE 1 and 2 in a real window"
result=$("$here/scale.sh" "$build" 960x540 "$steps" "$rounds" "small big")
echo "$result" | grep -E '^SCALE'
echo "$result" | awk '
    $1 == "SCALE" { split($2, d, "x"); printf "scaled_step_us\twindow-k%s\t%s\t%s\t%s\t%s\n", $4, d[1], d[2], $3, $5 }' >>"$table"

echo "== input-to-screen latency of the real program (milliseconds)"
for variant in dialog big; do
    line=$("$here/latency.sh" "$build" "$variant" "$moves" | grep '^LATENCY')
    echo "$variant: $line"
    echo "$line" | awk -v v="$variant" '{
        split("median p90 p99 max", m, " ")
        for (i = 1; i <= 4; ++i) printf "latency_ms_%s\telastrack\t%s\t%s\t%s\t%s\n", m[i], $2, $3, v, $(4 + i)
    }' >>"$table"
done

bandwidth end
chmod 644 "$table"
mv "$table" "$out/results.tsv"
trap - EXIT
echo "== results in $out/results.tsv"
"$here/plot.sh" "$out/results.tsv" "$out"
