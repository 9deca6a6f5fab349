#!/usr/bin/env bash
# The pumps' runs as the staff see them, on a real X server (Xvfb, no window
# manager) with real clicks and keys (xdotool), beside the CAN pump
# simulator, whose output is the truth of what each pump was told:
#   - pump 1 started at 5 мл/ч: its panel's status line says that the
#     status is the bus's and names no pump, and its sent line the start;
#   - ">>>" on pump 2: shown as sent, and a run that the questions name;
#   - Ctrl+G under the running pumps asks first ("Нет" the default, Enter);
#   - the pump kind cannot change meanwhile (Параметры, AITECS, "Выйти");
#   - pump 3's timed stop falling due with the link ended is told at once,
#     and goes out with the next Ctrl+G;
#   - the bus lost (the simulator killed) is told within seconds, and one
#     Ctrl+G makes the link again;
#   - the workstation killed under a timed run: the restart tells the run
#     and its stop still goes out.
# Buttons are clicked at their screen points, which the workstation writes
# with the panels' lines and the shown windows' texts into the dump named by
# KAVREL_STATE_DUMP.
# Usage: pump_runs_on_x.sh BIN_DIR    (exit 77: no Xvfb or xdotool here)
set -uo pipefail
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/x11_harness.sh"
source "$(dirname "$0")/pump_x_helpers.sh"
logs="kavrel.out can.out xvfb.err"
start_xvfb

start_can() {
    start can-pump-sim "$bin/can-pump-sim" --bus "$work/bus" >"$work/can.bus" 2>>"$work/can.out"
    can_pid=${pids[-1]}
    for _ in $(seq 200); do [ -s "$work/can.bus" ] && break; sleep 0.05; done
    [ -s "$work/can.bus" ] || fail "the CAN pump simulator made no bus"
}
: >"$work/can.out"
start_can
bus=$(head -1 "$work/can.bus")

mkdir -p "$work/root/pars"
printf '102\n1\n3600\n' >"$work/root/pars/GlobalParams.txt"
start_kavrel() {
    start kavrel env -C "$work/root" KAVREL_DATA_ROOT="$work/root" KAVREL_CAN="sim:$bus" \
        KAVREL_STATE_DUMP="$work/dump" "$bin/kavrel" >>"$work/kavrel.out" 2>&1
    kavrel_pid=${pids[-1]}
}
start_kavrel

# What the CAN simulator was told, counted.
told() { grep -c -- "$1" "$work/can.out"; }
told_at_least() { [ "$(told "$1")" -ge "$2" ]; }

wait_for 60 main_focused || fail "the main window did not open with the focus"
ctrl_g
wait_for 30 told_at_least 'init 1' 1 || fail "Ctrl+G sent no init to the CAN pumps"

# Pump 1 at 5 мл/ч for 30 minutes.
control_window 1
set_run 1 5 30 ""
click "насосом №1" 147                                           # Старт
wait_for 15 told_at_least 'pump 1 step 5$' 1 || fail "pump 1 got no step 5"
wait_for 10 dump_has "pump 1 status Статус (шина CAN, насос не указан): неподвижен" ||
    fail "panel 1 does not say that the last status (pump 3's, standing) is the bus's and names no pump"
wait_for 5 dump_starts "pump 1 sent Отправлено: пуск 5мл/ч в " || fail "panel 1 does not show the start as sent"
dump_has "pump 2 sent Отправлено: ничего" || fail "panel 2 shows something sent"
grep -q "^shows .* Отправлено: пуск 5мл/ч в " "$work/dump" || fail "pump 1's control window does not show the start"

# ">>>" on pump 2.
control_window 2
click "насосом №2" 151
wait_for 15 told_at_least 'pump 2 step -20' 1 || fail "pump 2 got no step -20"
wait_for 5 dump_starts "pump 2 sent Отправлено: обратный ход в " || fail "panel 2 does not show the reverse"

# Ctrl+G under both: asked first, naming them; Enter is "Нет".
ctrl_g
box_with "Инфузомат №1: пуск 5мл/ч"
grep -qF "Инфузомат №2: обратный ход" "$work/dump" || fail "the link question does not name pump 2"
close_box Return
sleep 0.5
dump_has "pump link made" || fail "Enter on the link question ended the link"

# The pump kind stays while they run: Установки (the second menu) → Параметры.
open_parameters
click "Установка параметров" 1009                                # AITECS
click "Установка параметров" 1                                   # Выйти
box_with "Вид инфузоматов не изменен."
grep -qF "Установлена связь с инфузоматами" "$work/dump" || fail "the refusal does not name the link"
grep -qF "Инфузомат №1: пуск 5мл/ч" "$work/dump" || fail "the refusal does not name pump 1"
close_box Return
has_window "Установка параметров" || fail "the parameters dialog closed on the refusal"
xdotool key Escape
wait_for 10 no_window "Установка параметров" || fail "Escape did not close the parameters dialog"
[ "$(sed -n 2p "$work/root/pars/GlobalParams.txt")" = 1 ] || fail "the pump kind was changed: $(cat "$work/root/pars/GlobalParams.txt")"

# Both stopped from their windows.
click "насосом №2" 145
wait_for 10 told_at_least 'pump 2 step 0$' 1 || fail "pump 2 got no stop"
click "насосом №1" 145
wait_for 10 told_at_least 'pump 1 step 0$' 1 || fail "pump 1 got no stop"

# Pump 3 for 12 s, the link ended with "Да" (Tab to it, space): the due stop
# is told at once and goes out with the next Ctrl+G.
control_window 3
set_run 3 10 "" 12
click "насосом №3" 147
wait_for 15 told_at_least 'pump 3 step 10$' 1 || fail "pump 3 got no step 10"
ctrl_g
box_with "Инфузомат №3: пуск 10мл/ч"
close_box Tab space
wait_for 5 dump_has "pump link none" || fail "\"Да\" did not end the link"
due="Время введения инфузомата №3 истекло, но связи с инфузоматами нет: насос продолжает вводить."
box_with "$due"
dump_has "line! $due Стоп будет отправлен при установке связи (^G)" || fail "the due stop has no red line"
close_box Return
[ "$(told 'pump 3 step 0$')" -eq 0 ] || fail "a stop reached pump 3 without a link"
ctrl_g
wait_for 15 told_at_least 'pump 3 step 0$' 1 || fail "the due stop did not go out with the link"

# The bus lost: told within seconds, once; one Ctrl+G makes the link again.
kill "$can_pid"
lost="line! Шина CAN не отвечает: связь с инфузоматами прервана, команды до насосов не доходят. Установите связь снова (^G)"
wait_for 10 dump_has "$lost" || fail "the lost bus was not told"
wait_for 5 dump_has "pump link none" || fail "the lost link still counts as made"
[ "$(count_lines "$lost")" -eq 1 ] || fail "the lost bus was told more than once"
start_can
inits=$(told 'init 1')
ctrl_g
wait_for 15 told_at_least 'init 1' $((inits + 1)) || fail "one Ctrl+G did not make the link again"

# Killed under a timed run of pump 1 (6 s): the restart tells it, and its
# stop goes out once the link is made.
control_window 1
set_run 1 2 "" 6
click "насосом №1" 147
wait_for 15 told_at_least 'pump 1 step 2$' 1 || fail "pump 1 got no step 2"
kill -9 "$kavrel_pid"
rm -f "$work/dump"
stops=$(told 'pump 1 step 0$')
start_kavrel
box_with "При прошлой работе программы остались запущенные насосы:"
grep -qF "Инфузомат №1 оставлен программой работающим: пуск 2мл/ч" "$work/dump" || fail "the restart box does not name pump 1"
close_box Return
dump_starts "line! Инфузомат №1 оставлен программой работающим" || fail "the restart gave no red line for pump 1"
dump_starts "pump 1 sent Отправлено: пуск 2мл/ч в " || fail "panel 1 does not show the run after the restart"
wait_for 10 main_focused || fail "the main window did not take the keyboard after the restart"
ctrl_g
wait_for 20 told_at_least 'pump 1 step 0$' $((stops + 1)) || fail "the restart's timed stop of pump 1 did not go out"
echo "pump runs job passed in $((SECONDS - started)) s"
