#!/usr/bin/env bash
# A new record in the real windows: with a record of -1 for play without poison, a game stopped at
# once (score 0) opens the winner dialog; a typed name and Enter save it to lines 31 and 32.
# desktops: none
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_init "$@"

dir=$(xv_play_dir)
xv_write_records "$dir" "31=-1" "32=Прежний"
before=$(iconv -f CP1251 -t UTF-8 "$dir/players.dat" | tr -d '\r')
xv_launch "$dir"
xv_wait_window "Velmora v1.0"
main=$XV_WINDOW

# No poison: the record of -1 on line 31 beats any score.
xv_open_winner_dialog "$main"
winner=$XV_WINDOW
# The name field holds the old holder's name, all selected: pasting replaces it.
xv_paste "$winner" "Вася Пупкин"
xv_key "$winner" Return
xv_wait_gone "$winner"

assert_eq "0" "$(xv_records_line "$dir" 31)" "record score on line 31"
assert_eq "Вася Пупкин" "$(xv_records_line "$dir" 32)" "record holder on line 32"
after=$(iconv -f CP1251 -t UTF-8 "$dir/players.dat" | tr -d '\r')
assert_eq "$(printf '%s\n' "$before" | sed -n '1,31p')" "$(printf '%s\n' "$after" | sed -n '1,31p')" \
    "lines 0 to 30"
assert_eq 33 "$(printf '%s\n' "$after" | wc -l)" "number of lines"

xv_pass "record -1 beaten by 0; dialog answered; lines 31 and 32 hold 0 and the typed name"
