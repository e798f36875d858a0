#!/usr/bin/env bash
# The shared Xvfb of a test run (see tessaro_add_xvfb_test in TessaroTargets.cmake).
#   xvfb-fixture.sh start <state folder>          starts Xvfb, keeps its display and pid there
#   xvfb-fixture.sh stop <state folder>           stops it
#   xvfb-fixture.sh run <state folder> <command>  runs the command on that display
set -euo pipefail
action=$1
state=$2
shift 2

case "$action" in
start)
    mkdir -p "$state"
    if [ -s "$state/pid" ] && kill -0 "$(cat "$state/pid")" 2>/dev/null; then
        kill "$(cat "$state/pid")" 2>/dev/null || true
    fi
    : >"$state/display"
    # Xvfb writes its display number to descriptor 3 once it accepts clients.
    setsid Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp \
        3>"$state/display" </dev/null >/dev/null 2>"$state/log" &
    echo $! >"$state/pid"
    for _ in $(seq 100); do
        [ -s "$state/display" ] && exit 0
        sleep 0.1
    done
    echo "Xvfb did not start:" >&2
    cat "$state/log" >&2
    exit 1
    ;;
stop)
    if [ -s "$state/pid" ]; then
        kill "$(cat "$state/pid")" 2>/dev/null || true
    fi
    rm -f "$state/pid" "$state/display"
    ;;
run)
    if [ ! -s "$state/display" ]; then
        echo "no Xvfb: run the test through CTest (fixture xvfb)" >&2
        exit 1
    fi
    export DISPLAY=":$(tr -d '[:space:]' <"$state/display")"
    export QT_QPA_PLATFORM=xcb
    # Frames are drawn on the GUI thread: with Mesa's software GL a render thread of its own
    # races the window's teardown at exit, and a test's frame waits become deterministic.
    export QSG_RENDER_LOOP=basic
    exec "$@"
    ;;
*)
    echo "usage: $0 start|stop|run <state folder> [command...]" >&2
    exit 2
    ;;
esac
