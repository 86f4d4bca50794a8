#!/usr/bin/env bash
# The game's windows on Wayland (weston): no title-bar button and no compositor binding ends the
# game or loses a record, and no window the game waits on can be put out of the player's reach.
# - The main window carries the game's caption with minimise and close and no maximise (Qt's
#   title bar, whose maximise weston's configure answered, is gone): its window is its own size,
#   and its minimise button sends set_minimized (at the end of the second run: weston offers no
#   way back).
# - weston's full-screen binding (Super+Shift+F) on the game-over box and on the winner dialog:
#   each comes back and stays answerable. weston's maximise binding (Super+Shift+M) on the main
#   window, the box and the dialog: each is shown anew in the normal state (before this, the
#   game's next frame ended the connection: exit code 1, the record lost).
# - The game-over box and the winner dialog belong to the main window (xdg_toplevel.set_parent),
#   and the dialog carries a caption of its own with no buttons: clicks where Qt's minimise and
#   maximise buttons would be and a double click on the caption send no set_minimized and no
#   set_maximized and ask for no move; a drag on the caption moves the dialog (xdg_toplevel.move).
# - The name typed into the dialog is saved; the close button ends the game with exit code 0.
# - In a second run the error report of a failed save also belongs to the main window, and the
#   dialog stays open under it and takes the keyboard back.
# desktops: weston mutter-wayland kwin-wayland
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wayland.sh"
xv_init "$@"
# shellcheck disable=SC2119 # the X server's own keyboard layout
wl_start_compositor

# The caption the game draws on its windows (WL_CAPTION_ACTIVE, the highlight colour, 2 px inside
# the border) has on the main window its close and minimise buttons, 16 x 14, ending 2 and 20 px
# from the client area's right edge, 12 px above the client area's top at their middle.

# The parent an xdg_toplevel was given (another xdg_toplevel), or nothing.
parent_of() {
    grep -F -- "-> $1.set_parent(" "$XV_GAME_LOG" | tail -n1 | sed -n "s/.*set_parent(\\(xdg_toplevel${WL_AT}[0-9]*\\)).*/\\1/p"
}
# Waits for the first configure of a toplevel after line FROM to be acknowledged and answered by
# a frame; prints the configure's line.
wait_configured() {
    local toplevel=$1 xdg=$2 surface=$3 from=$4 at ack
    at=$(wl_wait_line "$toplevel.configure(" "$from")
    ack=$(wl_wait_line "-> $xdg.ack_configure(" "$at")
    wl_wait_line "-> $surface.commit()" "$ack" >/dev/null
    echo "$at"
}
# weston's own maximise binding (Super+Shift+M) on the window that has the keyboard, TITLE: weston
# maximises it by itself and the configure has been acknowledged at the fixed size before the
# game hears of it, so the window takes its surface down before its next frame and shows it anew
# (a new toplevel, placed by weston). Waits for the new one to be ready (sets WL_* as
# wl_wait_ready does); sets RESHOWN to what was seen.
maximise_binding() {
    local title=$1 old=$2 from gone
    from=$(wl_lines)
    wl_press super+shift+m
    wl_wait_line "$old.configure(" "$from" >/dev/null
    gone=$(wl_wait_line "-> $old.destroy()" "$from")
    wl_wait_ready "$title" "$gone"
    RESHOWN="$old -> $WL_TOPLEVEL"
}

# The caption of a dialog, active, on the compositor's output: "X Y" of its left end, a bar of
# WIDTH pixels (no longer: the main window's caption keeps the active colour until it has
# repainted after the dialog took the keyboard, and its first WIDTH pixels are no dialog's).
caption_at() {
    wl_wait_bar "$XV_TMP/output.png" "$WL_CAPTION_ACTIVE" "$1" "the caption of $2"
}

dir=$(xv_play_dir)
# A record of -1 with poison every 5 moves (the default): a score of 0 beats it.
xv_write_records "$dir" "13=-1" "14=Прежний"
xv_launch "$dir"
wl_wait_ready "Velmora v1.0"
main=$WL_TOPLEVEL
main_xdg=$WL_XDG_SURFACE
main_surface=$WL_SURFACE
read -r mx my < <(wl_main_origin)

# The main window: the game's caption, no title bar of Qt's around it.
mainsize=$(grep -F -- "-> $main.set_min_size(" "$XV_GAME_LOG" | tail -n1 | sed -n 's/.*set_min_size(\(.*\))/\1/p')
assert_eq "511, 493" "$mainsize" "the main window's size with the game's caption"
grep -qF -- "-> $main_xdg.set_window_geometry(0, 0, $mainsize)" "$XV_GAME_LOG" ||
    xv_fail "the main window is not $mainsize with nothing around it: $(grep -F -- "-> $main_xdg.set_window_geometry(" "$XV_GAME_LOG" | tail -n1)"
maxbutton="main window: $mainsize with its caption"

# weston's own bindings (Super+Shift+M maximises, Super+Shift+F makes full screen, whatever the
# window allows) are weston's alone: mutter and KWin bind no full screen by default and do not
# maximise a fixed-size window from a key, so these steps run on weston only.
if [ "$XV_DESKTOP" = weston ]; then
    # weston's maximise binding on the main window: shown anew, the game goes on.
    maximise_binding "Velmora v1.0" "$main"
    mainbinding="main window Super+Shift+M: $RESHOWN"
    main=$WL_TOPLEVEL
    main_xdg=$WL_XDG_SURFACE
    main_surface=$WL_SURFACE
    read -r mx my < <(wl_main_origin)
else
    mainbinding="main window: no maximise binding on $XV_DESKTOP"
fi

# Enter starts a game, which repaints the window (the frame that ended the game before); the snake
# runs into the right wall in 13 ticks and the game-over box opens.
from=$(wl_lines)
wl_press Return
wl_wait_line "-> $main_surface.commit()" "$from" >/dev/null
XV_WAIT=$((XV_WAIT * 3)) wl_wait_ready "Velmora" "$from"
box=$WL_TOPLEVEL
box_xdg=$WL_XDG_SURFACE
box_surface=$WL_SURFACE
assert_eq "$main" "$(parent_of "$box")" "the parent of the game-over box"
# The box carries the game's caption, not Qt's title bar: its window is its own size, with no
# title bar and borders around it.
boxsize=$(grep -F -- "-> $box.set_min_size(" "$XV_GAME_LOG" | tail -n1 | sed -n 's/.*set_min_size(\(.*\))/\1/p')
grep -qF -- "-> $box_xdg.set_window_geometry(0, 0, $boxsize)" "$XV_GAME_LOG" ||
    xv_fail "the game-over box is not $boxsize with nothing around it: $(grep -F -- "-> $box_xdg.set_window_geometry(" "$XV_GAME_LOG" | tail -n1)"
xv_game_alive || { wl_wait_exit; xv_fail "the game ended after the maximise binding (exit code $WL_EXIT)"; }

if [ "$XV_DESKTOP" = weston ]; then
    # weston's full-screen binding on the box: the box comes back and Return still closes it.
    from=$(wl_lines)
    wl_press super+shift+f
    fullconf=$(wait_configured "$box" "$box_xdg" "$box_surface" "$from")
    wl_wait_line "-> $box.unset_fullscreen()" "$fullconf" >/dev/null
    boxfull="box full screen: configure $(sed -n "${fullconf}s/.*configure(\(.*\)).*/\1/p" "$XV_GAME_LOG"), unset_fullscreen $(wl_count "-> $box.unset_fullscreen()" "$from")"
    wait_configured "$box" "$box_xdg" "$box_surface" "$(wl_wait_line "-> $box.unset_fullscreen()" "$fullconf")" >/dev/null
    wl_wait_match "wl_keyboard${WL_AT}[0-9]+[.]enter[(][0-9]+, $box_surface," "$from" >/dev/null
    # weston's maximise binding on the box: shown anew, still the main window's, Return closes it.
    maximise_binding "Velmora" "$box"
    boxbinding="box Super+Shift+M: $RESHOWN"
    box=$WL_TOPLEVEL
else
    boxfull="box: no full-screen binding on $XV_DESKTOP"
    boxbinding="box: no maximise binding on $XV_DESKTOP"
fi
assert_eq "$main" "$(parent_of "$box")" "the parent of the game-over box shown anew"
from=$(wl_lines)
wl_press Return
wl_wait_closed "$box" "$from"

# The winner dialog: belongs to the main window, has its own caption, no way to be minimised.
wl_wait_ready "Победитель!" "$from"
dialog=$WL_TOPLEVEL
dialog_xdg=$WL_XDG_SURFACE
dialog_surface=$WL_SURFACE
assert_eq "$main" "$(parent_of "$dialog")" "the parent of the winner dialog"
read -r cx cy < <(caption_at 138 "the winner dialog")
from=$(wl_lines)
# Where Qt's title bar had its minimise, maximise and close buttons, then a double click.
for dx in 75 98 121; do
    wl_click $((cx + dx)) $((cy + 8))
done
xdotool click --repeat 2 --delay 80 1
# The clicks moved nothing: the game asks the compositor for a move only once the pointer has gone
# the drag distance with the button held (a move asked for at each press made the clicks moves
# that took the pointer and the keyboard, and on mutter the next press went to that move).
assert_eq 0 "$(wl_count "-> $dialog.move(" "$from")" "move requests after clicks on the dialog's caption"
# A drag on the caption as a player drags: the press, the pointer on by 20 pixels (past the drag
# distance), the game's move request, then on until the dialog follows. The pointer goes on
# moving, a few pixels a look: a compositor that starts the move late (mutter with every core
# busy) misses the motions sent before.
moved=$(wl_lines)
xdotool mousemove --sync --window "$WL_OUTPUT" $((cx + 30)) $((cy + 16)) mousedown 1 \
    mousemove --sync --window "$WL_OUTPUT" $((cx + 50)) $((cy + 16))
wl_wait_line "-> $dialog.move(" "$moved" >/dev/null
step=0
# True once the dialog's caption is elsewhere than at (cx, cy); sets cx2 and cy2. While the button
# is held mutter keeps the keyboard for its move, and the dialog draws its inactive caption. The
# pointer holds the caption 4 pixels above its bottom: the move cursor mutter draws reaches 10
# pixels up from the pointer, and the caption is found by its top row.
caption_moved() {
    step=$((step < 40 ? step + 1 : step))
    xdotool mousemove --sync --window "$WL_OUTPUT" $((cx + 50 + 3 * step)) $((cy + 16 + 3 * step))
    wl_found wl_find_bar "$XV_TMP/output.png" "$WL_CAPTION_COLOURS" 138 || return 1
    read -r cx2 cy2 <<<"$WL_RUN"
    XV_SEEN="at $cx2,$cy2"
    [ "$cx2,$cy2" != "$cx,$cy" ]
}
xv_wait_until "$XV_WAIT" "a drag on the dialog's caption (at $cx,$cy) to move it" caption_moved
xdotool mouseup 1
for request in set_minimized set_maximized destroy; do
    [ "$(wl_count "-> $dialog.$request(" "$from")" = 0 ] || xv_fail "clicks on the dialog's caption sent $request"
done
dialogcaption="dialog caption: set_minimized 0, set_maximized 0, dragged from $cx,$cy to $cx2,$cy2"

if [ "$XV_DESKTOP" = weston ]; then
    # weston's full-screen binding on the dialog: it comes back, still has the keyboard.
    from=$(wl_lines)
    wl_press super+shift+f
    fullconf=$(wait_configured "$dialog" "$dialog_xdg" "$dialog_surface" "$from")
    back=$(wl_wait_line "-> $dialog.unset_fullscreen()" "$fullconf")
    wait_configured "$dialog" "$dialog_xdg" "$dialog_surface" "$back" >/dev/null
    caption_at 138 "the winner dialog after full screen" >/dev/null
    wl_wait_match "wl_keyboard${WL_AT}[0-9]+[.]enter[(][0-9]+, $dialog_surface," "$from" >/dev/null

    # weston's maximise binding on the dialog: shown anew, still modal, still the main window's.
    maximise_binding "Победитель!" "$dialog"
    dialogbinding="dialog Super+Shift+M: $RESHOWN"
    dialog=$WL_TOPLEVEL
else
    dialogbinding="dialog: no full-screen or maximise binding on $XV_DESKTOP"
fi
assert_eq "$main" "$(parent_of "$dialog")" "the parent of the winner dialog shown anew"

# The name: typed over the selected holder, confirmed with Return, saved.
from=$(wl_lines)
wl_press ctrl+a K i m Return
wl_wait_closed "$dialog" "$from"
# The game's score: 0, or more when the snake met food on its way to the wall.
holder_saved() {
    XV_SEEN="line 14 is '$(xv_records_line "$dir" 14)'"
    [ "$(xv_records_line "$dir" 14)" = Kim ]
}
xv_wait_until "$XV_WAIT" "the name Kim on line 14 of players.dat" holder_saved
assert_eq "Kim" "$(xv_records_line "$dir" 14)" "holder on line 14 of players.dat"
[[ "$(xv_records_line "$dir" 13)" =~ ^[0-9]+$ ]] ||
    xv_fail "record on line 13 of players.dat: '$(xv_records_line "$dir" 13)', not the game's score"

# The caption's close button ends the game cleanly.
read -r mx my < <(wl_main_origin)
wl_click $((mx + 497)) $((my - 12))
wl_assert_exit0 "the close button"
xv_check_game_log

# Second run: the save fails (players.dat has become a folder once the dialog is open); the error
# report belongs to the main window.
dir=$(xv_play_dir)
xv_write_records "$dir" "13=-1" "14=Прежний"
xv_launch "$dir"
wl_wait_ready "Velmora v1.0"
main=$WL_TOPLEVEL
from=$WL_READY
wl_press Return Escape
wl_wait_ready "Победитель!" "$from"
dialog=$WL_TOPLEVEL
from=$WL_READY
rm "$dir/players.dat"
mkdir "$dir/players.dat"
wl_press Return
wl_wait_ready "Velmora" "$from"
report=$WL_TOPLEVEL
assert_eq "$main" "$(parent_of "$report")" "the parent of the error report"
[ "$(wl_count "-> $dialog.destroy()")" = 0 ] || xv_fail "the winner dialog closed under the error report"
from=$(wl_lines)
wl_press Return
wl_wait_closed "$report" "$from"
wl_wait_match "wl_keyboard${WL_AT}[0-9]+[.]enter[(][0-9]+, $(wl_surfaces_of "$dialog" | cut -d' ' -f2)," "$from" >/dev/null
[ "$(wl_count "-> $dialog.destroy()")" = 0 ] || xv_fail "the winner dialog closed with the error report"
xv_game_alive || { wl_wait_exit; xv_fail "the game ended after the error report (exit code $WL_EXIT)"; }

# The main window's minimise button, once the dialog is answered (the folder gone, the save
# goes through).
rmdir "$dir/players.dat"
from=$(wl_lines)
wl_press Return
wl_wait_closed "$dialog" "$from"
read -r mx my < <(wl_main_origin)
from=$(wl_lines)
wl_click $((mx + 479)) $((my - 12))
wl_wait_line "-> $main.set_minimized()" "$from" >/dev/null
xv_game_alive || { wl_wait_exit; xv_fail "the game ended after the minimise button (exit code $WL_EXIT)"; }
maxbutton+=", its minimise button sends set_minimized"

xv_pass "on Wayland: $maxbutton; $mainbinding; $boxbinding; $dialogbinding; game-over box, dialog and error report parented to the main window; $boxfull; $dialogcaption; record saved; exit code 0"
