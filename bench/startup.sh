#!/usr/bin/env bash
# Start-up time, peak memory and CPU in play of Velmora, KSnakeDuel and a bare Qt 6 program, side by side with ratios.
#
#   bench/startup.sh [BUILD] [--no-peer] [--scales]
#
# BUILD is the build folder holding velmora, velmora_tick20, velmora_bare and velmora_xcbfloor
# (default build-bench; scripts/bench builds them). Rounds are interleaved: each round runs every
# program once, each under its own fresh Xvfb (with a session bus), in an order that rotates
# from round to round. A run times the program from exec until its main window is mapped
# (MapNotify, stamped as xev reports it), reads its peak resident memory (VmHWM) 1 s later,
# then drives it into play from the keyboard and measures the CPU it uses (the scheduler's
# account of all its threads) over the play seconds:
#   - velmora: the shipped game, start-up and memory only;
#   - velmora_tick20: the same game, its interval set back to 20 ms after every tick by the
#     benchmark (bench/tick20; never installed): a click unticks poison, Enter starts, an arrow
#     key every 160 ms steers the snake round a square (a run whose game is lost, which a box
#     shows, is done again);
#   - ksnakeduel (Debian's; installed with apt-get only by this comparison, unless --no-peer):
#     arrow keys start each round and keep it going, at its own tick;
#   - velmora_bare: a 507 x 469 Qt Widgets window with a 20 ms precise timer and nothing else,
#     and, as controls, the same program changing one 20 x 20 cell a tick, repainted with
#     update() (Qt's usual path), or painted straight into its backing store and flushed over
#     the X socket (the path the game's tick takes), that last also steered by the game's keys;
#     and, for start-up and memory, the same window showing one line of text in a label;
#   - velmora_xcbfloor: the same window and tick written straight to libxcb, idle and sending
#     two cells a tick: the floor under any toolkit.
# --scales runs only the play figures on a scaled screen instead: velmora_tick20 and, as its
# control, velmora_bare repainting one cell a tick with update() (Qt's usual path, X11 shared
# memory on), both at each QT_SCALE_FACTOR of VELMORA_BENCH_SCALES (default "1 1.5 2"), on a
# 2048 x 1536 screen; each run gives its CPU over the play seconds and its peak resident memory
# (VmHWM) at their end, and the table gives the game's ratio to the control at each scale.
# Environment: VELMORA_BENCH_ROUNDS (default 8, 15 with --scales), VELMORA_BENCH_PLAY (seconds,
# default 5), VELMORA_BENCH_BASELINE (another build folder, say of an earlier commit: its
# velmora and velmora_tick20 join the same rounds, and a before-and-after table follows).

set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8

BUILD=build-bench
PEER=1
SCALED=0
for arg in "$@"; do
    case "$arg" in
    --no-peer) PEER=0 ;;
    --scales) SCALED=1 ;;
    -h | --help)
        sed -n '3,34p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *) BUILD=$arg ;;
    esac
done
if [ "$SCALED" -eq 1 ]; then
    ROUNDS=${VELMORA_BENCH_ROUNDS:-15}
    read -r -a SCALES <<<"${VELMORA_BENCH_SCALES:-1 1.5 2}"
    SCREEN=2048x1536x24
    PEER=0
else
    ROUNDS=${VELMORA_BENCH_ROUNDS:-8}
    SCREEN=1024x768x24
fi
PLAY=${VELMORA_BENCH_PLAY:-5}

fail() {
    echo "startup.sh: $*" >&2
    exit 1
}

BUILD=$(cd "$BUILD" 2>/dev/null && pwd) || fail "no build folder '$BUILD'"
GAME=$BUILD/velmora
GAME20=$BUILD/velmora_tick20
BARE=$BUILD/velmora_bare
XCBFLOOR=$BUILD/velmora_xcbfloor
BASELINE=${VELMORA_BENCH_BASELINE:-}
if [ -n "$BASELINE" ]; then
    BASELINE=$(cd "$BASELINE" 2>/dev/null && pwd) || fail "no baseline build folder '$BASELINE'"
fi
for p in "$GAME" "$GAME20" "$BARE" "$XCBFLOOR" ${BASELINE:+"$BASELINE/velmora" "$BASELINE/velmora_tick20"}; do
    [ -x "$p" ] || fail "no program at '$p' (scripts/bench builds it)"
done
for tool in Xvfb xev xdotool iconv awk perl dbus-daemon; do
    command -v "$tool" >/dev/null || fail "'$tool' is not installed"
done

PEER_BIN=/usr/games/ksnakeduel
if [ "$PEER" -eq 1 ] && [ ! -x "$PEER_BIN" ]; then
    echo "  - installing ksnakeduel with apt-get for the comparison"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends ksnakeduel \
        >/tmp/velmora-bench-apt.log 2>&1 || {
        tail -n 5 /tmp/velmora-bench-apt.log >&2
        fail "apt-get could not install ksnakeduel"
    }
fi

TMP=$(mktemp -d "${TMPDIR:-/tmp}/velmora-startup.XXXXXX")
XVFB_PID=""
DBUS_PID=""
XEV_PID=""
STAMP_PID=""
APP_PID=""
KEYS_PID=""

# Stops what this script started, by process id.
stop_pid() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
stop_server() {
    local pid
    for pid in "$KEYS_PID" "$APP_PID" "$XEV_PID" "$STAMP_PID" "$DBUS_PID" "$XVFB_PID"; do
        stop_pid "$pid"
    done
    KEYS_PID="" APP_PID="" XEV_PID="" STAMP_PID="" DBUS_PID="" XVFB_PID=""
}
cleanup() {
    set +e
    stop_server
    rm -rf "$TMP"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The default records file (the tests' own copy, checked against the game's default table).
cp "$(dirname "${BASH_SOURCE[0]}")/../tests/fixtures/players.dat" "$TMP/players.dat"

now_ns() { date +%s%N; }
# Time on a CPU of all the process's threads so far, in ns (the scheduler's own account).
cpu_ns() { awk '{ t += $1 } END { printf "%.0f\n", t }' /proc/"$1"/task/*/schedstat; }
vm_hwm_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

# A fresh X server on a display it picks itself (-displayfd), a session bus, and xev stamping
# every map of a top-level window as "nanoseconds-since-epoch MapNotify" in $TMP/maps.
start_server() {
    local run=$1
    rm -f "$TMP/display" "$TMP/bus" "$TMP/xev.fifo"
    : >"$TMP/maps"
    Xvfb -displayfd 3 -screen 0 "$SCREEN" -nolisten tcp -noreset 3>"$TMP/display" \
        >"$TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$TMP/display" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(tail -n 2 "$TMP/xvfb.log")"
        sleep 0.05
    done
    DISPLAY=":$(head -n1 "$TMP/display")"
    export DISPLAY
    dbus-daemon --session --nofork --print-address=4 4>"$TMP/bus" >/dev/null 2>&1 &
    DBUS_PID=$!
    for _ in $(seq 100); do
        [ -s "$TMP/bus" ] && break
        sleep 0.05
    done
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$TMP/bus")
    export DBUS_SESSION_BUS_ADDRESS
    mkfifo "$TMP/xev.fifo"
    perl -MTime::HiRes=time -ne 'BEGIN { $| = 1 } printf "%.0f %s", time() * 1e9, $_ if /^MapNotify/' \
        <"$TMP/xev.fifo" >"$TMP/maps" &
    STAMP_PID=$!
    stdbuf -oL xev -root -event substructure >"$TMP/xev.fifo" 2>/dev/null &
    XEV_PID=$!
    sleep 0.4 # xev is connected and listening by then
    mkdir -p "$TMP/runtime-$run" "$TMP/home-$run"
    chmod 700 "$TMP/runtime-$run" "$TMP/home-$run"
    export XDG_RUNTIME_DIR="$TMP/runtime-$run"
}

# Launches a program in a folder of its own holding players.dat; sets APP_PID and START_NS.
launch() {
    local dir=$1
    shift
    mkdir -p "$dir"
    cp "$TMP/players.dat" "$dir/"
    START_NS=$(now_ns)
    (cd "$dir" && HOME="$dir" exec "$@") >>"$TMP/app.log" 2>&1 &
    APP_PID=$!
}

# Waits (20 s at most) for the launched process's first mapped window; sets WINDOW and MAP_MS
# (exec to MapNotify).
wait_mapped() {
    local deadline=$(($(now_ns) + 20000000000)) map_ns
    WINDOW=""
    while :; do
        map_ns=$(awk -v s="$START_NS" '$1 > s { print $1; exit }' "$TMP/maps")
        if [ -n "$map_ns" ]; then
            WINDOW=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | head -n1 || true)
            [ -n "$WINDOW" ] && break
        fi
        kill -0 "$APP_PID" 2>/dev/null || {
            tail -n 5 "$TMP/app.log" >&2
            fail "$RUN_NAME ended before its window appeared"
        }
        [ "$(now_ns)" -lt "$deadline" ] || fail "no window within 20 s"
        sleep 0.01
    done
    MAP_MS=$(((map_ns - START_NS) / 1000000))
}

# Sends keys in the background, one every PERIOD ms, round and round, at fixed times from the
# start (a late key does not push the later ones back): to window WINDOW, or with WINDOW empty
# to the focused window (as typed; KSnakeDuel takes no keys sent to a window).
keys_background() {
    local period=$1 window=$2
    shift 2
    perl -MTime::HiRes=time,sleep -e '
        my ($period, $window, @keys) = @ARGV;
        my @to = $window eq "" ? () : ("--window", $window);
        my $t0 = time();
        for (my $k = 0;; ++$k) {
            my $wait = $t0 + $k * $period / 1000 - time();
            sleep($wait) if $wait > 0;
            system("xdotool", "key", @to, $keys[$k % @keys]);
        }' "$period" "$window" "$@" >/dev/null 2>&1 &
    KEYS_PID=$!
}

# The CPU the launched program uses over the play seconds, in ns, after 1 s of settling.
play_cpu() {
    local ns0
    sleep 1
    ns0=$(cpu_ns "$APP_PID")
    sleep "$PLAY"
    PLAY_NS=$(($(cpu_ns "$APP_PID") - ns0))
    kill -0 "$APP_PID" 2>/dev/null || fail "$RUN_NAME ended during play"
}

# The game's steering: a key every 160 ms round a square. The control that takes the game's
# keys gets these same keys at this same pace.
steer_keys() { keys_background 160 "$WINDOW" Down Left Up Right; }

# The figures of one run, appended to $TMP/NAME.map and .hwm (start-up and memory, 1 s after
# the map) or to $TMP/NAME.cpu (the play seconds).
record_start() {
    sleep 1
    echo "$MAP_MS" >>"$TMP/$RUN_NAME.map"
    vm_hwm_kib "$APP_PID" >>"$TMP/$RUN_NAME.hwm"
}
record_play() {
    play_cpu
    echo "$PLAY_NS" >>"$TMP/$RUN_NAME.cpu"
}

# One run of one program under a fresh server; appends to $TMP/NAME.{map,hwm,cpu}.
run_one() {
    local name=$1 round=$2 dir="$TMP/$1-$2"
    RUN_NAME=$name
    start_server "$name-$round"
    local game=$GAME game20=$GAME20
    if [ "${name%-base}" != "$name" ]; then
        game=$BASELINE/velmora
        game20=$BASELINE/velmora_tick20
    fi
    case "${name%-base}" in
    velmora)
        launch "$dir" "$game"
        wait_mapped
        record_start
        ;;
    velmora20)
        play_tick20 "$dir" 1 "$game20" || return 1
        echo "$PLAY_NS" >>"$TMP/$name.cpu"
        ;;
    ksnakeduel)
        launch "$dir" "$PEER_BIN"
        wait_mapped
        record_start
        xdotool windowfocus --sync "$WINDOW" >/dev/null 2>&1 || true
        # An arrow key starts a round; pressed again and again it starts the next one too.
        keys_background 250 "" Up
        record_play
        ;;
    bare)
        launch "$dir" "$BARE"
        wait_mapped
        record_start
        record_play
        ;;
    bare-label)
        launch "$dir" "$BARE" --label
        wait_mapped
        record_start
        ;;
    bare-repaint)
        launch "$dir" "$BARE" --repaint
        wait_mapped
        record_play
        ;;
    bare-direct | bare-direct-keys)
        # Over the X socket, as the game sends its pixels (see src/app/startup.cpp); the second
        # also gets the keys the game is steered by, at the same pace.
        launch "$dir" env QT_XCB_NO_MITSHM=1 "$BARE" --direct
        wait_mapped
        [ "$name" = bare-direct ] || steer_keys
        record_play
        ;;
    xcb | xcb-cells)
        local cells=()
        [ "$name" = xcb ] || cells=(--cells)
        launch "$dir" "$XCBFLOOR" "${cells[@]}"
        wait_mapped
        record_play
        ;;
    esac
    stop_server
}

# Plays the 20 ms build in DIR at QT_SCALE_FACTOR SCALE: poison off with a click on its check
# box (in device pixels), Enter starts the game, and the snake circles rows 9 to 17 (each side
# of the square takes 8 ticks) while its CPU is measured (PLAY_NS). Returns 1, with the server
# stopped, when the game was lost during play (a box opened): the run is done again.
play_tick20() {
    local dir=$1 scale=$2 game20=$3 others
    launch "$dir" env QT_SCALE_FACTOR="$scale" "$game20"
    wait_mapped
    sleep 0.5
    xdotool mousemove --window "$WINDOW" "$(calc "%.0f" "280 * $scale")" \
        "$(calc "%.0f" "16 * $scale")" click 1 >/dev/null 2>&1
    sleep 0.2
    xdotool key --window "$WINDOW" Return >/dev/null 2>&1
    steer_keys
    play_cpu
    # Still the main window alone: a box (a lost game) would have shown another window.
    others=$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vcx "$WINDOW" || true)
    if [ "$others" -ne 0 ]; then
        stop_server
        return 1
    fi
}

# One run on a screen scaled by QT_SCALE_FACTOR: NAME is PROGRAM@SCALE, PROGRAM velmora20
# (velmora20-base: the baseline's) or bare-repaint (the control: velmora_bare --repaint). Appends the play CPU to $TMP/NAME.cpu and VmHWM at the end of play to .hwm.
run_scaled() {
    local name=$1 round=$2 dir="$TMP/$1-$2"
    local program=${name%@*} scale=${name##*@}
    RUN_NAME=$name
    start_server "$name-$round"
    case "$program" in
    velmora20 | velmora20-base)
        local game20=$GAME20
        [ "$program" = velmora20 ] || game20=$BASELINE/velmora_tick20
        play_tick20 "$dir" "$scale" "$game20" || return 1
        ;;
    bare-repaint)
        launch "$dir" env QT_SCALE_FACTOR="$scale" "$BARE" --repaint
        wait_mapped
        play_cpu
        ;;
    esac
    echo "$PLAY_NS" >>"$TMP/$name.cpu"
    vm_hwm_kib "$APP_PID" >>"$TMP/$name.hwm"
    stop_server
}

# Median, lowest and highest of numbers, one a line: "median low high".
stats() {
    sort -n "$1" | awk '{v[NR] = $1} END {
        if (NR == 0) { print "- - -"; exit }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%s %s %s\n", m, v[1], v[NR]
    }'
}
calc() { awk "BEGIN { printf \"$1\", $2 }"; }

if [ "$SCALED" -eq 1 ]; then
    PROGRAMS=()
    for scale in "${SCALES[@]}"; do
        PROGRAMS+=("velmora20@$scale" "bare-repaint@$scale")
        [ -z "$BASELINE" ] || PROGRAMS+=("velmora20-base@$scale")
    done
    RUN=run_scaled
    echo
    echo "== 6b. CPU and memory in play on a scaled screen, beside a bare Qt 6 window =="
else
    PROGRAMS=(velmora velmora20 bare bare-label bare-repaint bare-direct bare-direct-keys xcb xcb-cells)
    [ "$PEER" -eq 1 ] && PROGRAMS+=(ksnakeduel)
    [ -n "$BASELINE" ] && PROGRAMS+=(velmora-base velmora20-base)
    RUN=run_one
    echo
    echo "== 6. Start-up, memory and CPU in play beside KSnakeDuel and a bare Qt 6 program =="
fi
echo "$(date -Iseconds)  |  $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores  |  $BUILD"
echo "  $ROUNDS rounds of ${PROGRAMS[*]}, each under a fresh Xvfb; $PLAY s of play a run"
for ((round = 1; round <= ROUNDS; round++)); do
    k=${#PROGRAMS[@]}
    for ((j = 0; j < k; j++)); do
        name=${PROGRAMS[$(((j + round) % k))]}
        for attempt in 1 2 3; do
            "$RUN" "$name" "$round" && break
            echo "  $name: the game was lost during play; run again"
            [ "$attempt" -lt 3 ] || fail "$name: lost the game three times running"
            rm -rf "$TMP/$name-$round"
        done
    done
    printf '  round %d of %d done\n' "$round" "$ROUNDS"
done

# Figures: "median (low to high)".
ms_of() {
    read -r m lo hi < <(stats "$TMP/$1.map")
    echo "$m ms ($lo to $hi)"
}
mib_of() {
    read -r m _ _ < <(stats "$TMP/$1.hwm")
    calc "%.1f MiB" "$m / 1024"
}
pct_of() {
    read -r m lo hi < <(stats "$TMP/$1.cpu")
    calc "%.2f %% (%.2f to %.2f)" "$m / ($PLAY * 1e7), $lo / ($PLAY * 1e7), $hi / ($PLAY * 1e7)"
}
# CPU per 20 ms tick, in µs.
tick_of() {
    read -r m lo hi < <(stats "$TMP/$1.cpu")
    calc "%.0f µs (%.0f to %.0f)" "$m / ($PLAY * 50) / 1000, $lo / ($PLAY * 50) / 1000, $hi / ($PLAY * 50) / 1000"
}
median_of() { stats "$TMP/$1" | cut -d' ' -f1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

peer() { if [ "$PEER" -eq 1 ]; then "$@"; else echo "-"; fi; }
row() { printf '| %s | %s | %s | %s | %s |\n' "$@"; }

if [ "$SCALED" -eq 1 ]; then
    # The game against its control at each scale, and each one's growth from the first scale.
    first=${SCALES[0]}
    srow() { printf '| %s | %s | %s | %s | %s | %s | %s | %s |\n' "$@"; }
    scaled_rows() {
        local game=$1 s
        for s in "${SCALES[@]}"; do
            srow "$s" "$(tick_of "$game@$s")" "$(tick_of "bare-repaint@$s")" \
                "$(ratio "$(median_of "$game@$s.cpu")" "$(median_of "bare-repaint@$s.cpu")")" \
                "$(mib_of "$game@$s") / $(mib_of "bare-repaint@$s")" \
                "$(ratio "$(median_of "$game@$s.hwm")" "$(median_of "bare-repaint@$s.hwm")")" \
                "$(ratio "$(median_of "$game@$s.cpu")" "$(median_of "$game@$first.cpu")") / $(ratio "$(median_of "bare-repaint@$s.cpu")" "$(median_of "bare-repaint@$first.cpu")")" \
                "$(ratio "$(median_of "$game@$s.hwm")" "$(median_of "$game@$first.hwm")") / $(ratio "$(median_of "bare-repaint@$s.hwm")" "$(median_of "bare-repaint@$first.hwm")")"
        done
    }
    scaled_table() {
        echo
        echo "$1"
        srow "scale" "Velmora, CPU a 20 ms tick" "control, CPU a tick" "CPU ratio" \
            "peak memory, Velmora / control" "memory ratio" "CPU from scale $first, Velmora / control" \
            "memory from scale $first, Velmora / control"
        srow "---" "---" "---" "---" "---" "---" "---" "---"
        scaled_rows "$2"
    }
    scaled_table "This build ($BUILD):" velmora20
    [ -z "$BASELINE" ] || scaled_table "Baseline ($BASELINE), same rounds:" velmora20-base
    echo
    echo "  - medians of $ROUNDS runs, lowest to highest in brackets; CPU is the sum of"
    echo "    /proc/PID/task/*/schedstat over $PLAY s of play, peak memory VmHWM at its end"
    echo "  - Velmora is velmora_tick20 steered by a key every 160 ms; the control is velmora_bare"
    echo "    --repaint (one 20 x 20 cell a tick through update(), no keys); both run with"
    echo "    QT_SCALE_FACTOR set to the scale, on a 2048 x 1536 Xvfb screen"
    echo "  - goals (Velmora / control, at every scale): CPU at most 0.9; and the game's memory"
    echo "    from scale $first at most 1.1"
    exit 0
fi
# A control's or floor's row: LABEL, the FIGURE function, the PROGRAM and the figure's KIND
# (map, hwm or cpu); its figure stands in the bare column with its own ratio to the bare window.
control_row() {
    row "$1" "" "" "$($2 "$3")" "$(ratio "$(median_of "$3.$4")" "$(median_of "bare.$4")")"
}
echo
row "figure" "Velmora" "KSnakeDuel" "bare Qt 6" "Velmora / bare"
row "---" "---" "---" "---" "---"
row "exec to main window mapped" "$(ms_of velmora)" "$(peer ms_of ksnakeduel)" "$(ms_of bare)" \
    "$(ratio "$(median_of velmora.map)" "$(median_of bare.map)")"
row "peak resident memory (VmHWM)" "$(mib_of velmora)" "$(peer mib_of ksnakeduel)" "$(mib_of bare)" \
    "$(ratio "$(median_of velmora.hwm)" "$(median_of bare.hwm)")"
control_row "control: bare with one line of text, mapped" ms_of bare-label map
control_row "control: bare with one line of text, memory" mib_of bare-label hwm
row "CPU in play at a 20 ms tick" "$(pct_of velmora20)" "$(peer pct_of ksnakeduel) at its own tick" \
    "$(pct_of bare)" "$(ratio "$(median_of velmora20.cpu)" "$(median_of bare.cpu)")"
row "CPU per 20 ms tick" "$(tick_of velmora20)" "" "$(tick_of bare)" \
    "$(ratio "$(median_of velmora20.cpu)" "$(median_of bare.cpu)")"
control_row "control: bare, one cell a tick by update()" tick_of bare-repaint cpu
control_row "control: bare, one cell a tick into its backing store" tick_of bare-direct cpu
control_row "control: the same, steered by the game's keys" tick_of bare-direct-keys cpu
control_row "floor: libxcb alone, the 20 ms tick" tick_of xcb cpu
control_row "floor: libxcb alone, two cells a tick" tick_of xcb-cells cpu
echo
echo "  Velmora against the control that does what its tick does (one paint into the backing"
echo "  store and one flush, steered by the same keys): $(ratio "$(median_of velmora20.cpu)" "$(median_of bare-direct-keys.cpu)")"
echo
echo "  - medians of $ROUNDS runs, lowest to highest in brackets; CPU is the sum of /proc/PID/task/*/schedstat"
echo "  - Velmora's CPU rows are velmora_tick20 (the game with its tick fixed at 20 ms), steered by"
echo "    a key every 160 ms; KSnakeDuel gets an arrow key every 250 ms to keep its rounds going"
echo "  - the control and floor rows give their own ratio to the bare Qt program"
echo "  - goals (Velmora / bare): CPU in play at most 1.5, exec to mapped at most 1.3, memory at most 1.15"

[ -n "$BASELINE" ] || exit 0
echo
echo "Before and after, same rounds: baseline $BASELINE"
row "figure" "baseline" "this build" "bare Qt 6" "this / baseline"
row "---" "---" "---" "---" "---"
row "exec to main window mapped" "$(ms_of velmora-base)" "$(ms_of velmora)" "$(ms_of bare)" \
    "$(ratio "$(median_of velmora.map)" "$(median_of velmora-base.map)")"
row "peak resident memory (VmHWM)" "$(mib_of velmora-base)" "$(mib_of velmora)" "$(mib_of bare)" \
    "$(ratio "$(median_of velmora.hwm)" "$(median_of velmora-base.hwm)")"
row "CPU per 20 ms tick in play" "$(tick_of velmora20-base)" "$(tick_of velmora20)" "$(tick_of bare)" \
    "$(ratio "$(median_of velmora20.cpu)" "$(median_of velmora20-base.cpu)")"
