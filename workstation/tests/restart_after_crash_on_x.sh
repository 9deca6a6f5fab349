#!/usr/bin/env bash
# The workstation under scripts/start-workstation.sh, on a real X server
# (Xvfb) with real key and mouse events (xdotool): closed by the staff
# (Escape) it is not started again; a protocol whose block crashes (a null
# pointer written through, as a C++ line copied into a trusted protocol text
# may do) ends it, and the script starts it again: the new start tells in a
# box and a red line that it was restarted after a failure, when, and that
# the protocol was not started again. Killed by a signal it is started again
# too, three times in all; the fourth failure within ten minutes ends the
# script.
# Usage: restart_after_crash_on_x.sh BIN_DIR    (exit 77: no Xvfb or xdotool here)
set -uo pipefail
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x11_harness.sh"
logs="kavrel.out xvfb.err"
start_xvfb

# The start script as it stands, before the build it starts.
mkdir -p "$work/top/scripts" "$work/top/build"
cp "$here/../../scripts/start-workstation.sh" "$work/top/scripts/"
ln -s "$bin" "$work/top/build/bin"
root=$work/root
mkdir -p "$root/pars" "$root/Protocol"

# The crashing protocol, built as the translator builds one.
build_protocol "$root/Protocol/libNuvor.so" sboj "сбой" <<'CPP'
#include "stdafx.h"
#include "TranslateQ.h"
extern "C" const char* PASCAL EXPORT GetAlgName(){static char s[]="Сбойный протокол";return s;}
extern "C" int PASCAL EXPORT vkhod()
{CString VSetText;
CHK_TOTAL_STOP
  ActivateBlock((int (__cdecl*)())sboj,10,"сбой",0);
  WaitThreadsEnd();
return 0;
}
extern "C" int PASCAL EXPORT sboj()
{CString VSetText;
CHK_TOTAL_STOP
  volatile int* p = nullptr; *p = 1;
  return 0;
}
CPP

start_script() {
    start start-workstation env KAVREL_DATA_ROOT="$root" KAVREL_STATE_DUMP="$work/dump" \
        bash "$work/top/scripts/start-workstation.sh" >>"$work/kavrel.out" 2>&1
    script=${pids[-1]}
}
ended() { ! kill -0 "$script" 2>/dev/null; }
workstation_pid() { pgrep -P "$script" -x kavrel; }

# Closed by the staff: the script ends with it, nothing starts again.
start_script
wait_for 60 main_focused || fail "the main window did not open with the focus"
xdotool key Escape
wait_for 30 ended || fail "the start script did not end when the staff closed the workstation"
wait "$script"; status=$?
[ "$status" -eq 0 ] || fail "the start script ended with $status after the staff closed the workstation"
! grep -q "starting it again" "$work/kavrel.out" || fail "a workstation the staff closed was started again"

# The protocol's block crashes the workstation; it is started again.
rm -f "$work/dump"
start_script
wait_for 60 main_focused || fail "the main window did not open with the focus"
protocol_menu
answer "Kavrel"          # Запустить алгоритм 'Сбойный протокол'?
restarts() { grep -c "ended abnormally (\(signal\|exit\) [0-9]*) at .*: starting it again" "$work/kavrel.out"; }
restarted() { [ "$(restarts)" -ge "$1" ]; }
wait_for 60 restarted 1 || fail "the workstation was not started again after the protocol's block crashed"
when=$(sed -n 's/.*ended abnormally (.*) at \(.*\): starting it again.*/\1/p' "$work/kavrel.out" | tail -1)
how=$(sed -n 's/.*ended abnormally (\(.*\)) at .*: starting it again.*/\1/p' "$work/kavrel.out" | tail -1 |
      sed 's/^signal /сигнал /; s/^exit /код завершения /')
box="Программа перезапущена после сбоя: прежний запуск завершился аварийно $when ($how)."
line="line! Программа перезапущена после сбоя в $when ($how); алгоритм не запущен снова"
box_shown() { grep -qE "^shows [0-9]+ $(printf '%s' "$box" | sed 's/[.()]/\\&/g')\$" "$work/dump" 2>/dev/null; }
wait_for 60 box_shown || fail "the new start showed no box \"$box\""
grep -qF "Алгоритм не запущен снова" "$work/dump" || fail "the box does not say that the protocol was not started again"
wait_for 10 dump_has "$line" || fail "the new start showed no red line \"$line\""
! grep -q "^line Запущен алгоритм" "$work/dump" || fail "the protocol was started again"

# Killed: started again, three restarts in all; the fourth failure ends it.
main_shown() { [ -n "$(shown "^$main_title\$")" ]; }
for kill_number in 1 2 3; do
    wait_for 60 main_shown || fail "the main window did not open after restart $kill_number"
    pid=$(workstation_pid)
    [ -n "$pid" ] || fail "no workstation runs under the script before kill $kill_number"
    kill -SEGV "$pid"
    if [ "$kill_number" -lt 3 ]; then
        wait_for 60 restarted $((kill_number + 1)) || fail "the workstation was not started again after kill $kill_number"
    fi
done
wait_for 60 ended || fail "the start script went on after the fourth failure within ten minutes"
wait "$script"; status=$?
[ "$status" -ne 0 ] || fail "the start script ended with 0 after the fourth failure"
[ "$(grep -c "starting it again" "$work/kavrel.out")" -eq 3 ] || fail "not three restarts"
grep -q "the fourth time within ten minutes: not started again" "$work/kavrel.out" ||
    fail "the script did not say why it starts the workstation no more"
echo "restart after a crash passed in $((SECONDS - started)) s"
