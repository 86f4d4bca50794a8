#!/usr/bin/env bash
# The game on Wayland: weston (Debian's reference compositor) runs in a window of a private Xvfb
# with its X11 back end, which gives it a keyboard and a mouse that xdotool drives; the game
# runs with QT_QPA_PLATFORM=wayland. In an empty folder it asks its question, and Return
# answers Yes; the main window asks for a fixed size (minimum = maximum: its client area of
# 507 x 469 with the game's caption and border round it); Enter and Esc start and stop a game;
# the caption has no maximize button (a click where Qt's was and a double click on the caption ask
# for no maximise and no move, and a game goes on after them); its close button ends the program
# with exit code 0.
# desktops: weston mutter-wayland kwin-wayland
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wayland.sh"
xv_init "$@"
# shellcheck disable=SC2119 # the X server's own keyboard layout
wl_start_compositor

dir=$(xv_play_dir)
xv_launch "$dir"

# Keys go to the surface that has the keyboard: the question's, once it is shown.
wl_wait_ready "Confirm"
wl_press Return # the default answer, Yes
wl_wait_ready "Velmora v1.0" "$WL_READY"
main=$WL_TOPLEVEL
# The client area, 507 x 469, inside the game's 2-pixel border and 20-pixel caption.
grep -q -- "-> $main.set_min_size(511, 493)" "$XV_GAME_LOG" || xv_fail "the main window asks for no minimum size of 511 x 493"
grep -q -- "-> $main.set_max_size(511, 493)" "$XV_GAME_LOG" || xv_fail "the main window asks for no maximum size of 511 x 493"
xv_wait_until "$XV_WAIT" "players.dat after Yes" test -s "$dir/players.dat"
assert_eq 201 "$(stat -c %s "$dir/players.dat" 2>/dev/null || echo none)" "size of players.dat after Yes"
# A record for poison every 5 moves (the default) that no game here beats: the snake may meet food
# on its way along row 9, and a winner dialog would take the keys meant for the main window.
xv_write_records "$dir" "13=500"
read -r mx my < <(wl_main_origin)

# While a game runs the poison controls are disabled: the field of the spin box (at (424, 7),
# 41 x 22, of the client area) is white only between games.
spin_x=$((mx + 444)) spin_y=$((my + 12))
HEAD=-1
# True once a game runs with its head on row 9 at a column of 12 or more, but not at column OLD:
# the snake starts at (12, 9) and runs right, a cell a tick, so that its start cell shows the head
# for one tick only (600 ms, less than one look at the output may take with every core busy),
# and the board shows the last game's head where that game left it until the next one starts.
game_runs() {
    local old=$1
    HEAD=$(xv_head_column "$WL_OUTPUT" 9 "$mx" "$my")
    if [ "$HEAD" -lt 12 ] || [ "$HEAD" = "$old" ]; then
        XV_SEEN="the head at column $HEAD of row 9"
        return 1
    fi
    ! wl_pixel_is "$spin_x" "$spin_y" "255,255,255" || {
        XV_SEEN="the head at column $HEAD of row 9, the poison controls enabled"
        return 1
    }
}
# Esc ends the game: waits until the poison controls are enabled again, and sets HEAD to the
# column where the game left its head on row 9.
stop_game() {
    wl_press Escape
    wl_wait_pixel "$spin_x" "$spin_y" "255,255,255" "the poison controls enabled after Esc: the spin box's field"
    HEAD=$(xv_head_column "$WL_OUTPUT" 9 "$mx" "$my")
}

# Enter starts a game from cell (12, 9); Esc stops it.
wl_press Return
xv_wait_until "$XV_WAIT" "a game after Enter" game_runs -1
stop_game

# No maximize button on the game's caption (its buttons are minimise and close, at the right
# end): a click and a double click on the title ask for no maximise, and the window stays where
# it was.
from=$(wl_lines)
xdotool mousemove --sync $((mx + 300)) $((my - 10)) click 1
xdotool click --repeat 2 --delay 80 1
wl_press Return
xv_wait_until "$XV_WAIT" "a game started after clicks on the caption (the last one left its head at column $HEAD)" \
    game_runs "$HEAD"
stop_game
assert_eq 0 "$(wl_count "-> $main.set_maximized" "$from")" "set_maximized after clicks on the main window's caption"
# A click is no drag: the game asks the compositor for no move, which would take the pointer and
# the keyboard from the game for as long as the compositor's move lasts.
assert_eq 0 "$(wl_count "-> $main.move(" "$from")" "move requests after clicks on the main window's caption"
read -r nx ny < <(wl_main_origin)
assert_eq "$mx,$my" "$nx,$ny" "the main window's place after clicks on its caption"
maximize="caption: no maximise, window at $mx,$my"

# The close button ends the program cleanly. The caption's close button: 16 x 14 pixels, 2 from the caption's right end (the client area's).
xdotool mousemove --sync $((nx + 497)) $((ny - 12)) click 1
wl_assert_exit0 "the close button"
xv_pass "on Wayland: question answered, fixed size 507 x 469 inside the caption, keys taken, $maximize, a game after it, closed with exit code 0"
