#!/usr/bin/env bash
# At a scale factor of 2 the main window doubles to 1014 x 938 device pixels and the board shows
# each of its pixels as an exact 2 x 2 block: silver cells, gray grid lines 2 pixels wide with hard
# edges, no blended colours anywhere on the board.
# Run by CTest as: bash tests/xvfb/test_hidpi.sh /path/to/velmora
#
# The window needs a 2048 x 1536 screen, and the game is started with QT_SCALE_FACTOR=2.
# desktops: none
# shellcheck source-path=SCRIPTDIR
XV_SCREEN=2048x1536x24
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_init "$@"

scale=2
silver="192,192,192"
gray="128,128,128"
bx=4 by=36 # the board's place in the window, in logical pixels

play=$(xv_play_dir)
xv_write_records "$play"
XV_GAME_ENV=("QT_SCALE_FACTOR=$scale")
xv_launch "$play"
xv_wait_window "Velmora v1.0"
win=$XV_WINDOW
shot="$XV_TMP/main.png"
xv_settled_shot "$win" "$shot"
fail() { xv_fail "$@"; }

size=$(/usr/bin/convert "$shot" -format '%w %h' info:)
[ "$size" = "$((507 * scale)) $((469 * scale))" ] ||
    fail "window is $size device pixels, expected $((507 * scale)) $((469 * scale))"

# Points to check, in device pixels of the window: "X,Y" with the colour it must have and what it is.
points=() wants=() whats=()
expect() {
    local want=$1 what=$2
    shift 2
    local pt
    for pt in "$@"; do
        points+=("$pt") wants+=("$want") whats+=("$what")
    done
}

# Every cell centre is silver.
for ((r = 0; r < 20; r++)); do
    for ((c = 0; c < 25; c++)); do
        expect "$silver" "cell centre" "$((scale * (bx + 20 * c + 10))),$((scale * (by + 20 * r + 10)))"
    done
done

# The grid line between the first two columns covers exactly device columns 48 and 49; the line
# between the first two rows covers exactly device rows 112 and 113. Their neighbours are silver.
lx=$((scale * (bx + 20))) ly=$((scale * (by + 20)))
midy=$((scale * (by + 10))) midx=$((scale * (bx + 10)))
expect "$gray" "vertical grid line" "$lx,$midy" "$((lx + 1)),$midy"
expect "$silver" "beside the vertical grid line" "$((lx - 1)),$midy" "$((lx + 2)),$midy"
expect "$gray" "horizontal grid line" "$midx,$ly" "$midx,$((ly + 1))"
expect "$silver" "beside the horizontal grid line" "$midx,$((ly - 1))" "$midx,$((ly + 2))"

printf '%s\n' "${points[@]}" >"$XV_TMP/points.txt"
mapfile -t got < <(od -An -v -tu1 -w3 "$shot.rgb" | awk -v w="$((507 * scale))" '
    FNR == NR { n++; split($0, p, ","); k = p[2] * w + p[1] + 1; at[k] = at[k] " " n; next }
    (FNR in at) { m = split(at[FNR], idx, " "); for (j = 1; j <= m; j++) got[idx[j]] = $1 "," $2 "," $3 }
    END { for (i = 1; i <= n; i++) print got[i] }' "$XV_TMP/points.txt" -)
[ ${#got[@]} -eq ${#points[@]} ] || fail "read ${#got[@]} pixels of ${#points[@]}"
for ((i = 0; i < ${#points[@]}; i++)); do
    [ "${got[i]}" = "${wants[i]}" ] ||
        fail "${whats[i]}: device pixel (${points[i]}) is '${got[i]}', expected ${wants[i]}"
done

# Every device pixel of the board is its board pixel (x, y) = (X / 2, Y / 2) exactly: gray on
# every 20th column and row and on the right and bottom edges, silver elsewhere.
bw=$((500 * scale)) bh=$((400 * scale))
result=$(/usr/bin/convert "$shot" -crop "${bw}x${bh}+$((scale * bx))+$((scale * by))" +repage \
    -depth 8 rgb:- | od -An -v -tu1 -w3 | awk -v w="$bw" -v s="$scale" '
    {
        X = (NR - 1) % w; Y = int((NR - 1) / w); x = int(X / s); y = int(Y / s)
        want = (x % 20 == 0 || y % 20 == 0 || x == 499 || y == 399) ? "128,128,128" : "192,192,192"
        got = $1 "," $2 "," $3
        if (got != want) { bad++; if (first == "") first = "(" X "," Y ") is " got ", expected " want }
        n++
    }
    END { print n + 0, bad + 0, first }')
read -r count bad first <<<"$result"
[ "$count" -eq $((bw * bh)) ] || fail "read $count board pixels, expected $((bw * bh))"
[ "$bad" -eq 0 ] || fail "$bad board pixels differ from the doubled board; first: $first"

xv_game_alive || fail "the game ended while its window was checked"
xv_pass "at scale $scale the window is $size and the board's $((bw * bh)) device pixels are exact 2 x 2 blocks"
