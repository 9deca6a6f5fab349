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
# Usage: main_job_on_x.sh BIN_DIR    (exit 77: no Xvfb or xdotool here)
set -uo pipefail
bin=$(cd "$1" && pwd)
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (Debian packages xvfb, xdotool)"; exit 77; }
done

work=$(mktemp -d)
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "FAILED: $*"
    echo "--- windows:"; windows
    echo "--- dump:"; cat "$work/dump" 2>/dev/null
    echo "--- workstation output:"; tail -20 "$work/kavrel.out"
    exit 1
}

# Xvfb picks a free display number itself and writes it to the descriptor.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb

"$bin/monitor-sim" --link "$work/com1" >"$work/sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "$work/com1" ] && break; sleep 0.05; done

mkdir -p "$work/root/pars"
(cd "$work/root" && KAVREL_DATA_ROOT="$work/root" KAVREL_COM1="$work/com1" KAVREL_STATE_DUMP="$work/dump" \
    exec "$bin/kavrel" >"$work/kavrel.out" 2>&1) &
pids+=($!)

main_title="Комплекс поддержания жизнедеятельности"
windows() { for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do echo "  $(xdotool getwindowname "$w")"; done; }
focused() { xdotool getwindowfocus getwindowname 2>/dev/null; }
# wait_for SECONDS COMMAND...: until the command succeeds.
wait_for() {
    local tenths=$(($1 * 10)); shift
    for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
    return 1
}
has_focus() { [ "$(focused)" = "$1" ]; }
dump_has() { grep -qxF -- "$1" "$work/dump" 2>/dev/null; }
values_shown() { grep -qE '^vitals [0-9.]+ [0-9.]+ ' "$work/dump" 2>/dev/null; }
count_lines() { grep -cxF -- "$1" "$work/dump" 2>/dev/null; }
# The item of the menu "Алгоритмы", the first one of the menu bar: a click on
# its title, then Down to the first enabled item and Enter.
protocol_menu() {
    xdotool mousemove --window "$main" 30 10 click 1
    sleep 0.3
    xdotool key Down Return
}
# Answers the window that has the keyboard: a number entry by its value for
# the question, a choice or a doctor call by Enter.
answer_entry() {
    wait_for 10 has_focus "Ввод значения" || fail "no number entry with the focus for $1"
    xdotool type --delay 20 "$1"
    xdotool key Return
}

wait_for 20 has_focus "$main_title" || fail "the main window did not open with the focus"
main=$(xdotool search --onlyvisible --name "^$main_title\$" | head -1)

xdotool key ctrl+f
wait_for 10 values_shown || fail "Ctrl+F brought no vital values"

protocol_menu
wait_for 10 has_focus "Kavrel" || fail "no start question"
xdotool key Return
wait_for 10 dump_has "line Запущен алгоритм 'Алгоритм РДСВ'" || fail "the protocol did not start"

answer_entry 70        # weight, kg
answer_entry 175       # height, cm
wait_for 10 has_focus "Пол" || fail "no choice of the sex"
xdotool key Return
answer_entry 80        # PaO2
answer_entry 0.5       # FiO2
wait_for 10 has_focus "Вызов врача!!!" || fail "no doctor-call window"
wait_for 5 dump_has "line! Подключите НИВЛ, РЕЕР=5cmH2O, PIP=30cmH2O, RR=16/мин, 1:1, Vt=(8*ИД_МАССА) мл" ||
    fail "the doctor call's red line is not shown"
xdotool key Return
wait_for 10 dump_has "line Активирован блок 'контроль_пиаш'" || fail "the periodic blocks did not start"

# The periodic blocks ask for their values: their entries stand open while
# the main window takes the stop command.
wait_for 10 has_focus "Ввод значения" || fail "no entry of a periodic block"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
wait_for 5 has_focus "$main_title" || fail "the main window did not take the focus back"
protocol_menu
# The blocks end once their entries are answered (5: within both ranges).
# Without a window manager the program's own hand-over of the focus, or
# XSetInputFocus as a window manager does on a click, brings an entry forward.
for _ in 1 2 3 4 5 6; do
    dump_has "line Алгоритм 'Алгоритм РДСВ' остановлен" && break
    wait_for 2 has_focus "Ввод значения" || {
        entry=$(xdotool search --onlyvisible --name "^Ввод значения\$" | head -1)
        [ -n "$entry" ] && xdotool windowfocus --sync "$entry"
    }
    case "$(focused)" in
        "Ввод значения") xdotool key ctrl+a; xdotool type --delay 20 5; xdotool key Return ;;
        "$main_title"|"") ;;
        *) xdotool key Return ;;
    esac
    sleep 0.5
done
wait_for 10 dump_has "line Алгоритм 'Алгоритм РДСВ' остановлен" || fail "no stop line after the stop command"

# A new start asks again and opens the first entry again.
wait_for 5 has_focus "$main_title" || xdotool windowfocus --sync "$main"
protocol_menu
wait_for 10 has_focus "Kavrel" || fail "no start question for the second start"
xdotool key Return
wait_for 10 has_focus "Ввод значения" || fail "the second start opened no number entry"
# The dump is written every 200 ms, so it may not hold the new line yet.
started_twice() { [ "$(count_lines "line Запущен алгоритм 'Алгоритм РДСВ'")" -ge 2 ]; }
wait_for 5 started_twice || fail "the second start is not shown"
echo "main job passed"
