#!/usr/bin/env bash
# A box about a settings file that cannot be read holds nothing back, on a
# real X server (Xvfb) with real key events (xdotool): with params.bin a
# folder, the main window opens beside the box while the box waits for its
# OK, takes Ctrl+F and shows the monitor's values, and the box still stands.
# Usage: settings_box_on_x.sh BIN_DIR    (exit 77: no Xvfb or xdotool here)
set -uo pipefail
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/x11_harness.sh"
start_xvfb

start monitor-sim "$bin/monitor-sim" --link "$work/com1" >"$work/sim.out" 2>&1
for _ in $(seq 200); do [ -e "$work/com1" ] && break; sleep 0.05; done
[ -e "$work/com1" ] || fail "the monitor simulator made no line"

mkdir -p "$work/root/pars" "$work/root/params.bin"
start kavrel env -C "$work/root" KAVREL_DATA_ROOT="$work/root" KAVREL_COM1="$work/com1" KAVREL_STATE_DUMP="$work/dump" \
    "$bin/kavrel" >"$work/kavrel.out" 2>&1

box_text="shows [0-9]+ Файл настроек есть, но прочитать его не удалось:"
box_shown() { grep -qE "^$box_text" "$work/dump" 2>/dev/null; }
main_shown() { main=$(shown "^$main_title\$" | head -1) && [ -n "$main" ]; }
wait_for 60 box_shown || fail "no box about params.bin"
wait_for 10 main_shown || fail "the main window is not shown while the box waits"
box=$(grep -E "^$box_text" "$work/dump" | head -1 | cut -d' ' -f2)
wait_for 10 main_has_focus || fail "the main window does not take the keyboard while the box waits"
xdotool key ctrl+f
wait_for 30 values_shown || fail "Ctrl+F brought no vital values while the box waits"
shown '.' | grep -qx "$box" || fail "the box has gone unanswered"
echo "settings box beside the main window passed in $((SECONDS - started)) s"
