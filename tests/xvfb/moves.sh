# shellcheck shell=bash
# The game's own screen and files: the records file, the head on the board, the records link
# and panel, the winner dialog, and keys the game has dealt with. Sourced by lib.sh.

# Writes DIR/players.dat: the default record table (tests/fixtures/players.dat, which the unit
# tests check against the game's own), with any LINE=TEXT arguments replacing line LINE (counted
# from 0); Windows-1251, each line followed by CR LF.
xv_write_records() {
    local dir=$1 arg i lines=()
    shift
    if [ $# -eq 0 ]; then
        cp "$XV_FIXTURES/players.dat" "$dir/players.dat" || xv_fail "cannot write players.dat in $dir"
        return 0
    fi
    mapfile -t lines < <(iconv -f CP1251 -t UTF-8 "$XV_FIXTURES/players.dat" | tr -d '\r')
    [ ${#lines[@]} -eq 33 ] || xv_fail "$XV_FIXTURES/players.dat holds ${#lines[@]} lines, not 33"
    for arg in "$@"; do
        i=${arg%%=*}
        lines[i]=${arg#*=}
    done
    printf '%s\r\n' "${lines[@]}" | iconv -f UTF-8 -t CP1251 >"$dir/players.dat" ||
        xv_fail "cannot write players.dat in $dir"
}

# Prints line N (from 0) of DIR/players.dat in UTF-8, without its CR LF.
xv_records_line() {
    local dir=$1 n=$2
    iconv -f CP1251 -t UTF-8 "$dir/players.dat" | sed -n "$((n + 1))p" | tr -d '\r'
}

# True when line N of DIR/players.dat is TEXT.
xv_records_line_is() {
    local got
    got=$(xv_records_line "$1" "$2" 2>/dev/null) || true
    # shellcheck disable=SC2034 # read by xv_wait_until
    XV_SEEN="line $2 is '$got'"
    [ "$got" = "$3" ]
}

# Waits until line N of DIR/players.dat is TEXT (the game has saved it):
#   xv_wait_records_line DIR N TEXT "what it is"
xv_wait_records_line() {
    xv_wait_until "$XV_WAIT" "$4 to be '$3'" xv_records_line_is "$1" "$2" "$3"
}

# Reads the cell centres of one board row from a fresh grab of the main window and prints the
# column (0 .. 24) of the lime head, or -1 when the row holds none. X Y: where the main window's
# client area is in window ID (default 0 0; on Wayland ID is the compositor's output).
xv_head_column() {
    local id=$1 row=$2 x=${3:-0} y=${4:-0} file="$XV_TMP/row.rgb"
    x=$((x + 4))
    y=$((y + 36 + 20 * row + 10))
    rm -f "$file"
    # Straight to raw RGB: a test that follows the head from tick to tick needs the look to be
    # quick, also with every core busy.
    "$XV_IMPORT" -window "$id" -crop "500x1+$x+$y" +repage -depth 8 "rgb:$file" 2>"$XV_TMP/import.log" ||
        xv_fail "cannot grab window $id: $(head -n1 "$XV_TMP/import.log")"
    od -An -v -tu1 -w3 "$file" |
        awk '!found && NR % 20 == 11 && $1 == 0 && $2 == 255 && $3 == 0 { col = int(NR / 20); found = 1 }
             END { print found ? col : -1 }'
}

# Waits until the head has been seen in COUNT columns of board row ROW, each new look that finds
# it in another column than the last noting one (the snake running along the row); leaves the
# columns in XV_COLUMNS:  xv_wait_head_run ID ROW COUNT
xv_wait_head_run() {
    XV_COLUMNS=()
    xv_wait_until "$XV_WAIT" "the head to be seen in $3 columns of row $2" xv_head_run_seen "$@"
}

# One look for xv_wait_head_run.
xv_head_run_seen() {
    local col
    col=$(xv_head_column "$1" "$2")
    if [ "$col" -ge 0 ] && { [ ${#XV_COLUMNS[@]} -eq 0 ] || [ "$col" != "${XV_COLUMNS[-1]}" ]; }; then
        XV_COLUMNS+=("$col")
    fi
    XV_SEEN="columns seen: ${XV_COLUMNS[*]}"
    [ ${#XV_COLUMNS[@]} -ge "$3" ]
}

# Unticks poison (nothing but the wall can end the game then; its check box is at (280, 16) of
# the client area) and starts a game with Enter, then checks that it starts as every game does:
# the head seen in column 12 of row 9, then 13, 14 and 15, one cell a tick.
xv_start_plain_game() {
    local main=$1
    xv_click "$main" 280 16
    xv_key "$main" Return
    xv_wait_head_run "$main" 9 4
    assert_eq "12 13 14 15" "${XV_COLUMNS[*]}" "head columns after the start"
}

# Prints "COLUMN ROW" of the lime head cell on the board of a fresh grab of the main window,
# or "-1 -1" when the board shows none.
xv_head_cell() {
    local id=$1 file="$XV_TMP/head.png" r c pts=() i
    xv_shot "$id" "$file"
    for ((r = 0; r < 20; r++)); do
        for ((c = 0; c < 25; c++)); do
            pts+=("$((4 + 20 * c + 10)),$((36 + 20 * r + 10))")
        done
    done
    xv_pixels "$file" "${pts[@]}"
    for ((i = 0; i < ${#pts[@]}; i++)); do
        if [ "${XV_PIXELS[i]}" = "0,255,0" ]; then
            echo "$((i % 25)) $((i / 25))"
            return 0
        fi
    done
    echo "-1 -1"
}

# One look at the board for xv_wait_head: sets XV_HEAD to the head's cell.
xv_head_is() {
    local id=$1 want=$2 at=$3
    XV_HEAD=$(xv_head_cell "$id")
    XV_SEEN="it is at $XV_HEAD"
    case "$want" in
        at) [ "$XV_HEAD" = "$at" ] ;;
        moved) [ "$XV_HEAD" != "$at" ] && [ "$XV_HEAD" != "-1 -1" ] ;;
        *) xv_fail "xv_wait_head: '$want' is neither 'at' nor 'moved'" ;;
    esac
}

# Waits until the board shows the lime head in the given cell ("COLUMN ROW"), or with "moved
# COLUMN ROW" anywhere else; prints the cell it found.
xv_wait_head() {
    local id=$1 want=$2
    shift 2
    xv_wait_until "$XV_WAIT" "the head $want $*" xv_head_is "$id" "$want" "$*"
    echo "$XV_HEAD"
}

# Unticks poison, starts a game and stops it at once with Esc, then waits (up to the given
# seconds, default XV_WAIT) for the winner dialog, which opens when the record of play without
# poison is below 0; sets XV_WINDOW to the dialog.
xv_open_winner_dialog() {
    local main=$1 limit=${2:-$XV_WAIT}
    xv_click "$main" 280 16
    xv_key "$main" Return
    xv_wait_link "$main" hidden "$limit"
    xv_key "$main" Escape
    xv_wait_window "Победитель!" "$limit"
}

# The records link (maroon text) shows between games and hides while a game runs.
xv_link_shown() {
    local id=$1 file="$XV_TMP/link.png"
    rm -f "$file"
    "$XV_IMPORT" -window "$id" -crop 57x12+8+22 +repage "$file" 2>"$XV_TMP/import.log" ||
        xv_fail "cannot grab window $id: $(head -n1 "$XV_TMP/import.log")"
    [ "$(xv_count_colour "$file" "128,0,0" 0 0 57 12)" -gt 0 ]
}

# True when the records link is as wanted: "shown" or "hidden".
xv_link_is() {
    if xv_link_shown "$1"; then [ "$2" = shown ]; else [ "$2" = hidden ]; fi
}

# Waits until the records link is "shown" (no game runs) or "hidden" (a game runs).
xv_wait_link() {
    local id=$1 want=$2 limit=${3:-$XV_WAIT}
    xv_wait_until "$limit" "the records link to be $want (a game should $([ "$want" = shown ] && echo "not ")be running)" \
        xv_link_is "$id" "$want"
}

# Counts the records panel's black text pixels in a fresh grab of the main window.
xv_panel_text() {
    local id=$1 file="$XV_TMP/panel.png"
    xv_shot "$id" "$file"
    xv_count_colour "$file" "0,0,0" 144 152 209 193
}

# True when the records panel is as wanted: "shown" (its text) or "hidden".
xv_panel_is() {
    local n
    n=$(xv_panel_text "$1")
    # shellcheck disable=SC2034 # read by xv_wait_until
    XV_SEEN="$n text pixels"
    case "$2" in
        shown) [ "$n" -gt 0 ] ;;
        hidden) [ "$n" -eq 0 ] ;;
        *) xv_fail "xv_wait_panel: '$2' is neither 'shown' nor 'hidden'" ;;
    esac
}

# Waits until the records panel is "shown" (its text) or "hidden".
xv_wait_panel() {
    local id=$1 want=$2 limit=${3:-$XV_WAIT}
    xv_wait_until "$limit" "the records panel to be $want" xv_panel_is "$id" "$want"
}

# Between games: makes sure the game has dealt with every key sent before, by sending H twice
# through the real keyboard (the focused window gets them in order after those keys) and
# waiting until the records panel has shown and hidden again.
xv_keys_done() {
    local id=$1
    xv_press h
    xv_wait_panel "$id" shown
    xv_press h
    xv_wait_panel "$id" hidden
}
