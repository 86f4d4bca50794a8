#!/usr/bin/env bash
# What a screen reader meets, read over AT-SPI from the running game, bare and under openbox:
# the main window is a frame; the spin box tells its value, its limits 1 to 10 and its step 1;
# after H hides the records panel that had the focus, the window has it; the winner dialog's
# name field has a name, and a pasted name keeps only what the records file can hold, as it is
# then saved.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/atspi_a11y.sh"
XV_WMS=${XV_WMS:-none openbox}
xv_each_wm "$@"
xv_init "$@"
xv_atspi_start

dir=$(xv_play_dir)
xv_write_records "$dir" "31=-1" # any score beats the record without poison
xv_launch "$dir"
xv_wait_window "Velmora v1.0"
main=$XV_WINDOW
xv_wait_settled "$main"
xv_activate "$main"
tree="$XV_TMP/atspi/last.txt"
checkbox='"отрава" через каждые'
spin="Отрава через каждые N ходов"

# Prints the objects of the last tree that have the focus, as "role 'name'".
focused_objects() {
    awk -F'\t' '("," $4 ",") ~ /,focused,/ { printf "%s%s '\''%s'\''", sep, $2, $3; sep = ", " }' "$tree"
}

# --- the window as it opens
xv_atspi_wait "the check box has the focus at first" "check box" "$checkbox" focused
xv_atspi_find "$tree" frame "Velmora v1.0" ||
    xv_fail "the main window is no frame: $(awk -F'\t' '$1 == 1 { print $2 " '\''" $3 "'\''" }' "$tree")"
xv_atspi_find "$tree" "spin box" "$spin" || xv_fail "no spin box '$spin'"
assert_eq "current=5 minimum=1 maximum=10 step=1" "${XV_ATSPI[4]}" "the spin box's value"
values="${XV_ATSPI[4]}"

# --- H hides the records panel that has the focus: the window holds it
xv_key "$main" h
xv_wait_panel "$main" shown
xv_click "$main" 250 300
xv_atspi_wait "the panel has the focus after a click" text "Лучшие результаты" focused
xv_key "$main" h
xv_wait_panel "$main" hidden
xv_atspi_wait "the window has the focus after H" frame "Velmora v1.0" focused
[[ ",${XV_ATSPI[3]}," == *,focusable,* ]] || xv_fail "the focused window is not focusable: ${XV_ATSPI[3]}"
assert_eq "frame 'Velmora v1.0'" "$(focused_objects)" "what has the focus after H"
after_h="$(focused_objects)"

# --- a click on the spin box's up arrow steps the value to 6 and focuses the box
xv_click "$main" 459 12
xv_atspi_wait "the spin box has the focus after a click" "spin box" "$spin" focused
assert_eq "current=6 minimum=1 maximum=10 step=1" "${XV_ATSPI[4]}" "the spin box's value after a step"
assert_eq "6" "${XV_ATSPI[5]}" "the spin box's text after a step"

# --- the winner dialog: its name field is named; a pasted name keeps what the file holds
xv_open_winner_dialog "$main"
dialog=$XV_WINDOW
xv_atspi_wait "the name field has the focus in the winner dialog" text "Имя игрока" focused
assert_eq "неизвестен" "${XV_ATSPI[5]}" "the name field's text as the dialog opens"
xv_paste "$dialog" "Вася中文😀é"
for ((i = 0; i < XV_WAIT * 10; i++)); do
    xv_atspi_tree "$tree"
    xv_atspi_find "$tree" text "Имя игрока" && [ "${XV_ATSPI[5]}" != "неизвестен" ] && break
    sleep 0.1
done
assert_eq "Вася" "${XV_ATSPI[5]}" "the name field's text after the paste"
xv_key "$dialog" Return
xv_wait_gone "$dialog"
for ((i = 0; i < XV_WAIT * 10; i++)); do
    [ "$(xv_records_line "$dir" 31)" = -1 ] || break
    sleep 0.1
done
assert_eq "c2e0f1ff" "$(sed -n '33p' "$dir/players.dat" | tr -d '\r\n' | od -An -tx1 | tr -d ' \n')" \
    "the saved name's bytes"

xv_pass "under ${XV_WM:-no window manager}: frame; spin box $values; after H: $after_h; pasted name saved as Вася"
