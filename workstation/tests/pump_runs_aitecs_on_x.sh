#!/usr/bin/env bash
# A timed run of an AITECS pump as the staff see it, on a real X server
# (Xvfb, no window manager) with real clicks and keys (xdotool), beside the
# AITECS pump simulator, whose output is the truth of what each pump was
# told:
#   - pump kind AITECS, Ctrl+G makes the link on the line;
#   - pump 1 timed for a few seconds from its control window (the start is
#     made on the pump, as the box says);
#   - Ctrl+G under the running pump asks first, naming it; "Да" ends the link;
#   - the pump kind cannot change to USB-CAN while the pump runs
#     (GlobalParams.txt keeps kind 2);
#   - its stop falling due with no link open is told at once (box and red
#     line) and reaches no pump;
#   - the next Ctrl+G sends the stop, which the simulator receives.
# Usage: pump_runs_aitecs_on_x.sh BIN_DIR    (exit 77: no Xvfb or xdotool here)
set -uo pipefail
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/x11_harness.sh"
source "$(dirname "$0")/pump_x_helpers.sh"
logs="kavrel.out aitecs.out xvfb.err"
start_xvfb

[ -x "$bin/aitecs-pump-sim" ] || fail "$bin/aitecs-pump-sim is not built"
: >"$work/aitecs.out"
start aitecs-pump-sim "$bin/aitecs-pump-sim" --link "$work/com1" >/dev/null 2>>"$work/aitecs.out"
wait_for 20 test -e "$work/com1" || fail "the AITECS pump simulator made no line"

mkdir -p "$work/root/pars"
printf '102\n2\n3600\n' >"$work/root/pars/GlobalParams.txt"
start kavrel env -C "$work/root" KAVREL_DATA_ROOT="$work/root" KAVREL_COM1="$work/com1" \
    KAVREL_STATE_DUMP="$work/dump" "$bin/kavrel" >"$work/kavrel.out" 2>&1

# What the AITECS simulator was told (polls are not printed), counted.
told() { grep -c -- "$1" "$work/aitecs.out"; }
told_at_least() { [ "$(told "$1")" -ge "$2" ]; }
kind_kept() {
    [ "$(sed -n 2p "$work/root/pars/GlobalParams.txt")" = 2 ] ||
        fail "the pump kind was changed $1: $(cat "$work/root/pars/GlobalParams.txt")"
}

wait_for 60 main_focused || fail "the main window did not open with the focus"
ctrl_g
wait_for 15 told_at_least 'handshake' 1 || fail "Ctrl+G sent no handshake to the AITECS pumps"
wait_for 10 dump_has "pump link made" || fail "Ctrl+G made no AITECS link"

# Pump 1 at 5 мл/ч for 15 s: the link cannot carry a start, so a box says
# that it is started on the pump.
run_s=15
control_window 1
set_run 1 5 "" $run_s
click "насосом №1" 147                                           # Старт
run_started=$SECONDS
box_with "Инфузомат №1 запускается на самом насосе"
close_box Return
wait_for 5 dump_starts "pump 1 sent Отправлено: пуск на насосе 5мл/ч в " || fail "panel 1 does not show the start as sent"

# Ctrl+G under it: asked first, naming it; "Да" (Tab to it, space) ends the link.
ctrl_g
box_with "Инфузомат №1: пуск 5мл/ч"
grep -qF "(AITECS)" "$work/dump" || fail "the link question does not name the run's pump kind"
close_box Tab space
wait_for 5 dump_has "pump link none" || fail "\"Да\" did not end the link"

# The kind stays while the pump runs, with no link open: USB-CAN,
# "Выйти" (before its stop falls due).
open_parameters
click "Установка параметров" 1008                                # USB-CAN
click "Установка параметров" 1                                   # Выйти
box_with "Вид инфузоматов не изменен."
grep -qF "Инфузомат №1: пуск 5мл/ч" "$work/dump" || fail "the refusal does not name pump 1"
close_box Return
has_window "Установка параметров" || fail "the parameters dialog closed on the refusal"
xdotool key Escape
wait_for 10 no_window "Установка параметров" || fail "Escape did not close the parameters dialog"
kind_kept "while the AITECS pump runs"

# Its stop falls due without a link: told at once, and it reaches no pump.
due="Время введения инфузомата №1 истекло, но связи с инфузоматами нет: насос продолжает вводить."
box_with "$due"
dump_has "line! $due Стоп будет отправлен при установке связи (^G)" || fail "the due stop has no red line"
close_box Return
[ "$(told 'stop, address')" -eq 0 ] || fail "a stop reached a pump without a link: $(cat "$work/aitecs.out")"

# The next Ctrl+G makes the link, and the due stop goes out on it at once,
# long before the stop timer's own next turn (at twice the run time).
[ $((SECONDS - run_started)) -lt $((2 * run_s - 8)) ] || fail "too slow: the stop timer's next turn comes too near"
ctrl_g
wait_for 5 told_at_least 'handshake' 2 || fail "the second Ctrl+G sent no handshake"
wait_for 3 told_at_least 'stop, address 1$' 1 || fail "the due stop did not reach pump 1 with the link: $(cat "$work/aitecs.out")"
[ "$(told 'stop, address [23]')" -eq 0 ] || fail "a stop reached another pump: $(cat "$work/aitecs.out")"
wait_for 5 dump_starts "pump 1 sent Отправлено: стоп в " || fail "panel 1 does not show the stop as sent"
kind_kept "at the end"
echo "AITECS pump runs job passed in $((SECONDS - started)) s"
