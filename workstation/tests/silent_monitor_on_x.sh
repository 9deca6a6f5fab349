#!/usr/bin/env bash
# A monitor that falls silent, as the staff see it on a real X server (Xvfb)
# with real key and mouse events (xdotool): the workstation beside the
# bedside-monitor simulator, which falls silent after a while
# (--silent-after). Connect with Ctrl+F, measure the pressure from the menu
# "Прикр.монитор", see values, curves and the pressure 80/120; once the
# monitor is silent, the curves are empty panels, one red line says that
# the monitor does not answer and the pressure is grey. The values, curves,
# pressure colour and shown lines are read from the dump the workstation
# writes under KAVREL_STATE_DUMP.
# Usage: silent_monitor_on_x.sh BIN_DIR    (exit 77: no Xvfb or xdotool here)
set -uo pipefail
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/x11_harness.sh"

# The simulator's seconds until it falls silent: time enough to start, to
# connect and for one cuff measurement (about 14 s) on a loaded machine.
silent_after=50

start_xvfb

start monitor-sim "$bin/monitor-sim" --link "$work/com1" --silent-after "$silent_after" >"$work/sim.out" 2>&1
sim_started=$SECONDS
for _ in $(seq 200); do [ -e "$work/com1" ] && break; sleep 0.05; done
[ -e "$work/com1" ] || fail "the monitor simulator made no line"

mkdir -p "$work/root/pars"
start kavrel env -C "$work/root" KAVREL_DATA_ROOT="$work/root" KAVREL_COM1="$work/com1" KAVREL_STATE_DUMP="$work/dump" \
    "$bin/kavrel" >"$work/kavrel.out" 2>&1

silent_line="line! Монитор не отвечает: данные от монитора не поступают"

dump_matches() { grep -qE -- "$1" "$work/dump" 2>/dev/null; }

wait_for 60 main_focused || fail "the main window did not open with the focus"

xdotool key ctrl+f
wait_for 30 dump_matches '^vitals [0-9.]+ [0-9.]+ ' || fail "Ctrl+F brought no vital values"
wait_for 10 dump_matches '^curves [1-9][0-9]* [1-9][0-9]* [1-9][0-9]*$' || fail "the curves did not fill"

# "Измерить давление", the third item of the fourth menu: a click on the
# first menu's title, Right to the fourth menu (its first item marked),
# Down twice, Enter.
xdotool mousemove --window "$main" 30 10 click 1
wait_for 10 menu_shown || fail "the menu bar did not open on a click"
xdotool key Right Right Right Down Down Return
wait_for 10 menu_closed || fail "the menu did not close on Enter"
wait_for 30 dump_has "pressure 80 120 93 shown" || fail "the cuff measurement brought no pressure 80/120"
[ "$(count_lines "$silent_line")" -eq 0 ] || fail "the monitor was told silent while it answered"
[ $((SECONDS - sim_started)) -lt "$silent_after" ] || fail "the monitor fell silent before the measurement was seen"

# Silent, then 10 s until the values expire: the curves empty, the red line
# once, the pressure grey.
wait_for $((silent_after + 30)) dump_has "curves 0 0 0" || fail "the curves of the silent monitor did not empty"
wait_for 5 dump_has "$silent_line" || fail "no red line says that the monitor does not answer"
wait_for 5 dump_has "pressure 80 120 93 grey" || fail "the pressure of the silent monitor is not grey"
dump_matches '^vitals -1 -1 -1$' || fail "the silent monitor's values did not expire"
sleep 5
[ "$(count_lines "$silent_line")" -eq 1 ] || fail "the silence was told more than once"
kill -0 "${pids[2]}" 2>/dev/null || fail "the workstation has ended"
echo "silent monitor passed in $((SECONDS - started)) s"
