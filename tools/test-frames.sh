#!/usr/bin/env bash
# elastrack-frames from the outside: bad arguments get one line and status 2 and write nothing;
# faults met while running get one line and status 1; a short drag gives one frame per present,
# and --every keeps the first, every Nth and the last.
#
#   tools/test-frames.sh FRAMES_TOOL WORK_DIR
set -uo pipefail

tool="$1"
work="$2"
failures=0
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

fail() {
    echo "test-frames.sh: $*" >&2
    failures=$((failures + 1))
}

# Runs the tool with the given arguments; sets status, out (stdout) and err (stderr).
run() {
    "$tool" "$@" >"$work/stdout" 2>"$work/stderr"
    status=$?
    out="$(cat "$work/stdout")"
    err="$(cat "$work/stderr")"
}

# One line on standard error under the tool's name, nothing on standard output.
expect_one_line() {
    local want_status="$1" case="$2"
    [ "$status" = "$want_status" ] || fail "$case: status $status, not $want_status"
    [ "$(wc -l <"$work/stderr")" = 1 ] || fail "$case: stderr is not one line: $err"
    [[ "$err" == "elastrack-frames: "* ]] || fail "$case: stderr does not start with the name: $err"
    [ -z "$out" ] || fail "$case: stdout is not empty: $out"
}

# Relative, so that the cases split into words wherever the work folder is.
frames=frames
bad_cases=(
    ""
    "press:10,10"
    "--out"
    "--out $frames --out $frames"
    "--out $frames --every"
    "--out $frames --every 0"
    "--out $frames --every two"
    "--out $frames --resources"
    "--out $frames --speed 2"
    "--out $frames press:10"
    "--out $frames press:10,"
    "--out $frames press:,10"
    "--out $frames press:10,10,10"
    "--out $frames move:1.5,2"
    "--out $frames move:40000,0"
    "--out $frames release"
    "--out $frames hold:0"
    "--out $frames hold:-1"
    "--out $frames hold:1000000"
    "--out $frames key:space"
    "--out $frames key"
    "--out $frames close:1"
    "--out $frames drag:10,10"
)
for case in "${bad_cases[@]}"; do
    # shellcheck disable=SC2086  # each case is its words
    run $case
    expect_one_line 2 "\"$case\""
    [ ! -e "$frames" ] || fail "\"$case\": made $frames"
done

# Faults found once the arguments are fine: the frames' folder, and the program's own fault with
# its templates, which it tells under the tool's name.
touch "$work/a-file"
run --out "$work/a-file" press:100,100 release:100,100
expect_one_line 1 "--out naming a file"
printf '{ "dialogs": [' >"$work/broken.json"
run --out "$frames" --resources "$work/broken.json" press:100,100 release:100,100
expect_one_line 1 "--resources naming a broken file"
[[ "$err" == *"$work/broken.json"* ]] || fail "the broken file's line does not name it: $err"
[ -z "$(ls "$frames")" ] || fail "frames written without a dialog"

# A drag: the dialog shown, two moves and the release are four presents, the last of them the
# dialog as before. The moves reach outside the window.
drag=("press:100,100" "move:300,250" "move:-20,450" "release:-20,450")
for every in 1 2 3 5; do
    dir="$work/every-$every"
    run --out "$dir" --every "$every" "${drag[@]}"
    [ "$status" = 0 ] || fail "--every $every: status $status: $err"
    case $every in
        1) want=4 ;;  # presents 0 1 2 3
        2) want=3 ;;  # presents 0 2, and the last, 3
        3) want=2 ;;  # presents 0 3
        5) want=2 ;;  # present 0, and the last
    esac
    expected=""
    for ((i = 0; i < want; i++)); do
        expected+="$(printf '%s/frame-%04d.png' "$dir" "$i")"$'\n'
    done
    [ "$out"$'\n' = "$expected" ] || fail "--every $every: printed \"$out\", not the $want frames"
    [ "$(find "$dir" -name 'frame-*.png' | wc -l)" = "$want" ] || fail "--every $every: not $want files"
done
dir="$work/every-1"
cmp -s "$dir/frame-0000.png" "$dir/frame-0003.png" || fail "the release did not leave the dialog as before"
cmp -s "$dir/frame-0000.png" "$dir/frame-0001.png" && fail "the band does not show"
cmp -s "$dir/frame-0003.png" "$work/every-2/frame-0002.png" || fail "--every 2 lost the last frame"

# Keys and closing end the program like the user does; a key flashes Done on its way out.
run --out "$work/key" key:return move:0,0 press:100,100
[ "$status" = 0 ] || fail "key:return: status $status: $err"
[ "$(echo "$out" | wc -l)" -ge 2 ] || fail "key:return: no flash of Done after the dialog: $out"
run --out "$work/close" close press:100,100 release:100,100
[ "$status" = 0 ] || fail "close: status $status: $err"
[ "$out" = "$work/close/frame-0000.png" ] || fail "close: not just the dialog: $out"

[ "$failures" = 0 ] || exit 1
echo "test-frames.sh: all cases passed"
