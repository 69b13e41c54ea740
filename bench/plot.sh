#!/usr/bin/env bash
# Draws the performance plots from one run's results.tsv (written by bench/report.sh) with
# gnuplot:
#   OUT_DIR/step-cost.png   the cost of a drag step against window size, one panel per path
#                           (big, small, far), for the program on the headless host and on the
#                           window host and for both peers, on a log scale;
#   OUT_DIR/step-split.png  a big step split into its parts at 1920x1080 (or the largest size
#                           the run took): the client's drawing, what the window host adds on
#                           the client, the X server's processor time, and the rest of the wall
#                           time, when neither was busy; with the measured step as a point.
#
#   bench/plot.sh RESULTS_TSV [OUT_DIR]
#
# OUT_DIR defaults to the folder of RESULTS_TSV.
set -euo pipefail
if [ $# -lt 1 ] || [ ! -r "$1" ]; then
    echo "plot.sh: usage: plot.sh RESULTS_TSV [OUT_DIR]" >&2
    exit 2
fi
results=$1
out=${2:-$(dirname "$1")}
command -v gnuplot >/dev/null || { echo "plot.sh: gnuplot is not installed (Debian: gnuplot-nox)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# When and on what the figures were taken, for the titles.
taken=$(awk -F'\t' 'NR == 1 && /^#/ { split($0, f, ", "); print f[2]; exit }' "$results")
gbps=$(awk -F'\t' '$1 == "memory_bandwidth_gbps" && $5 == "start" { print $6; exit }' "$results")
about="${taken:-undated}, memory bandwidth ${gbps:-unknown} GB/s"

# One file per path: a row per window size, smallest first, and a column per program.
for case in big small far; do
    awk -F'\t' -v c="$case" '
        $1 == "step_us" && $5 == c {
            key = $3 "x" $4
            if (!(key in px)) { px[key] = $3 * $4; order[++n] = key }
            v[key, $2] = $6
        }
        END {
            for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j)
                if (px[order[j]] < px[order[i]]) { t = order[i]; order[i] = order[j]; order[j] = t }
            print "size \"program, headless host\" \"program, window host\" \"X server peer (xlib)\" \"cairo peer\""
            split("headless window xlib cairo", p, " ")
            for (i = 1; i <= n; ++i) {
                line = order[i]
                for (k = 1; k <= 4; ++k) line = line " " (((order[i], p[k]) in v) ? v[order[i], p[k]] : "NaN")
                print line
            }
        }' "$results" >"$work/cost-$case.dat"
done

# The split of a big step (columns: label, drawing, window host, X server, waiting, wall time) at 1920x1080, or at the largest size there is.
size=$(awk -F'\t' '$1 == "step_us" && $5 == "big" { s = $3 "\t" $4; if (s == "1920\t1080") { print s; found = 1; exit }
                    if ($3 * $4 > best) { best = $3 * $4; b = s } } END { if (!found) print b }' "$results" | head -n 1)
width=${size%%$'\t'*}
height=${size##*$'\t'}
awk -F'\t' -v w="$width" -v h="$height" '
    $3 == w && $4 == h && $5 == "big" { v[$1, $2] = $6 }
    function part(x) { return x > 0 ? x : 0 }
    END {
        d = v["step_us", "headless"]
        printf "\"program,\\nheadless host\" %s 0 0 %s %s\n", part(v["client_cpu_us", "headless"]), part(d - v["client_cpu_us", "headless"]), d
        s = v["step_us", "window"]; c = v["client_cpu_us", "window"]; x = v["server_cpu_us", "window"]
        printf "\"program,\\nwindow host\" %s %s %s %s %s\n", part(d), part(c - d), part(x), part(s - c - x), s
        p[1] = "xlib"; name[1] = "\"X server peer\\n(xlib-peer)\""
        p[2] = "cairo"; name[2] = "\"cairo peer\\n(cairo-peer)\""
        for (i = 1; i <= 2; ++i) {
            s = v["step_us", p[i]]; c = v["client_cpu_us", p[i]]; x = v["server_cpu_us", p[i]]
            printf "%s %s 0 %s %s %s\n", name[i], part(c), part(x), part(s - c - x), s
        }
    }' "$results" >"$work/split.dat"

gnuplot <<EOF
set terminal pngcairo size 1500,540 font "DejaVu Sans,11"
set output "$out/step-cost.png"
set multiplot layout 1,3 title "Cost of a drag step against window size ($about)"
set logscale y
set grid ytics mytics
set ylabel "microseconds per step (log scale)"
set xlabel "window"
set key top left
set offsets 0.2, 0.2, 0, 0
do for [c in "big small far"] {
    set title sprintf("%s band", c)
    plot for [col=2:5] sprintf("$work/cost-%s.dat", c) using 0:col:xtic(1) with linespoints \
        linewidth 2 pointtype (col + 3) pointsize 1.3 title columnheader(col)
}
unset multiplot

set output "$out/step-split.png"
set terminal pngcairo size 1200,600 font "DejaVu Sans,11"
unset logscale y
unset offsets
set title "One big step at ${width}x${height}, split by who spends it ($about)"
set ylabel "microseconds per step"
unset xlabel
set yrange [0:*]
set style data histograms
set style histogram rowstacked
set style fill solid 0.85 border -1
set boxwidth 0.6
set bmargin 4
set key outside right top vertical
plot "$work/split.dat" using 2:xtic(1) title "client: drawing", \
     "" using 3 title "client: window host", \
     "" using 4 title "X server (processor time)", \
     "" using 5 title "neither busy (waiting)", \
     "" using 0:6 with points pointtype 7 pointsize 2 linecolor rgb "black" title "measured step (wall time)"
EOF
echo "plots: $out/step-cost.png $out/step-split.png"
