#!/usr/bin/env bash
# Starts the built workstation (build/bin/kavrel) with its arguments, e.g.
# "/debug" for expert mode. It runs in the data root ($KAVREL_DATA_ROOT, else
# ~/Kavrel), which holds pars/ and, as its current directory, params.bin and
# the display settings. Where no screen exists it runs on a virtual display
# (xvfb-run); QT_QPA_PLATFORM=offscreen runs it without any display. A
# protocol library put in place by scripts/put-protocol.sh, <data
# root>/Protocol/libNuvor.so, is loaded instead of the shipped build/bin/libNuvor.so.
#
# A workstation that ends by a signal or with an exit code other than 0 (a
# crash, a kill) is started again, at most three times in ten minutes; the
# new start tells the staff when and how the last one ended
# (KAVREL_RESTARTED_AFTER). One the staff closed (exit code 0) is not.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=$top/build/bin/kavrel
[ -x "$bin" ] || { echo "build the workstation first: cmake --preset default && cmake --build --preset default"; exit 1; }
root=${KAVREL_DATA_ROOT:-$HOME/Kavrel}
mkdir -p "$root/pars"
export KAVREL_DATA_ROOT=$root
if [ -f "$root/Protocol/libNuvor.so" ]; then
    echo "Protocol library: $root/Protocol/libNuvor.so"
    export LD_LIBRARY_PATH=$root/Protocol${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
fi
cd "$root"
run=("$bin" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No screen: starting the workstation on a virtual display (xvfb-run)."
    run=(xvfb-run -a "${run[@]}")
fi

max_restarts=3
restart_window_s=600
restarts=()   # when each restart of the last ten minutes was made (seconds)
child=
# The script ended by a signal ends the workstation with it.
stop_child() {
    [ -z "$child" ] || kill -TERM "$child" 2>/dev/null || true
    [ -z "$child" ] || wait "$child" 2>/dev/null || true
    exit "$1"
}
trap 'stop_child 143' TERM
trap 'stop_child 129' HUP
trap 'stop_child 130' INT
while :; do
    "${run[@]}" &
    child=$!
    status=0
    wait "$child" || status=$?
    child=
    [ "$status" -ne 0 ] || exit 0
    ended=$(date '+%d.%m.%Y %H:%M:%S')
    if [ "$status" -gt 128 ]; then how="signal $((status - 128))"; else how="exit $status"; fi
    now=$(date +%s)
    recent=()
    for at in "${restarts[@]}"; do [ $((now - at)) -ge "$restart_window_s" ] || recent+=("$at"); done
    restarts=("${recent[@]}")
    if [ "${#restarts[@]}" -ge "$max_restarts" ]; then
        echo "The workstation ended abnormally ($how) at $ended, the fourth time within ten minutes: not started again." >&2
        exit "$status"
    fi
    restarts+=("$now")
    echo "The workstation ended abnormally ($how) at $ended: starting it again." >&2
    export KAVREL_RESTARTED_AFTER="$ended $how"
done
