#!/usr/bin/env bash
# Start-up time, peak memory and CPU use of the built game under a private Xvfb, optionally beside another snake game.
#
#   bench/startup.sh [GAME] [--compare]
#
# GAME is the built game (default build/velmora). Each run starts it in a temporary folder that
# holds the default players.dat and times it from launch until its main window "Velmora v1.0"
# is mapped (viewable), polling xdotool in a tight loop. One more run measures the CPU time the
# game uses over 10 s idle between games, 10 s of play at the starting 600 ms interval and
# 10 s paused. --compare installs Debian's gnome-nibbles (apt-get, only then) and measures its
# start-up, peak memory and idle CPU the same way; it is only launched, never read or linked.
# Environment: VELMORA_STARTUP_RUNS (runs per game, default 10).

set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8

GAME=build/velmora
COMPARE=0
for arg in "$@"; do
    case "$arg" in
    --compare) COMPARE=1 ;;
    -h | --help)
        sed -n '3,12p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *) GAME=$arg ;;
    esac
done
RUNS=${VELMORA_STARTUP_RUNS:-10}
TITLE="Velmora v1.0"
HZ=$(getconf CLK_TCK)

[ -x "$GAME" ] || {
    echo "startup.sh: no game program at '$GAME'" >&2
    exit 1
}
GAME=$(cd "$(dirname "$GAME")" && pwd)/$(basename "$GAME")
for tool in Xvfb xdotool iconv awk; do
    command -v "$tool" >/dev/null || {
        echo "startup.sh: '$tool' is not installed" >&2
        exit 1
    }
done

TMP=$(mktemp -d "${TMPDIR:-/tmp}/velmora-startup.XXXXXX")
XVFB_PID=""
DBUS_PID=""
XEV_PID=""
STAMP_PID=""
APP_PID=""

# Stops what this script started, by process id, and removes the temporary folder.
cleanup() {
    set +e
    local pid
    for pid in "$APP_PID" "$XEV_PID" "$STAMP_PID" "$DBUS_PID" "$XVFB_PID"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$TMP"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The default records file: for k = 1..10 "k", "0", "неизвестен", then "нет", "0",
# "неизвестен"; Windows-1251, CR LF.
write_players() {
    local k
    {
        for k in 1 2 3 4 5 6 7 8 9 10; do
            printf '%s\r\n0\r\nнеизвестен\r\n' "$k"
        done
        printf 'нет\r\n0\r\nнеизвестен\r\n'
    } | iconv -f UTF-8 -t CP1251 >"$1"
}
write_players "$TMP/players.dat"
[ "$(tr -cd '\n' <"$TMP/players.dat" | wc -c)" -eq 33 ] || {
    echo "startup.sh: players.dat was not written as 33 lines" >&2
    exit 1
}

# A private X server on a display it picks itself (-displayfd), and a session bus for it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$TMP/display" \
    >"$TMP/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$TMP/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || {
        echo "startup.sh: Xvfb did not start: $(tail -n 2 "$TMP/xvfb.log")" >&2
        exit 1
    }
    sleep 0.1
done
DISPLAY=":$(head -n1 "$TMP/display")"
export DISPLAY
xdotool getmouselocation >/dev/null 2>&1 || {
    echo "startup.sh: cannot talk to Xvfb on $DISPLAY" >&2
    exit 1
}
if command -v dbus-daemon >/dev/null; then
    dbus-daemon --session --nofork --print-address=4 4>"$TMP/bus" >/dev/null 2>&1 &
    DBUS_PID=$!
    for _ in $(seq 50); do
        [ -s "$TMP/bus" ] && break
        sleep 0.1
    done
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$TMP/bus")
    export DBUS_SESSION_BUS_ADDRESS
else
    unset DBUS_SESSION_BUS_ADDRESS
fi
# Every window mapped on the screen, as "nanoseconds-since-epoch MapNotify" lines: xev reports the
# map events of the root window's children, perl stamps each line as it comes.
mkfifo "$TMP/xev.fifo"
perl -MTime::HiRes=time -ne 'BEGIN { $| = 1 } printf "%.0f %s", time() * 1e9, $_ if /^MapNotify/' \
    <"$TMP/xev.fifo" >"$TMP/maps" &
STAMP_PID=$!
stdbuf -oL xev -root -event substructure >"$TMP/xev.fifo" 2>/dev/null &
XEV_PID=$!
sleep 0.5 # xev is connected and listening by then
mkdir -m 700 "$TMP/xdg-runtime"
export XDG_RUNTIME_DIR="$TMP/xdg-runtime"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI

now_ns() { date +%s%N; }

# CPU time of a process so far, in clock ticks (utime + stime; fields after the name).
cpu_ticks() {
    local stat
    stat=$(cat "/proc/$1/stat")
    stat=${stat##*) }
    awk '{print $12 + $13}' <<<"$stat"
}
# Time on a CPU of all the process's threads so far, in ns (the scheduler's own account).
cpu_ns() { awk '{ t += $1 } END { printf "%.0f\n", t }' /proc/"$1"/task/*/schedstat; }
ticks_to_s() { awk -v t="$1" -v hz="$HZ" 'BEGIN { printf "%.2f", t / hz }'; }
vm_hwm_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

# Median, lowest and highest of numbers, one a line.
stats() {
    sort -n | awk '{v[NR] = $1} END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%s %s %s %s\n", NR, m, v[1], v[NR]
    }'
}

# Launches a program in a folder of its own; sets APP_PID and START_NS.
launch() {
    local dir=$1
    shift
    START_NS=$(now_ns)
    (cd "$dir" && exec "$@") >>"$TMP/app.log" 2>&1 &
    APP_PID=$!
}

# Waits (20 s at most) for a viewable window: "name REGEX" (a title) or "pid" (any window of
# the launched process); sets WINDOW and MAPPED_NS. The search is polled back to back.
wait_mapped() {
    local mode=$1 value=${2:-} deadline=$(($(now_ns) + 20000000000)) ids
    WINDOW=""
    while :; do
        if [ "$mode" = pid ]; then
            ids=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null || true)
        else
            ids=$(xdotool search --onlyvisible --name "$value" 2>/dev/null || true)
        fi
        if [ -n "$ids" ]; then
            MAPPED_NS=$(now_ns)
            WINDOW=$(head -n1 <<<"$ids")
            return 0
        fi
        kill -0 "$APP_PID" 2>/dev/null || {
            echo "startup.sh: the program ended before its window appeared:" >&2
            tail -n 5 "$TMP/app.log" >&2
            return 1
        }
        [ "$(now_ns)" -lt "$deadline" ] || {
            echo "startup.sh: no window within 20 s" >&2
            return 1
        }
    done
}

stop_app() {
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
}

# Runs a program RUNS times, noting ms from launch to the window found by xdotool in
# $TMP/LABEL.ms, to its MapNotify in $TMP/LABEL.map, and VmHWM KiB in $TMP/LABEL.hwm. Arguments: a label, the window search (see wait_mapped, as one word with a
# colon: "name:REGEX" or "pid:"), then the command.
measure_startup() {
    local label=$1 search=$2 i dir
    shift 2
    : >"$TMP/$label.ms"
    : >"$TMP/$label.hwm"
    : >"$TMP/$label.map"
    for ((i = 1; i <= RUNS; i++)); do
        dir="$TMP/$label-run$i"
        mkdir "$dir"
        cp "$TMP/players.dat" "$dir/"
        launch "$dir" "$@"
        wait_mapped "${search%%:*}" "${search#*:}" || exit 1
        echo $(((MAPPED_NS - START_NS) / 1000000)) >>"$TMP/$label.ms"
        map_ns=$(awk -v s="$START_NS" '$1 > s { print $1; exit }' "$TMP/maps")
        [ -n "$map_ns" ] || {
            echo "startup.sh: xev saw no window mapped" >&2
            exit 1
        }
        echo $(((map_ns - START_NS) / 1000000)) >>"$TMP/$label.map"
        sleep 1
        vm_hwm_kib "$APP_PID" >>"$TMP/$label.hwm"
        stop_app
    done
}

# CPU a process uses over the given seconds: "ticks ns" (utime+stime, scheduler time).
cpu_over() {
    local pid=$1 seconds=$2 before after ns0 ns1
    before=$(cpu_ticks "$pid")
    ns0=$(cpu_ns "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    ns1=$(cpu_ns "$pid")
    echo "$((after - before)) $((ns1 - ns0))"
}
ns_to_ms() { awk -v t="$1" 'BEGIN { printf "%.1f", t / 1e6 }'; }

row() { printf '%-44s %6s %10s %10s %10s  %s\n' "$@"; }

# The poll's own cost, so the figures can be read against it.
poll_start=$(now_ns)
for _ in 1 2 3 4 5 6 7 8 9 10; do xdotool search --onlyvisible --name "^no such window$" >/dev/null 2>&1 || true; done
POLL_MS=$(awk -v d=$(($(now_ns) - poll_start)) 'BEGIN { printf "%.1f", d / 10 / 1e6 }')

echo
echo "== 6. Start-up, memory and CPU of the game under Xvfb =="
echo "$(date -Iseconds)  |  $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores  |  $GAME  |  display $DISPLAY"

TITLE_RE="^$(printf '%s' "$TITLE" | sed 's/[][\.*^$+?(){}|\\/]/\\&/g')\$"
measure_startup velmora "name:$TITLE_RE" "$GAME"
read -r n ms_med ms_lo ms_hi < <(stats <"$TMP/velmora.ms")
read -r _ map_med map_lo map_hi < <(stats <"$TMP/velmora.map")
read -r _ hwm_med hwm_lo hwm_hi < <(stats <"$TMP/velmora.hwm")

# The CPU run: idle at the start screen, then a game at 600 ms (steered round a square so it
# lives through the 10 s), then the same game paused.
dir="$TMP/velmora-cpu"
mkdir "$dir"
cp "$TMP/players.dat" "$dir/"
launch "$dir" "$GAME"
wait_mapped name "$TITLE_RE" || exit 1
win=$WINDOW
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 1
x_before=$(cpu_ticks "$XVFB_PID")
read -r idle idle_ns < <(cpu_over "$APP_PID" 10)
x_idle=$(($(cpu_ticks "$XVFB_PID") - x_before))
before=$(cpu_ticks "$APP_PID")
before_ns=$(cpu_ns "$APP_PID")
x_before=$(cpu_ticks "$XVFB_PID")
xdotool key --window "$win" Return
for turn in Down Left Up; do
    sleep 3
    xdotool key --window "$win" "$turn"
done
sleep 1
play=$(($(cpu_ticks "$APP_PID") - before))
play_ns=$(($(cpu_ns "$APP_PID") - before_ns))
x_play=$(($(cpu_ticks "$XVFB_PID") - x_before))
xdotool key --window "$win" Pause
x_before=$(cpu_ticks "$XVFB_PID")
read -r paused paused_ns < <(cpu_over "$APP_PID" 10)
x_paused=$(($(cpu_ticks "$XVFB_PID") - x_before))
# Still the main window alone: a box (a lost game) would have shown another window.
others=$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vcx "$win" || true)
alive=yes
kill -0 "$APP_PID" 2>/dev/null || alive=no
stop_app

row name count median low high unit
row "launch to main window mapped (MapNotify)" "$n" "$map_med" "$map_lo" "$map_hi" ms
row "launch to window found by xdotool poll" "$n" "$ms_med" "$ms_lo" "$ms_hi" ms
row "peak resident memory (VmHWM, window up + 1 s)" "$n" "$hwm_med" "$hwm_lo" "$hwm_hi" KiB
echo
printf '%-44s %14s %14s %12s\n' "CPU over 10 s" "velmora" "velmora" "Xvfb"
printf '%-44s %14s %14s %12s\n' "" "utime+stime" "sched. time" "utime+stime"
printf '%-44s %14s %14s %12s\n' "idle between games" "$(ticks_to_s "$idle") s" "$(ns_to_ms "$idle_ns") ms" "$(ticks_to_s "$x_idle") s"
printf '%-44s %14s %14s %12s\n' "playing at the starting 600 ms interval" "$(ticks_to_s "$play") s" "$(ns_to_ms "$play_ns") ms" "$(ticks_to_s "$x_play") s"
printf '%-44s %14s %14s %12s\n' "paused" "$(ticks_to_s "$paused") s" "$(ns_to_ms "$paused_ns") ms" "$(ticks_to_s "$x_paused") s"
echo "  - sched. time: the sum of /proc/PID/task/*/schedstat, in ns"
echo "  - CPU resolution: 1/$HZ s; one xdotool poll takes about $POLL_MS ms (the polled figure's resolution);"
echo "    MapNotify is stamped as xev reports it, within a millisecond"
echo "  - the play at 20 ms is measured in-process by velmora_bench (section 5, getrusage, offscreen)"
echo "  - CPU run: game still running at the end: $alive; other windows shown: $others"

[ "$COMPARE" -eq 1 ] || exit 0

# The comparison game: gnome-nibbles pulls in far fewer packages than ksnakeduel (about 24
# against about 115 on Debian 12), so it is the one installed.
if ! command -v gnome-nibbles >/dev/null 2>&1 && [ ! -x /usr/games/gnome-nibbles ]; then
    echo "  - installing gnome-nibbles with apt-get for the comparison"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends gnome-nibbles \
        >"$TMP/apt.log" 2>&1 || {
        echo "startup.sh: apt-get could not install gnome-nibbles:" >&2
        tail -n 5 "$TMP/apt.log" >&2
        exit 1
    }
fi
OTHER=$(command -v gnome-nibbles || echo /usr/games/gnome-nibbles)
# Its settings kept in memory, so that it needs no settings service of its own.
export GSETTINGS_BACKEND=memory
measure_startup nibbles "pid:" "$OTHER"
read -r on oms_med oms_lo oms_hi < <(stats <"$TMP/nibbles.ms")
read -r _ omap_med omap_lo omap_hi < <(stats <"$TMP/nibbles.map")
read -r _ ohwm_med ohwm_lo ohwm_hi < <(stats <"$TMP/nibbles.hwm")
dir="$TMP/nibbles-cpu"
mkdir "$dir"
launch "$dir" "$OTHER"
wait_mapped pid || exit 1
sleep 1
read -r oidle oidle_ns < <(cpu_over "$APP_PID" 10)
stop_app

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
echo
echo "== 6b. Beside gnome-nibbles $(dpkg-query -W -f '${Version}' gnome-nibbles 2>/dev/null) (launched and measured only) =="
row name count median low high unit
row "gnome-nibbles: launch to mapped (MapNotify)" "$on" "$omap_med" "$omap_lo" "$omap_hi" ms
row "gnome-nibbles: launch to xdotool poll" "$on" "$oms_med" "$oms_lo" "$oms_hi" ms
row "gnome-nibbles: VmHWM (window up + 1 s)" "$on" "$ohwm_med" "$ohwm_lo" "$ohwm_hi" KiB
printf '%-44s %12s %12s\n' "gnome-nibbles: CPU over 10 s idle" "$(ticks_to_s "$oidle") s" "$(ns_to_ms "$oidle_ns") ms"
echo
printf '%-44s %12s\n' "ratio velmora / gnome-nibbles" ""
printf '%-44s %12s\n' "  start-up time to MapNotify (medians)" "$(ratio "$map_med" "$omap_med")"
printf '%-44s %12s\n' "  start-up time to xdotool poll (medians)" "$(ratio "$ms_med" "$oms_med")"
printf '%-44s %12s\n' "  peak resident memory (medians)" "$(ratio "$hwm_med" "$ohwm_med")"
printf '%-44s %12s\n' "  idle CPU over 10 s (utime+stime)" "$(ratio "$idle" "$oidle")"
printf '%-44s %12s\n' "  idle CPU over 10 s (sched. time)" "$(ratio "$idle_ns" "$oidle_ns")"
echo "  - gnome-nibbles ran with GSETTINGS_BACKEND=memory; both games had the same X server, session bus and runtime folder"
