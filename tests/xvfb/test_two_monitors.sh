#!/usr/bin/env bash
# Two monitors side by side on one screen, under openbox and KWin, with the pointer resting on
# the right one: the start-up question opens centred on the primary (left) monitor, the main
# window too, and every box over the main window (the error report, the game-over box) centres on
# the monitor the main window is on; moved to the right monitor, the main window takes its boxes
# with it, wherever the pointer is. Under KWin the first window is the game's to place, not
# KWin's: KWin centres on a monitor of its own, here Xvfb's one output, both halves wide (with
# more than one monitor the game asks for its position). Not under mutter: it takes its
# monitors from the X server's outputs, and makes Xvfb's one output, both halves wide, the primary
# monitor, so that the game centres its first windows on the whole screen.
# desktops: openbox kwin
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
XV_SCREEN=2560x1024x24
xv_init "$@"
xv_two_monitors
left=(0 0 1280 1024) right=(1280 0 1280 1024)
report=()
# The pointer rests on the right monitor, away from where the windows open.
xv_pointer 1920 900

# --- first start in an empty folder: the question comes before the main window exists
dir=$(xv_play_dir)
xv_launch "$dir"
xv_wait_window "Confirm"
confirm=$XV_WINDOW
report+=("question on L $(xv_assert_centred_on "$confirm" "the start-up question (primary monitor)" "${left[@]}")")
xv_key "$confirm" Return # Yes: players.dat is made
xv_wait_gone "$confirm"
xv_wait_window "Velmora v1.0"
main=$XV_WINDOW
report+=("main on L $(xv_assert_centred_on "$main" "the main window (primary monitor)" "${left[@]}")")

# --- the game-over box: a game without poison run up into the wall
xv_activate "$main"
xv_pointer 1920 900
xv_click "$main" 280 16 # untick poison: nothing but the wall can end the game
xv_pointer 1920 900
xv_key "$main" Return
xv_wait_link "$main" hidden
xv_key "$main" Up
xv_wait_window "Velmora" 60 # nine ticks of 600 ms, however slow the machine
box=$XV_WINDOW
report+=("game-over box on L $(xv_assert_centred_on "$box" "the game-over box (main window's monitor)" "${left[@]}")")
xv_key "$box" Return
xv_wait_gone "$box"
xv_end_game

# --- the error report (players.dat cannot be read), before and after a move to the right
dir=$(xv_play_dir)
mkfifo "$dir/players.dat" # never read: the start of a game reports it
xv_launch_main "$dir"
main=$XV_WINDOW
xv_pointer 1920 900
xv_key "$main" Return
xv_wait_window "Velmora"
box=$XV_WINDOW
report+=("error report on L $(xv_assert_centred_on "$box" "the error report (main window's monitor)" "${left[@]}")")
xv_key "$box" Return
xv_wait_gone "$box"
xv_activate "$main"
xv_key "$main" Escape
xv_wait_link "$main" shown

xdotool windowmove --sync "$main" 1665 267 2>"$XV_TMP/xdotool.log" ||
    xv_fail "xdotool could not move the main window: $(head -n1 "$XV_TMP/xdotool.log")"
xv_wait_settled "$main"
xv_frame "$main"
[ "${XV_FRAME[0]}" -ge 1280 ] || xv_fail "the main window did not move to the right monitor (frame ${XV_FRAME[*]})"
# Now the pointer rests on the left monitor.
xv_pointer 640 900
xv_activate "$main"
xv_key "$main" Return
xv_wait_window "Velmora"
box=$XV_WINDOW
report+=("error report on R after the move $(xv_assert_centred_on "$box" "the error report after the main window moved (its new monitor)" "${right[@]}")")
xv_key "$box" Return
xv_wait_gone "$box"

printf '%s\n' "${report[@]}"
xv_pass "under $XV_WM on two monitors: question and main window on the primary one, boxes on the main window's"
