#!/usr/bin/env bash
# Focus on a desktop, bare and under each X11 window manager. Between games no control has the
# focus: after switching to another program and back (and after minimising and restoring) the
# arrows and Space reach the game, not the check box or the spin box. Hiding the records panel
# while it has the focus leaves the focus on the window too. During a game, switching away and
# minimising do not stop the ticks, and the keys still steer once the window is back.
# desktops: none openbox xfwm4 mutter kwin
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_each_wm "$@"
xv_init "$@"

dir=$(xv_play_dir)
xv_write_records "$dir" "31=100" # no record to beat without poison: no winner dialog
xv_launch_main "$dir"
main=$XV_WINDOW
xv_other_window
other=$XV_OTHER

# The strip of the poison controls (check box and spin box): it changes when either takes the
# focus (focus frame, selected text) or its value.
strip() {
    rm -f "$XV_TMP/strip.png"
    "$XV_IMPORT" -window "$main" -crop 200x34+268+0 +repage "$XV_TMP/strip.png" 2>"$XV_TMP/import.log" ||
        xv_fail "cannot grab window $main: $(head -n1 "$XV_TMP/import.log")"
    "$XV_CONVERT" "$XV_TMP/strip.png" -depth 8 rgb:- | md5sum | cut -d' ' -f1
}
# The keys of a player who wants to steer: through the real keyboard, to the active window;
# done once the game has dealt with them (H shows and hides the records panel after them).
steer_keys() {
    xv_press --delay 50 Down Down space
    xv_keys_done "$main"
}

# --- between games: the window itself has the focus after a game
xv_key "$main" Return
xv_wait_link "$main" hidden
xv_key "$main" Escape
xv_wait_link "$main" shown
reference=$(strip)

xv_activate "$other"
# Qt counts the window as left only once no focus comes back within 100 ms of its own clock;
# this lets that pass (were it not to, the check below would be weaker, never wrong).
sleep 0.5
xv_activate "$main"
steer_keys
assert_eq "$reference" "$(strip)" "poison controls after switching back and Down, Down, Space"

if [ -n "$XV_WM" ]; then
    xv_minimise "$main"
    xv_activate "$main"
    steer_keys
    assert_eq "$reference" "$(strip)" "poison controls after minimise, restore and Down, Down, Space"
fi

# --- the records panel, clicked into and hidden with H
xv_key "$main" h
xv_wait_panel "$main" shown
xv_click "$main" 250 300
xv_key "$main" h
xv_wait_panel "$main" hidden
steer_keys
assert_eq "$reference" "$(strip)" "poison controls after hiding the focused panel and Down, Down, Space"

# --- during a game, without poison (no poison cell can end it early); the tick of the check
# box must be seen to go
ticked=$(xv_area_digest "$main" 272 8 16 16)
xv_click "$main" 280 16
xv_wait_area_change "$main" 272 8 16 16 "$ticked" "the tick of the check box after a click on it"
xv_key "$main" Return
xv_wait_link "$main" hidden
read -r col0 row0 < <(xv_wait_head "$main" moved -1 -1)
xv_activate "$other"
# The ticks go on while another window is active: the head moves on.
read -r colx rowx < <(xv_wait_head "$main" moved "$col0" "$row0")
xv_activate "$main"
xdotool key Down
# True when the head is below row FROM ("down") or right of column FROM ("right"); sets HEAD.
head_went() {
    local what=$1 from=$2 c r
    read -r c r < <(xv_head_cell "$main")
    HEAD="$c $r"
    XV_SEEN="it is at $c,$r"
    { [ "$what" = down ] && [ "$r" -gt "$from" ]; } || { [ "$what" = right ] && [ "$c" -gt "$from" ]; }
}
# Waits until the head has gone down below row FROM or right of column FROM; sets HEAD.
head_goes() {
    xv_wait_until "$XV_WAIT" "the head to go $1 of $2 after the key" head_went "$1" "$2"
}
head_goes down "$row0"
read -r col1 row1 <<<"$HEAD"
[ "$col1" -gt "$col0" ] || xv_fail "the head did not move on while another window was active ($col0,$row0 -> $col1,$row1)"
[ "$row1" -gt "$row0" ] || xv_fail "Down after switching back did not steer ($col0,$row0 -> $colx,$rowx -> $col1,$row1)"
summary="between games: controls untouched; panel: focus to the window; game: $col0,$row0 -> $col1,$row1"

if [ -n "$XV_WM" ]; then
    xv_minimise "$main"
    # A time the game spends minimised, where it cannot be seen: about three ticks, not a wait.
    sleep 2
    xv_activate "$main"
    read -r col2 row2 < <(xv_head_cell "$main")
    [ "$row2" -gt "$row1" ] || xv_fail "the head did not move on while minimised ($col1,$row1 -> $col2,$row2)"
    xdotool key Right
    head_goes right "$col2"
    read -r col3 row3 <<<"$HEAD"
    [ "$col3" -gt "$col2" ] || xv_fail "Right after restoring did not steer ($col2,$row2 -> $col3,$row3)"
    summary+=" -> minimised -> $col2,$row2 -> $col3,$row3"
fi
xv_key "$main" Escape
xv_wait_link "$main" shown

xv_pass "under ${XV_WM:-no window manager}: $summary"
