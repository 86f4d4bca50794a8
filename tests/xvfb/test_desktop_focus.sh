#!/usr/bin/env bash
# Focus on a desktop, bare and under openbox and xfwm4. Between games no control has the focus:
# after switching to another program and back (and after minimising and restoring) the
# arrows and Space reach the game, not the check box or the spin box. Hiding the records panel
# while it has the focus leaves the focus on the window too. During a game, switching away and
# minimising do not stop the ticks, and the keys still steer once the window is back.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_each_wm "$@"
xv_init "$@"

dir=$(xv_play_dir)
xv_write_records "$dir" "31=100" # no record to beat without poison: no winner dialog
xv_launch "$dir"
xv_wait_window "Velmora v1.0"
main=$XV_WINDOW
xv_wait_settled "$main"
xv_activate "$main"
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
# The keys of a player who wants to steer: through the real keyboard, to the active window.
steer_keys() {
    xdotool key --delay 50 Down Down space 2>"$XV_TMP/xdotool.log" ||
        xv_fail "xdotool could not press keys: $(head -n1 "$XV_TMP/xdotool.log")"
    sleep 0.3
}
# Pixels of the records panel's text (black) and of the records link (maroon).
panel_text() { xv_shot "$main" "$XV_TMP/panel.png"; xv_count_colour "$XV_TMP/panel.png" "0,0,0" 144 152 209 193; }
link_shown() { xv_shot "$main" "$XV_TMP/link.png"; [ "$(xv_count_colour "$XV_TMP/link.png" "128,0,0" 8 22 57 12)" -gt 0 ]; }

# --- between games: the window itself has the focus after a game
xv_key "$main" Return
sleep 0.3
xv_key "$main" Escape
sleep 0.3
link_shown || xv_fail "the records link is not shown after a game"
reference=$(strip)

xv_activate "$other"
sleep 0.5 # Qt counts the window as left only once no focus comes back within a moment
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
sleep 0.3
[ "$(panel_text)" -gt 0 ] || xv_fail "H did not show the records panel"
xv_click "$main" 250 300
xv_key "$main" h
sleep 0.3
assert_eq 0 "$(panel_text)" "panel text pixels after the second H"
steer_keys
assert_eq "$reference" "$(strip)" "poison controls after hiding the focused panel and Down, Down, Space"

# --- during a game, without poison (no poison cell can end it early); the tick of the check
# box must be seen to go
tick() {
    rm -f "$XV_TMP/tick.png"
    "$XV_IMPORT" -window "$main" -crop 16x16+272+8 +repage "$XV_TMP/tick.png" 2>/dev/null
    "$XV_CONVERT" "$XV_TMP/tick.png" -depth 8 rgb:- | md5sum | cut -d' ' -f1
}
ticked=$(tick)
for ((i = 0; i < 3; i++)); do
    xv_click "$main" 280 16
    sleep 0.3
    [ "$(tick)" != "$ticked" ] && break
done
[ "$(tick)" != "$ticked" ] || xv_fail "a click on the check box did not untick poison mode"
xv_key "$main" Return
sleep 0.3
! link_shown || xv_fail "no game started"
read -r col0 row0 < <(xv_head_cell "$main")
xv_activate "$other"
sleep 0.7
xv_activate "$main"
xdotool key Down
sleep 1.5
read -r col1 row1 < <(xv_head_cell "$main")
[ "$col1" -gt "$col0" ] || xv_fail "the head did not move on while another window was active ($col0,$row0 -> $col1,$row1)"
[ "$row1" -gt "$row0" ] || xv_fail "Down after switching back did not steer ($col0,$row0 -> $col1,$row1)"
summary="between games: controls untouched; panel: focus to the window; game: $col0,$row0 -> $col1,$row1"

if [ -n "$XV_WM" ]; then
    xv_minimise "$main"
    sleep 1.3
    xv_activate "$main"
    read -r col2 row2 < <(xv_head_cell "$main")
    [ "$row2" -gt "$row1" ] || xv_fail "the head did not move on while minimised ($col1,$row1 -> $col2,$row2)"
    xdotool key Right
    sleep 1.3
    read -r col3 row3 < <(xv_head_cell "$main")
    [ "$col3" -gt "$col2" ] || xv_fail "Right after restoring did not steer ($col2,$row2 -> $col3,$row3)"
    summary+=" -> minimised -> $col2,$row2 -> $col3,$row3"
fi
xv_key "$main" Escape
sleep 0.3
link_shown || xv_fail "Esc did not end the game"

xv_pass "under ${XV_WM:-no window manager}: $summary"
