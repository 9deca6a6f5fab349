#!/usr/bin/env bash
# The protocol's dialogs and the menus on a real X server (Xvfb) without a
# window manager, with real key and mouse events (xdotool), as a nurse meets
# them where scripts/run.sh starts the workstation on a virtual display:
# - the two periodic blocks' number entries open at once and stand a title
#   bar apart, each showing its own frame; the one that opened first is
#   answered first, and the keyboard is then in the other one, still open;
#   when the plateau entry opened first, its choice comes while the pH entry
#   is open, stands apart from it and shows its question inside, and once
#   it is answered by keys the keyboard is in the pH entry, where the number
#   typed is taken; with no dialog left the keyboard is in the main window;
# - a decimal comma is taken in a number entry ("0,5" for FiO2);
# - after a menu was opened by a click and closed with Escape, Escape closes
#   the program as on a fresh start.
# Windows are found by their titles and X window ids; which question stands
# in which window, and the shown lines, are read from the dump the
# workstation writes under KAVREL_STATE_DUMP.
# Usage: dialogs_on_x.sh BIN_DIR    (exit 77: no Xvfb or xdotool here)
set -uo pipefail
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/x11_harness.sh"
start_xvfb

start monitor-sim "$bin/monitor-sim" --link "$work/com1" >"$work/sim.out" 2>&1
for _ in $(seq 200); do [ -e "$work/com1" ] && break; sleep 0.05; done
[ -e "$work/com1" ] || fail "the monitor simulator made no line"

# start_kavrel NAME: a fresh workstation in a data root of its own.
start_kavrel() {
    mkdir -p "$work/$1/pars"
    start kavrel env -C "$work/$1" KAVREL_DATA_ROOT="$work/$1" KAVREL_COM1="$work/com1" KAVREL_STATE_DUMP="$work/dump" \
        "$bin/kavrel" >"$work/kavrel.out" 2>&1
    kavrel_pid=${pids[-1]}
}

entry_title="Ввод значения"
stop_line="line Алгоритм 'Алгоритм РДСВ' остановлен"
# geometry ID: "x y" of the window's frame on the screen.
position() { xdotool getwindowgeometry --shell "$1" 2>/dev/null | awk -F= '$1=="X"{x=$2} $1=="Y"{y=$2} END{print x, y}'; }
# The window that shows this text, by the dump.
window_showing() { sed -n "s/^shows \([0-9]*\) $1\$/\1/p" "$work/dump" 2>/dev/null | head -1; }
found_showing() { id=$(window_showing "$1") && [ -n "$id" ]; }

# --- The protocol's dialogs -------------------------------------------------
start_kavrel run
wait_for 60 main_focused || fail "the main window did not open with the focus"
xdotool key ctrl+f
wait_for 30 values_shown || fail "Ctrl+F brought no vital values"
protocol_menu
answer "Kavrel"
wait_for 15 dump_has "line Запущен алгоритм 'Алгоритм РДСВ'" || fail "the protocol did not start"
answer "$entry_title" 70
answer "$entry_title" 175
answer "Пол"
answer "$entry_title" 80
# FiO2 with a decimal comma, as a Russian keyboard types it.
answer "$entry_title" "0,5"
wait_for 30 fresh_focus "Вызов врача!!!" || fail "no doctor-call window after FiO2 0,5"
answer "Вызов врача!!!"

two_entries() { [ "$(shown "^$entry_title\$" | wc -l)" -eq 2 ]; }
wait_for 30 two_entries || fail "the two periodic blocks' entries are not both open"
wait_for 10 found_showing "Введите ППЛАТО" || fail "no window shows \"Введите ППЛАТО\""
plateau=$id
wait_for 10 found_showing "Введите ПИАШ" || fail "no window shows \"Введите ПИАШ\""
ph=$id
read -r px py <<<"$(position "$plateau")"
read -r hx hy <<<"$(position "$ph")"
# One stands a title bar lower and further right than the other.
dx=$((hx - px)); dy=$((hy - py))
echo "entries at $px,$py (plateau) and $hx,$hy (pH)"
[ "${dx#-}" -ge 10 ] && [ "$dx" -eq "$dy" ] ||
    fail "the two entries stand at $px,$py and $hx,$hy: not one a title bar below and right of the other"

# The entry that opened first (at the place itself, the other one a step
# lower) is answered first; the keyboard must then be in the other one, the
# one still open, not back in the main window.
if [ "$dx" -gt 0 ]; then first=$plateau second=$ph; else first=$ph second=$plateau; fi
xdotool windowfocus "$first" 2>/dev/null
wait_for 10 has_focus_id "$first" || fail "the entry that opened first did not take the keyboard"
# check_choice: the choice "Дыхание неадекватно?" has come with the keyboard,
# stands apart from the entry still open (if any), shows its question inside
# and is drawn; "Нет" (Down, Enter) answers it, and the block goes on to no
# doctor call.
check_choice() {
    wait_for 30 fresh_focus "Дыхание неадекватно?" || fail "the choice did not come with the keyboard"
    choice=$win
    read -r cx cy <<<"$(position "$choice")"
    echo "choice at $cx,$cy"
    [ -z "${1:-}" ] || [ "$cx,$cy" != "$1" ] || fail "the choice stands exactly on the open entry ($cx,$cy)"
    wait_for 5 dump_has "shows $choice Дыхание неадекватно?" || fail "the choice does not show its question inside"
    if [ -x "$bin/window-shot" ]; then
        shot=$("$bin/window-shot" "$choice" "$work/choice.png") || fail "the choice window could not be read back"
        [ "$(echo "$shot" | awk '{print $2}')" -gt 2 ] || fail "the choice window is not drawn ($shot)"
    fi
    xdotool key Down Return
    wait_for 15 gone "$choice" || fail "the choice did not close on Enter"
    answered+="$choice "
}
if [ "$first" = "$plateau" ]; then
    echo "the plateau entry opened first: the choice comes while the pH entry is open"
    # 8: below 25 with the volume at 8 ml/kg, so the block asks its choice.
    xdotool type --delay 20 8
    xdotool key Return
    wait_for 15 gone "$plateau" || fail "the plateau entry did not close on Enter"
    answered+="$plateau "
    check_choice "$hx,$hy"
    wait_for 10 has_focus_id "$ph" || fail "after the choice closed the keyboard is not in the open pH entry"
    xdotool type --delay 20 7.3
    xdotool key Return
    wait_for 15 gone "$ph" || fail "the pH entry did not take 7.3 and Enter"
    wait_for 15 dump_has "line! Повысить PP до 18" || fail "7.3 typed into the pH entry was not taken"
    answer "Вызов врача из блока 'контроль_пиаш'!!!"
else
    echo "the pH entry opened first: the plateau entry is open when it closes"
    # 8: above 7.35, the block ends without a doctor call.
    xdotool type --delay 20 8
    xdotool key Return
    wait_for 15 gone "$ph" || fail "the pH entry did not close on Enter"
    answered+="$ph "
    wait_for 10 has_focus_id "$plateau" || fail "after the pH entry closed the keyboard is not in the open plateau entry"
    xdotool type --delay 20 8
    xdotool key Return
    wait_for 15 gone "$plateau" || fail "the plateau entry did not take 8 and Enter"
    answered+="$plateau "
    check_choice ""
fi
# None of the run's dialogs is left: the keyboard is back in the main window.
wait_for 10 has_focus_id "$main" || fail "with no dialog left the keyboard is not back in the main window"
kill "$kavrel_pid" 2>/dev/null
wait "$kavrel_pid" 2>/dev/null

# --- Escape after a menu ----------------------------------------------------
start_kavrel fresh
wait_for 60 main_focused || fail "the fresh main window did not open with the focus"
xdotool mousemove --window "$main" 30 10 click 1
wait_for 10 menu_shown || fail "the menu \"Алгоритмы\" did not open on a click"
xdotool key Escape
wait_for 10 menu_closed || fail "the menu did not close on Escape"
wait_for 10 has_focus_id "$main" || fail "the main window does not have the keyboard after the menu closed"
xdotool key Escape
ended() { ! kill -0 "$kavrel_pid" 2>/dev/null; }
wait_for 15 ended || fail "Escape after a menu closed with Escape did not close the program"
echo "dialogs passed in $((SECONDS - started)) s"
