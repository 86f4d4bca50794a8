#!/usr/bin/env bash
# A game in the real window: Enter starts it with the head at (240, 180), the head goes one cell
# right on each tick, Pause holds it and a second Pause lets it go on, Esc stops it.
# desktops: none
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_init "$@"

dir=$(xv_play_dir)
xv_write_records "$dir"
xv_launch "$dir"
xv_wait_window "Velmora v1.0"
main=$XV_WINDOW

# No poison, so that nothing can be placed in the head's way.
xv_start_plain_game "$main"

# The start label reads "Стоп" while the game runs and "Пауза" while it is held.
running=$(xv_area_digest "$main" 8 0 57 20)
xv_key "$main" Pause
xv_wait_area_change "$main" 8 0 57 20 "$running" "the start label after Pause"
held=$(xv_head_column "$main" 9)
# A time over which the head may not move (two ticks and more), not a wait.
sleep 1.5
assert_eq "$held" "$(xv_head_column "$main" 9)" "head column 1.5 s into a pause"

xv_key "$main" Pause
# True once the head has left column HELD; sets MOVED to where it is.
head_left() {
    MOVED=$(xv_head_column "$main" 9)
    XV_SEEN="it is in column $MOVED"
    [ "$MOVED" != "$held" ]
}
xv_wait_until "$XV_WAIT" "the head to move on from column $held after the second Pause" head_left
assert_eq "$((held + 1))" "$MOVED" "head column after the second Pause"

xv_key "$main" Escape
xv_wait_link "$main" shown
stopped=$(xv_head_column "$main" 9)
# A time over which the head may not move, not a wait.
sleep 1.5
assert_eq "$stopped" "$(xv_head_column "$main" 9)" "head column 1.5 s after Esc"
xv_game_alive || xv_fail "the game ended"

xv_pass "head moved 12 -> 15 one cell a tick, held during Pause, went on after it, stopped on Esc"
