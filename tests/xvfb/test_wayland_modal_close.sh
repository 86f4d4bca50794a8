#!/usr/bin/env bash
# On GNOME's and KDE's Wayland (mutter, KWin) a close of the main window while a box or the winner
# dialog is open is ignored, as on X11, where neither desktop offers it: the game goes on, and the
# record is written once the dialog is confirmed. Neither compositor draws a title bar on the main
# window (the game draws its own caption on a frameless window), and after a click on the main
# window the game hands the keyboard back to the dialog (so mutter's Alt+F4 then closes the
# dialog, not the main window): the close the player is offered is the close button of the
# game's own caption on the main window, whose input Qt drops while the dialog is modal (as on
# X11, where the main window cannot be used while a box is open). mutter 48 gives the main window
# no pointer event at all while a modal window of the game is open, so there the close cannot
# reach the game: recorded as "withheld" (wl_click_under_modal). Two cases, one run each
# (CLOSE_CASE names one):
# - the winner dialog open: the close must not end the game (before this it ended with exit
#   code 0 and the record was lost);
# - the game-over box open: the main window and the box must stay; Return on the box opens the
#   winner dialog over the main window (before this both windows vanished, the dialog came up
#   alone, and after it the game ran on with no window).
# desktops: mutter-wayland kwin-wayland
# shellcheck source-path=SCRIPTDIR
# shellcheck disable=SC2317 # conditions are called through xv_wait_until
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wayland.sh"
xv_each_case CLOSE_CASE "dialog box" "$@"
xv_init "$@"
# shellcheck disable=SC2119 # the X server's own keyboard layout
wl_start_compositor

# Starts the game on a table whose record for poison every 5 moves (the default) is -1, so that
# any finished game beats it; waits for the main window.
start_game() {
    wl_launch_beatable
    DIR=$WL_DIR MAIN=$WL_TOPLEVEL MX=$WL_MX MY=$WL_MY
}

# Closes the main window as its player can: a click on the close button of the game's caption on
# the main window (its right end: 16 x 14 pixels, 4 px from the window's right edge, 3 px below
# its top; the client area starts 22 px below that top); waits until the game has got the click
# (the button released on the main window's surface), or the compositor has shown that it
# withholds it (wl_click_under_modal: mutter 48, where the close cannot reach the game at all).
# Adds what happened to CLOSES.
CLOSES=""
close_main() {
    wl_click_under_modal $((MX + 497)) $((MY - 10)) "$(wl_surfaces_of "$MAIN" | cut -d' ' -f2)"
    CLOSES+="close click: $WL_CLICK; "
}

# Sets STATE to how things stand, for a failure message (in the test's own shell: it reaps the
# game when it has ended).
state() {
    local main="main window open" game=running
    [ "$(wl_count "-> $MAIN.destroy()")" = 0 ] || main="main window closed"
    if ! xv_game_alive; then
        wl_wait_exit
        game="ended with exit code $WL_EXIT"
    fi
    STATE="$main, game $game, players.dat line 14 '$(xv_records_line "$DIR" 14)'"
}

# Waits for the winner dialog (after line FROM), clicks its name field (the keyboard may have gone
# to the main window), types NAME and Enter, and waits until players.dat holds it; fails with
# what happened otherwise.
confirm_dialog() {
    local from=$1 name=$2 what=$3 cx cy
    wl_wait_ready "Победитель!" "$from"
    read -r cx cy < <(wl_wait_caption "$WL_XDG_SURFACE" "the winner dialog's caption")
    wl_click $((cx + 60)) $((cy + 38))
    wl_press ctrl+a "${name:0:1}" "${name:1:1}" "${name:2:1}" Return
    xv_poll_until "$XV_WAIT" saved "$name" || true
    [ "$(xv_records_line "$DIR" 14)" != "$name" ] || return 0
    state
    xv_fail "$what; then the name typed into the winner dialog was not saved ($STATE)"
}

# Succeeds once players.dat holds NAME as the holder of the record on line 14; also (so that the
# wait ends and the failure says what happened) once the game has ended without it.
saved() {
    [ "$(xv_records_line "$DIR" 14)" = "$1" ] || ! xv_game_alive
}

# Checks that the game still runs with its main window open.
assert_main_open() {
    local what=$1
    state
    [ "$(wl_count "-> $MAIN.destroy()")" = 0 ] || xv_fail "$what closed the main window ($STATE)"
    xv_game_alive || xv_fail "$what ended the game ($STATE)"
}

# --- the winner dialog open: Esc ends a game at once (score 0), the dialog opens.
if [ "$CLOSE_CASE" = dialog ]; then
start_game
from=$WL_READY
wl_press Return Escape
wl_wait_ready "Победитель!" "$from"
close_main
assert_main_open "a close of the main window with the winner dialog open"
confirm_dialog "$from" Kim "a close of the main window with the winner dialog open"
assert_main_open "the dialog confirmed after a close of the main window"
xv_pass "the winner dialog open: ${CLOSES}the close was ignored, the record saved"
fi

# --- the game-over box open: Enter starts a game, the snake runs into the right wall.
start_game
from=$WL_READY
wl_press Return
XV_WAIT=$((XV_WAIT * 3)) wl_wait_ready "Velmora" "$from"
box=$WL_TOPLEVEL
box_xdg=$WL_XDG_SURFACE
close_main
assert_main_open "a close of the main window with the game-over box open"
state
[ "$(wl_count "-> $box.destroy()")" = 0 ] || xv_fail "a close of the main window closed the game-over box ($STATE)"
# Back to the box as a player would make sure of it: a click on its caption.
read -r bx by < <(wl_wait_caption "$box_xdg" "the game-over box's caption")
from=$(wl_lines)
wl_click $((bx + 20)) $((by + 8))
wl_press Return
wl_wait_closed "$box" "$from"
confirm_dialog "$from" Ann "a close of the main window with the game-over box open"
assert_main_open "the box and the dialog answered after a close of the main window"
xv_pass "the game-over box open: ${CLOSES}the close was ignored, box and dialog answered, the record saved"
