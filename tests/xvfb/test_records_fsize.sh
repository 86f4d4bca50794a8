#!/usr/bin/env bash
# A save that runs into the file-size limit set on the game process itself (prlimit): the game
# ignores SIGXFSZ, reports "Stream write error" over the open winner dialog, and the old
# players.dat stays whole with nothing left beside it.
# desktops: none
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_init "$@"
command -v prlimit >/dev/null || xv_fail "'prlimit' is not installed (util-linux)"

dir=$(xv_play_dir)
xv_write_records "$dir" "31=-1" "32=Прежний"
# A 34th line the game keeps makes the file (and its next save) about 200 kB.
head -c 200000 /dev/zero | tr '\0' 'z' >>"$dir/players.dat"
printf '\r\n' >>"$dir/players.dat"
cp "$dir/players.dat" "$XV_TMP/players.before"
limit=150000

XV_GAME_WRAP=(prlimit "--fsize=$limit" --)
xv_launch "$dir"
xv_wait_window "Velmora v1.0"
main=$XV_WINDOW
assert_eq "$limit" "$(prlimit --pid "$XV_GAME_PID" --fsize --output SOFT --noheadings | tr -d ' ')" \
    "file-size limit of the game process"

# No poison: the record of -1 on line 31 beats any score.
xv_open_winner_dialog "$main"
winner=$XV_WINDOW
xv_key "$winner" Return

# The error report (caption "Velmora"); the game was not killed by the signal.
xv_wait_window "Velmora"
box=$XV_WINDOW
xv_game_alive || xv_fail "the game ended during the save (SIGXFSZ?)"
cmp -s "$XV_TMP/players.before" "$dir/players.dat" || xv_fail "players.dat changed by the failed save"
assert_eq "players.dat" "$(ls -A "$dir")" "files in the play folder"
xwininfo -id "$winner" | grep -q 'Map State: IsViewable' || xv_fail "the winner dialog closed"

xv_key "$box" Return
xv_wait_gone "$box"
xv_game_alive || xv_fail "the game ended after the report"
xwininfo -id "$winner" | grep -q 'Map State: IsViewable' || xv_fail "the winner dialog closed after the report"
xv_pass "save over the file-size limit: game alive, report shown, old players.dat whole"
