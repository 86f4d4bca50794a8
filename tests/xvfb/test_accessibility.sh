#!/usr/bin/env bash
# What a screen reader meets, read over AT-SPI from the running game, bare and under each X11
# window manager:
# the main window is a frame; the spin box tells its value, its limits 1 to 10 and its step 1;
# after H hides the records panel that had the focus, the window has it; the winner dialog's
# name field has a name, and a pasted name keeps only what the records file can hold, as it is
# then saved.
# desktops: none openbox xfwm4 mutter kwin
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/atspi.sh"
xv_each_wm "$@"
xv_init "$@"
at_start

dir=$(xv_play_dir)
xv_write_records "$dir" "31=-1" # any score beats the record without poison
xv_launch_main "$dir"
main=$XV_WINDOW
tree="$XV_TMP/atspi-last.json"
checkbox='"отрава" через каждые'
spin="Отрава через каждые N ходов"

# Prints the objects of the last dump that have the focus, as "role 'name'".
focused_objects() {
    jq -r 'select(.states | index("focused")) | "\(.role) '"'"'\(.name)'"'"'"' "$tree" | paste -sd, - | sed 's/,/, /g'
}

# True once the name field holds something other than the name the dialog opened with.
name_changed() {
    at_dump "$tree" && at_find "$tree" text "Имя игрока" || return 1
    XV_SEEN="it holds '$AT_TEXT'"
    [ "$AT_TEXT" != "неизвестен" ]
}

# --- the window as it opens
at_wait_state "the check box has the focus at first" "check box" "$checkbox" focused
at_find "$tree" frame "Velmora v1.0" ||
    xv_fail "the main window is no frame: $(jq -r 'select(.depth == 0) | "\(.role) '"'"'\(.name)'"'"'"' "$tree" | paste -sd, -)"
at_find "$tree" "spin box" "$spin" || xv_fail "no spin box '$spin'"
assert_eq "current=5 minimum=1 maximum=10 step=1" "$AT_VALUE" "the spin box's value"
values=$AT_VALUE

# --- H hides the records panel that has the focus: the window holds it
xv_key "$main" h
xv_wait_panel "$main" shown
xv_click "$main" 250 300
at_wait_state "the panel has the focus after a click" text "Лучшие результаты" focused
xv_key "$main" h
xv_wait_panel "$main" hidden
at_wait_state "the window has the focus after H" frame "Velmora v1.0" focused
[[ ",$AT_STATES," == *,focusable,* ]] || xv_fail "the focused window is not focusable: $AT_STATES"
assert_eq "frame 'Velmora v1.0'" "$(focused_objects)" "what has the focus after H"
after_h="$(focused_objects)"

# --- a click on the spin box's up arrow steps the value to 6 and focuses the box
xv_click "$main" 459 12
at_wait_state "the spin box has the focus after a click" "spin box" "$spin" focused
assert_eq "current=6 minimum=1 maximum=10 step=1" "$AT_VALUE" "the spin box's value after a step"
assert_eq "6" "$AT_TEXT" "the spin box's text after a step"

# --- the winner dialog: its name field is named; a pasted name keeps what the file holds
xv_open_winner_dialog "$main"
dialog=$XV_WINDOW
at_wait_state "the name field has the focus in the winner dialog" text "Имя игрока" focused
assert_eq "неизвестен" "$AT_TEXT" "the name field's text as the dialog opens"
xv_paste "$dialog" "Вася中文😀é"
xv_wait_until "$XV_WAIT" "the name field to take the pasted name" name_changed
assert_eq "Вася" "$AT_TEXT" "the name field's text after the paste"
xv_key "$dialog" Return
xv_wait_gone "$dialog"
xv_wait_records_line "$dir" 31 0 "the record's score (line 31)"
assert_eq "c2e0f1ff" "$(sed -n '33p' "$dir/players.dat" | tr -d '\r\n' | od -An -tx1 | tr -d ' \n')" \
    "the saved name's bytes"

xv_pass "frame; spin box $values; after H: $after_h; pasted name saved as Вася"
