# What the scripts that drive the workstation on a real X server (Xvfb,
# no window manager) with real key and mouse events (xdotool) share.
# Sourced after BIN_DIR has been read into $bin:
#   source "$(dirname "$0")/x11_harness.sh"
# It leaves the test with 77 (skipped) where Xvfb or xdotool is missing,
# makes the scratch folder $work, and gives:
#   start NAME COMMAND...   runs a program in the background, ended at the exit
#   start_xvfb              a server of its own on a free display, as DISPLAY
#   fail TEXT...            reports the step and ends the test with 1
#   wait_for SECONDS CMD... until the command succeeds, at most SECONDS
#   shown PATTERN           the shown windows whose title matches, by id
# A script may define `windows` (what fail lists of the shown windows) and
# set `logs` (the files of $work whose ends fail shows).
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (Debian packages xvfb, xdotool)"; exit 77; }
done

work=$(mktemp -d)
started=$SECONDS
pids=()
names=()
logs="kavrel.out sim.out xvfb.err"
start() {
    local name=$1; shift
    "$@" &
    pids+=($!)
    names+=("$name")
}
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
# On failure: the step, the time into the test, which programs still run
# (or how they ended), the windows, the last state dump and the programs'
# output.
fail() {
    echo "FAILED after $((SECONDS - started)) s: $*"
    echo "--- programs:"
    for i in "${!pids[@]}"; do
        if kill -0 "${pids[$i]}" 2>/dev/null; then
            echo "  ${names[$i]}: running"
        else
            wait "${pids[$i]}"
            echo "  ${names[$i]}: ended with status $?"
        fi
    done
    if declare -F windows >/dev/null; then echo "--- windows (DISPLAY=${DISPLAY:-}):"; windows; fi
    echo "--- dump:"; cat "$work/dump" 2>/dev/null
    local log
    for log in $logs; do
        echo "--- $log:"; tail -20 "$work/$log" 2>/dev/null
    done
    exit 1
}

# Xvfb picks a free display number itself and writes it to the descriptor.
# -noreset: by default the server resets when its last client leaves and
# drops every connection that is still being set up; a short xdotool call
# ending while the workstation connects would cut the workstation off.
start_xvfb() {
    start Xvfb Xvfb -displayfd 3 -noreset -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err"
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$work/display")"
    export QT_QPA_PLATFORM=xcb
}

wait_for() {
    local deadline=$((SECONDS + $1)); shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
shown() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }
