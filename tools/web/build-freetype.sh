#!/usr/bin/env bash
# Builds FreeType for the browser with emscripten, from Debian's source package, and installs it
# where the web page's build looks for it:
#
#   tools/web/build-freetype.sh [PREFIX]       (PREFIX defaults to build-web/freetype)
#   tools/web/build-freetype.sh --toolchain FILE PREFIX
#
# The second form builds it with CMake's toolchain FILE instead, for another system than the
# browser (tools/windows/build-deps.sh builds it so for Windows).
#
# Needs emscripten, dpkg-dev and a deb-src line in the apt sources (for `apt-get source`); the
# emscripten ports would fetch FreeType from the network instead. Only the font engine is built:
# the toolbox uses no compressed fonts, PNG glyphs, HarfBuzz or Brotli. An existing build in
# PREFIX is kept; remove PREFIX to build again.
set -euo pipefail
program=build-freetype
repo="$(cd "$(dirname "$0")/../.." && pwd)"
configure=(emcmake cmake)
target="the browser"
if [ "${1:-}" = --toolchain ]; then
    configure=(cmake --toolchain "$(realpath "$2")")
    target="$(basename "$2" .cmake)"
    shift 2
fi
prefix="$(realpath -m "${1:-$repo/build-web/freetype}")"
jobs="${JOBS:-$(nproc)}"

if [ -f "$prefix/lib/libfreetype.a" ]; then
    echo "$program: FreeType for $target is already in $prefix"
    exit 0
fi
for tool in "${configure[0]}" apt-get dpkg-source; do
    if ! command -v "$tool" >/dev/null; then
        echo "$program: $tool is missing (apt-get install emscripten dpkg-dev)" >&2
        exit 1
    fi
done
# Debian's emscripten finds Debian's acorn only through NODE_PATH.
if [ -z "${NODE_PATH:-}" ] && [ -d /usr/share/nodejs/acorn ]; then
    export NODE_PATH=/usr/share/nodejs
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
if ! apt-get source --only-source freetype >source.log 2>&1; then
    tail -n 5 source.log >&2
    echo "$program: apt-get source freetype failed; it needs dpkg-dev and a deb-src line in" \
        "/etc/apt/sources.list.d (then apt-get update)" >&2
    exit 1
fi
source_dir="$(find . -maxdepth 1 -type d -name 'freetype-*' | head -n 1)"
if [ -z "$source_dir" ]; then
    echo "$program: apt-get source unpacked no freetype-* folder" >&2
    exit 1
fi

log="$work/build.log"
if ! { "${configure[@]}" -S "$source_dir" -B build -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
        -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE &&
        cmake --build build -j"$jobs" &&
        cmake --install build; } >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "$program: building $source_dir for $target failed" >&2
    exit 1
fi
echo "$program: FreeType ${source_dir#./freetype-} for $target is in $prefix"
