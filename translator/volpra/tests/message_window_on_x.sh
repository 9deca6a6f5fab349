#!/usr/bin/env bash
# Where the message window opens, on a real X server (Xvfb) without a window
# manager, driven with real clicks (xdotool): "Окно сообщений" opens it
# beside the translator's window, clear of its fields; docked to a corner
# with its corner button, it opens at that corner on the next start.
# Usage: message_window_on_x.sh BIN_DIR    (exit 77: no Xvfb or xdotool here)
set -uo pipefail
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/../../../workstation/tests/x11_harness.sh"
logs="volpra.out xvfb.err"
screen_w=1600 screen_h=1000

start_xvfb
mkdir -p "$work/root"

# Reads a window's place and size into ${1}_x, ${1}_y, ${1}_w, ${1}_h.
geometry() {
    local prefix=$1 id=$2 X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$id")" || return 1
    eval "${prefix}_x=$X ${prefix}_y=$Y ${prefix}_w=$WIDTH ${prefix}_h=$HEIGHT"
}
volpra_shown() { volpra=$(shown '^Volpra$' | head -1) && [ -n "$volpra" ]; }
messages_shown() { messages=$(shown '^Сообщения$' | head -1) && [ -n "$messages" ]; }

# Starts the translator and clicks "Окно сообщений" (7,178 of 433 x 199
# dialog units: near the window's bottom-left corner).
open_messages() {
    start volpra env -C "$work/root" KAVREL_DATA_ROOT="$work/root" "$bin/volpra" >>"$work/volpra.out" 2>&1
    wait_for 60 volpra_shown || fail "the translator's window did not open"
    sleep 0.5
    geometry v "$volpra" || fail "no place of the translator's window"
    xdotool mousemove --window "$volpra" $((v_w * 54 / 433)) $((v_h * 185 / 199)) click 1
    wait_for 20 messages_shown || fail "\"Окно сообщений\" showed no message window"
    sleep 0.5
    geometry m "$messages" || fail "no place of the message window"
}

open_messages
echo "translator at $v_x,$v_y ${v_w}x$v_h; message window at $m_x,$m_y ${m_w}x$m_h"
# Clear of the translator's window (and so of its fields), and whole on the screen.
if [ $((m_x + m_w)) -gt "$v_x" ] && [ "$m_x" -lt $((v_x + v_w)) ] &&
   [ $((m_y + m_h)) -gt "$v_y" ] && [ "$m_y" -lt $((v_y + v_h)) ]; then
    fail "the message window at $m_x,$m_y ${m_w}x$m_h lies over the translator's at $v_x,$v_y ${v_w}x$v_h"
fi
[ "$m_x" -ge 0 ] && [ "$m_y" -ge 0 ] && [ $((m_x + m_w)) -le $screen_w ] && [ $((m_y + m_h)) -le $screen_h ] ||
    fail "the message window at $m_x,$m_y ${m_w}x$m_h is not whole on the screen"

# The corner button RB (9 x 9, 13 to 4 pixels from the right edge, 300 to
# 309 from the top) docks it to the right-bottom corner and keeps that.
xdotool mousemove --window "$messages" $((m_w - 9)) 304 click 1
placed() { [ "$(cat "$work/root/Logs/logplace.bin" 2>/dev/null)" = $'301\n4' ]; }
wait_for 10 placed || fail "RB did not keep the corner in logplace.bin"
kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null
wait_for 10 eval '! volpra_shown' || fail "the translator did not end"

open_messages
[ $((m_x + m_w)) -eq $screen_w ] && [ $((m_y + m_h)) -eq $screen_h ] ||
    fail "the docked message window opened at $m_x,$m_y ${m_w}x$m_h, not at the right-bottom corner"
echo "docked: $m_x,$m_y ${m_w}x$m_h"
exit 0
