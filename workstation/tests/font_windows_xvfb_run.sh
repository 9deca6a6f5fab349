#!/usr/bin/env bash
# The windows over the fonts-and-colours dialog as a newcomer meets them:
# a virtual display as xvfb-run starts it (its Xvfb arguments: screen
# 1280x1024x24, an auth file, no -noreset; no window manager), on a
# display number that Xvfb picks itself (-displayfd), as two runs side by
# side may both find the same number free when xvfb-run -a looks, the
# workstation beside the monitor and pump simulators, the monitor linked
# with Ctrl+F so that the main window repaints all the time, and real
# clicks (xdotool): the menu "Установки" -> "Параметры", the fonts list and
# its heart-rate row, then each font button (the font chooser), a colour
# button (the colour chooser) and the apply-to-all button (its question).
# Each of these windows is read back from the X server (window-shot) while
# it stands over the fonts-and-colours dialog, at once and again a while
# later, and must not be one colour.
# With a GTK platform theme plugin, the same on a desktop whose Qt takes
# the GTK theme (as GNOME's may): the choosers are still the program's own.
# Usage: font_windows_xvfb_run.sh BIN_DIR [GTK_THEME_PLUGIN]
#   (exit 77: no Xvfb, xauth or xdotool, or the theme plugin is not installed)
set -uo pipefail
bin=$(cd "$1" && pwd)
if [ "${2:-}" != --inside ]; then
    for tool in xauth Xvfb xdotool; do
        command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (Debian packages xvfb, xauth, xdotool)"; exit 77; }
    done
    if [ -n "${2:-}" ]; then
        [ -f "$2" ] || { echo "SKIPPED: no GTK platform theme at $2 (Debian package qt6-gtk-platformtheme)"; exit 77; }
        export QT_QPA_PLATFORMTHEME=gtk3
    fi
    x=$(mktemp -d)
    xvfb=""
    trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$x"' EXIT
    # The server takes every cookie of its auth file, whatever display the
    # entry names; the clients look for the entry of the display it got.
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    xauth -q -f "$x/auth" add :0 . "$cookie"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth "$x/auth" 3>"$x/display" 2>"$x/xvfb.err" &
    xvfb=$!
    for _ in $(seq 200); do [ -s "$x/display" ] && break; sleep 0.05; done
    [ -s "$x/display" ] || { echo "FAILED: Xvfb did not start"; cat "$x/xvfb.err"; exit 1; }
    display=":$(head -n1 "$x/display")"
    xauth -q -f "$x/auth" add "$display" . "$cookie"
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" XAUTHORITY="$x/auth" bash "$0" "$bin" --inside
    exit $?
fi

source "$(dirname "$0")/x11_harness.sh"
logs="kavrel.out sim.out"
# The newest shown window that Qt names after the program (a menu, a list's
# popup, a box without a caption), which a search by name does not see.
unnamed=""
find_unnamed() {
    local id found=""
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = kavrel ] && found=$id
    done
    [ -n "$found" ] && unnamed=$found
}
# focused_titled PATTERN: the focused window's title matches; its id to $win.
focused_titled() {
    local id
    id=$(xdotool getwindowfocus 2>/dev/null) || return 1
    xdotool getwindowname "$id" 2>/dev/null | grep -q -- "$1" || return 1
    win=$id
}
size() { xdotool getwindowgeometry --shell "$1" 2>/dev/null | awk -F= '$1=="WIDTH"{w=$2} $1=="HEIGHT"{h=$2} END{print w, h}'; }
# click_units WINDOW X Y: a click at a point of the fonts-and-colours
# dialog given in its template's dialog units (408 x 269).
click_units() {
    local w h
    read -r w h <<<"$(size "$1")"
    xdotool mousemove --window "$1" $(($2 * w / 408)) $(($3 * h / 269)) click 1
}
# drawn WINDOW WHAT: the X server shows more than two colours in it.
drawn() {
    local shot
    # The reader takes no platform theme: it only reads pixels back.
    shot=$(env -u QT_QPA_PLATFORMTHEME "$bin/window-shot" "$1" 2>/dev/null) || fail "$2 could not be read back"
    echo "$2: $shot"
    [ "$(echo "$shot" | awk '{print $2}')" -gt 2 ] || fail "$2 is not drawn ($shot)"
}
# over_font_set BUTTON_X BUTTON_Y TITLE WHAT: a click on the button opens a
# window of that title with the keyboard, drawn at once and 3 s later;
# Escape closes it and gives the keyboard back to the dialog.
over_font_set() {
    click_units "$dialog" "$1" "$2"
    if [ "$3" = kavrel ]; then
        wait_for 15 focused_titled '^kavrel$' || fail "$4 did not come with the keyboard"
    else
        wait_for 15 focused_titled "^$3\$" || fail "$4 did not come with the keyboard"
    fi
    sleep 0.7
    drawn "$win" "$4"
    sleep 3
    drawn "$win" "$4, 3 s later"
    xdotool key Escape
    wait_for 15 has_focus_id "$dialog" || fail "the keyboard did not come back to the fonts dialog after $4"
}

for sim in monitor-sim aitecs-pump-sim can-pump-sim window-shot kavrel; do
    [ -x "$bin/$sim" ] || fail "$bin/$sim is not built"
done
start monitor-sim "$bin/monitor-sim" --link "$work/com1" >"$work/sim.out" 2>&1
start aitecs-pump-sim "$bin/aitecs-pump-sim" --link "$work/com2" >>"$work/sim.out" 2>&1
start can-pump-sim "$bin/can-pump-sim" --bus "$work/can-bus" >>"$work/sim.out" 2>&1
ready() { [ -e "$work/com1" ] && [ -e "$work/com2" ] && [ -S "$work/can-bus" ]; }
wait_for 20 ready || fail "the simulators made no lines"
mkdir -p "$work/root/pars"
start kavrel env -C "$work/root" KAVREL_DATA_ROOT="$work/root" KAVREL_COM1="$work/com1" KAVREL_COM2="$work/com2" \
    KAVREL_CAN="sim:$work/can-bus" KAVREL_STATE_DUMP="$work/dump" "$bin/kavrel" >"$work/kavrel.out" 2>&1

wait_for 60 main_focused || fail "the main window did not open with the focus"
xdotool key ctrl+f
wait_for 30 values_shown || fail "Ctrl+F brought no vital values"

# "Установки" -> "Параметры": a click on the first menu's title, Right to
# the second menu, Down to its second item, Enter.
xdotool mousemove --window "$main" 30 10 click 1
wait_for 10 find_unnamed || fail "the first menu did not open on a click"
menu_seen=$unnamed
xdotool key Right
sleep 0.3
xdotool key Down Return
wait_for 15 focused_titled '^Установка параметров$' || fail "the parameters dialog did not open"
parameters=$win
# The fonts list, the first control of the dialog, and the heart rate's
# row, the second of its nine.
read -r pw ph <<<"$(size "$parameters")"
xdotool mousemove --window "$parameters" $((pw / 5)) $((ph * 21 / 488)) click 1
list_open() { find_unnamed && [ "$unnamed" != "${menu_seen:-}" ]; }
wait_for 10 list_open || fail "the fonts list did not open on a click"
read -r lw lh <<<"$(size "$unnamed")"
xdotool mousemove --window "$unnamed" $((lw / 4)) $((lh * 3 / 18)) click 1
wait_for 15 focused_titled 'Задание фонтов и цветов для ЧСС/ЭКГ' || fail "the heart rate's row opened no fonts-and-colours dialog"
dialog=$win
sleep 0.7
drawn "$dialog" "the fonts-and-colours dialog"

# Buttons 142 to 145 (the font chooser), 149 (the colour chooser) and 148
# (the apply-to-all question), at their centres in dialog units.
over_font_set 66 27 "Выбор шрифта" "the font chooser of button 142"
over_font_set 66 47 "Выбор шрифта" "the font chooser of button 143"
over_font_set 66 111 "Выбор шрифта" "the font chooser of button 144"
over_font_set 66 131 "Выбор шрифта" "the font chooser of button 145"
over_font_set 161 27 "Выбор цвета" "the colour chooser of button 149"
over_font_set 107 223 kavrel "the apply-to-all question"
echo "all windows over the fonts-and-colours dialog drawn ($((SECONDS - started)) s)"
exit 0
