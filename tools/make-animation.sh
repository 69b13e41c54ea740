#!/usr/bin/env bash
# Makes the README's animation of a drag: the program's own frames from elastrack-frames over a
# scripted pointer path, put together as a looping GIF by ImageMagick.
#
#   tools/make-animation.sh [BUILD_DIR] [OUT]
#
# BUILD_DIR (default: build) holds a built tools/elastrack-frames; OUT defaults to
# docs/dialog-drag.gif. The path presses in the middle of the drag area, spirals out past the
# window's edges and back in to the anchor, and lets go; the first frame (the dialog) and the last
# (the dialog as before, once the band is erased) are held a little longer than the others.
#
# Environment: STEPS, the pointer's moves along the path (default 120, 30 ms each);
# FRAMES_DIR, a folder to keep the PNG frames in (its old frame-*.png are removed first);
# otherwise they go to a temporary folder that is removed at the end.
set -euo pipefail

name=make-animation.sh
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$repo/build}"
out="${2:-$repo/docs/dialog-drag.gif}"
steps="${STEPS:-120}"

fail() {
    echo "$name: $*" >&2
    exit 1
}

frames_tool="$build/tools/elastrack-frames"
[ -x "$frames_tool" ] || fail "$frames_tool is missing; build first (cmake --build $build)"
command -v convert >/dev/null || fail "ImageMagick's convert is missing (Debian: imagemagick)"
if ! [[ "$steps" =~ ^[0-9]+$ ]] || [ "$steps" -lt 2 ] || [ "$steps" -gt 2000 ]; then
    fail "STEPS wants a whole number from 2 to 2000, not \"$steps\""
fi

if [ -n "${FRAMES_DIR:-}" ]; then
    frames="$FRAMES_DIR"
    mkdir -p "$frames"
    rm -f "$frames"/frame-*.png
else
    frames="$(mktemp -d)"
    trap 'rm -rf "$frames"' EXIT
fi

# The dialog's local coordinates: the anchor in the middle of the drag area (20,56)-(500,342) of
# the 520x400 window. The pointer goes round it two and a quarter times, out to 350 by 270 from
# it (past every edge of the window) and back in, so the band stretches, swings round, turns
# inside out and shrinks to nothing before the release.
path=$(awk -v n="$steps" 'BEGIN {
    pi = atan2(0, -1)
    x0 = 260; y0 = 199
    printf "press:%d,%d\n", x0, y0
    for (i = 1; i <= n; i++) {
        t = i / n
        r = sin(pi * t)
        a = 2 * pi * 2.25 * t
        x = sprintf("%.0f", x0 + 350 * r * sin(a))
        y = sprintf("%.0f", y0 - 270 * r * cos(a))
        printf "move:%d,%d\n", x, y
    }
    printf "release:%d,%d\n", x0, y0
}')

# shellcheck disable=SC2086  # one step a word
"$frames_tool" --out "$frames" --resources "$repo/resources/dialogs.json" $path >/dev/null

shopt -s nullglob
files=("$frames"/frame-*.png)
[ "${#files[@]}" -ge 3 ] || fail "elastrack-frames wrote ${#files[@]} frames, too few to animate"

# Delays in hundredths of a second: the dialog for 0.8 s, each step of the drag 30 ms, the dialog
# as before for 1.5 s, over and over. The frames hold a handful of grays, well within a GIF's
# palette, so nothing is dithered or merged and every pixel stays the program's own.
mkdir -p "$(dirname "$out")"
partial="$out.partial.gif"
convert +dither -delay 80 "${files[0]}" -delay 3 "${files[@]:1:${#files[@]}-2}" \
    -delay 150 "${files[-1]}" -loop 0 -layers Optimize "$partial"
mv "$partial" "$out"
echo "$out: ${#files[@]} frames, $(stat -c %s "$out") bytes"
