#!/usr/bin/env bash
# On GNOME's and KDE's Wayland (mutter, KWin) the open box or dialog keeps the keyboard when the
# player clicks on the main window, as it does on X11: keys typed after the click reach it. Both
# compositors hand the keyboard to a surface that is clicked (there is no modal hint in the
# protocol they take), so the game has to give it back. Two cases, one run each (KEYS_CASE
# names one):
# - the winner dialog open: a click on the board, then Ctrl+A, a name and Enter: the name is saved
#   (before this the keys went to the main window, which took none of them: the dialog stayed);
# - the game-over box open: a click on the board, then Enter closes the box.
# Which surface had the keyboard when each key came is read from the game's Wayland log.
# The game gives the keyboard back by asking for the modal window's activation with the serial
# of the click's button press on the main window (mutter honours no other; Qt asks with the
# release's).
# desktops: mutter-wayland kwin-wayland
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wayland.sh"
xv_each_case KEYS_CASE "dialog box" "$@"
xv_init "$@"
# shellcheck disable=SC2119 # the X server's own keyboard layout
wl_start_compositor

wl_launch_beatable # any finished game beats the record
dir=$WL_DIR main_surface=$WL_SURFACE mx=$WL_MX my=$WL_MY
from=$WL_READY
if [ "$KEYS_CASE" = dialog ]; then
    wl_press Return Escape
    wl_wait_ready "Победитель!" "$from"
    what="the winner dialog"
else
    wl_press Return
    XV_WAIT=$((XV_WAIT * 3)) wl_wait_ready "Velmora" "$from"
    what="the game-over box"
fi
modal=$WL_TOPLEVEL
modal_surface=$WL_SURFACE

# The surface that last got the keyboard (wl_keyboard.enter) before line AT of the game's output.
keyboard_at() {
    awk -v at="$1" -v enter="wl_keyboard${WL_AT}[0-9]+[.]enter[(]" 'NR < at && $0 ~ enter { s = $0 } END { print s }' \
        "$XV_TMP/game.log" | sed -n "s/.*enter([0-9]*, \\(wl_surface${WL_AT}[0-9]*\\),.*/\\1/p"
}

# A click on the board's bottom left cell, away from where either compositor puts the modal window.
# mutter 48 withholds the click from the main window (wl_click_under_modal): the keyboard stays
# with the modal window all the same, which is what the player sees there.
from=$(wl_lines)
wl_click_under_modal $((mx + 14)) $((my + 446)) "$main_surface"
if [ "$KEYS_CASE" = dialog ]; then
    wl_press ctrl+a K i m Return
else
    wl_press Return
fi
# Return's press (key code 28, XKB 36) as the game got it, and who had the keyboard then.
at=$(wl_wait_match "wl_keyboard${WL_AT}[0-9]+[.]key[(][0-9]+, [0-9]+, 28, 1[)]" "$from")
holder=$(keyboard_at "$at")
case "$holder" in
    "$modal_surface") ;;
    "$main_surface") xv_fail "after a click on the main window the keyboard went to it, away from $what: Return reached the main window ($holder), $what stays open" ;;
    *) xv_fail "after a click on the main window the keyboard was on $holder, neither $what ($modal_surface) nor the main window ($main_surface)" ;;
esac
wl_wait_closed "$modal" "$from"
if [ "$KEYS_CASE" = dialog ]; then
    xv_wait_records_line "$dir" 14 Kim "the name saved on line 14 of players.dat"
fi
xv_pass "a click on the main window (click: $WL_CLICK) left the keyboard with $what; Return closed it"
