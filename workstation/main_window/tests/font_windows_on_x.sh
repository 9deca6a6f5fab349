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
# Under LeakSanitizer: the D-Bus library that Qt's X platform loads keeps a
# buffer of its own to the end of the program; it is not ours to free.
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"
DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb "$1"
