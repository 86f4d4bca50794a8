#!/usr/bin/env bash
# players.dat is a FIFO nobody writes to: start-up asks nothing (it exists), and a game start
# or the records panel gives the error report at once instead of freezing the game.
# desktops: none
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_init "$@"

dir=$(xv_play_dir)
mkfifo "$dir/players.dat"
xv_launch "$dir"
xv_wait_window "Velmora v1.0"
main=$XV_WINDOW

for key in Return h; do
    xv_key "$main" "$key"
    xv_wait_window "Velmora"
    box=$XV_WINDOW
    xv_focus "$box"
    xdotool key Return
    xv_wait_gone "$box"
    # Esc ends the game set up by Enter; after H there is nothing to end.
    xv_key "$main" Escape
done
xv_game_alive || xv_fail "the game ended"
[ -p "$dir/players.dat" ] || xv_fail "players.dat is no longer a FIFO"
assert_eq "players.dat" "$(ls -A "$dir")" "files in the play folder"
xv_pass "FIFO at players.dat: Enter and H give the error report at once"
