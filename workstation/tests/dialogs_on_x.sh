#!/usr/bin/env bash
# The protocol's dialogs and the menus on a real X server (Xvfb) without a
# window manager, with real key and mouse events (xdotool), as a nurse meets
# them where scripts/run.sh starts the workstation on a virtual display:
# - Escape answers no choice: "Пол" and "Дыхание неадекватно?" stay open
#   after it, and Enter answers them;
# - the two periodic blocks' number entries open at once and stand apart,
#   neither covering the other, both drawn; Escape on the main window and
#   "Нет" in its closing question give the keyboard to the entry still
#   open; a text refused in the one that opened first gives the keyboard
#   back to it once its box closes; that one is answered first, and the
#   keyboard is then in the other one, still open; when the plateau entry
#   opened first, its choice comes while the pH entry is open, stands apart
#   from it and shows its question inside, and once it is answered by keys
#   the keyboard is in the pH entry, where the number typed is taken; with
#   no dialog left the keyboard is in the main window;
# - a decimal comma is taken in a number entry ("0,5" for FiO2);
# - two blocks' doctor calls that open at once stand apart, neither covering
#   the other's OK, are red and show inside which block calls; Enter answers
#   the one with the keyboard and a click at its OK the other;
# - F10 and a lone Alt open the menu bar; a click on the parameters dialog
#   while a dialog of its own stands over it leaves the keyboard in that
#   dialog, where Escape closes it;
# - after a menu was opened by a click and closed with Escape, Escape closes
#   the program as on a fresh start;
# - on a 1024x768 screen the main window opens wholly on the screen.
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

# start_kavrel NAME [VARIABLE=VALUE]...: a fresh workstation in a data root
# of its own, with its own dump. The X server may give a new program's
# windows the ids of those answered before: none counts as answered yet.
start_kavrel() {
    mkdir -p "$work/$1/pars"
    rm -f "$work/dump"
    answered=" "
    start kavrel env -C "$work/$1" KAVREL_DATA_ROOT="$work/$1" KAVREL_COM1="$work/com1" KAVREL_STATE_DUMP="$work/dump" \
        "${@:2}" "$bin/kavrel" >"$work/kavrel.out" 2>&1
    kavrel_pid=${pids[-1]}
}

entry_title="Ввод значения"
stop_line="line Алгоритм 'Алгоритм РДСВ' остановлен"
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
# Escape leaves the choice open; Enter takes the marked answer.
wait_for 30 fresh_focus "Пол" || fail "the choice \"Пол\" did not take the keyboard"
xdotool key Escape
sleep 1
shown '.' | grep -qx "$win" || fail "Escape closed the choice \"Пол\""
has_focus_id "$win" || fail "after Escape the choice \"Пол\" lost the keyboard"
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
echo "entries at $(frame "$plateau") (plateau) and $(frame "$ph") (pH)"
apart "$plateau" "$ph" || fail "the two entries overlap: $(frame "$plateau") and $(frame "$ph")"
for id in "$plateau" "$ph"; do
    shot=$("$bin/window-shot" "$id") || fail "an entry could not be read back"
    [ "$(echo "$shot" | awk '{print $2}')" -gt 2 ] || fail "an entry is not drawn ($shot)"
done
# The one opened last has the keyboard.
if has_focus_id "$ph"; then first=$plateau second=$ph; else first=$ph second=$plateau; fi
wait_for 10 has_focus_id "$second" || fail "the entry opened last does not have the keyboard"

# Escape on the main window asks first (a protocol runs); "Нет" (Enter)
# gives the keyboard to the entry still open, not back to the main window.
wait_for 10 main_has_focus || fail "the main window did not take the keyboard"
xdotool key Escape
wait_for 15 fresh_focus "Kavrel" || fail "Escape on the main window asked nothing"
box=$win
xdotool key Return
wait_for 15 gone "$box" || fail "the closing question did not close on Enter"
answered+="$box "
wait_for 10 has_focus_id "$second" || fail "after \"Нет\" the keyboard is not in the open entry"
kill -0 "$kavrel_pid" 2>/dev/null || fail "\"Нет\" closed the program"

# The entry that opened first is answered first; the keyboard must then be
# in the other one, the one still open, not back in the main window.
xdotool windowfocus "$first" 2>/dev/null
wait_for 10 has_focus_id "$first" || fail "the entry that opened first did not take the keyboard"
# A text refused there: the refusal box gives the keyboard back to that
# entry when it closes, not to the one opened last, so that the number
# typed next answers the question it was typed for.
xdotool type --delay 20 abc
xdotool key Return
wait_for 15 fresh_focus "Kavrel" || fail "\"abc\" in the entry that opened first was not refused in a box"
box=$win
xdotool key Return
wait_for 15 gone "$box" || fail "the refusal box did not close on Enter"
answered+="$box "
wait_for 10 has_focus_id "$first" || fail "after the refusal box the keyboard is not back in the entry it refused for"
# check_choice: the choice "Дыхание неадекватно?" has come with the keyboard,
# stands apart from the entry still open (if any), shows its question inside
# and is drawn; "Нет" (Down, Enter) answers it, and the block goes on to no
# doctor call.
check_choice() {
    wait_for 30 fresh_focus "Дыхание неадекватно?" || fail "the choice did not come with the keyboard"
    choice=$win
    echo "choice at $(frame "$choice")"
    [ -z "${1:-}" ] || apart "$choice" "$1" || fail "the choice covers the open entry: $(frame "$choice"), $(frame "$1")"
    xdotool key Escape
    sleep 1
    shown '.' | grep -qx "$choice" || fail "Escape closed the choice \"Дыхание неадекватно?\""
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
    check_choice "$ph"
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

# --- Two doctor calls at once ----------------------------------------------
# Two blocks of a protocol built here call the doctor at the same moment,
# with the same text, so that what differs inside their windows is the
# header naming the block. Without a window manager no title is drawn: each
# window stands clear of the other (the screen has room), is red, and shows
# its header inside, above the text; each is answered at its own OK.
short_block="вдох"
long_block="контроль_давления_в_контуре"
call_text="Проверьте дыхательный контур"
build_protocol "$work/calls/libNuvor.so" vdokh "$short_block" kontrol "$long_block" <<CPP
#include "stdafx.h"
#include "TranslateQ.h"
extern "C" const char* PASCAL EXPORT GetAlgName(){static char s[]="Два вызова врача";return s;}
extern "C" int PASCAL EXPORT vkhod()
{CString VSetText;
CHK_TOTAL_STOP
  ActivateBlock((int (__cdecl*)())vdokh,3600,"$short_block",0);
  ActivateBlock((int (__cdecl*)())kontrol,3600,"$long_block",0);
  WaitThreadsEnd();
return 0;
}
extern "C" int PASCAL EXPORT vdokh()
{CString VSetText;
CHK_TOTAL_STOP
  CallDoctor("$call_text",120);
  StopBlock();
  return 0;
}
extern "C" int PASCAL EXPORT kontrol()
{CString VSetText;
CHK_TOTAL_STOP
  CallDoctor("$call_text",120);
  StopBlock();
  return 0;
}
CPP
start_kavrel calls LD_LIBRARY_PATH="$work/calls${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
wait_for 60 main_focused || fail "the main window did not open with the focus for the doctor calls"
protocol_menu
answer "Kavrel"          # Запустить алгоритм 'Два вызова врача'?
call_title() { echo "Вызов врача из блока '$1'!!!"; }
# call_shown BLOCK: that block's doctor call is mapped; its id to $id.
call_shown() { id=$(shown "^$(call_title "$1")\$" | head -1) && [ -n "$id" ]; }
wait_for 30 call_shown "$short_block" || fail "the block '$short_block' opened no doctor call"
short_call=$id
wait_for 30 call_shown "$long_block" || fail "the block '$long_block' opened no doctor call"
long_call=$id
# ok_point ID: "x y" of the window's OK on the screen, by the dump.
ok_point() { sed -n "s/^button $1 1 \([0-9-]*\) \([0-9-]*\) OK\$/\1 \2/p" "$work/dump" 2>/dev/null | head -1; }
oks_known() { [ -n "$(ok_point "$short_call")" ] && [ -n "$(ok_point "$long_call")" ]; }
wait_for 10 oks_known || fail "the dump names no OK of the two doctor calls"
echo "doctor calls at $(frame "$short_call") ('$short_block', OK at $(ok_point "$short_call")) and $(frame "$long_call") ('$long_block', OK at $(ok_point "$long_call"))"
# inside X Y ID: the screen point lies in the window's frame.
inside() {
    local x y w h
    read -r x y w h <<<"$(frame "$3")"
    [ -n "$x" ] && [ "$1" -ge "$x" ] && [ "$1" -lt $((x + w)) ] && [ "$2" -ge "$y" ] && [ "$2" -lt $((y + h)) ]
}
for pair in "$short_call $long_call" "$long_call $short_call"; do
    read -r own other <<<"$pair"
    read -r okx oky <<<"$(ok_point "$own")"
    inside "$okx" "$oky" "$own" || fail "the OK at $okx,$oky lies outside its doctor call $(frame "$own")"
    ! inside "$okx" "$oky" "$other" || fail "the OK at $okx,$oky lies under the other doctor call $(frame "$other")"
done
apart "$short_call" "$long_call" ||
    fail "the two doctor calls overlap though the screen has room: $(frame "$short_call") and $(frame "$long_call")"
# black_above_ok ID: the black (text) pixels of the window above its OK
# button's band, read back from the X server: the header and the text.
black_above_ok() {
    local shot=$work/call-$1.ppm okx oky x y w h rows head
    "$bin/window-shot" "$1" "$shot" >/dev/null || return 1
    read -r okx oky <<<"$(ok_point "$1")"
    read -r x y _ _ <<<"$(frame "$1")"
    # A binary PPM: "P6", "WIDTH HEIGHT", "255", then the rows' RGB bytes.
    [ "$(head -n 1 "$shot")" = P6 ] || return 1
    read -r w h <<<"$(sed -n 2p "$shot")"
    rows=$((oky - y - 20))
    [ "$rows" -gt 0 ] && [ "$rows" -le "$h" ] || return 1
    head=$(head -n 3 "$shot" | wc -c)
    head -c $((head + rows * w * 3)) "$shot" | tail -c $((rows * w * 3)) | od -An -v -tu1 -w3 | awk '$1 == 0 && $2 == 0 && $3 == 0' | wc -l
}
# red ID: more than half of the window's pixels, read back, are red.
red() {
    local w h count
    shot=$("$bin/window-shot" "$1" --count FF0000) || return 1
    read -r w h <<<"$(echo "$shot" | sed -n 's/^colours [0-9]* \([0-9]*\)x\([0-9]*\)$/\1 \2/p')"
    count=$(echo "$shot" | awk '/^count/ {print $2}')
    [ -n "$w" ] && [ -n "$count" ] && [ "$count" -gt $((w * h / 2)) ]
}
for id in "$short_call" "$long_call"; do
    wait_for 10 red "$id" || fail "the doctor call $(frame "$id") is not red ($shot)"
done
short_black=$(black_above_ok "$short_call") || fail "the doctor call of '$short_block' could not be read back"
long_black=$(black_above_ok "$long_call") || fail "the doctor call of '$long_block' could not be read back"
echo "black pixels above the OK: $short_black ('$short_block'), $long_black ('$long_block')"
[ "$short_black" -gt 0 ] || fail "the doctor call of '$short_block' shows no text"
# The same text in both: the longer block name draws more inside.
[ "$long_black" -gt "$short_black" ] ||
    fail "the doctor calls show no header naming their blocks inside ($short_black and $long_black black pixels)"
# Enter answers the one with the keyboard (the one opened last); the other
# stays open and is answered by a click at its OK.
call_focused() { has_focus_id "$short_call" || has_focus_id "$long_call"; }
wait_for 10 call_focused || fail "neither doctor call has the keyboard"
xdotool key Return
one_gone() { gone "$short_call" || gone "$long_call"; }
wait_for 15 one_gone || fail "the doctor call with the keyboard did not close on Enter"
if gone "$short_call"; then other=$long_call; else other=$short_call; fi
shown '.' | grep -qx "$other" || fail "Enter closed both doctor calls"
read -r okx oky <<<"$(ok_point "$other")"
xdotool mousemove "$okx" "$oky" click 1
wait_for 15 gone "$other" || fail "the doctor call did not close on a click at its OK ($okx,$oky)"
for block in "$short_block" "$long_block"; do
    wait_for 15 dump_has "line Остановлен блок '$block'" || fail "the block '$block' did not go on after its doctor call was answered"
done
[ -z "$(shown '^Вызов врача')" ] || fail "a doctor call is still shown after both were answered"
kill "$kavrel_pid" 2>/dev/null
wait "$kavrel_pid" 2>/dev/null

# --- The menus by keyboard, and a blocked dialog ---------------------------
start_kavrel fresh
wait_for 60 main_focused || fail "the fresh main window did not open with the focus"
main_width=$(frame "$main" | awk '{print $3}')
xdotool key F10
wait_for 10 menu_shown || fail "F10 opened no menu"
xdotool key Escape
wait_for 10 menu_closed || fail "the menu F10 opened did not close on Escape"
wait_for 10 has_focus_id "$main" || fail "the main window does not have the keyboard after F10 and Escape"
xdotool key alt
wait_for 10 menu_shown || fail "a lone Alt opened no menu"
xdotool key Escape
wait_for 10 menu_closed || fail "the menu Alt opened did not close on Escape"
wait_for 10 has_focus_id "$main" || fail "the main window does not have the keyboard after Alt and Escape"

# Установки -> Параметры, then a vital sign's fonts dialog over it from the
# first list (Shift+Tab from K to that list, Down to its next row).
xdotool mousemove --window "$main" 125 10 click 1
wait_for 10 menu_shown || fail "the menu \"Установки\" did not open on a click"
xdotool key Down Down Return
wait_for 15 fresh_focus "Установка параметров" || fail "the parameters dialog did not take the keyboard"
parameters=$win
xdotool key shift+Tab shift+Tab shift+Tab Down
other_focus() {
    local id; id=$(xdotool getwindowfocus 2>/dev/null) || return 1
    [ "$id" != "$parameters" ] && [ "$id" != "$main" ] && shown '.' | grep -qx "$id" && chooser=$id
}
wait_for 15 other_focus || fail "no fonts dialog took the keyboard over the parameters dialog"
# A click on the blocked parameters dialog: the keyboard stays in (or comes
# back to) the dialog over it, where Escape closes it.
xdotool mousemove --window "$parameters" 5 5 click 1
sleep 1
wait_for 10 has_focus_id "$chooser" || fail "a click on the blocked parameters dialog took the keyboard out of the dialog over it"
xdotool key Escape
wait_for 15 gone "$chooser" || fail "Escape did not close the dialog over the parameters dialog"
wait_for 10 has_focus_id "$parameters" || fail "the keyboard did not go back to the parameters dialog"
xdotool key Escape
wait_for 15 gone "$parameters" || fail "Escape did not close the parameters dialog"

# --- Escape after a menu ----------------------------------------------------
wait_for 10 has_focus_id "$main" || fail "the keyboard did not go back to the main window"
xdotool mousemove --window "$main" 30 10 click 1
wait_for 10 menu_shown || fail "the menu \"Алгоритмы\" did not open on a click"
xdotool key Escape
wait_for 10 menu_closed || fail "the menu did not close on Escape"
wait_for 10 has_focus_id "$main" || fail "the main window does not have the keyboard after the menu closed"
xdotool key Escape
ended() { ! kill -0 "$kavrel_pid" 2>/dev/null; }
wait_for 15 ended || fail "Escape after a menu closed with Escape did not close the program"

# --- A screen smaller than the window's template ----------------------------
start_xvfb 1024x768
start_kavrel small
wait_for 60 main_focused || fail "the main window did not open with the focus on the 1024x768 screen"
read -r mx my mw mh <<<"$(frame "$main")"
echo "main window at $mx,$my ${mw}x$mh on 1024x768 (${main_width} wide on 1600x1000)"
[ "$main_width" -gt 1024 ] || fail "on 1600x1000 the main window is only $main_width wide: not its template's size"
[ "$mx" -ge 0 ] && [ "$my" -ge 0 ] && [ $((mx + mw)) -le 1024 ] && [ $((my + mh)) -le 768 ] ||
    fail "the main window stands at $mx,$my ${mw}x$mh, past the 1024x768 screen"
shot=$("$bin/window-shot" "$main") || fail "the main window could not be read back"
[ "$(echo "$shot" | awk '{print $2}')" -gt 2 ] || fail "the main window is not drawn ($shot)"
echo "dialogs passed in $((SECONDS - started)) s"
