#!/usr/bin/env bash
# The game on Wayland: weston (Debian's reference compositor) runs in a window of a private Xvfb
# with its X11 back end, which gives it a keyboard and a mouse that xdotool drives; the game
# runs with QT_QPA_PLATFORM=wayland. In an empty folder it asks its question, and Return
# answers Yes; the main window asks for a fixed size (minimum = maximum); Enter and Esc start and
# stop a game; after the maximize button of the title bar Qt draws, the window is as it was and
# the game goes on (a new game is drawn); the close button ends the program with exit code 0.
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
grep -q -- "-> $main.set_min_size(507, 469)" "$XV_GAME_LOG" || xv_fail "the main window asks for no minimum size of 507 x 469"
grep -q -- "-> $main.set_max_size(507, 469)" "$XV_GAME_LOG" || xv_fail "the main window asks for no maximum size of 507 x 469"
xv_wait_until "$XV_WAIT" "players.dat after Yes" test -s "$dir/players.dat"
assert_eq 201 "$(stat -c %s "$dir/players.dat" 2>/dev/null || echo none)" "size of players.dat after Yes"
read -r mx my < <(wl_main_origin)

# Enter starts a game: the head is drawn at cell (12, 9); Esc stops it.
wl_press Return
wl_wait_pixel $((mx + 4 + 250)) $((my + 36 + 190)) "0,255,0" "the head cell after Enter"
wl_press Escape

# The maximize button (Qt draws it whatever the window allows): weston's maximised configure is
# answered, the window asks for the normal state back and is where it was.
# KWin draws the title bar itself (Qt asks for the server's decoration and KWin grants it), and
# it shows no maximize button on a fixed-size window: nothing to click there.
if [ "$XV_DESKTOP" = kwin-wayland ]; then
    nx=$mx ny=$my
    maximize="no maximize button (KWin's title bar)"
else
from=$(wl_lines)
xdotool mousemove --sync $((mx + 470)) $((my - 15)) click 1
wl_wait_line "-> $main.set_maximized()" "$from" >/dev/null
back=$(wl_wait_line "-> $main.unset_maximized()" "$from")
# The normal state's configure: weston leaves the size to the window (0, 0); mutter names the
# window's own size, its title bar and shadow included (513 x 502): the same answer.
wl_wait_match "${main}[.]configure[(](0, 0|513, 502)," "$back" >/dev/null
# mutter may move the window more than once as it takes it out of the maximised state: its place
# is read once the output has settled.
[ "$XV_DESKTOP" != mutter-wayland ] || xv_settled_shot "$WL_OUTPUT" "$XV_TMP/settled.png"
read -r nx ny < <(wl_main_origin)
maximize="maximize button: window at $mx,$my -> $nx,$ny, $(wl_count "-> $main.set_maximized")"
maximize+=" set_maximized, $(wl_count "-> $main.unset_maximized") unset_maximized"
# Where the window comes back is the compositor's: mutter puts it at the top left of the output
# (its maximised place); weston where it was. The board is found whole either way.
[ "$XV_DESKTOP" = mutter-wayland ] || assert_eq "$mx,$my" "$nx,$ny" "the main window's place after the maximize button"
fi
# The game goes on: a new game is drawn (the frame after the maximize used to end the connection).
wl_press Return
wl_wait_pixel $((nx + 4 + 250)) $((ny + 36 + 190)) "0,255,0" "the head cell of a game started after the maximize button"
wl_press Escape

# The close button ends the program cleanly: Qt's, or on KWin the one KWin draws (Breeze: 18 px
# from the right edge, 19 px above the client area).
if [ "$XV_DESKTOP" = kwin-wayland ]; then
    xdotool mousemove --sync $((nx + 489)) $((ny - 19)) click 1
else
    xdotool mousemove --sync $((nx + 493)) $((ny - 15)) click 1
fi
wl_assert_exit0 "the close button"
xv_pass "on Wayland: question answered, fixed size 507 x 469, keys taken, $maximize, a game after it, closed with exit code 0"
