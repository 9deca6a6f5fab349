#!/usr/bin/env bash
# How much of one core the running workstation uses while it streams from the
# bedside-monitor simulator: the built workstation (build/bin/kavrel) on an X
# display, its window moved to the corner and sized to WIDTH x HEIGHT, the
# simulator on a pseudo-terminal mapped as COM1,
# the link started with Ctrl+F as the staff start it. After a few seconds of
# streaming, the process's CPU time (user + system, all threads) is taken over
# SECONDS of wall time and printed as a share of one core, with each thread's
# part. The workstation's console lines go to a file, as a terminal would
# take them.
# The display is the one given with --display, else the one DISPLAY names;
# with neither, a virtual display of WIDTH x HEIGHT of its own (Xvfb, on a
# free number), so that it runs beside any other X server.
# Usage: scripts/measure-cpu.sh [--display :N] [SECONDS [WIDTH HEIGHT]]
#        (default 60 1920 1080)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
display=${DISPLAY:-}
case "${1:-}" in
    --display) display=${2:?"--display needs a display, such as :5"}; shift 2 ;;
    --display=*) display=${1#--display=}; shift ;;
esac
seconds=${1:-60}
width=${2:-1920}
height=${3:-1080}
bin=$top/build/bin/kavrel
sim=$top/build/bin/monitor-sim
tools=(xdotool)
[ -n "$display" ] || tools+=(Xvfb)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: bash scripts/install-deps.sh"; exit 1; }
done
[ -x "$bin" ] && [ -x "$sim" ] || { echo "build first: cmake --build --preset default"; exit 1; }

dir=$(mktemp -d)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$dir"
}
trap cleanup EXIT

if [ -n "$display" ]; then
    export DISPLAY=$display
    xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "no X server answers on $DISPLAY"; exit 1; }
else
    # The virtual display picks a free number and writes it to fd 3.
    # -noreset: a server that resets when its last client goes drops a client
    # that is still connecting, such as the workstation while xdotool polls
    # come and go.
    Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.err" &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
    [ -s "$dir/display" ] || { echo "Xvfb did not start:"; cat "$dir/xvfb.err"; exit 1; }
    export DISPLAY=":$(head -n1 "$dir/display")"
fi

"$sim" --link "$dir/com1" >"$dir/sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "$dir/com1" ] && break; sleep 0.1; done
[ -e "$dir/com1" ] || { echo "the monitor simulator did not start"; exit 1; }

mkdir -p "$dir/root/pars"
(
    cd "$dir/root"
    export KAVREL_DATA_ROOT="$dir/root/" KAVREL_COM1="$dir/com1" QT_QPA_PLATFORM=xcb
    exec "$bin" >"$dir/console.out" 2>"$dir/kavrel.err"
) &
pid=$!
pids+=("$pid")

window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" --class kavrel | head -n1 || true)
[ -n "$window" ] || { echo "the workstation's window did not appear:"; cat "$dir/kavrel.err"; exit 1; }
xdotool windowmove "$window" 0 0 windowsize "$window" "$width" "$height"
xdotool windowfocus --sync "$window"
sleep 1
xdotool key ctrl+f
# The link is up once its console lines arrive.
for _ in $(seq 100); do [ -s "$dir/console.out" ] && break; sleep 0.1; done
[ -s "$dir/console.out" ] || { echo "the monitor link did not start (no console lines)"; exit 1; }
sleep 3
read -r geometry < <(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')

ticks=$(getconf CLK_TCK)
# utime + stime of the process, or of one thread, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$1"; }
declare -A before
for task in /proc/"$pid"/task/*; do before[$task]=$(cpu_ticks "$task/stat" 2>/dev/null || echo 0); done
start=$(cpu_ticks /proc/"$pid"/stat)
start_ns=$(date +%s%N)
sleep "$seconds"
end=$(cpu_ticks /proc/"$pid"/stat)
end_ns=$(date +%s%N)
kill -0 "$pid" 2>/dev/null || { echo "the workstation ended during the measurement"; exit 1; }

awk -v used=$((end - start)) -v ticks="$ticks" -v ns=$((end_ns - start_ns)) -v geometry="$geometry" -v display="$DISPLAY" \
    'BEGIN { wall = ns / 1e9; cpu = used / ticks;
             printf "window %s on %s, streaming from the monitor simulator\n", geometry, display;
             printf "CPU %.2f s in %.1f s of wall time: %.1f %% of one core\n", cpu, wall, 100 * cpu / wall }'
for task in /proc/"$pid"/task/*; do
    now=$(cpu_ticks "$task/stat" 2>/dev/null) || continue
    used=$((now - ${before[$task]:-0}))
    [ "$used" -gt 0 ] || continue
    name=$(cat "$task/comm" 2>/dev/null || echo "?")
    awk -v used="$used" -v ticks="$ticks" -v s="$seconds" -v name="$name" -v tid="${task##*/}" \
        'BEGIN { printf "  thread %-16s %6s: %5.1f %%\n", name, tid, 100 * used / ticks / s }'
done
