#!/usr/bin/env bash
# How much of one core and of memory the running workstation uses while it
# streams from the bedside-monitor simulator, beside the toolkit's own
# floor: the built workstation (build/bin/kavrel) and, at the same time on
# the same X display, a plain Qt window of our own (build/bin/plain-window)
# that repaints itself whole 25 times a second, and that window as a window
# of text (plain-window --text: a menu bar above it, a line of text drawn at
# each paint), for what the toolkit's text and menus cost. The windows are moved to
# the corner and sized to WIDTH x HEIGHT; the simulator is on a
# pseudo-terminal mapped as COM1, the link started with Ctrl+F as the staff
# start it. After a few seconds of streaming, each process's CPU time
# (user + system, all threads) is taken over the same SECONDS of wall time
# and printed as a share of one core, the workstation's with each thread's
# part, and each one's resident memory (VmRSS) at the end; then the
# workstation's figures as a ratio to the plain window's and the memory as
# the difference, and the same beside the window of text. The workstation's console lines go to a file, as a
# terminal would take them.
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
plain=$top/build/bin/plain-window
tools=(xdotool)
[ -n "$display" ] || tools+=(Xvfb)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: bash scripts/install-deps.sh"; exit 1; }
done
[ -x "$bin" ] && [ -x "$sim" ] && [ -x "$plain" ] || { echo "build first: cmake --build --preset default"; exit 1; }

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

# The reference, under the workstation's window.
QT_QPA_PLATFORM=xcb "$plain" "$width" "$height" >"$dir/plain.err" 2>&1 &
plain_pid=$!
pids+=("$plain_pid")
plain_window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$plain_pid" --name '^plain-window$' | head -n1 || true)
[ -n "$plain_window" ] || { echo "the plain window did not appear:"; cat "$dir/plain.err"; exit 1; }
xdotool windowmove "$plain_window" 0 0 windowsize "$plain_window" "$width" "$height"
QT_QPA_PLATFORM=xcb "$plain" --text "$width" "$height" >"$dir/text.err" 2>&1 &
text_pid=$!
pids+=("$text_pid")
text_window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$text_pid" --name '^plain-window-text$' | head -n1 || true)
[ -n "$text_window" ] || { echo "the plain window of text did not appear:"; cat "$dir/text.err"; exit 1; }
xdotool windowmove "$text_window" 0 0 windowsize "$text_window" "$width" "$height"

xdotool windowmove "$window" 0 0 windowsize "$window" "$width" "$height"
xdotool windowraise "$window" 2>/dev/null || true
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
plain_start=$(cpu_ticks /proc/"$plain_pid"/stat)
text_start=$(cpu_ticks /proc/"$text_pid"/stat)
start_ns=$(date +%s%N)
sleep "$seconds"
end=$(cpu_ticks /proc/"$pid"/stat)
plain_end=$(cpu_ticks /proc/"$plain_pid"/stat)
text_end=$(cpu_ticks /proc/"$text_pid"/stat)
end_ns=$(date +%s%N)
kill -0 "$pid" 2>/dev/null || { echo "the workstation ended during the measurement"; exit 1; }
kill -0 "$plain_pid" 2>/dev/null || { echo "the plain window ended during the measurement"; exit 1; }
kill -0 "$text_pid" 2>/dev/null || { echo "the plain window of text ended during the measurement"; exit 1; }
# Resident memory in kB.
rss() { awk '$1 == "VmRSS:" { print $2 }' "$1"; }
rss_kb=$(rss /proc/"$pid"/status)
plain_rss_kb=$(rss /proc/"$plain_pid"/status)
text_rss_kb=$(rss /proc/"$text_pid"/status)

awk -v used=$((end - start)) -v plain_used=$((plain_end - plain_start)) -v text_used=$((text_end - text_start)) \
    -v ticks="$ticks" -v ns=$((end_ns - start_ns)) -v rss="$rss_kb" -v plain_rss="$plain_rss_kb" -v text_rss="$text_rss_kb" \
    -v geometry="$geometry" -v display="$DISPLAY" \
    'BEGIN { wall = ns / 1e9; cpu = used / ticks; plain = plain_used / ticks; text = text_used / ticks;
             printf "window %s on %s, streaming from the monitor simulator\n", geometry, display;
             printf "workstation:  CPU %.2f s in %.1f s of wall time: %.2f %% of one core; resident %.1f MB\n",
                    cpu, wall, 100 * cpu / wall, rss / 1024;
             printf "plain window: CPU %.2f s in %.1f s of wall time: %.2f %% of one core; resident %.1f MB\n",
                    plain, wall, 100 * plain / wall, plain_rss / 1024;
             if (plain > 0) printf "CPU ratio (workstation / plain window): %.2f\n", cpu / plain;
             else print "CPU ratio: the plain window used no measurable CPU";
             printf "memory: the plain window + %.1f MB (ratio %.2f)\n", (rss - plain_rss) / 1024, rss / plain_rss;
             printf "window of text: CPU %.2f s: %.2f %% of one core; resident %.1f MB\n",
                    text, 100 * text / wall, text_rss / 1024;
             if (text > 0) printf "CPU ratio (workstation / window of text): %.2f\n", cpu / text;
             printf "memory: the window of text + %.1f MB (ratio %.2f)\n", (rss - text_rss) / 1024, rss / text_rss }'
echo "the workstation's threads:"
for task in /proc/"$pid"/task/*; do
    now=$(cpu_ticks "$task/stat" 2>/dev/null) || continue
    used=$((now - ${before[$task]:-0}))
    [ "$used" -gt 0 ] || continue
    name=$(cat "$task/comm" 2>/dev/null || echo "?")
    awk -v used="$used" -v ticks="$ticks" -v s="$seconds" -v name="$name" -v tid="${task##*/}" \
        'BEGIN { printf "  thread %-16s %6s: %5.1f %%\n", name, tid, 100 * used / ticks / s }'
done
