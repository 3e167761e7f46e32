#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb, Qt's xcb
# platform); the display ends with the command, whose status it returns.
#   tests/support/on-xvfb.sh COMMAND [ARGS...]
set -euo pipefail
work=$(mktemp -d /tmp/vorlanik-xvfb.XXXXXX)
xvfb_pid=
cleanup() {
    if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 640x400x24 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for ((i = 0; i < 200; ++i)); do
    grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
grep -q '^[0-9][0-9]*$' "$work/display" || {
    cat "$work/xvfb.log" >&2
    echo "on-xvfb: Xvfb did not start" >&2
    exit 1
}
mkdir -m 700 "$work/runtime"
export DISPLAY=:$(head -n 1 "$work/display") QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
"$@"
