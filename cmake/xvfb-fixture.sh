#!/usr/bin/env bash
# The displays of the GUI tests (see tessaro_add_xvfb_test in TessaroTargets.cmake).
#   xvfb-fixture.sh start <state folder>          checks that Xvfb is there
#   xvfb-fixture.sh stop <state folder>           clears the state folder
#   xvfb-fixture.sh run <state folder> <command>  runs the command on an Xvfb of its own
# Each test has its own display: tests that run in parallel on one display see each other's
# windows, which take the keyboard focus and send crossing events from the X pointer at the
# screen's centre into the windows under it.
set -euo pipefail
action=$1
state=$2
shift 2

case "$action" in
start)
    if ! command -v Xvfb >/dev/null; then
        echo "Xvfb is not installed" >&2
        exit 1
    fi
    mkdir -p "$state"
    ;;
stop)
    rm -rf "$state"
    ;;
run)
    mkdir -p "$state"
    folder=$(mktemp -d "$state/run.XXXXXX")
    # Xvfb writes its display number to descriptor 3 once it accepts clients.
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp \
        3>"$folder/display" </dev/null >/dev/null 2>"$folder/log" &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$folder"' EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT
    for _ in $(seq 300); do
        [ -s "$folder/display" ] && break
        if ! kill -0 "$xvfb" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    if [ ! -s "$folder/display" ]; then
        echo "Xvfb did not start:" >&2
        cat "$folder/log" >&2
        exit 1
    fi
    export DISPLAY=":$(tr -d '[:space:]' <"$folder/display")"
    export QT_QPA_PLATFORM=xcb
    status=0
    "$@" || status=$?
    exit "$status"
    ;;
*)
    echo "usage: $0 start|stop|run <state folder> [command...]" >&2
    exit 2
    ;;
esac
