#!/usr/bin/env bash
# Start-up of Velmora under X11 window managers: exec until the main window's frame is mapped.
#
#   bench/startup_wm.sh GAME [BASELINE_GAME] [-- WM...]
#
# GAME (and BASELINE_GAME, say a build of an earlier commit) are game binaries. WMs default to
# openbox and xfwm4; mutter and kwin_x11 may be named too (each runs in a private session bus).
# Rounds are interleaved: each round starts a fresh Xvfb and the window manager, waits until the
# manager names its check window (_NET_SUPPORTING_WM_CHECK), then runs each game once in a folder
# holding the default players.dat (no start-up question) and times it from exec to the first
# MapNotify on the root after exec (xev, stamped as it reports it: under a manager the frame's),
# then ends it. Prints the median and the range for each game and manager.
# Environment: VELMORA_BENCH_ROUNDS (default 9).

set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8

fail() {
    echo "startup_wm.sh: $*" >&2
    exit 1
}

GAMES=()
WMS=()
seen_dashes=0
for arg in "$@"; do
    if [ "$arg" = "--" ]; then
        seen_dashes=1
    elif [ "$seen_dashes" = 1 ]; then
        WMS+=("$arg")
    else
        GAMES+=("$(realpath "$arg")")
    fi
done
[ "${#GAMES[@]}" -ge 1 ] || fail "usage: startup_wm.sh GAME [BASELINE_GAME] [-- WM...]"
[ "${#WMS[@]}" -ge 1 ] || WMS=(openbox xfwm4)
ROUNDS=${VELMORA_BENCH_ROUNDS:-9}

TMP=$(mktemp -d /tmp/velmora-startup-wm.XXXXXX)
PIDS=()
stop_all() {
    local pid
    for pid in "${PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    PIDS=()
}
cleanup() {
    set +e
    stop_all
    rm -rf "$TMP"
}
trap cleanup EXIT

{
    for k in 1 2 3 4 5 6 7 8 9 10; do
        printf '%s\r\n0\r\nнеизвестен\r\n' "$k"
    done
    printf 'нет\r\n0\r\nнеизвестен\r\n'
} | iconv -f UTF-8 -t CP1251 >"$TMP/players.dat"

now_ns() { date +%s%N; }

start_desktop() {
    local wm=$1
    rm -f "$TMP/display" "$TMP/xev.fifo"
    : >"$TMP/maps"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$TMP/display" \
        >"$TMP/xvfb.log" 2>&1 &
    PIDS+=($!)
    for _ in $(seq 200); do
        [ -s "$TMP/display" ] && break
        sleep 0.05
    done
    DISPLAY=":$(head -n1 "$TMP/display")"
    export DISPLAY
    [ -d "$TMP/runtime" ] || mkdir -m 700 "$TMP/runtime"
    export XDG_RUNTIME_DIR="$TMP/runtime"
    case "$wm" in
    mutter) dbus-run-session -- mutter --x11 --replace --sm-disable >"$TMP/wm.log" 2>&1 & ;;
    kwin_x11) dbus-run-session -- kwin_x11 --replace >"$TMP/wm.log" 2>&1 & ;;
    xfwm4) dbus-run-session -- xfwm4 --compositor=off --sm-client-disable >"$TMP/wm.log" 2>&1 & ;;
    *) "$wm" >"$TMP/wm.log" 2>&1 & ;;
    esac
    PIDS+=($!)
    local check=""
    for _ in $(seq 600); do
        check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')
        [ -n "$check" ] && xprop -id "$check" _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 && break
        check=""
        sleep 0.05
    done
    [ -n "$check" ] || fail "$wm did not start: $(tail -n 2 "$TMP/wm.log")"
    sleep 1 # the manager's own start-up windows are mapped by then
    mkfifo "$TMP/xev.fifo"
    perl -MTime::HiRes=time -ne 'BEGIN { $| = 1 } printf "%.0f %s", time() * 1e9, $_ if /^MapNotify/' \
        <"$TMP/xev.fifo" >"$TMP/maps" &
    PIDS+=($!)
    stdbuf -oL xev -root -event substructure >"$TMP/xev.fifo" 2>/dev/null &
    PIDS+=($!)
    sleep 0.4
}

# Runs GAME once; prints exec-to-map in ms.
time_game() {
    local game=$1 dir start map pid
    dir=$(mktemp -d "$TMP/play.XXXXXX")
    cp "$TMP/players.dat" "$dir/"
    start=$(now_ns)
    (cd "$dir" && HOME="$dir" exec "$game") >>"$TMP/game.log" 2>&1 &
    pid=$!
    map=""
    for _ in $(seq 400); do
        map=$(awk -v s="$start" '$1 > s { print $1; exit }' "$TMP/maps")
        [ -n "$map" ] && break
        sleep 0.02
    done
    sleep 0.3
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -n "$map" ] || fail "$game mapped nothing within 8 s"
    echo $(((map - start) / 1000000))
}

declare -A RESULTS
for wm in "${WMS[@]}"; do
    for ((round = 0; round < ROUNDS; round++)); do
        start_desktop "$wm"
        for ((i = 0; i < ${#GAMES[@]}; i++)); do
            g=$(((i + round) % ${#GAMES[@]}))
            RESULTS["$wm,$g"]+="$(time_game "${GAMES[$g]}") "
        done
        stop_all
    done
done

printf '| manager | game | median ms | min-max ms | rounds |\n|---|---|---|---|---|\n'
for wm in "${WMS[@]}"; do
    for ((g = 0; g < ${#GAMES[@]}; g++)); do
        read -r -a values <<<"${RESULTS["$wm,$g"]}"
        sorted=$(printf '%s\n' "${values[@]}" | sort -n)
        median=$(sed -n "$(((${#values[@]} + 1) / 2))p" <<<"$sorted")
        printf '| %s | %s | %s | %s-%s | %s |\n' "$wm" "${GAMES[$g]}" "$median" \
            "$(head -n1 <<<"$sorted")" "$(tail -n1 <<<"$sorted")" "${#values[@]}"
    done
done
