#!/usr/bin/env bash
# The main job as the staff do it, on a real X server (Xvfb) with real key
# and mouse events (xdotool, through the XTEST extension): the workstation
# beside the bedside-monitor simulator, connect with Ctrl+F and see values,
# start the shipped protocol from the menu, answer its number entries and
# its choice by typing and Enter, see the doctor-call window, stop the
# protocol from the menu while its dialogs are open and see the stop line,
# start it again. The windows are found by their titles; the shown lines and
# values are read from the dump the workstation writes under
# KAVREL_STATE_DUMP.
#
# Every step waits for the window it acts on by its X window id, and an
# answered dialog is waited for until it has gone: keys are sent to the
# window that has the X focus when the server takes them, so keys for the
# next dialog sent while the last one still stands would land in the last
# one. The waits end at a deadline, so a loaded machine only makes the test
# slower.
# Usage: main_job_on_x.sh BIN_DIR    (exit 77: no Xvfb or xdotool here)
set -uo pipefail
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/x11_harness.sh"
start_xvfb

start monitor-sim "$bin/monitor-sim" --link "$work/com1" >"$work/sim.out" 2>&1
for _ in $(seq 200); do [ -e "$work/com1" ] && break; sleep 0.05; done
[ -e "$work/com1" ] || fail "the monitor simulator made no line"

mkdir -p "$work/root/pars"
start kavrel env -C "$work/root" KAVREL_DATA_ROOT="$work/root" KAVREL_COM1="$work/com1" KAVREL_STATE_DUMP="$work/dump" \
    "$bin/kavrel" >"$work/kavrel.out" 2>&1

entry_title="Ввод значения"
stop_line="line Алгоритм 'Алгоритм РДСВ' остановлен"

wait_for 60 main_focused || fail "the main window did not open with the focus"

xdotool key ctrl+f
wait_for 30 values_shown || fail "Ctrl+F brought no vital values"

protocol_menu
answer "Kavrel"          # Запустить алгоритм 'Алгоритм РДСВ'?
wait_for 15 dump_has "line Запущен алгоритм 'Алгоритм РДСВ'" || fail "the protocol did not start"

answer "$entry_title" 70      # weight, kg
answer "$entry_title" 175     # height, cm
answer "Пол"                  # the marked answer
answer "$entry_title" 80      # PaO2
answer "$entry_title" 0.5     # FiO2
wait_for 30 fresh_focus "Вызов врача!!!" || fail "no doctor-call window"
wait_for 5 dump_has "line! Подключите НИВЛ, РЕЕР=5cmH2O, PIP=30cmH2O, RR=16/мин, 1:1, Vt=(8*ИД_МАССА) мл" ||
    fail "the doctor call's red line is not shown"
answer "Вызов врача!!!"
wait_for 15 dump_has "line Активирован блок 'контроль_пиаш'" || fail "the periodic blocks did not start"

# Two periodic blocks ask for values at once: their entries stand open while
# the main window takes the stop command.
two_entries() { [ "$(shown "^$entry_title\$" | wc -l)" -eq 2 ]; }
wait_for 30 two_entries || fail "the two periodic blocks' entries are not both open"
entries=$(shown "^$entry_title\$")
wait_for 10 main_has_focus || fail "the main window did not take the keyboard back"
protocol_menu    # Остановить работу алгоритма
# A block waiting in an entry ends once that is answered (5: within both
# ranges); without the stop the blocks would go on to a choice and doctor
# calls, and one of them would end the protocol itself.
for id in $entries; do
    xdotool windowfocus "$id" 2>/dev/null
    wait_for 10 has_focus_id "$id" || fail "an open entry did not take the keyboard"
    xdotool type --delay 20 5
    xdotool key Return
    wait_for 15 gone "$id" || fail "an open entry did not close on Enter after the stop"
done
wait_for 20 dump_has "$stop_line" || fail "no stop line after the stop command and the open entries answered"
[ "$(shown '.' | grep -cvx "$main")" -eq 0 ] || fail "a window besides the main window is open after the stop"
! grep -q "Завершение работы алгоритма" "$work/dump" || fail "the protocol ended itself, not by the stop command"

# A new start asks again and opens the first entry again.
wait_for 10 main_has_focus || fail "the main window did not take the keyboard back after the stop"
protocol_menu
answer "Kavrel"
wait_for 30 fresh_focus "$entry_title" || fail "the second start opened no number entry"
# The dump is written every 200 ms, so it may not hold the new line yet.
started_twice() { [ "$(count_lines "line Запущен алгоритм 'Алгоритм РДСВ'")" -ge 2 ]; }
wait_for 5 started_twice || fail "the second start is not shown"
kill -0 "${pids[2]}" 2>/dev/null || fail "the workstation has ended"
echo "main job passed in $((SECONDS - started)) s"
