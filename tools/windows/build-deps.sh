#!/usr/bin/env bash
# Builds the libraries the Windows build needs and Debian ships no Windows build of, with
# mingw-w64 from Debian's sources, and installs them where that build looks for them:
#
#   tools/windows/build-deps.sh [PREFIX]       (PREFIX defaults to build-windows/deps)
#
# FreeType from Debian's source package (see tools/web/build-freetype.sh: it needs dpkg-dev and
# a deb-src line), GoogleTest from /usr/src/googletest (googletest). nlohmann-json is
# header-only, so the system's copy serves Windows too. What is already in PREFIX is kept;
# remove PREFIX to build again.
set -euo pipefail
program=build-deps
repo="$(cd "$(dirname "$0")/../.." && pwd)"
prefix="$(realpath -m "${1:-$repo/build-windows/deps}")"
toolchain="$repo/cmake/mingw-w64.cmake"
jobs="${JOBS:-$(nproc)}"
# Their own code, built with their own settings: the project's warning flags are not theirs.
export CFLAGS= CXXFLAGS=

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    echo "$program: x86_64-w64-mingw32-g++-posix is missing" \
        "(apt-get install mingw-w64 g++-mingw-w64-x86-64-posix)" >&2
    exit 1
fi

"$repo/tools/web/build-freetype.sh" --toolchain "$toolchain" "$prefix"

if [ -f "$prefix/lib/libgtest.a" ]; then
    echo "$program: GoogleTest for Windows is already in $prefix"
    exit 0
fi
if [ ! -f /usr/src/googletest/CMakeLists.txt ]; then
    echo "$program: /usr/src/googletest is missing (apt-get install googletest)" >&2
    exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
log="$work/build.log"
if ! { cmake -S /usr/src/googletest -B "$work/build" --toolchain "$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF \
        -Dgtest_disable_pthreads=OFF &&
        cmake --build "$work/build" -j"$jobs" &&
        cmake --install "$work/build"; } >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "$program: building GoogleTest for Windows failed" >&2
    exit 1
fi
echo "$program: GoogleTest for Windows is in $prefix"
