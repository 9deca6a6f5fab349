# What the scripts that drive the workstation on a real X server (Xvfb,
# no window manager) with real key and mouse events (xdotool) share.
# Sourced after BIN_DIR has been read into $bin:
#   source "$(dirname "$0")/x11_harness.sh"
# It leaves the test with 77 (skipped) where Xvfb or xdotool is missing,
# makes the scratch folder $work, and gives:
#   start NAME COMMAND...   runs a program in the background, ended at the exit
#   start_xvfb [WxH]        a server of its own on a free display, as DISPLAY
#                           (its screen 1600x1000 unless given)
#   fail TEXT...            reports the step and ends the test with 1
#   wait_for SECONDS CMD... until the command succeeds, at most SECONDS
#   shown PATTERN           the shown windows whose title matches, by id
# and, for the workstation's windows and the dump it writes when started
# with KAVREL_STATE_DUMP="$work/dump":
#   main_focused            the main window is shown with the keyboard; its id to $main
#   main_has_focus          the same for $main, giving it the keyboard if not
#   has_focus_id ID, gone ID  the window has the keyboard / is neither focused nor shown
#   fresh_focus TITLE, answer TITLE [TEXT]  the next dialog of that title takes
#                           the keyboard / is answered by keys and closes
#   menu_shown, menu_closed, protocol_menu  a menu; the first item of "Алгоритмы"
#   build_protocol LIBRARY EXPORT BLOCK [EXPORT BLOCK]...  builds the code file
#                           (UTF-8) on standard input with those periodic blocks
#                           through the build folder's r.sh, as the translator
#                           does, into LIBRARY
#   dump_has LINE, count_lines LINE, values_shown  what the dump holds
# A script may define `windows` again (what fail lists of the shown windows)
# and set `logs` (the files of $work whose ends fail shows).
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
    rm -f "$work/display"
    start Xvfb Xvfb -displayfd 3 -noreset -screen 0 "${1:-1600x1000}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err"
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
# frame ID: "x y width height" of the window on the screen.
frame() { xdotool getwindowgeometry --shell "$1" 2>/dev/null | awk -F= '$1=="X"{x=$2} $1=="Y"{y=$2} $1=="WIDTH"{w=$2} $1=="HEIGHT"{h=$2} END{print x, y, w, h}'; }
# apart ID ID: the two windows' frames share no pixel.
apart() {
    local ax ay aw ah bx by bw bh
    read -r ax ay aw ah <<<"$(frame "$1")"
    read -r bx by bw bh <<<"$(frame "$2")"
    [ -n "$ax" ] && [ -n "$bx" ] || return 1
    [ $((ax + aw)) -le "$bx" ] || [ $((bx + bw)) -le "$ax" ] || [ $((ay + ah)) -le "$by" ] || [ $((by + bh)) -le "$ay" ]
}

main_title="Комплекс поддержания жизнедеятельности"

# The shown windows, the focused one marked.
windows() {
    local focus; focus=$(xdotool getwindowfocus 2>/dev/null)
    for w in $(shown '.'); do
        echo "  $([ "$w" = "$focus" ] && echo '*' || echo ' ') $(xdotool getwindowname "$w" 2>/dev/null)"
    done
}
has_focus_id() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
gone() { ! has_focus_id "$1" && ! shown '.' | grep -qx "$1"; }
dump_has() { grep -qxF -- "$1" "$work/dump" 2>/dev/null; }
values_shown() { grep -qE '^vitals [0-9.]+ [0-9.]+ ' "$work/dump" 2>/dev/null; }
count_lines() { grep -cxF -- "$1" "$work/dump" 2>/dev/null; }

# fresh_focus TITLE: a shown window of that title, not answered before, has
# the keyboard; its id goes to $win.
answered=" "
fresh_focus() {
    local id
    id=$(xdotool getwindowfocus 2>/dev/null) || return 1
    [[ $answered != *" $id "* ]] || return 1
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] || return 1
    shown '.' | grep -qx "$id" || return 1
    win=$id
}
# answer TITLE [TEXT]: the next window of that title takes the keyboard, the
# text is typed into it and Enter closes it.
answer() {
    wait_for 30 fresh_focus "$1" || fail "no window \"$1\" took the keyboard${2:+ for $2}"
    [ -z "${2:-}" ] || xdotool type --delay 20 "$2"
    xdotool key Return
    wait_for 15 gone "$win" || fail "\"$1\" did not close on Enter${2:+ after $2}"
    answered+="$win "
}
# The open menu: a shown window that Qt names after the program (a name
# that xdotool's search by name does not see, so every shown window is
# looked at).
menu_shown() {
    local id
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do [ "$(xdotool getwindowname "$id" 2>/dev/null)" = kavrel ] && return 0; done
    return 1
}
menu_closed() { ! menu_shown; }
# The item of the menu "Алгоритмы", the first one of the menu bar: a click on
# its title, then Down to the first enabled item and Enter. The menu is
# waited for until it has closed, so that the command has been taken before
# the next step moves the focus.
protocol_menu() {
    xdotool mousemove --window "$main" 30 10 click 1
    wait_for 10 menu_shown || fail "the menu \"Алгоритмы\" did not open on a click"
    xdotool key Down Return
    wait_for 10 menu_closed || fail "the menu \"Алгоритмы\" did not close on Enter"
}
main_has_focus() {
    has_focus_id "$main" && return 0
    # Without a window manager nothing else may give it back: XSetInputFocus,
    # as a window manager does on a click.
    xdotool windowfocus "$main" 2>/dev/null
    return 1
}
main_focused() { main=$(shown "^$main_title\$" | head -1) && [ -n "$main" ] && has_focus_id "$main"; }

build_protocol() {
    local library=$1 folder=$work/protocol-build
    rm -rf "$folder"
    mkdir -p "$folder" "$(dirname "$library")"
    cp -r "$bin/../Brevix" "$folder/"
    iconv -f UTF-8 -t CP1251 >"$folder/Brevix/lib.cpp" || fail "the protocol's code file does not convert"
    "$bin/nuvor_write_header" "$folder/Brevix/TranslateQ.h" "${@:2}" || fail "no TranslateQ.h"
    (cd "$folder" && /bin/sh ./Brevix/r.sh)
    [ "$(tail -1 "$folder/Brevix/lib.out" 2>/dev/null)" = SUCCESS ] ||
        fail "the protocol did not build: $(tail -5 "$folder/Brevix/lib.log" 2>/dev/null)"
    cp "$folder/Brevix/rez/libNuvor.so" "$library"
}
