#!/usr/bin/env bash
# A key pressed with Super (Meta) held belongs to the desktop, not to the game: on KDE's Wayland
# and on weston (both hand Super+H, which they have no shortcut for, to the window with the
# keyboard) Super+H neither toggles the records panel nor types into the winner dialog's name.
# Plain H still toggles the panel, and the name typed around Super+H is saved as typed (before
# this, Super+H toggled the panel like H, and the dialog saved "Kimh"). Two cases, one run each
# (SUPER_CASE names one): the panel, the dialog.
# mutter-wayland is left out: Super+H is its own minimise shortcut there, the game never sees it.
# desktops: weston kwin-wayland
# shellcheck source-path=SCRIPTDIR
# shellcheck disable=SC2317 # conditions are called through xv_wait_until
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wayland.sh"
xv_each_case SUPER_CASE "panel dialog" "$@"
xv_init "$@"
# shellcheck disable=SC2119 # the X server's own keyboard layout
wl_start_compositor

wl_launch_beatable
dir=$WL_DIR main_surface=$WL_SURFACE mx=$WL_MX my=$WL_MY

# The grid pixels where the records panel opens: the panel covers them.
panel_grid() {
    xv_count_colour "$1" "128,128,128" $((mx + 146)) $((my + 154)) 205 189
}
# The presses of H (evdev 35) after line FROM, each as "LINE DEPRESSED": the line of the key
# event and the modifiers held then (the last wl_keyboard.modifiers before it; Super is 64).
h_presses() {
    awk -v from="$1" -v keyboard="wl_keyboard${WL_AT}[0-9]+[.]" '
        $0 ~ keyboard "modifiers[(]" { split($0, m, /[(,]/); mods = m[3] + 0 }
        NR > from && $0 ~ keyboard "key[(][0-9]+, [0-9]+, 35, 1[)]" { print NR, mods }' "$XV_GAME_LOG"
}
# Succeeds once the game has got a press of H with no modifier held (after line FROM); sets PLAIN
# to its line.
plain_h() {
    PLAIN=$(h_presses "$1" | awk '$2 == 0 { print $1; exit }')
    [ -n "$PLAIN" ]
}

if [ "$SUPER_CASE" = panel ]; then
wl_shot "$XV_TMP/before.png"
before=$(panel_grid "$XV_TMP/before.png")
[ "$before" -gt 2000 ] || xv_fail "only $before grid pixels where the panel opens, before any key"

# Super+H, then H: only H counts, so the panel ends up shown.
from=$(wl_lines)
wl_press super+h h
xv_wait_until "$XV_WAIT" "a plain H after Super+H and H" plain_h "$from"
super=$(h_presses "$from" | awk 'int($2 / 64) % 2 { n++ } END { print n + 0 }')
# The panel as the game drew it after that H: a frame committed since, then a settled picture.
wl_wait_line "-> $main_surface.commit()" "$PLAIN" >/dev/null
xv_settled_shot "$WL_OUTPUT" "$XV_TMP/after.png"
after=$(panel_grid "$XV_TMP/after.png")
[ "$after" -lt 50 ] ||
    xv_fail "Super+H then H left the records panel closed ($after of $before grid pixels shown): Super+H reached the game as H (the game got $super press(es) of H with Super held)"
xv_pass "Super+H then H: the panel is open ($super press of H with Super held reached the game and was left alone)"
fi

# The winner dialog, and a name typed with Super+H in it.
from=$(wl_lines)
wl_press Return Escape
wl_wait_ready "Победитель!" "$from"
dialog=$WL_TOPLEVEL
from=$(wl_lines)
wl_press ctrl+a K i m super+h Return
wl_wait_closed "$dialog" "$from"
saved() { [ -n "$(xv_records_line "$dir" 14)" ] && [ "$(xv_records_line "$dir" 14)" != Прежний ]; }
xv_wait_until "$XV_WAIT" "players.dat to get a new holder on line 14 after the winner dialog closed" saved
assert_eq Kim "$(xv_records_line "$dir" 14)" "the name typed as K i m Super+H into the winner dialog, saved on line 14"
xv_pass "K i m Super+H typed into the winner dialog saved as Kim"
