# shellcheck shell=bash
# The X server and the game: the private Xvfb, the game's start and end, the one way to wait
# (xv_wait_until), windows shown and gone, keys, typing and clicks, and how a test ends (xv_fail,
# xv_pass). Sourced by lib.sh.

XV_TMP=""
XV_GAME=""
XV_GAME_PID=""
XV_GAME_LOG=""
XV_GAME_LAST_PID=""
XV_GAME_DIR=""
XV_GAME_EXIT=""
XV_XVFB_PID=""
XV_WM_PID=""
XV_OTHER_PIDS=()
XV_FAILED=0
XV_WINDOW=""
XV_SEEN=""
XV_WAIT_LAST=0
XV_WAIT=${XV_WAIT:-30}
XV_POLL=${XV_POLL:-0.1}
XV_SCREEN=${XV_SCREEN:-1024x768x24}
XV_GAME_ENV=(${XV_GAME_ENV[@]+"${XV_GAME_ENV[@]}"})
XV_CONVERT=/usr/bin/convert
XV_IMPORT=/usr/bin/import

xv_log() { echo "$(basename "$0")${XV_DESKTOP:+ [$XV_DESKTOP${XV_CASE:+, $XV_CASE}]}: $*" >&2; }

# Ends the test as failed with a one-line reason.
xv_fail() {
    XV_FAILED=1
    # To stderr: a failure inside $(...) must still be seen.
    echo "FAIL${XV_DESKTOP:+ [$XV_DESKTOP${XV_CASE:+, $XV_CASE}]}: $*" >&2
    # The whole screen as it was, to see what went wrong.
    if [ -n "$XV_XVFB_PID" ] && [ -d "$XV_TMP" ]; then
        "$XV_IMPORT" -window root "$XV_TMP/failed-screen.png" 2>/dev/null || true
    fi
    if [ -n "$XV_GAME_LOG" ] && [ -s "$XV_GAME_LOG" ]; then
        echo "--- last lines the game printed:" >&2
        tail -n 40 "$XV_GAME_LOG" >&2
    fi
    # A game that died of a signal says where: every thread's stack from its core.
    if [[ "$XV_GAME_EXIT" =~ ^[0-9]+$ ]] && [ "$XV_GAME_EXIT" -gt 128 ]; then
        xv_game_stacks
    fi
    exit 1
}

# Prints the path of the core the last game started by xv_launch left, as the kernel's
# core_pattern names it: a file (relative to the game's folder; %p the process id, %e the
# program's name, any other specifier matched by a glob; ".PID" added when core_uses_pid is set
# and the pattern has no %p), or, for a pipe to systemd-coredump, the core taken back with
# coredumpctl; nothing when there is none (another pipe handler keeps it where it keeps it).
# The kernel has written the core by the time the game's exit status can be read.
xv_game_core() {
    local pattern pid=$XV_GAME_LAST_PID name path file newest=""
    pattern=$(cat /proc/sys/kernel/core_pattern 2>/dev/null || true)
    case "$pattern" in
        '|'*systemd-coredump*)
            command -v coredumpctl >/dev/null 2>&1 &&
                coredumpctl --no-pager --quiet dump "$pid" -o "$XV_TMP/core.$pid" >/dev/null 2>&1 &&
                echo "$XV_TMP/core.$pid"
            return 0
            ;;
        '|'* | '') return 0 ;;
    esac
    name=$(basename -- "$XV_GAME")
    path=${pattern//%%/$'\x01'}
    if [[ "$path" != *%p* ]] && [ "$(cat /proc/sys/kernel/core_uses_pid 2>/dev/null)" = 1 ]; then
        path="$path.$pid"
    fi
    path=${path//%p/$pid}
    path=${path//%e/${name:0:15}}
    path=$(printf '%s' "$path" | sed 's/%./*/g; s/\x01/%/g')
    [[ "$path" == /* ]] || path="$XV_GAME_DIR/$path"
    # The newest file that matches (a glob in the pattern may match older cores).
    # shellcheck disable=SC2086 # the glob is wanted
    for file in $path; do
        [ -f "$file" ] && { [ -z "$newest" ] || [ "$file" -nt "$newest" ]; } && newest=$file
    done
    [ -z "$newest" ] || echo "$newest"
}

# Prints (stderr) how the last game died and every thread's stack from its core (gdb), or why
# there is none.
xv_game_stacks() {
    local signal=$((XV_GAME_EXIT - 128)) core
    echo "--- the game died of signal $signal (SIG$(kill -l "$signal" 2>/dev/null || echo '?'))" >&2
    core=$(xv_game_core) || core=""
    if [ -z "$core" ] || [ ! -s "$core" ]; then
        echo "--- no core of process $XV_GAME_LAST_PID (core_pattern '$(cat /proc/sys/kernel/core_pattern 2>/dev/null)', core size limit $(ulimit -c))" >&2
        return 0
    fi
    if ! command -v gdb >/dev/null 2>&1; then
        echo "--- core kept at $core; 'gdb' is not installed (scripts/setup test installs it)" >&2
        return 0
    fi
    echo "--- every thread's stack (core $core):" >&2
    timeout 120 gdb -batch -nx -q -ex 'set pagination off' -ex 'thread apply all bt' \
        "$XV_GAME" "$core" 2>&1 | grep -v -e '^warning: Section' -e '^\[New LWP' -e '^\[Thread debugging' -e '^Using host libthread_db' >&2 || true
}

# Ends the test as passed, unless the game died or its sanitisers reported something.
xv_pass() {
    xv_check_game_log
    if [ -n "$XV_GAME_PID" ] && ! xv_game_alive; then
        local rc=0
        wait "$XV_GAME_PID" 2>/dev/null || rc=$?
        XV_GAME_PID=""
        XV_GAME_EXIT=$rc
        [ "$rc" -eq 0 ] || xv_fail "the game ended with exit code $rc"
    fi
    echo "PASS${XV_DESKTOP:+ [$XV_DESKTOP${XV_CASE:+, $XV_CASE}]}: $*"
    exit 0
}

assert_eq() {
    local expected=$1 actual=$2 what=${3:-value}
    [ "$expected" = "$actual" ] || xv_fail "$what: expected '$expected', got '$actual'"
}

# Fails if the game's output holds a sanitiser report.
xv_check_game_log() {
    [ -n "$XV_GAME_LOG" ] && [ -f "$XV_GAME_LOG" ] || return 0
    local line
    line=$(grep -m1 -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|Qt has caught an exception' \
        "$XV_GAME_LOG" || true)
    [ -z "$line" ] || xv_fail "the game reported: $line"
}

# The wall clock in microseconds.
xv_now_us() {
    printf -v "$1" '%s' "${EPOCHREALTIME/./}"
}

# Sets the variable named $1 to the microseconds in $2 seconds ("30", "1.5", ".25").
xv_seconds_us() {
    local seconds=$2 whole frac
    if ! [[ "$seconds" =~ ^[0-9]*(\.[0-9]*)?$ ]] || [ -z "$seconds" ] || [ "$seconds" = . ]; then
        xv_fail "not a number of seconds: '$seconds'"
    fi
    whole=${seconds%%.*}
    frac=""
    [[ "$seconds" != *.* ]] || frac=${seconds#*.}
    frac="${frac}000000"
    printf -v "$1" '%d' "$((10#${whole:-0} * 1000000 + 10#${frac:0:6}))"
}

# The one way to wait:  xv_wait_until SECONDS "what we wait for" COMMAND [ARG...]
# Runs COMMAND (in this shell: it may set variables) until it succeeds, for at most SECONDS of
# wall clock (empty: XV_WAIT), trying again every XV_POLL seconds (default 0.1; 0 tries again at
# once). Between tries, while a game started by xv_launch runs, the test fails as soon as the
# game has ended or its output holds a sanitiser report. When the time is up the test fails with
#   FAIL: waited N s for WHAT (XV_SEEN)
# XV_SEEN is what COMMAND last said it saw, if it set it (it is cleared before the first try);
# the last try is made with XV_WAIT_LAST=1, so a costly account need only be taken then.
# COMMAND should print nothing: the waits that print a result print it once they are done.
xv_wait_until() {
    local seconds=${1:-$XV_WAIT} what=$2 limit_us now_us deadline_us poll_us checked_us=0
    # Local, so that a wait inside another one's COMMAND keeps them apart.
    local XV_SEEN="" XV_WAIT_LAST=0
    shift 2
    xv_seconds_us limit_us "$seconds"
    xv_seconds_us poll_us "$XV_POLL"
    xv_now_us now_us
    deadline_us=$((now_us + limit_us))
    for ((;;)); do
        "$@" && return 0
        if [ -n "$XV_GAME_PID" ]; then
            if ! xv_game_alive; then
                xv_game_rc
                xv_fail "the game ended (exit code $XV_GAME_RC) while waiting for $what${XV_SEEN:+ ($XV_SEEN)}"
            fi
            # The log at most twice a second: a wait that polls at once reads it seldom.
            xv_now_us now_us
            if ((now_us - checked_us >= 500000)); then
                xv_check_game_log
                checked_us=$now_us
            fi
        fi
        [ "$XV_WAIT_LAST" -eq 0 ] || xv_fail "waited $seconds s for $what${XV_SEEN:+ ($XV_SEEN)}"
        xv_now_us now_us
        if ((now_us + poll_us >= deadline_us)); then
            # One last try at the deadline.
            ((deadline_us <= now_us)) || sleep "$(xv_us_seconds $((deadline_us - now_us)))"
            XV_WAIT_LAST=1
        elif ((poll_us > 0)); then
            sleep "$XV_POLL"
        fi
    done
}

# Prints microseconds as seconds ("1.500000").
xv_us_seconds() {
    printf '%d.%06d' "$(($1 / 1000000))" "$(($1 % 1000000))"
}

# Like xv_wait_until, without the game's checks and without failing: returns 1 when SECONDS
# pass without COMMAND succeeding. For the few waits whose caller goes on either way (a process
# that gets SIGKILL after SIGTERM, the game's end whose absence is itself reported).
xv_poll_until() {
    local seconds=$1 limit_us now_us deadline_us
    shift
    xv_seconds_us limit_us "$seconds"
    xv_now_us now_us
    deadline_us=$((now_us + limit_us))
    for ((;;)); do
        "$@" && return 0
        xv_now_us now_us
        ((now_us < deadline_us)) || return 1
        sleep "$XV_POLL"
    done
}

xv_cleanup() {
    local rc=$?
    set +e
    if [ -n "$XV_GAME_PID" ]; then
        kill "$XV_GAME_PID" 2>/dev/null
        xv_reap "$XV_GAME_PID"
    fi
    # The window manager runs in a process group of its own (xfwm4 with its session bus).
    if [ -n "$XV_WM_PID" ]; then
        kill -- "-$XV_WM_PID" 2>/dev/null
        xv_reap "$XV_WM_PID"
    fi
    for pid in ${XV_OTHER_PIDS[@]+"${XV_OTHER_PIDS[@]}"}; do
        kill "$pid" 2>/dev/null
        xv_reap "$pid"
    done
    if [ -n "$XV_XVFB_PID" ]; then
        kill "$XV_XVFB_PID" 2>/dev/null
        xv_reap "$XV_XVFB_PID"
    fi
    if [ -n "$XV_TMP" ] && [ -d "$XV_TMP" ]; then
        if [ "$XV_FAILED" -ne 0 ] || [ "$rc" -ne 0 ] || [ "${XV_KEEP:-0}" = 1 ]; then
            xv_log "kept $XV_TMP (screenshots, game and Xvfb output)"
        else
            rm -rf "$XV_TMP"
        fi
    fi
    exit "$rc"
}

xv_process_gone() { ! kill -0 "$1" 2>/dev/null; }

# Waits up to 5 s for a process we signalled, then kills it outright.
xv_reap() {
    local pid=$1
    xv_poll_until 5 xv_process_gone "$pid" || kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

xv_require() {
    local tool
    for tool in Xvfb xdotool xwininfo xprop xset od awk cmp "$XV_CONVERT" "$XV_IMPORT"; do
        command -v "$tool" >/dev/null 2>&1 ||
            xv_fail "'$tool' is not installed (scripts/setup test installs it)"
    done
}

# Xvfb has written its display number once it accepts connections.
xv_display_ready() {
    local n=""
    [ -s "$XV_TMP/display" ] && n=$(head -n1 "$XV_TMP/display") && [ -n "$n" ] && return 0
    kill -0 "$XV_XVFB_PID" 2>/dev/null ||
        xv_fail "Xvfb did not start: $(tail -n 3 "$XV_TMP/xvfb.log" | tr '\n' ' ')"
    return 1
}

# Starts a private Xvfb on a free display and exports DISPLAY for it.
xv_start_x() {
    Xvfb -displayfd 3 -screen 0 "$XV_SCREEN" -dpi 96 -nolisten tcp -noreset \
        3>"$XV_TMP/display" >"$XV_TMP/xvfb.log" 2>&1 &
    XV_XVFB_PID=$!
    xv_wait_until "$XV_WAIT" "Xvfb to give its display number" xv_display_ready
    DISPLAY=":$(head -n1 "$XV_TMP/display")"
    export DISPLAY
    xdotool getmouselocation >/dev/null 2>&1 || xv_fail "cannot talk to Xvfb on $DISPLAY"
    # No key repeats: on a loaded machine xdotool may let go of a key only after the repeat
    # delay, and the repeats would go to whatever took the focus meanwhile (a Return that
    # opens a box would close it again at once).
    xset r off 2>"$XV_TMP/xset.log" || xv_fail "xset could not switch key repeat off: $(head -n1 "$XV_TMP/xset.log")"
}

# Checks the tools, sets XV_GAME from the first argument, makes the temporary folder, starts Xvfb
# and the desktop the test runs under (XV_DESKTOP; see desktops.sh).
xv_init() {
    [ $# -ge 1 ] || xv_fail "usage: $0 /path/to/velmora"
    # Absolute: the game starts in a play folder of its own.
    XV_GAME=$(realpath -e -- "$1" 2>/dev/null) || xv_fail "no game program at '$1'"
    [ -x "$XV_GAME" ] || xv_fail "no game program at '$1'"
    xv_require
    xv_choose_desktop
    XV_TMP=$(mktemp -d "${TMPDIR:-/tmp}/velmora-xvfb.XXXXXX")
    trap xv_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    mkdir -m 700 "$XV_TMP/xdg-runtime"
    xv_start_x
    [ -z "$XV_WM" ] || xv_start_wm "$XV_WM"
}

# Prints the path of a new, empty play folder (where the game keeps players.dat).
xv_play_dir() {
    mktemp -d "$XV_TMP/play.XXXXXX"
}

# Starts the game in the given folder in the background; its output goes to XV_GAME_LOG.
xv_launch() {
    local dir=$1
    shift
    XV_GAME_LOG="$XV_TMP/game.log"
    # Emptied here, not by the background shell's redirection: a wait right after the launch
    # must not read the last game's output (a second game of a run found the last one's window
    # in it, then an empty log).
    : >"$XV_GAME_LOG"
    XV_GAME_DIR=$(realpath -e -- "$dir")
    XV_GAME_EXIT=""
    (
        cd "$dir" || exit 1
        # A crash leaves its core, for xv_fail to print every thread's stack from.
        ulimit -c unlimited 2>/dev/null || true
        exec env -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS \
            -u QT_AUTO_SCREEN_SCALE_FACTOR -u QT_FONT_DPI \
            XDG_RUNTIME_DIR="$XV_TMP/xdg-runtime" ${XV_GAME_ENV[@]+"${XV_GAME_ENV[@]}"} \
            ${XV_GAME_WRAP[@]+"${XV_GAME_WRAP[@]}"} "$XV_GAME" "$@"
    ) >>"$XV_GAME_LOG" 2>&1 &
    XV_GAME_PID=$!
    XV_GAME_LAST_PID=$XV_GAME_PID
}

xv_game_alive() {
    [ -n "$XV_GAME_PID" ] && kill -0 "$XV_GAME_PID" 2>/dev/null
}

# For messages: sets XV_GAME_RC to "running", the game's exit code, or "unknown" (only the
# test's own shell, not a $(...) within it, can read it).
xv_game_rc() {
    local rc=0
    if xv_game_alive; then
        XV_GAME_RC=running
        return 0
    fi
    wait "$XV_GAME_PID" 2>/dev/null || rc=$?
    if [ "$rc" -eq 127 ]; then XV_GAME_RC=unknown; else XV_GAME_RC=$rc XV_GAME_EXIT=$rc; fi
}

# Ends the running game (as a task manager would), so that the test can start it again.
xv_end_game() {
    [ -n "$XV_GAME_PID" ] || return 0
    xv_check_game_log
    kill "$XV_GAME_PID" 2>/dev/null || true
    xv_reap "$XV_GAME_PID" || true
    XV_GAME_PID=""
}

# Starts the game in the given folder and waits for its main window to be mapped, settled where
# it opens and active; sets XV_WINDOW to it.
xv_launch_main() {
    xv_launch "$1"
    xv_wait_window "Velmora v1.0"
    xv_wait_settled "$XV_WINDOW"
    xv_activate "$XV_WINDOW"
}

# A visible window with exactly this title (regex: the title made a regular expression); sets
# XV_WINDOW to the last one found. The frames mutter 44 and later draw are windows of a program
# of its own (mutter-x11-frames) that carry their client's title, and one may be viewable before
# the client in it is: they are never the window looked for (a box taken for its own frame, which
# has no frame extents, put its OK button elsewhere and never became the active window).
xv_window_titled() {
    local title=$1 regex=$2 ids id
    ids=$(xdotool search --onlyvisible --name "$regex" 2>/dev/null || true)
    for id in $ids; do
        # xdotool matches without regard to case: compare the title exactly.
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$title" ] || continue
        [[ "$(xv_prop "$id" WM_CLASS)" == *'"mutter-x11-frames"'* ]] && continue
        XV_WINDOW=$id
    done
    [ -n "$XV_WINDOW" ] && return 0
    [ "$XV_WAIT_LAST" -eq 0 ] || XV_SEEN="visible: $(xv_visible_titles)"
    return 1
}

# Waits (XV_WAIT seconds) for a visible window with exactly this title; sets XV_WINDOW to its id.
# When several match, the last one found (the topmost) is taken.
xv_wait_window() {
    local title=$1 limit=${2:-$XV_WAIT} regex
    regex="^$(printf '%s' "$title" | sed 's/[][\.*^$+?(){}|\\/]/\\&/g')\$"
    XV_WINDOW=""
    xv_wait_until "$limit" "a window '$title'" xv_window_titled "$title" "$regex"
}

# Lists the titles of all visible windows, for failure messages.
xv_visible_titles() {
    local id names=()
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null || true); do
        names+=("'$(xdotool getwindowname "$id" 2>/dev/null)'")
    done
    [ ${#names[@]} -gt 0 ] && echo "${names[*]}" || echo "none"
}

# True when the window is not viewable (unmapped or destroyed).
xv_window_hidden() {
    ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# Waits until the window is no longer viewable (unmapped or destroyed). The game may end
# meanwhile (its last window closed).
xv_wait_gone() {
    local id=$1 limit=${2:-$XV_WAIT}
    xv_wait_until "$limit" "window $id ('$(xdotool getwindowname "$id" 2>/dev/null)') to go" xv_window_hidden "$id"
}

# Presses keys (xdotool key names) as a player types them: no window named, the keys go where
# the X focus is (xv_key sends them to a window whatever has the focus).
xv_press() {
    xdotool key "$@" 2>"$XV_TMP/xdotool.log" || xv_fail "xdotool could not press $*: $(head -n1 "$XV_TMP/xdotool.log")"
}

# Sends key strokes (xdotool key names: Return, Escape, Pause, Up, h...) to a window.
# xdotool picks the way for each press and each release on its own: through the real keyboard
# (XTEST) while the window has the X focus, as a synthetic event sent to the window otherwise.
# A key that closes its window (Return on a message box) moves the focus between its press and
# its release: the press went through the keyboard, the release is sent to a window that is
# going (BadWindow, which is no failure) or gone, and the X server keeps the key held down; it
# would then swallow the next press of that key (key repeat is off). So every key is let go
# through the keyboard afterwards (the server ignores the release of a key that is up).
xv_key() {
    local id=$1 rc=0
    shift
    xdotool key --window "$id" "$@" 2>"$XV_TMP/xdotool.log" || rc=$?
    xdotool keyup "$@" 2>/dev/null || true
    [ "$rc" -eq 0 ] && return 0
    xv_window_exists "$id" && [ "$(xwininfo -id "$id" 2>/dev/null | grep -c 'IsViewable')" -gt 0 ] &&
        xv_fail "xdotool could not send '$*' to window $id: $(head -n1 "$XV_TMP/xdotool.log")"
    return 0
}

xv_window_exists() {
    xwininfo -id "$1" >/dev/null 2>&1
}

# Gives a window the X focus (without a window manager XSetInputFocus is enough), so that keys
# sent through the real keyboard reach it and Qt treats it as the active window.
xv_focus() {
    xdotool windowfocus --sync "$1" 2>"$XV_TMP/xdotool.log" ||
        xv_fail "xdotool could not focus window $1: $(head -n1 "$XV_TMP/xdotool.log")"
}

# Types text into the focused widget of a window. Typing through the real keyboard (XTEST) needs
# the X focus on the window, which works without a window manager. At 100 ms a key Cyrillic came
# through whole in our runs, but xv_paste is the sure way for non-ASCII text.
xv_type() {
    local id=$1 text=$2
    xv_focus "$id"
    xdotool type --delay 100 -- "$text" 2>"$XV_TMP/xdotool.log" ||
        xv_fail "xdotool could not type into window $id: $(head -n1 "$XV_TMP/xdotool.log")"
}

# True when the X clipboard holds TEXT.
xv_clipboard_holds() {
    [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$1" ]
}

# Puts text on the clipboard and pastes it with Ctrl+V into the focused widget of a window: the
# sure way for non-ASCII text (xdotool types a character that the keyboard map lacks by remapping
# a spare key on the fly, and the first such characters can be lost).
xv_paste() {
    local id=$1 text=$2
    command -v xclip >/dev/null 2>&1 || xv_fail "'xclip' is not installed (scripts/setup test installs it)"
    # xclip stays in the background serving the clipboard; it ends with the X server.
    printf '%s' "$text" | xclip -selection clipboard -i 2>"$XV_TMP/xclip.log" ||
        xv_fail "xclip could not set the clipboard: $(head -n1 "$XV_TMP/xclip.log")"
    # xclip takes the clipboard in its background process, which may not have done so yet: a
    # Ctrl+V before that pasted nothing (seen with every core busy).
    xv_wait_until "$XV_WAIT" "the clipboard to hold '$text'" xv_clipboard_holds "$text"
    xv_focus "$id"
    xdotool key ctrl+v 2>"$XV_TMP/xdotool.log" ||
        xv_fail "xdotool could not press Ctrl+V: $(head -n1 "$XV_TMP/xdotool.log")"
}

# Moves the pointer to (x, y) of the screen and waits until it is there (xdotool's --sync
# waits for a motion, and none comes when the pointer is there already).
xv_pointer() {
    local x=$1 y=$2
    [ "$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1,2)" = "x:$x y:$y" ] && return 0
    xdotool mousemove --sync "$x" "$y" 2>"$XV_TMP/xdotool.log" ||
        xv_fail "xdotool could not move the pointer to ($x, $y): $(head -n1 "$XV_TMP/xdotool.log")"
}

# Clicks the left button at client coordinates (x, y) of a window.
xv_click() {
    local id=$1 x=$2 y=$3 ax ay
    read -r ax ay < <(xwininfo -id "$id" 2>/dev/null |
        awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }')
    [ -n "$ay" ] || xv_fail "cannot read where window $id is"
    xv_pointer $((ax + x)) $((ay + y))
    xdotool click 1 2>"$XV_TMP/xdotool.log" ||
        xv_fail "xdotool could not click at ($x, $y) in window $id: $(head -n1 "$XV_TMP/xdotool.log")"
}
