# Sourced by the benchmark scripts that need an X server: a private Xvfb for the rest of the
# script, and the median they report.
#
#   start_xvfb NAME WxH  starts Xvfb with one screen of WxH at depth 24, exports DISPLAY and
#                        BENCH_SERVER_PID (the server, whose processor time the benchmarks
#                        read), and stops it when the script ends; NAME begins a failure's line.
#   median               the middle one of the numbers on standard input (of an even count, the
#                        lower of the two in the middle).
#   shown_window PID     the id of the visible window of process PID, once it has one (10 s at
#                        most). xdotool gives up when a window goes away while it searches, as
#                        the program's own hidden start-up windows do, so it is asked again.
start_xvfb() {
    local name=$1 screen=$2 fd display
    exec {fd}<> <(:)
    xvfb_log=$(mktemp)
    Xvfb -displayfd "$fd" -screen 0 "${screen}x24" -nolisten tcp >"$xvfb_log" 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null; rm -f "$xvfb_log"' EXIT
    read -r -t 10 display <&"$fd" ||
        { echo "$name: Xvfb did not start" >&2; cat "$xvfb_log" >&2; exit 1; }
    export DISPLAY=":$display" BENCH_SERVER_PID=$xvfb_pid
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

shown_window() {
    local pid=$1 tries id
    for ((tries = 0; tries < 200; ++tries)); do
        id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) || true
        if [[ -n $id ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.05
    done
    echo "no window of process $pid appeared within 10 s" >&2
    return 1
}
