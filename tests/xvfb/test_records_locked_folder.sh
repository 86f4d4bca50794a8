#!/usr/bin/env bash
# A player's own players.dat in a folder the player cannot write to (run as the unprivileged
# user nobody when the test runs as root): a new record is still saved, in place, and the file
# keeps its owner and inode; no other file appears.
# desktops: none
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_init "$@"

dir=$(xv_play_dir)
xv_write_records "$dir" "31=-1" "32=Прежний"
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || xv_fail "'setpriv' is not installed (util-linux)"
    player=65534
    # The play folder stays root's (0755); the file and a home and runtime folder are nobody's.
    chmod 0711 "$XV_TMP"
    chmod 0755 "$dir"
    mkdir -m 0700 "$XV_TMP/home" "$XV_TMP/runtime"
    chown "$player:$player" "$dir/players.dat" "$XV_TMP/home" "$XV_TMP/runtime"
    XV_GAME_ENV=(HOME="$XV_TMP/home" XDG_RUNTIME_DIR="$XV_TMP/runtime")
    XV_GAME_WRAP=(setpriv "--reuid=$player" "--regid=$player" --clear-groups --)
else
    player=$(id -u)
    chmod 0555 "$dir"
fi
inode=$(stat -c %i "$dir/players.dat")
# The player cannot make a file there.
if [ "$(id -u)" -eq 0 ]; then
    ! setpriv "--reuid=$player" "--regid=$player" --clear-groups -- touch "$dir/probe" 2>/dev/null ||
        xv_fail "user $player can create files in the play folder"
fi

xv_launch "$dir"
xv_wait_window "Velmora v1.0"
main=$XV_WINDOW
assert_eq "$player" "$(stat -c %u "/proc/$XV_GAME_PID")" "user the game runs as"

# No poison: the record of -1 on line 31 beats any score.
xv_open_winner_dialog "$main"
winner=$XV_WINDOW
xv_key "$winner" Return
# A failed save would leave the dialog open behind its error report.
xv_wait_gone "$winner"

assert_eq "0" "$(xv_records_line "$dir" 31)" "record score on line 31"
assert_eq "Прежний" "$(xv_records_line "$dir" 32)" "record holder on line 32"
assert_eq 33 "$(iconv -f CP1251 -t UTF-8 "$dir/players.dat" | wc -l)" "number of lines"
assert_eq "$inode" "$(stat -c %i "$dir/players.dat")" "inode of players.dat (written in place)"
assert_eq "$player" "$(stat -c %u "$dir/players.dat")" "owner of players.dat"
assert_eq "players.dat" "$(ls -A "$dir")" "files in the play folder"
[ "$(id -u)" -eq 0 ] || chmod 0755 "$dir"
xv_pass "folder that takes no new file: the record saved in place by user $player"
