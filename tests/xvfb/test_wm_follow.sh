#!/usr/bin/env bash
# The game follows the window manager while it runs. Under each manager the main window has the
# focus; the manager is killed mid-run, leaving the display without a manager: the main window keeps
# (or takes) the X input focus, the winner dialog opened afterwards takes it and a name typed on
# the keyboard goes into it, and once it is closed the focus is back on the main window, where
# the next Return starts a game. A new instance of the manager then takes the display over, and
# the game leaves the focus to it: the dialog opened under it gets the focus from the manager.
# Last the manager dies and comes back while that dialog is open: the dialog has the keyboard
# again once the new manager has chosen its active window, and the name typed is saved. Another
# program's window is open all along. Two cases: the main window as it opens ("plain"), and kept
# above the others ("above", _NET_WM_STATE_ABOVE as the manager's window menu sets it): there a
# new xfwm4 made the other program active and the name went to it (before this).
# desktops: openbox xfwm4 mutter kwin
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_each_wm "$@"
xv_each_case WM_FOLLOW_CASE "plain above" "$@"
xv_init "$@"
report=()
xv_pointer 5 5 # off every window the game opens
xv_other_window
dir=$(xv_play_dir)
xv_write_records "$dir" "31=-1" "32=Прежний"
xv_launch_main "$dir"
main=$XV_WINDOW
if [ "$WM_FOLLOW_CASE" = above ]; then
    wmctrl -i -r "$main" -b add,above || xv_fail "wmctrl could not keep the main window above"
    main_above() { [[ "$(xv_prop "$main" _NET_WM_STATE)" == *_NET_WM_STATE_ABOVE* ]]; }
    xv_wait_until "$XV_WAIT" "$XV_WM to keep the main window above" main_above
fi

# No live window named by _NET_SUPPORTING_WM_CHECK: no manager.
no_manager() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')
    [ -z "$check" ] || ! xwininfo -id "$check" >/dev/null 2>&1
}
# The manager dies: the game is on a bare display now. The active window it named goes with it
# (a new manager names its own).
kill_manager() {
    kill -- "-$XV_WM_PID"
    xv_reap "$XV_WM_PID" || true
    XV_WM_PID=""
    xv_wait_until "$XV_WAIT" "$XV_WM's check window to go" no_manager
    xprop -root -remove _NET_ACTIVE_WINDOW
}
kill_manager
xv_wait_focus "$main"
report+=("manager gone: focus on the main window")

xv_open_winner_dialog "$main"
dialog=$XV_WINDOW
xv_wait_focus "$dialog"
xv_press ctrl+a K i m Return
xv_wait_gone "$dialog"
saved_kim() { [ "$(xv_records_line "$dir" 32)" = Kim ]; }
xv_wait_until "$XV_WAIT" "the name Kim saved on line 32" saved_kim
assert_eq "Kim" "$(xv_records_line "$dir" 32)" "the name typed into the dialog opened without a manager"
xv_wait_focus "$main"
report+=("winner dialog without a manager: focus on it, the typed name saved, focus back on the main window")
xv_press Return
xv_wait_link "$main" hidden
xv_press Escape
xv_wait_link "$main" shown
report+=("Return and Esc typed on the keyboard started and stopped a game")

# A new manager takes the display over; the dialog it maps gets the focus from it.
xv_start_wm "$XV_WM"
# The new manager has the display once it has framed the windows already there; the game has
# seen it come by then (the root's properties change before the main window is reparented).
xv_wait_until "$XV_WAIT" "the new $XV_WM to frame the main window" xv_framed "$main"
# A record any score beats, then a game started and stopped with the keys sent to the main
# window: the winner dialog opens; sets dialog. Poison is still off from the first game.
open_dialog() {
    xv_write_records "$dir" "31=-1" "32=Прежний"
    xv_key "$main" Return
    xv_wait_link "$main" hidden
    xv_key "$main" Escape
    xv_wait_window "Победитель!"
    dialog=$XV_WINDOW
}
open_dialog
xv_wait_until "$XV_WAIT" "the dialog opened under the new $XV_WM to be framed" xv_framed "$dialog"
xv_wait_focus "$dialog"
xv_press ctrl+a A n n Return
xv_wait_gone "$dialog"
xv_wait_records_line "$dir" 32 Ann "the name typed into the dialog the new $XV_WM framed (line 32)"
report+=("new $XV_WM: the dialog framed and focused")

# The manager dies and comes back while the dialog is open.
open_dialog
xv_wait_until "$XV_WAIT" "the dialog opened under the new $XV_WM to get the X focus" xv_has_focus "$dialog"
kill_manager
xv_wait_until "$XV_WAIT" "the dialog to keep the X focus once $XV_WM is gone" xv_has_focus "$dialog"
xv_start_wm "$XV_WM"
xv_wait_until "$XV_WAIT" "the new $XV_WM to frame the main window" xv_framed "$main"
xv_wait_until "$XV_WAIT" "the new $XV_WM to frame the dialog" xv_framed "$dialog"
# True once the new manager has named its active window and it is the dialog, which holds the
# X focus.
dialog_active() {
    local active focus
    active=$(xprop -root -notype _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# \(0x[0-9a-fA-F]*\).*/\1/p')
    focus=$(xv_x_focus)
    XV_SEEN="active window ${active:-unset} (the dialog is $(printf '0x%x' "$dialog"), the other program's $(printf '0x%x' "$XV_OTHER")), the X focus on $focus"
    [ -n "$active" ] && [ "$((active))" = "$((dialog))" ] && [ "$focus" = "$((dialog))" ]
}
xv_wait_until "$XV_WAIT" "the dialog to be the new $XV_WM's active window, with the X focus" dialog_active
xv_press ctrl+a Z e d Return
xv_wait_gone "$dialog"
xv_wait_records_line "$dir" 32 Zed "the name typed into the dialog open across the restart (line 32)"
report+=("$XV_WM died and came back with the dialog open: the dialog active, the typed name saved")

printf '%s\n' "${report[@]}"
xv_pass "the game followed $XV_WM's death and a new $XV_WM (main window $WM_FOLLOW_CASE)"
