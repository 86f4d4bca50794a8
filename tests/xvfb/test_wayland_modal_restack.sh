#!/usr/bin/env bash
# On GNOME's and KDE's Wayland (mutter, KWin) the winner dialog stays above the main window when
# the player minimises the game and brings it back with Alt+Tab: the dialog the game waits on is
# never hidden behind it. The dialog is first dragged by its caption over the middle of the board
# (mutter puts it in a corner of the screen, away from the main window), so that a main window
# above it would cover it. The minimise is the compositor's own shortcut (mutter Super+H, KWin
# Meta+PgDown), on the window that has the keyboard: the dialog. The main window's caption is the
# game's, and Qt drops its input while the dialog is modal (as on X11, where the main window
# cannot be used while a box is open): its minimise button does nothing then. Before this, on
# mutter, the main window came back above the dialog and covered it (the dialog had the keyboard,
# out of sight). KWin's Alt+Tab brings back the dialog alone, the main window staying minimised:
# there the check is that the dialog is shown where it was.
# desktops: mutter-wayland kwin-wayland
# shellcheck source-path=SCRIPTDIR
# shellcheck disable=SC2317 # the conditions below are called through xv_wait_until
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wayland.sh"
xv_init "$@"
# shellcheck disable=SC2119 # the X server's own keyboard layout
wl_start_compositor

wl_launch_beatable
dir=$WL_DIR mx=$WL_MX my=$WL_MY
from=$WL_READY
wl_press Return Escape
wl_wait_ready "Победитель!" "$from"
dialog=$WL_TOPLEVEL
dialog_xdg=$WL_XDG_SURFACE
dialog_surface=$WL_SURFACE
# The dialog's caption bar: as wide as the dialog less its border.
bar=$(($(wl_window_width "$dialog_xdg") - 4))

# Drags the dialog by its caption, as a player does, until its caption's left end is at
# (mx + 170, my + 190): the press, the pointer on by 20 pixels (past the drag distance, where the
# game asks for the move), the game's move request, then the pointer towards that place and on by
# what the dialog still lacks of it, once the dialog stands still (mutter moves a window from where
# the pointer was at the press, KWin from where it is at the request), then the release. The
# pointer holds the caption 4 pixels above its bottom: the move cursor mutter draws over the
# caption reaches 10 pixels up from the pointer, and the caption is found by its top row.
read -r cx cy < <(wl_wait_caption "$dialog_xdg" "the winner dialog's caption")
wantx=$((mx + 170)) wanty=$((my + 190))
want="$wantx $wanty"
from=$(wl_lines)
xdotool mousemove --sync $((cx + 30)) $((cy + 16)) mousedown 1 mousemove --sync $((cx + 50)) $((cy + 16)) ||
    xv_fail "xdotool could not press on the caption"
wl_wait_line "-> $dialog.move(" "$from" >/dev/null
px=$((wantx + 30)) py=$((wanty + 16))
xdotool mousemove --sync "$px" "$py" || xv_fail "xdotool could not drag the caption"
last=""
# True once the caption's left end is at the place; moves the pointer on by what it lacks once
# two looks in a row found it at the same place.
dragged() {
    local ax ay
    wl_shot "$XV_TMP/output.png"
    at=$(wl_find_bar "$XV_TMP/output.png" "$WL_CAPTION_COLOURS" "$bar")
    XV_SEEN="its caption's left end is at '$at'"
    [ "$at" != "$want" ] || return 0
    if [ -n "$at" ] && [ "$at" = "$last" ]; then
        read -r ax ay <<<"$at"
        px=$((px + wantx - ax)) py=$((py + wanty - ay))
        xdotool mousemove --sync "$px" "$py" || xv_fail "xdotool could not drag the caption"
        at=""
    fi
    last=$at
    return 1
}
xv_wait_until "$XV_WAIT" "the winner dialog's caption at $want during the drag" dragged
xdotool mouseup 1 || xv_fail "xdotool could not release the button"
xv_wait_until "$XV_WAIT" "the winner dialog's caption at $want after the drag" dragged

# The compositor's minimise shortcut, with the dialog holding the keyboard (the drag left it with
# the dialog). Both compositors minimise the dialog alone (it is a window of its own to them, the
# main window its parent) and give the keyboard to the main window, which the game hands on to
# the dialog: KWin shows the dialog again at once; mutter refuses that activation as it does after
# a click on the main window (test_wayland_modal_keyboard), and the dialog stays minimised until
# Alt+Tab.
dialog_has_keyboard() {
    local last
    last=$(grep -E "wl_keyboard${WL_AT}[0-9]+[.](enter|leave)[(]" "$XV_GAME_LOG" | tail -n1)
    XV_SEEN="the last keyboard event: '${last:-none}'"
    case "$last" in
        *".enter("*", $dialog_surface, "*) return 0 ;;
        *) return 1 ;;
    esac
}
xv_wait_until "$XV_WAIT" "the winner dialog to hold the keyboard" dialog_has_keyboard
from=$(wl_lines)
case "$XV_DESKTOP" in
    mutter-wayland) wl_press super+h ;;
    kwin-wayland) wl_press super+Next ;;
esac
wl_wait_match "wl_keyboard${WL_AT}[0-9]+[.]leave[(][0-9]+, ${dialog_surface}[)]" "$from" >/dev/null

# Alt+Tab brings the game back: the dialog has the keyboard again and is shown where it was,
# above the main window.
from=$(wl_lines)
wl_press alt+Tab
output_shows() {
    wl_shot "$XV_TMP/output.png"
    board=$(wl_find_run "$XV_TMP/output.png" "128,128,128" 500)
    at=$(wl_find_bar "$XV_TMP/output.png" "$WL_CAPTION_COLOURS" "$bar")
    shown="shown: ${board:+the main window }${at:+the winner dialog at $at}"
}
back() {
    local keyboard=0
    output_shows
    dialog_has_keyboard && keyboard=1
    XV_SEEN="$shown; $XV_SEEN"
    [ -n "$board" ] && [ "$at" = "$want" ] && [ "$keyboard" = 1 ]
}
xv_wait_until "$XV_WAIT" "the winner dialog above the main window, its caption at $want, with the keyboard, after it was minimised and Alt+Tab pressed" back
xv_settled_shot "$WL_OUTPUT" "$XV_TMP/back.png"
at=$(wl_find_bar "$XV_TMP/back.png" "$WL_CAPTION_COLOURS" "$bar")
[ "$at" = "$want" ] ||
    xv_fail "after the dialog was minimised and Alt+Tab pressed the winner dialog is not above the main window: its caption is not at $want (found: '${at:-none}')"
xv_pass "the winner dialog stayed above the main window, with the keyboard, after minimise and Alt+Tab"
