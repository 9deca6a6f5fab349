# shellcheck shell=bash
# What the scripts that drive the pumps on a real X server share: clicks on
# the workstation's windows at the screen points of its state dump, its
# boxes, the pump control windows and their entry dialogs. Sourced after
# x11_harness.sh:
#   dump_starts LINE        a line of the dump begins so
#   window_with TEXT        the X id of the shown window whose title holds TEXT
#   has_window, no_window TEXT, has_button ID NUMBER
#   click TEXT NUMBER       clicks button NUMBER of the window titled TEXT
#   box_with TEXT           the box holding TEXT takes the keyboard ($box)
#   close_box KEYS...       answers $box with the keys and waits for it to go
#   control_window PUMP     opens the pump's control window from its panel
#   set_run PUMP RATE MINUTES SECONDS  rate (мл/час) and run time through the
#                           control window's entry dialogs
#   ctrl_g                  Ctrl+G in the main window
#   open_parameters         "Установки" -> "Параметры" with the mouse
dump_starts() { grep -q -- "^$1" "$work/dump" 2>/dev/null; }
# The X id of the shown window whose title holds TEXT.
window_with() { grep '^window ' "$work/dump" 2>/dev/null | grep -F -- "$1" | head -1 | cut -d' ' -f2; }
# Clicks button NUMBER of the window whose title holds TEXT.
has_window() { [ -n "$(window_with "$1")" ]; }
no_window() { [ -z "$(window_with "$1")" ]; }
has_button() { grep -q "^button $1 $2 " "$work/dump" 2>/dev/null; }
click() {
    local id point
    wait_for 15 has_window "$1" || fail "no window \"$1\" for its button $2"
    id=$(window_with "$1")
    wait_for 5 has_button "$id" "$2" || fail "\"$1\" shows no button $2"
    point=$(grep "^button $id $2 " "$work/dump" | head -1 | cut -d' ' -f4,5)
    # shellcheck disable=SC2086
    xdotool mousemove $point click 1
    sleep 0.3
}
# The box (titled as the program) whose text holds TEXT takes the keyboard;
# its id goes to $box.
box_shows() {
    local id
    id=$(xdotool getwindowfocus 2>/dev/null) || return 1
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = Kavrel ] || return 1
    grep -qF -- "shows $id $1" "$work/dump" 2>/dev/null || return 1
    box=$id
}
box_with() { wait_for 20 box_shows "$1" || fail "no box saying \"$1\" took the keyboard"; }
close_box() { # KEYS...: answers $box with the keys and waits for it to go
    xdotool key "$@"
    wait_for 10 gone "$box" || fail "the box did not close on $*"
}
control_window() { # PUMP: opens its control window with a click on its panel's button
    local point
    dump_has "pump $1 window" && return 0  # open already: a click would close it
    wait_for 10 dump_starts "pump $1 control " || fail "the dump gives no place for pump $1's control button"
    point=$(grep "^pump $1 control " "$work/dump" | head -1 | cut -d' ' -f4-)
    # shellcheck disable=SC2086
    xdotool mousemove $point click 1
    wait_for 15 dump_has "pump $1 window" || fail "pump $1's control window did not open"
    wait_for 10 has_window "насосом №$1" || fail "pump $1's control window is not shown"
}
# Rate VALUE мл/час and run time of MINUTES and SECONDS in pump N's window.
set_run() { # PUMP RATE MINUTES SECONDS
    local digit
    click "насосом №$1" 148                                      # Скорость
    click "скорости инфузионного насоса №$1" 142                 # x
    for digit in $(echo "$2" | grep -o .); do click "скорости инфузионного насоса №$1" $((145 + digit)); done
    click "скорости инфузионного насоса №$1" 1007                # мл
    click "скорости инфузионного насоса №$1" 1011                # час
    click "скорости инфузионного насоса №$1" 1
    wait_for 10 no_window "скорости инфузионного насоса №$1" || fail "the rate dialog stayed"
    click "насосом №$1" 150                                      # Время
    for digit in 142 143 144; do click "времени работы инфузионного насоса №$1" $digit; done  # the x keys
    for digit in $(echo "$3" | grep -o .); do click "времени работы инфузионного насоса №$1" $((157 + digit)); done
    for digit in $(echo "$4" | grep -o .); do click "времени работы инфузионного насоса №$1" $((169 + digit)); done
    click "времени работы инфузионного насоса №$1" 1
    wait_for 10 no_window "времени работы инфузионного насоса №$1" || fail "the time dialog stayed"
}
ctrl_g() { main_has_focus || wait_for 10 main_has_focus || fail "the main window has not the keyboard"; xdotool key ctrl+g; }
# "Установки" (the second menu) -> "Параметры", clicked at their points.
open_parameters() {
    local point
    point=$(grep '^menu 1 ' "$work/dump" | cut -d' ' -f3,4)
    [ -n "$point" ] || fail "the dump gives no place for the menu \"Установки\""
    main_has_focus || wait_for 10 main_has_focus
    # shellcheck disable=SC2086
    xdotool mousemove $point click 1
    wait_for 10 menu_shown || fail "the menu \"Установки\" did not open"
    wait_for 5 dump_starts "menuitem .* Параметры$" || fail "the menu \"Установки\" shows no \"Параметры\""
    point=$(grep "^menuitem .* Параметры$" "$work/dump" | head -1 | cut -d' ' -f2,3)
    # shellcheck disable=SC2086
    xdotool mousemove $point click 1
    wait_for 10 menu_closed || fail "the menu \"Установки\" did not close"
}
