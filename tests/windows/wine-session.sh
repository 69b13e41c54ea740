#!/bin/sh
# Starts or stops the Wine session the Windows tests run in, for one private Wine prefix:
#
#   wine-session.sh start PREFIX WINE64 WINESERVER
#   wine-session.sh stop PREFIX WINE64 WINESERVER
#
# start makes the prefix when it is not there yet (headless: no prompts for the .NET or HTML
# engines), then starts a persistent wineserver and runs a first program with its output sent
# nowhere, so that each test after it starts in about 0.1 s instead of paying Wine's start-up:
# Wine's helper processes (the desktop among them) then hold no test's output pipe open.
#
# The session's desktop (explorer.exe /desktop) stays on the X server it was started on, and
# once that server is gone no program of the session can make a window; its screen's size is
# the size of the screen every program of the session sees. The end-to-end tests start an X
# server for each case, so the desktop gets a private Xvfb of its own, of their screens' size
# (x11test.py), that lives as long as the session.
#
# stop ends that wineserver, and with it every Wine process of this prefix only, and the
# desktop's Xvfb.
set -eu
action=$1
export WINEPREFIX="$2"
wine64=$3
wineserver=$4
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
desktop_pid="$WINEPREFIX.desktop-xvfb.pid"

case "$action" in
start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$(dirname "$WINEPREFIX")"
        "$wine64" wineboot --init </dev/null >/dev/null 2>&1
        "$wineserver" -w
    fi
    # A server of this prefix that is running already (a session not stopped) serves as well.
    "$wineserver" -p </dev/null >/dev/null 2>&1 || true
    if [ ! -s "$desktop_pid" ] || ! kill -0 "$(cat "$desktop_pid")" 2>/dev/null; then
        number="$WINEPREFIX.desktop-display"
        rm -f "$number"
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
            3>"$number" </dev/null >/dev/null 2>&1 &
        echo $! >"$desktop_pid"
        tries=0
        while [ ! -s "$number" ]; do
            tries=$((tries + 1))
            if [ "$tries" -gt 100 ]; then
                echo "wine-session.sh: the desktop's Xvfb did not start" >&2
                exit 1
            fi
            sleep 0.1
        done
    fi
    # The first program that asks for the desktop window starts the desktop on its display,
    # and waits until it is there.
    DISPLAY=":$(cat "$WINEPREFIX.desktop-display")" "$wine64" rundll32 user32.dll,GetDesktopWindow \
        </dev/null >/dev/null 2>&1
    echo "Wine session started in $WINEPREFIX"
    ;;
stop)
    "$wineserver" -k 2>/dev/null || true
    if [ -s "$desktop_pid" ]; then
        kill "$(cat "$desktop_pid")" 2>/dev/null || true
        rm -f "$desktop_pid"
    fi
    echo "Wine session in $WINEPREFIX stopped"
    ;;
*)
    echo "wine-session.sh: start or stop, not $action" >&2
    exit 2
    ;;
esac
