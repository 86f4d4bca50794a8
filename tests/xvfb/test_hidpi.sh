#!/usr/bin/env bash
# At a scale factor of 2 the main window doubles to 1014 x 938 device pixels and the board shows
# each of its pixels as an exact 2 x 2 block: silver cells, gray grid lines 2 pixels wide with hard
# edges, no blended colours anywhere on the board.
# Run by CTest as: bash tests/xvfb/test_hidpi.sh /path/to/velmora
#
# It starts its own Xvfb: the window needs a 2048 x 1536 screen, and the game must see
# QT_SCALE_FACTOR, which the shared harness clears for every other real-window test.
set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8

scale=2
silver="192,192,192"
gray="128,128,128"
bx=4 by=36 # the board's place in the window, in logical pixels

tmp="" xvfb_pid="" game_pid="" game_log=""

fail() {
    echo "FAIL: $*" >&2
    if [ -n "$game_log" ] && [ -s "$game_log" ]; then
        echo "--- last lines the game printed:" >&2
        tail -n 40 "$game_log" >&2
    fi
    exit 1
}

# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
    local rc=$?
    [ -z "$game_pid" ] || kill "$game_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    if [ -n "$tmp" ]; then
        if [ "$rc" -ne 0 ] || [ "${XV_KEEP:-0}" = 1 ]; then
            echo "$(basename "$0"): kept $tmp (screenshots, game and Xvfb output)" >&2
        else
            rm -rf "$tmp"
        fi
    fi
    exit "$rc"
}

[ $# -ge 1 ] || fail "usage: $0 /path/to/velmora"
[ -x "$1" ] || fail "no game program at '$1'"
game=$(realpath "$1")
for tool in Xvfb xdotool xwininfo od awk cmp iconv /usr/bin/convert /usr/bin/import; do
    command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is not installed (scripts/setup test installs it)"
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/velmora-hidpi.XXXXXX")
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -m 700 "$tmp/xdg-runtime"

Xvfb -displayfd 3 -screen 0 2048x1536x24 -dpi 96 -nolisten tcp -noreset 3>"$tmp/display" \
    >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
for ((i = 0; i < 100; i++)); do
    [ -s "$tmp/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(tail -n 3 "$tmp/xvfb.log")"
    sleep 0.1
done
[ -s "$tmp/display" ] || fail "Xvfb gave no display number within 10 s"
DISPLAY=":$(head -n1 "$tmp/display")"
export DISPLAY

# A play folder with the default records file (33 lines, Windows-1251, CR LF): no start-up question.
play="$tmp/play"
mkdir "$play"
{
    for k in 1 2 3 4 5 6 7 8 9 10; do printf '%s\r\n' "$k" 0 "неизвестен"; done
    printf '%s\r\n' "нет" 0 "неизвестен"
} | iconv -f UTF-8 -t WINDOWS-1251 >"$play/players.dat"

game_log="$tmp/game.log"
(
    cd "$play"
    exec env -u QT_QPA_PLATFORM -u QT_SCREEN_SCALE_FACTORS -u QT_AUTO_SCREEN_SCALE_FACTOR \
        -u QT_FONT_DPI QT_SCALE_FACTOR=$scale XDG_RUNTIME_DIR="$tmp/xdg-runtime" "$game"
) >"$game_log" 2>&1 &
game_pid=$!

win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Velmora v1\.0$' | tail -n1) ||
    fail "no window 'Velmora v1.0' within 10 s"

# Grab the window until two grabs in a row are the same picture (painting has finished).
shot="$tmp/main.png"
grab() { /usr/bin/import -window "$win" "$1" 2>>"$tmp/import.log" || fail "cannot grab window $win"; }
grab "$shot"
/usr/bin/convert "$shot" -depth 8 "rgb:$shot.rgb"
settled=0
for ((i = 0; i < 50; i++)); do
    sleep 0.1
    grab "$tmp/next.png"
    /usr/bin/convert "$tmp/next.png" -depth 8 "rgb:$tmp/next.rgb"
    if cmp -s "$shot.rgb" "$tmp/next.rgb"; then
        settled=1
        break
    fi
    mv "$tmp/next.png" "$shot"
    mv "$tmp/next.rgb" "$shot.rgb"
done
[ "$settled" -eq 1 ] || fail "the window kept changing over 50 grabs"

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

printf '%s\n' "${points[@]}" >"$tmp/points.txt"
mapfile -t got < <(od -An -v -tu1 -w3 "$shot.rgb" | awk -v w="$((507 * scale))" '
    FNR == NR { n++; split($0, p, ","); k = p[2] * w + p[1] + 1; at[k] = at[k] " " n; next }
    (FNR in at) { m = split(at[FNR], idx, " "); for (j = 1; j <= m; j++) got[idx[j]] = $1 "," $2 "," $3 }
    END { for (i = 1; i <= n; i++) print got[i] }' "$tmp/points.txt" -)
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

kill -0 "$game_pid" 2>/dev/null || fail "the game ended while its window was checked"
echo "PASS: at scale $scale the window is $size and the board's $((bw * bh)) device pixels are exact 2 x 2 blocks"
