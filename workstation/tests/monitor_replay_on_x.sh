#!/usr/bin/env bash
# The replay switch and the end of the link, as the staff see them on a real
# X server (Xvfb, no window manager) with real key and mouse events
# (xdotool), beside the bedside-monitor simulator and a recording of it
# (monitor-sim --record) as r.bin in the workstation's folder.
# Ticked under a running link, the switch changes nothing; ending the link
# greys every value and empties every curve at once; the next start replays
# the recording with a line at its start, a lasting yellow mark in the value
# area (read back from the X server with window-shot) and, when it ends, a
# line and none of its values left.
# Usage: monitor_replay_on_x.sh BIN_DIR    (exit 77: no Xvfb or xdotool here)
set -uo pipefail
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/x11_harness.sh"

start_xvfb
mkdir -p "$work/root/pars"
"$bin/monitor-sim" --record "$work/root/r.bin" 20 >/dev/null || fail "the simulator wrote no recording"
start monitor-sim "$bin/monitor-sim" --link "$work/com1" >"$work/sim.out" 2>&1
for _ in $(seq 200); do [ -e "$work/com1" ] && break; sleep 0.05; done
[ -e "$work/com1" ] || fail "the monitor simulator made no line"
start kavrel env -C "$work/root" KAVREL_DATA_ROOT="$work/root" KAVREL_COM1="$work/com1" KAVREL_STATE_DUMP="$work/dump" \
    "$bin/kavrel" >"$work/kavrel.out" 2>&1

begins="line Воспроизводится запись из файла r.bin: показанные значения не от пациента"
ends="line Воспроизведение записи r.bin окончено, её значения убраны"
mark="mark ЗАПИСЬ из r.bin: значения не от пациента"
dump_matches() { grep -qE -- "$1" "$work/dump" 2>/dev/null; }
live_values() { dump_has "vitals 72 97 36.6" && dump_matches '^curves [1-9][0-9]* [1-9][0-9]* [1-9][0-9]*$'; }
no_values() { dump_has "vitals -1 -1 -1" && dump_has "curves 0 0 0"; }
# The yellow pixels of the main window as the X server shows it.
yellow() { "$bin/window-shot" "$main" --count FFFF00 | awk '/^count/ {print $2}'; }
# "Установки" -> "Параметры", the replay check box (the field after the
# keyboard's first place, K) toggled with Space, and "Выйти" with Enter.
toggle_replay() {
    xdotool mousemove --window "$main" 30 10 click 1
    wait_for 10 menu_shown || fail "the menu bar did not open on a click"
    xdotool key Right
    sleep 0.3
    xdotool key Down Return
    wait_for 15 fresh_focus "Установка параметров" || fail "the parameters dialog did not open"
    xdotool key Tab space Return
    wait_for 15 gone "$win" || fail "the parameters dialog did not close on Enter"
    answered+="$win "
    wait_for 10 main_has_focus || fail "the main window did not take the keyboard back"
}

wait_for 60 main_focused || fail "the main window did not open with the focus"
xdotool key ctrl+f
wait_for 30 live_values || fail "Ctrl+F brought no values and curves from the monitor"
[ "$(yellow)" -lt 50 ] || fail "yellow in the window before any replay"

# Ticked under the running link: the monitor stays on the screen, no replay.
toggle_replay
sleep 2
live_values || fail "the values of the live monitor went when the switch was ticked"
dump_has "$begins" && fail "the replay began under a running link"
dump_has "$mark" && fail "a replay mark under a running link"

# Ending the link greys every value and empties every curve at once (the
# expiry of a silent monitor's values would take more than 10 s).
xdotool key ctrl+f
wait_for 8 no_values || fail "ending the link left values or curves on the screen"

# The next start replays r.bin, marked lastingly.
xdotool key ctrl+f
wait_for 20 dump_has "$begins" || fail "no line says that a recording is replayed"
wait_for 20 live_values || fail "the replay brought no values"
wait_for 5 dump_has "$mark" || fail "no mark in the value area says that a recording is shown"
shown_yellow=$(yellow)
[ "$shown_yellow" -gt 200 ] || fail "the replay mark is not on the screen ($shown_yellow yellow pixels)"

# Unticked under the replay: it goes on until the link ends.
toggle_replay
sleep 1
dump_has "$mark" || fail "unticking ended the replay under the running link"
xdotool key ctrl+f
wait_for 15 dump_has "$ends" || fail "no line says that the replay ended"
no_values || fail "the recording's values stayed after the replay"
dump_has "$mark" && fail "the replay mark stayed after the replay"
wait_for 5 eval '[ "$(yellow)" -lt 50 ]' || fail "the replay mark is still on the screen"

# The link started again reads the monitor.
xdotool key ctrl+f
wait_for 30 live_values || fail "the link started again brought no values from the monitor"
[ "$(grep -cxF -- "$begins" "$work/dump")" -eq 1 ] || fail "a second replay began"
kill -0 "${pids[2]}" 2>/dev/null || fail "the workstation has ended"
echo "monitor replay passed in $((SECONDS - started)) s"
