#!/usr/bin/env bash
# Start-up of Velmora under each X11 desktop: from exec to its main window mapped on the screen
# (the MapNotify of the window manager's frame around it, stamped as xev reports it), each run
# on a fresh Xvfb with the window manager started as the real-window tests start it
# (tests/xvfb/lib.sh, tests/xvfb/gnome_kde.sh) and ready before the game is launched.
#
#   bench/startup_desktops.sh [GAME]
#
# GAME is the program (default build-bench/velmora; scripts/bench builds it). Rounds are
# interleaved: each round runs the game once under each desktop, in an order that rotates from
# round to round. Environment: VELMORA_BENCH_ROUNDS (default 10), VELMORA_BENCH_DESKTOPS (default
# "openbox xfwm4 mutter kwin"; "none" runs bare).
# shellcheck disable=SC2317 # conditions are called through xv_wait_until
set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# One run: prints the milliseconds from exec to the map of the main window's frame.
if [ "${1:-}" = --one ]; then
    # The desktop as the real-window tests name it (none, openbox, xfwm4, mutter, kwin).
    export XV_DESKTOP=$2
    # shellcheck source=tests/xvfb/lib.sh
    source "$HERE/../tests/xvfb/lib.sh"
    xv_init "$3"
    # Every map of a child of the root window, as "NANOSECONDS WINDOW".
    mkfifo "$XV_TMP/xev.fifo"
    perl -MTime::HiRes=time -ne 'BEGIN { $| = 1 }
        if (/^MapNotify/) { $map = 1; next }
        if ($map && /window (0x[0-9a-f]+),/) { printf "%.0f %s\n", time() * 1e9, $1; $map = 0 }
        if (/^PropertyNotify/) { print "0 property\n" }' <"$XV_TMP/xev.fifo" >"$XV_TMP/maps" &
    XV_OTHER_PIDS+=($!)
    stdbuf -oL xev -root -event substructure -event property >"$XV_TMP/xev.fifo" 2>/dev/null &
    XV_OTHER_PIDS+=($!)
    # xev listens once it reports a property set on the root window.
    listening() {
        xprop -root -f _VELMORA_PROBE 32c -set _VELMORA_PROBE 1 2>/dev/null
        grep -q ' property$' "$XV_TMP/maps"
    }
    xv_wait_until 10 "xev to watch the root window" listening
    dir=$(xv_play_dir)
    xv_write_records "$dir"
    start=$(date +%s%N)
    xv_launch "$dir"
    xv_wait_window "Velmora v1.0" 20
    # The top-level window that holds the game's window (the frame, or the window itself bare).
    top=$(printf '0x%x' "$XV_WINDOW")
    root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
    for ((;;)); do
        parent=$(xwininfo -tree -id "$top" | awk '/Parent window id:/ { print $4 }')
        [ "$parent" = "$root" ] && break
        top=$parent
    done
    mapped() {
        map=$(awk -v w="$top" -v s="$start" '$2 == w && $1 > s { print $1; exit }' "$XV_TMP/maps")
        [ -n "$map" ]
    }
    xv_wait_until 10 "the MapNotify of $top" mapped
    echo $(((map - start) / 1000000))
    xv_end_game
    exit 0
fi

GAME=${1:-build-bench/velmora}
GAME=$(cd "$(dirname "$GAME")" 2>/dev/null && pwd)/$(basename "$GAME")
[ -x "$GAME" ] || { echo "startup_desktops.sh: no program at '$GAME'" >&2; exit 1; }
ROUNDS=${VELMORA_BENCH_ROUNDS:-10}
read -r -a DESKTOPS <<<"${VELMORA_BENCH_DESKTOPS:-openbox xfwm4 mutter kwin}"
TMP=$(mktemp -d "${TMPDIR:-/tmp}/velmora-startup-desktops.XXXXXX")
trap 'rm -rf "$TMP"' EXIT

echo "== Start-up under each desktop: exec to the main window's frame mapped"
echo "$(date -Iseconds)  |  $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)  |  $GAME"
echo "  $ROUNDS rounds of ${DESKTOPS[*]}, each run on a fresh Xvfb"
k=${#DESKTOPS[@]}
for ((round = 1; round <= ROUNDS; round++)); do
    for ((j = 0; j < k; j++)); do
        desktop=${DESKTOPS[$(((j + round) % k))]}
        ms=$(bash "$0" --one "$desktop" "$GAME" 2>"$TMP/run.log") || {
            tail -n 5 "$TMP/run.log" >&2
            echo "startup_desktops.sh: the run under $desktop failed" >&2
            exit 1
        }
        echo "$ms" >>"$TMP/$desktop"
    done
    printf '  round %d of %d done\n' "$round" "$ROUNDS"
done
echo
printf '| %s | %s | %s | %s |\n' desktop "median ms" "lowest" "highest"
printf '| %s | %s | %s | %s |\n' --- --- --- ---
for desktop in "${DESKTOPS[@]}"; do
    sort -n "$TMP/$desktop" | awk -v d="$desktop" '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "| %s | %s | %s | %s |\n", d, m, v[1], v[NR] }'
done
