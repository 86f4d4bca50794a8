#!/usr/bin/env bash
# On an X server without a window manager (a kiosk session), with the pointer resting off the
# game: the start-up question and the main window each take the X input focus when shown, keys
# typed on the keyboard start and stop a game, and after the game-over box is closed with
# Return the focus is back on the main window, so that the next Return starts a new game.
# desktops: none
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_init "$@"
report=()
xv_pointer 5 5 # off every window the game opens
report+=("focus before the game: $(xv_x_focus)")

dir=$(xv_play_dir)
xv_launch "$dir"
xv_wait_window "Confirm"
confirm=$XV_WINDOW
xv_wait_focus "$confirm"
report+=("question: focus on it")
xv_press Return # Yes: players.dat is made
xv_wait_gone "$confirm"
xv_wait_window "Velmora v1.0"
main=$XV_WINDOW
xv_wait_focus "$main"
report+=("main window: focus on it")
# A record no game here beats (the game reads the file at each start): food the snake runs into
# on its way to the wall would otherwise make a record, and the winner dialog take the focus.
xv_write_records "$dir" "31=1000"

# Keys start and stop a game; without poison nothing but the wall ends it.
xv_click "$main" 280 16
xv_pointer 5 5
xv_wait_focus "$main"
xv_press Return
xv_wait_link "$main" hidden
xv_wait_head "$main" at 12 9 >/dev/null
xv_press Escape
xv_wait_link "$main" shown
report+=("Return started a game, Esc stopped it")

# The game-over box takes the focus; closed with Return, it leaves it to the main window.
xv_press Return
xv_wait_link "$main" hidden
xv_press Up
xv_wait_window "Velmora" 60 # nine ticks of 600 ms, however slow the machine
box=$XV_WINDOW
xv_wait_focus "$box"
xv_press Return
xv_wait_gone "$box"
xv_wait_focus "$main"
report+=("game-over box: focus on it, then back on the main window")
xv_wait_link "$main" shown
xv_press Return
xv_wait_link "$main" hidden
cell=$(xv_wait_head "$main" at 12 9)
report+=("the next Return started a game: head at $cell")
xv_press Escape
xv_wait_link "$main" shown

printf '%s\n' "${report[@]}"
xv_pass "bare X server, pointer off the game: the windows take the focus and the keyboard plays"
