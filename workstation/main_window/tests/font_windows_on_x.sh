#!/usr/bin/env bash
# Runs the test of the windows over the fonts-and-colours dialog on a
# virtual X server of its own (Xvfb, no window manager), where the windows'
# pixels are read back from the server.
# Usage: font_windows_on_x.sh TEST_BINARY    (exit 77: no Xvfb here)
set -uo pipefail
command -v Xvfb >/dev/null || { echo "SKIPPED: Xvfb is not installed (Debian package xvfb)"; exit 77; }
work=$(mktemp -d)
Xvfb -displayfd 3 -noreset -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.err"; exit 1; }
DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb "$1"
