#!/usr/bin/env bash
# The pump control window on a real X server (Xvfb) with real mouse clicks
# (xdotool, through the XTEST extension): the workstation beside the CAN
# pump simulator, linked with Ctrl+G; a click on a pump panel's control
# button opens the pump's control window, and a second click at the same
# point of the screen must reach the button again and close the window: a
# control window standing over its panel would take that click on its own
# buttons ("Старт"). The control buttons' screen points and the open control
# windows are read from the dump the workstation writes under
# KAVREL_STATE_DUMP; the commands on the bus from the simulator's output.
# Usage: pump_window_on_x.sh BIN_DIR    (exit 77: no Xvfb or xdotool here)
set -uo pipefail
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/x11_harness.sh"
logs="kavrel.out can.out xvfb.err"
windows() {
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        echo "  $(xdotool getwindowname "$w" 2>/dev/null) $(xdotool getwindowgeometry "$w" 2>/dev/null | tr '\n' ' ')"
    done
}
start_xvfb

start can-pump-sim "$bin/can-pump-sim" --bus "$work/bus" >"$work/can.bus" 2>"$work/can.out"
for _ in $(seq 200); do [ -s "$work/can.bus" ] && break; sleep 0.05; done
[ -s "$work/can.bus" ] || fail "the CAN pump simulator made no bus"

# USB-CAN pumps, K 3600.
mkdir -p "$work/root/pars"
printf '102\n1\n3600\n' >"$work/root/pars/GlobalParams.txt"
start kavrel env -C "$work/root" KAVREL_DATA_ROOT="$work/root" KAVREL_CAN="sim:$(head -1 "$work/can.bus")" \
    KAVREL_STATE_DUMP="$work/dump" "$bin/kavrel" >"$work/kavrel.out" 2>&1

dump_lacks() { [ -s "$work/dump" ] && ! grep -qxF -- "$1" "$work/dump"; }
linked() { grep -q 'init 1' "$work/can.out"; }
control_shown() { [ -n "$(shown "Управление инфузионным насосом №$1\$")" ]; }
control_gone() { [ -z "$(shown "Управление инфузионным насосом №$1\$")" ] && dump_lacks "pump $1 window"; }
only_main() { [ "$(shown '.' | grep -cvx "$main")" -eq 0 ]; }

wait_for 60 main_focused || fail "the main window did not open with the focus"
xdotool key ctrl+g
wait_for 30 linked || fail "Ctrl+G sent no init to the CAN pumps"
wait_for 10 dump_has "pump 3 control" || true

for pump in 2 1 3; do
    point=$(grep "^pump $pump control " "$work/dump" | head -1 | cut -d' ' -f4-)
    [ -n "$point" ] || fail "the dump gives no place for pump $pump's control button"
    # shellcheck disable=SC2086
    xdotool mousemove $point click 1
    wait_for 15 control_shown "$pump" || fail "a click on pump $pump's control button opened no control window"
    wait_for 5 dump_has "pump $pump window" || fail "pump $pump's control window is not its panel's"
    sleep 0.3
    # The second click at the same point of the screen.
    # shellcheck disable=SC2086
    xdotool mousemove $point click 1
    wait_for 15 control_gone "$pump" || fail "a second click on pump $pump's control button did not close its window"
    sleep 0.3
    only_main || fail "a window besides the main window is open after the second click on pump $pump"
done
! grep -q 'step' "$work/can.out" || fail "a pump got a speed step: $(grep step "$work/can.out")"
kill -0 "${pids[2]}" 2>/dev/null || fail "the workstation has ended"
echo "pump window job passed in $((SECONDS - started)) s"
