#!/usr/bin/env bash
# A faulty monitor, as the staff see it on a real X server (Xvfb, no window
# manager) with real key and mouse events (xdotool), beside the
# bedside-monitor simulator with its fault switches, one after another on
# the lines COM1 to COM3:
#  - records that say "no value" (--no-values-after): SpO2, heart rate and
#    temperature go at once, and the plethysmogram shows no trace;
#  - the last record of each frame cut short (--cut-records): the
#    plethysmogram, of which one record a second comes whole, has gaps where
#    its samples were lost, and a cuff measurement whose pressure records
#    are all lost is marked as running and then told as failed;
#  - frames of records that cannot be read (--unknown-types): told as
#    unreadable, not as a silent monitor, in a red line and a mark.
# What is shown is read from the dump the workstation writes under
# KAVREL_STATE_DUMP.
# Usage: faulty_monitor_on_x.sh BIN_DIR    (exit 77: no Xvfb or xdotool here)
set -uo pipefail
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/x11_harness.sh"

# The simulator's seconds until its records say "no value": time enough to
# start, to connect and to see its values on a loaded machine.
no_values_after=30

start_xvfb
start monitor-sim "$bin/monitor-sim" --link "$work/com1" --no-values-after "$no_values_after" >"$work/sim.out" 2>&1
sim_started=$SECONDS
for _ in $(seq 200); do [ -e "$work/com1" ] && break; sleep 0.05; done
[ -e "$work/com1" ] || fail "the monitor simulator made no line"
mkdir -p "$work/root/pars"
start kavrel env -C "$work/root" KAVREL_DATA_ROOT="$work/root" KAVREL_COM1="$work/com1" KAVREL_COM2="$work/com2" \
    KAVREL_COM3="$work/com3" KAVREL_STATE_DUMP="$work/dump" "$bin/kavrel" >"$work/kavrel.out" 2>&1

dump_matches() { grep -qE -- "$1" "$work/dump" 2>/dev/null; }
# The dump as one snapshot, so that two of its lines are read together.
snapshot() { cp "$work/dump" "$work/snap" 2>/dev/null; }
snap_matches() { grep -qE -- "$1" "$work/snap"; }
live_values() { dump_has "vitals 72 97 36.6" && dump_matches '^curves [1-9][0-9]* [1-9][0-9]* [1-9][0-9]*$'; }
probe_off() { snapshot && snap_matches '^curves 0 [1-9][0-9]* [1-9][0-9]*$'; }
# "Измерить давление", the third item of the fourth menu.
measure_pressure() {
    xdotool mousemove --window "$main" 30 10 click 1
    wait_for 10 menu_shown || fail "the menu bar did not open on a click"
    xdotool key Right Right Right Down Down Return
    wait_for 10 menu_closed || fail "the menu did not close on Enter"
}

wait_for 60 main_focused || fail "the main window did not open with the focus"
xdotool key ctrl+f
wait_for 30 live_values || fail "Ctrl+F brought no values and curves from the monitor"
[ $((SECONDS - sim_started)) -lt "$no_values_after" ] || fail "the values were seen too late to test their end"

# "No value": the plethysmogram goes with its first such record, and SpO2
# with it (the same record tells both, SpO2 first); heart rate and
# temperature with the next second of records, long before a reading
# would expire (10 s).
wait_for $((no_values_after + 30)) probe_off || fail "the plethysmogram of a probe that gives nothing is still drawn"
snap_matches '^vitals [^ ]+ -1 ' || fail "SpO2 stayed with its wave gone: $(grep '^vitals' "$work/snap")"
wait_for 7 dump_has "vitals -1 -1 -1" || fail "the monitor's \"no value\" left values on the screen"
dump_matches '^gaps 0 0 0$' || fail "gaps in the traces of a stream that lost nothing"

# Cut records: the monitor gone from COM1 and another on COM2.
kill "${pids[1]}" 2>/dev/null
start monitor-sim "$bin/monitor-sim" --link "$work/com2" --cut-records >"$work/sim2.out" 2>&1
wait_for 60 live_values || fail "the monitor with cut records brought no values"
wait_for 10 dump_matches '^gaps [1-9][0-9]* 0 0$' || fail "the plethysmogram's lost samples left no gap: $(grep '^gaps' "$work/dump")"
measure_pressure
wait_for 10 dump_has "mark Идет измерение давления" || fail "the running measurement is not shown"
failed="line! Измерение давления: монитор 20 с не сообщает о нем, давление не получено"
wait_for 40 dump_has "$failed" || fail "the measurement whose records were lost ended without a word"
wait_for 5 eval '! dump_has "mark Идет измерение давления"' || fail "the failed measurement is still shown as running"
dump_matches '^pressure -1 -1 ' || fail "a pressure came from nowhere"

# Unknown records: the monitor on COM2 gone, one on COM3 whose frames
# cannot be read. Told as unreadable, not as silent.
kill "${pids[3]}" 2>/dev/null
start monitor-sim "$bin/monitor-sim" --link "$work/com3" --unknown-types >"$work/sim3.out" 2>&1
unreadable="line! Данные от монитора не удается прочитать: кадры поступают, но ни одна запись не читается"
wait_for 60 dump_has "$unreadable" || fail "no red line says that the monitor's frames cannot be read"
dump_has "mark Данные монитора не читаются" || fail "no mark in the value area says that the frames cannot be read"
dump_has "line! Монитор не отвечает: данные от монитора не поступают" && fail "the monitor that sends was told silent"
kill -0 "${pids[2]}" 2>/dev/null || fail "the workstation has ended"
echo "faulty monitor passed in $((SECONDS - started)) s"
