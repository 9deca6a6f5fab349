#!/usr/bin/env bash
# A stop that cannot take effect, on a real X server (Xvfb) with real key and
# mouse events (xdotool): a protocol whose block runs a C++ loop without a
# stop point is stopped from the menu; some seconds later a red line says
# that the stop was asked and names the block, and the menu offers no new
# start; once the loop ends the stop line follows and the start is offered
# again.
# Usage: stop_not_taken_on_x.sh BIN_DIR    (exit 77: no Xvfb or xdotool here)
set -uo pipefail
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/x11_harness.sh"
start_xvfb

root=$work/root
mkdir -p "$root/pars"
release=$work/release
# The block's loop ends when the test makes the file $release.
build_protocol "$work/protocol/libNuvor.so" tsikl "цикл" <<CPP
#include <unistd.h>
#include "stdafx.h"
#include "TranslateQ.h"
extern "C" const char* PASCAL EXPORT GetAlgName(){static char s[]="Цикл без остановок";return s;}
extern "C" int PASCAL EXPORT vkhod()
{CString VSetText;
CHK_TOTAL_STOP
  ActivateBlock((int (__cdecl*)())tsikl,10,"цикл",0);
  WaitThreadsEnd();
return 0;
}
extern "C" int PASCAL EXPORT tsikl()
{CString VSetText;
CHK_TOTAL_STOP
  Output("Цикл начат");
  while (access("$release", F_OK) != 0) usleep(20000);
  return 0;
}
CPP
start kavrel env -C "$root" KAVREL_DATA_ROOT="$root" KAVREL_STATE_DUMP="$work/dump" \
    LD_LIBRARY_PATH="$work/protocol${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$bin/kavrel" >"$work/kavrel.out" 2>&1

wait_for 60 main_focused || fail "the main window did not open with the focus"
protocol_menu
answer "Kavrel"          # Запустить алгоритм 'Цикл без остановок'?
wait_for 15 dump_has "line Цикл начат" || fail "the block's loop did not start"
wait_for 10 main_has_focus || fail "the main window did not take the keyboard back"
protocol_menu            # Остановить работу алгоритма
told="line! Остановка алгоритма 'Цикл без остановок' запрошена, но ещё работают блоки: 'цикл'. Новый запуск возможен, когда они завершатся"
wait_for 30 dump_has "$told" || fail "no red line about the stop that has not taken effect"
! dump_has "line Алгоритм 'Цикл без остановок' остановлен" || fail "the stop line came while the block still runs"

# The menu offers no start: Down and Enter in it take no item.
xdotool mousemove --window "$main" 30 10 click 1
wait_for 10 menu_shown || fail "the menu \"Алгоритмы\" did not open on a click"
xdotool key Down Return
wait_for 10 menu_closed || xdotool key Escape
asked() { [ -n "$(shown '^Kavrel$')" ]; }
! wait_for 2 asked || fail "the menu offered a start while the stopped run's block still runs"

touch "$release"
wait_for 30 dump_has "line Алгоритм 'Цикл без остановок' остановлен" || fail "no stop line once the loop ended"
[ "$(grep -cxF -- "$told" "$work/dump")" -eq 1 ] || fail "the stop that had not taken effect was told more than once"
wait_for 10 main_has_focus || fail "the main window did not take the keyboard back after the stop"
protocol_menu
wait_for 30 fresh_focus "Kavrel" || fail "the menu did not offer the start again after the run ended"
xdotool key Escape
echo "stop not taken passed in $((SECONDS - started)) s"
