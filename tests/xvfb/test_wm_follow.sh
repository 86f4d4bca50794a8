#!/usr/bin/env bash
# The game follows the window manager while it runs. Under each manager the main window has the
# focus; the manager is killed mid-run, leaving the display without a manager: the main window keeps
# (or takes) the X input focus, the winner dialog opened afterwards takes it and a name typed on
# the keyboard goes into it, and once it is closed the focus is back on the main window, where
# the next Return starts a game. A new instance of the manager then takes the display over, and
# the game leaves the focus to it: the dialog opened under it gets the focus from the manager.
# desktops: openbox xfwm4 mutter kwin
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_each_wm "$@"
xv_init "$@"
report=()
xv_pointer 5 5 # off every window the game opens
dir=$(xv_play_dir)
xv_write_records "$dir" "31=-1" "32=Прежний"
xv_launch "$dir"
xv_wait_window "Velmora v1.0"
main=$XV_WINDOW
xv_wait_settled "$main"
xv_activate "$main"

# The manager dies: the game is on a bare display now.
kill -- "-$XV_WM_PID"
xv_reap "$XV_WM_PID" || true
XV_WM_PID=""
# No live window named by _NET_SUPPORTING_WM_CHECK: no manager.
no_manager() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')
    [ -z "$check" ] || ! xwininfo -id "$check" >/dev/null 2>&1
}
xv_wait_until "$XV_WAIT" "$XV_WM's check window to go" no_manager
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
xv_write_records "$dir" "31=-1" "32=Прежний"
# Poison is still off from the first game.
xv_key "$main" Return
xv_wait_link "$main" hidden
xv_key "$main" Escape
xv_wait_window "Победитель!"
dialog=$XV_WINDOW
xv_wait_until "$XV_WAIT" "the dialog opened under the new $XV_WM to be framed" xv_framed "$dialog"
xv_wait_focus "$dialog"
xv_press ctrl+a A n n Return
xv_wait_gone "$dialog"
report+=("new $XV_WM: the dialog framed and focused")

printf '%s\n' "${report[@]}"
xv_pass "the game followed $XV_WM's death and a new $XV_WM"
