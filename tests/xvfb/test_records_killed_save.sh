#!/usr/bin/env bash
# The game killed (SIGKILL) while it saves, after the new text has been started and before it
# is in place: players.dat stays as it was and nothing is left beside it in the play folder.
# desktops: none
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_init "$@"

dir=$(xv_play_dir)
xv_write_records "$dir" "31=-1" "32=Прежний"
# A 34th line of 64 MiB, which the game keeps, makes the save long enough to be caught.
head -c 67108864 /dev/zero | tr '\0' 'z' >>"$dir/players.dat"
printf '\r\n' >>"$dir/players.dat"
cp "$dir/players.dat" "$XV_TMP/players.before"

xv_launch "$dir"
xv_wait_window "Velmora v1.0" 60
main=$XV_WINDOW
# No poison: the record of -1 on line 31 beats any score.
xv_open_winner_dialog "$main" 60
winner=$XV_WINDOW
# The files the game holds open before the save: counted before the press, since on a loaded
# machine the game may have opened the new text before the test looked.
fds=(/proc/"$XV_GAME_PID"/fd/*)
known=${#fds[@]}
# The press starts the save at once, and the game is busy with it for a while; xdotool may
# then report a failure for the release, which does not matter here.
xdotool key --window "$winner" Return 2>/dev/null || true

# Waits for the game to hold a file of the play folder open other than players.dat itself:
# the new text on its way (an unnamed file shows as "<folder>/#<inode> (deleted)"). The count
# of open files is watched without starting a process, so even a short save is seen.
caught=""
tries=0
# True once the game holds such a file open, and then killed; every 1000 tries also checks
# that the dialog is still open (the save not over).
save_caught() {
    local open
    fds=(/proc/"$XV_GAME_PID"/fd/*)
    if [ "${#fds[@]}" -gt "$known" ]; then
        open=$(find "/proc/$XV_GAME_PID/fd" -mindepth 1 -lname "$dir/*" ! -lname "$dir/players.dat" \
            -printf '%l\n' 2>/dev/null | head -n1 || true)
        if [ -n "$open" ]; then
            kill -KILL "$XV_GAME_PID"
            caught=$open
            return 0
        fi
    fi
    tries=$((tries + 1))
    if ((tries % 1000 == 0)); then
        xv_window_hidden "$winner" && xv_fail "the save ended before it could be caught"
    fi
    return 1
}
# Tried again at once (XV_POLL=0), so that even a short save is seen.
XV_POLL=0 xv_wait_until $((XV_WAIT * 2)) "the game's save to hold a new file open" save_caught
wait "$XV_GAME_PID" 2>/dev/null || true
XV_GAME_PID=""
xv_log "killed while writing $caught"

assert_eq "players.dat" "$(ls -A "$dir")" "files in the play folder after the kill"
cmp -s "$XV_TMP/players.before" "$dir/players.dat" || xv_fail "players.dat changed by the killed save"
xv_check_game_log
xv_pass "killed during the save ($caught): old players.dat whole, nothing left behind"
