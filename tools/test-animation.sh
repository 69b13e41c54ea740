#!/usr/bin/env bash
# The README's animation can still be made: make-animation.sh over a short path, then the GIF
# checked with ImageMagick. It is an animation of many frames that loops; its frames are the
# program's frames pixel for pixel (no colour lost to the palette); and its first and last frames
# are the same picture, the dialog before and after the drag.
#
#   tools/test-animation.sh BUILD_DIR WORK_DIR
set -euo pipefail

build="$1"
work="$2"
here="$(dirname "$0")"
steps=24

fail() {
    echo "test-animation.sh: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work/shown"
gif="$work/drag.gif"
STEPS=$steps FRAMES_DIR="$work/frames" "$here/make-animation.sh" "$build" "$gif"

shopt -s nullglob
frames=("$work"/frames/frame-*.png)
count=$(identify -format '%n\n' "$gif" | head -n 1)
[ "$count" -ge 10 ] || fail "$gif has $count frames, too few for an animation"
[ "$count" = "${#frames[@]}" ] || fail "$gif has $count frames, elastrack-frames wrote ${#frames[@]}"
identify -verbose "${gif}[0]" >"$work/first-frame.txt"
grep -q '^  Iterations: 0$' "$work/first-frame.txt" || fail "$gif does not loop for ever"

# Each frame as shown, with what earlier frames left in place.
convert "$gif" -coalesce -alpha off "$work/shown/%04d.png"
same() {
    [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]
}
last=$((count - 1))
shown_first="$work/shown/0000.png"
shown_last="$(printf '%s/shown/%04d.png' "$work" "$last")"
same "$shown_first" "$shown_last" || fail "the first and last frames of $gif differ"
for i in 0 $((count / 2)) "$last"; do
    same "$(printf '%s/shown/%04d.png' "$work" "$i")" "${frames[$i]}" ||
        fail "frame $i of $gif is not the program's ${frames[$i]}"
done
same "$shown_first" "$work/shown/$(printf '%04d' $((count / 2))).png" &&
    fail "the middle of $gif shows no band"
echo "test-animation.sh: $gif: $count frames, first and last the same"
