#!/usr/bin/env bash
# The game with a screen reader beside it (Orca, which speaks through speech-dispatcher into a
# null sound device), bare and under each X11 window manager, heard from Orca's log:
# as the window is activated, the check box that has the focus tells the game's keys, once; flat
# review says each caption once ("Жизни: 0"); H showing and hiding the records panel is told;
# Tab reaches the panel, and Down reads it row by row, each row's text as the panel shows it, with
# no caret drawn; a game's start and the snake eating food are told once each ("Жизни: 1, Рекорд: 99, Владелец рекорда: Лев",
# "Собрано: 1"), and the ticks between them tell nothing.
# desktops: none openbox xfwm4 mutter kwin
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/atspi.sh"
source "$(dirname "${BASH_SOURCE[0]}")/orca.sh"
xv_each_wm "$@"
xv_init "$@"
at_start
or_start

# Eleven records, each row its own; the one without poison (line 31) beats any game here, so
# that Esc ends a game without the winner dialog.
names=(Аня Борис Вера Глеб Дина Егор Жанна Зоя Иван Катя Лев)
records=()
rows=()
for ((k = 1; k <= 11; k++)); do
    score=$((10 + k))
    [ "$k" -lt 11 ] || score=99
    records+=("$((3 * k - 2))=$score" "$((3 * k - 1))=${names[k - 1]}")
    label=$k
    [ "$k" -lt 11 ] || label="нет"
    rows+=("$label  /  $score  /  ${names[k - 1]}")
done
dir=$(xv_play_dir)
xv_write_records "$dir" "${records[@]}"
or_mark
xv_launch_main "$dir"
main=$XV_WINDOW

# --- the window as it is activated: the check box that has the focus, then its description, the
# keys, which nothing else says
or_wait_said "the focus on the check box" "check box"
or_wait_said_after "the check box's description" "check box" "Enter — начать игру"
keys=$OR_SAID
told=$(or_said_since_mark | grep -c -F "Enter — начать игру")
assert_eq 1 "$told" "the utterances telling the keys at the activation"

# --- flat review: the line of the check box, then the line above it, each caption once
or_mark
xv_press KP_Up
or_wait_said "flat review of the check box's line" "ходов"
line2=$OR_SAID
or_mark
xv_press KP_Home
or_wait_said "flat review of the line above" "Жизни:"
line1=$OR_SAID
for caption in "Собрано:" "Жизни:" "Рекорд:"; do
    [[ "$line1 $line2" != *"$caption $caption"* ]] || xv_fail "flat review says '$caption' twice: '$line1' / '$line2'"
done
[[ "$line2" == *"Собрано: 0 неизвестен"* ]] || xv_fail "flat review of the second line: '$line2'"
[[ "$line1" == *"Жизни: 0 "* && "$line1" == *"Рекорд: 0"* ]] || xv_fail "flat review of the first line: '$line1'"

# --- H shows the records panel, and Orca says so
or_mark
xv_key "$main" h
xv_wait_panel "$main" shown
or_wait_told "H showing the panel" "Лучшие результаты показаны"
shown=$OR_TOLD

# --- Tab, Tab: from the check box past the spin box to the panel, whose first row is read
or_mark
xv_key "$main" Tab
or_wait_said "Tab to the spin box" "spin button"
or_mark
xv_key "$main" Tab
or_wait_said "Tab to the panel: its name and its first row" "ЛУЧШИЕ РЕЗУЛЬТАТЫ"
before=$(xv_area_digest "$main" 144 152 209 193)

# --- Down, row by row: each row as the panel shows it (an empty one is "blank")
expected=('"отрава" на ... ходу / результат / игрок' blank "${rows[@]}")
for row in "${expected[@]}"; do
    or_mark
    xv_key "$main" Down
    or_wait_utterance "Down in the panel" "$row"
done
# No caret is drawn: the panel looks as it did with the caret on its first row.
assert_eq "$before" "$(xv_area_digest "$main" 144 152 209 193)" "the panel's pixels after 13 Downs"

# --- H hides the panel
or_mark
xv_key "$main" h
xv_wait_panel "$main" hidden
or_wait_told "H hiding the panel" "Лучшие результаты скрыты"

# --- a game without poison: its start is told once, lives and the record together
xv_click "$main" 280 16
or_mark
xv_key "$main" Return
xv_wait_link "$main" hidden
or_wait_told "the game's start" "Жизни: 1"
start=$OR_TOLD
assert_eq "Жизни: 1, Рекорд: 99, Владелец рекорда: Лев" "$start" "what the start is told as"

# --- the snake is steered to the food; eating it is told
# Sets CELLS to "HEAD_COLUMN HEAD_ROW FOOD_COLUMN FOOD_ROW" from one grab of the board, each -1
# when the board shows none: one inner pixel of each cell (-sample keeps one pixel a cell).
board_cells() {
    local shot="$XV_TMP/board.png" file="$XV_TMP/board.rgb"
    rm -f "$shot" "$file"
    "$XV_IMPORT" -window "$main" -crop 500x400+4+36 +repage "$shot" 2>"$XV_TMP/import.log" ||
        xv_fail "cannot grab the board: $(head -n1 "$XV_TMP/import.log")"
    "$XV_CONVERT" "$shot" -sample '25x20!' -depth 8 "rgb:$file" 2>"$XV_TMP/convert.log" ||
        xv_fail "cannot read the board: $(head -n1 "$XV_TMP/convert.log")"
    CELLS=$(od -An -v -tu1 -w3 "$file" |
        awk 'BEGIN { hc = hr = fc = fr = -1 }
             $1 == 0 && $2 == 255 && $3 == 0 { hc = (NR - 1) % 25; hr = int((NR - 1) / 25) }
             $1 == 0 && $2 == 0 && $3 == 255 { fc = (NR - 1) % 25; fr = int((NR - 1) / 25) }
             END { print hc, hr, fc, fr }')
}

# One look for the steering wait: true once Orca has said the new score. Otherwise turns the
# one-cell snake (it may reverse freely) towards the food: first along the food's other axis,
# then straight into it, so that only the first turn is a matter of time, and that one away from
# a wall (food on the top or bottom row is reached along its row last). Food in a corner cannot
# be reached so: that game is stopped and another started.
pressed=""
restarts=0
# Stops the game with Esc. The snake may run into a wall before Esc comes (after the food the
# ticks are shorter, and every core may be busy): the game-over box ("Velmora") is then answered.
game_stopped() {
    local box=""
    xv_link_is "$main" shown && return 0
    XV_WINDOW=""
    if XV_WAIT_LAST=0 xv_window_titled Velmora '^Velmora$'; then
        box=$XV_WINDOW
        xv_key "$box" Return
    fi
    XV_SEEN="the records link hidden${box:+, the game-over box answered}"
    return 1
}
stop_game() {
    xv_key "$main" Escape
    xv_wait_until "$XV_WAIT" "the game to stop (the records link shown)" game_stopped
}
steer() {
    local hc hr fc fr want=""
    or_has_told "Собрано:" && return 0
    board_cells
    read -r hc hr fc fr <<<"$CELLS"
    XV_SEEN="head ($hc, $hr), food ($fc, $fr); $(or_said_since_mark | tail -n 2 | paste -sd'|' -)"
    [ "$hc" -ge 0 ] && [ "$fc" -ge 0 ] || return 1
    if { [ "$fc" -eq 0 ] || [ "$fc" -eq 24 ]; } && { [ "$fr" -eq 0 ] || [ "$fr" -eq 19 ]; }; then
        restarts=$((restarts + 1))
        stop_game
        xv_key "$main" Return
        xv_wait_link "$main" hidden
        pressed=""
        return 1
    fi
    if [ "$fr" -eq 0 ] || [ "$fr" -eq 19 ]; then
        if [ "$hc" -ne "$fc" ]; then
            want=$([ "$fc" -gt "$hc" ] && echo Right || echo Left)
        else
            want=$([ "$fr" -gt "$hr" ] && echo Down || echo Up)
        fi
    elif [ "$hr" -ne "$fr" ]; then
        want=$([ "$fr" -gt "$hr" ] && echo Down || echo Up)
    else
        want=$([ "$fc" -gt "$hc" ] && echo Right || echo Left)
    fi
    if [ "$want" != "$pressed" ]; then
        xv_key "$main" "$want"
        pressed=$want
    fi
    return 1
}
XV_POLL=0.05 xv_wait_until "$((3 * XV_WAIT))" "the snake to eat the food and Orca to say the score" steer
eaten=$OR_TOLD
assert_eq "Собрано: 1" "$eaten" "what eating is told as"
# The ticks tell nothing: the start and the food are all the game's notifications.
heard=$(or_told_since_mark | paste -sd'|' -)
[ "$restarts" -gt 0 ] || assert_eq "$start|$eaten" "$heard" "the notifications of the game"

stop_game
xv_pass "keys at activation: '$keys'; flat review: '$line1' / '$line2'; H: '$shown'; 13 rows read" \
    "by Down, no caret drawn; start: '$start'; food: '$eaten'"
