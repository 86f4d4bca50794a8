#!/usr/bin/env bash
# On GNOME's and KDE's Wayland (mutter, KWin) the winner dialog stays above the main window when
# the player minimises the game and brings it back with Alt+Tab: the dialog the game waits on is
# never hidden behind it. The dialog is first dragged by its caption over the middle of the board
# (mutter 43 puts it in a corner of the screen, away from the main window; mutter 48 keeps it
# centred on the main window, and the drag moves both), so that a main window above it would
# cover it. The minimise is the compositor's own shortcut (mutter Super+H, KWin Meta+PgDown), on
# the window that has the keyboard: the dialog. Mutter 48 does not minimise a modal dialog (see
# below): there the player switches to another window instead and comes back with the same
# Alt+Tab, which raises the main window as after a minimise. The main window's caption is the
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
# the dialog), then a tap of Shift, which ends the wait: the keyboard leaving the dialog before
# the Shift is the minimise, the Shift reaching the dialog is the compositor's refusal (the
# compositor takes the keys in the order the X server gave them). Mutter 43 and KWin minimise the
# dialog alone (it is a window of its own to them, the main window its parent) and give the
# keyboard to the main window, which the game hands on to the dialog: KWin shows the dialog again
# at once; mutter 43 refuses that activation as it does after a click on the main window
# (test_wayland_modal_keyboard), and the dialog stays minimised until Alt+Tab. Mutter 48 refuses:
# Qt 6.8 tells a compositor that offers xdg-dialog-v1 that the dialog is modal, and mutter then
# makes it a modal dialog attached to the main window (GNOME's choice), which it never minimises
# on its own (neither by its shortcut nor at the client's request) and which keeps the keyboard
# when the main window is activated. There the player leaves the game for another program
# (weston-simple-shm, a window that mutter gives the keyboard as it opens), and Alt+Tab brings
# the game back as after a minimise: mutter's Alt+Tab lists the main window, not the dialog, and
# raises it.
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
wl_press shift
away="it was minimised"
leave="wl_keyboard${WL_AT}[0-9]+[.]leave[(][0-9]+, ${dialog_surface}[)]"
at=$(wl_wait_match "$leave|wl_keyboard${WL_AT}[0-9]+[.]key[(][0-9]+, [0-9]+, 42, 0[)]" "$from")
if ! sed -n "${at}p" "$XV_GAME_LOG" | grep -qE "$leave"; then
    # The dialog the compositor was told is modal: an xdg_dialog_v1 of its toplevel, set modal.
    modal=$(grep -F -- "get_xdg_dialog(new id " "$XV_GAME_LOG" | grep -F -- ", $dialog)" | tail -n1 |
        sed -n "s/.*get_xdg_dialog(new id \(xdg_dialog_v1${WL_AT}[0-9]*\),.*/\1/p")
    if [ -z "$modal" ] || [ "$(wl_count "-> $modal.set_modal()")" -eq 0 ]; then
        xv_fail "$XV_DESKTOP left the winner dialog shown and with the keyboard after its minimise shortcut, and the game had not told it the dialog is modal (xdg_dialog_v1.set_modal)"
    fi
    xv_log "$XV_DESKTOP kept the modal winner dialog shown after its minimise shortcut; the player switches to another window"
    away="the player switched to another window"
    command -v weston-simple-shm >/dev/null 2>&1 ||
        xv_fail "'weston-simple-shm' is not installed (scripts/setup test installs weston)"
    from=$(wl_lines)
    env XDG_RUNTIME_DIR="$XV_TMP/xdg-runtime" WAYLAND_DISPLAY="$WL_SOCKET" WAYLAND_DEBUG=1 \
        weston-simple-shm >"$XV_TMP/other.log" 2>&1 &
    XV_OTHER_PIDS+=($!)
fi
wl_wait_match "$leave" "$from" >/dev/null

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
xv_wait_until "$XV_WAIT" "the winner dialog above the main window, its caption at $want, with the keyboard, after $away and Alt+Tab was pressed" back
xv_settled_shot "$WL_OUTPUT" "$XV_TMP/back.png"
at=$(wl_find_bar "$XV_TMP/back.png" "$WL_CAPTION_COLOURS" "$bar")
[ "$at" = "$want" ] ||
    xv_fail "after $away and Alt+Tab was pressed the winner dialog is not above the main window: its caption is not at $want (found: '${at:-none}')"
xv_pass "the winner dialog stayed above the main window, with the keyboard, after $away and Alt+Tab"
