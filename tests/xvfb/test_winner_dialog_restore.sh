#!/usr/bin/env bash
# The winner dialog keeps the player's place in it across a minimise, under openbox, xfwm4,
# mutter and KWin: a record's dialog is closed with a click on OK, so the next record's dialog
# opens with the focus on OK; the player tabs to the name field and minimises the dialog, which
# the game turns back at once (the dialog stays in sight until it is answered), types "zz" and
# Enter: "zz" is saved (before this the focus went back to OK when the dialog came back, the
# typing was lost and Enter saved the old name). Where the window manager offers no minimise on
# the dialog (mutter and xfwm4 honour its hints) the main window is minimised instead, taking
# the dialog with it; the game brings both back.
# desktops: openbox xfwm4 mutter kwin
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_each_wm "$@"
xv_init "$@"
[ -n "$XV_WM" ] || xv_fail "this test needs a window manager to minimise the dialog"

dir=$(xv_play_dir)
# Records of -1 for play without poison (lines 31, 32) and with poison every 5 moves (13, 14):
# a game stopped at once (score 0) beats either.
xv_write_records "$dir" "31=-1" "32=Прежний" "13=-1" "14=Старый"
xv_launch_main "$dir"
main=$XV_WINDOW

# The first record (poison unticked): its dialog closed with a click on OK, the holder kept.
xv_open_winner_dialog "$main"
dialog=$XV_WINDOW
xv_wait_settled "$dialog" active
xv_wait_focus "$dialog"
xv_click "$dialog" 69 52 # OK
xv_wait_gone "$dialog"
xv_wait_records_line "$dir" 31 0 "the first record's score (line 31)"
assert_eq Прежний "$(xv_records_line "$dir" 32)" "the holder of the first record, confirmed with OK"

# The second record (poison ticked again): Tab from OK to the name field, minimise, restore.
xv_activate "$main"
xv_open_winner_dialog "$main"
dialog=$XV_WINDOW
xv_wait_settled "$dialog" active
xv_wait_focus "$dialog"
xv_key "$dialog" Tab
# Every property change of the dialog, from now on.
spy="$XV_TMP/dialog-properties.log"
xv_watch_properties "$dialog" "$spy"
# A window manager that honours the dialog's hints (no minimise function: mutter, xfwm4) offers
# no minimise on it: there the player minimises the main window, and the dialog goes with it.
if xv_prop "$dialog" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MINIMIZE; then
    minimised=dialog
    xdotool windowminimize "$dialog" 2>"$XV_TMP/xdotool.log" || xv_fail "xdotool could not minimise the dialog"
else
    minimised="main window"
    xdotool windowminimize "$main" 2>"$XV_TMP/xdotool.log" || xv_fail "xdotool could not minimise the main window"
fi
dialog_state_changed() { grep -q '(WM_STATE)' "$spy"; }
xv_wait_until "$XV_WAIT" "the manager to change the dialog's WM_STATE (the $minimised minimised)" dialog_state_changed
# Back in sight: the dialog and its main window shown, the dialog with the X focus.
back() {
    ! dk_iconic "$dialog" && ! xv_hidden "$dialog" && ! xv_hidden "$main" && xv_has_focus "$dialog"
}
xv_wait_until "$XV_WAIT" "the game to bring the dialog back with the X focus" back
xv_type "$dialog" zz
xv_key "$dialog" Return
xv_wait_gone "$dialog"
xv_wait_records_line "$dir" 13 0 "the second record's score (line 13)"
assert_eq zz "$(xv_records_line "$dir" 14)" "the name typed after Tab, minimise and restore, saved on line 14"
xv_pass "Tab to the name, minimise ($minimised) turned back, zz and Enter saved zz"
