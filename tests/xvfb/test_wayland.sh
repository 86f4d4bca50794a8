#!/usr/bin/env bash
# The game on Wayland: weston (Debian's reference compositor) runs in a window of a private Xvfb
# with its X11 back end, which gives it a keyboard and a mouse that xdotool drives; the game
# runs with QT_QPA_PLATFORM=wayland. In an empty folder it asks its question, and Return
# answers Yes; the main window asks for a fixed size (minimum = maximum: its client area of
# 507 x 469 with the game's caption and border round it); Enter and Esc start and stop a game;
# the caption has no maximize button (a click where Qt's was and a double click on the caption ask
# for no maximise, and a game goes on after them); its close button ends the program with exit
# code 0.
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
read -r mx my < <(wl_main_origin)

# Enter starts a game: the head is drawn at cell (12, 9); Esc stops it.
wl_press Return
wl_wait_pixel $((mx + 4 + 250)) $((my + 36 + 190)) "0,255,0" "the head cell after Enter"
wl_press Escape

# No maximize button on the game's caption (its buttons are minimise and close, at the right
# end): a click and a double click on the title ask for no maximise, and the window stays where
# it was.
from=$(wl_lines)
xdotool mousemove --sync $((mx + 300)) $((my - 10)) click 1
xdotool click --repeat 2 --delay 80 1
wl_press Return
wl_wait_pixel $((mx + 4 + 250)) $((my + 36 + 190)) "0,255,0" "the head cell of a game started after clicks on the caption"
wl_press Escape
assert_eq 0 "$(wl_count "-> $main.set_maximized" "$from")" "set_maximized after clicks on the main window's caption"
read -r nx ny < <(wl_main_origin)
assert_eq "$mx,$my" "$nx,$ny" "the main window's place after clicks on its caption"
maximize="caption: no maximise, window at $mx,$my"

# The close button ends the program cleanly. The caption's close button: 16 x 14 pixels, 2 from the caption's right end (the client area's).
xdotool mousemove --sync $((nx + 497)) $((ny - 12)) click 1
wl_assert_exit0 "the close button"
xv_pass "on Wayland: question answered, fixed size 507 x 469 inside the caption, keys taken, $maximize, a game after it, closed with exit code 0"
