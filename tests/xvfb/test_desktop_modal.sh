#!/usr/bin/env bash
# While a box is open the main window takes no input, bare and under each X11 window manager: with
# the error report of a failed game start on the screen, keys sent to the main window, clicks on its
# start label and board, and keys typed with the X focus forced onto it change nothing; once
# the box is answered, Esc ends the game.
# desktops: none openbox xfwm4 mutter kwin
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_each_wm "$@"
xv_init "$@"

dir=$(xv_play_dir)
mkfifo "$dir/players.dat" # never read: the start of a game reports it and stays "Стоп"
xv_launch_main "$dir"
main=$XV_WINDOW

xv_key "$main" Return
xv_wait_window "Velmora"
box=$XV_WINDOW
xv_wait_settled "$box"
! xv_link_shown "$main" || xv_fail "the records link is shown during the failed game"

# The main window as it looks now; any input it took (Pause starts the ticks in this state,
# Esc or a click on the start label ends the game) changes the picture.
xv_shot "$main" "$XV_TMP/before.png"
before=$(xv_rgb "$XV_TMP/before.png" && md5sum <"$XV_TMP/before.png.rgb")

# Keys sent to the main window itself (xdotool sends them there, the box having the X focus),
# clicks on the start label and on the board, then the X focus forced onto the main window
# and keys typed on the keyboard. Only keys that the box ignores, so that it stays open.
xv_key "$main" Pause Left Up
xv_click "$main" 36 10   # the start label
xv_click "$main" 250 250 # the board
xv_focus "$main"
xv_press --delay 50 Pause Down
# A time over which nothing may change, not a wait: had the keys reached the game, Pause would
# have set the ticks going and they would have moved the snake by then.
sleep 1.5
xwininfo -id "$box" 2>/dev/null | grep -q 'Map State: IsViewable' || xv_fail "the box was closed by input to the main window"
xv_shot "$main" "$XV_TMP/after.png"
after=$(xv_rgb "$XV_TMP/after.png" && md5sum <"$XV_TMP/after.png.rgb")
assert_eq "$before" "$after" "the main window's picture after input to it while the box was open"

xv_activate "$box"
xv_key "$box" Return
xv_wait_gone "$box"
xv_activate "$main"
xv_key "$main" Escape
xv_wait_link "$main" shown

xv_pass "under ${XV_WM:-no window manager}: keys and clicks to the main window did nothing while the box was open"
