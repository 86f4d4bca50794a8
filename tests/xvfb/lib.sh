# shellcheck shell=bash
# Harness for real-window tests: the built game on a private Xvfb, driven with xdotool, read back
# with ImageMagick. Sourced by tests/xvfb/test_*.sh, which CTest runs as
#   bash tests/xvfb/test_X.sh /path/to/velmora
#
# A test typically does:
#   source "$(dirname "$0")/lib.sh"
#   xv_init "$@"                       # checks the tools, starts Xvfb, sets XV_GAME
#   dir=$(xv_play_dir)
#   xv_launch "$dir"
#   xv_wait_window "Velmora v1.0"; win=$XV_WINDOW
#   xv_settled_shot "$win" "$XV_TMP/main.png"
#   xv_pixels "$XV_TMP/main.png" 10,20 30,40   # -> XV_PIXELS=("R,G,B" "R,G,B")
#   assert_eq "192,192,192" "${XV_PIXELS[0]}" "cell colour"
#   xv_pass "what was shown"
#
# Functions: xv_init, xv_play_dir, xv_launch, xv_game_alive, xv_wait_window, xv_wait_gone,
# xv_key (xdotool key names, sent to the window), xv_focus, xv_type, xv_paste, xv_pointer, xv_click,
# xv_shot, xv_settled_shot, xv_image_size, xv_pixels, xv_pixel, xv_assert_pixels, assert_eq,
# xv_fail, xv_pass; for desktops: xv_each_wm, xv_activate, xv_minimise, xv_other_window,
# xv_prop, xv_frame, xv_wait_settled, xv_assert_centred, xv_assert_centred_on, xv_count_colour,
# xv_head_cell, xv_end_game, xv_open_winner_dialog, xv_root_size; waits on what the game shows: xv_x_focus,
# xv_wait_focus, xv_link_shown, xv_wait_link, xv_wait_head, xv_panel_text, xv_wait_panel,
# xv_keys_done, xv_area_digest, xv_wait_area_change; window positions from the X server's events: xv_watch_frames,
# xv_frame_positions, xv_assert_stays; two monitors: xv_two_monitors.
#
# Waiting: a test waits on what the next step needs (a window mapped, the X focus on a window,
# the board or the records link changing), never on a fixed time: on a loaded machine any
# step may take seconds.
#
# Every failure ends the test at once with one line "FAIL: reason" on stderr (exit 1), followed
# by the tail of the game's output. On exit the game and Xvfb are stopped and the temporary
# folder is removed (kept after a failure, or always when XV_KEEP=1, and its path printed).
#
# Environment: XV_WAIT (the longest wait for a window or a change, in seconds, default 30:
# generous, since a wait ends as soon as what it waits for happens). A test may set XV_SCREEN
# (the Xvfb screen, default 1024x768x24) before xv_init, and XV_GAME_ENV (an array of NAME=VALUE)
# before xv_launch to start the game with more variables set, and XV_GAME_WRAP (an array: a
# command that execs the game, e.g. prlimit --fsize=N -- or setpriv --reuid=...) to start the
# game through it; the game keeps the process id either way. XV_WM (before xv_init) names a
# window manager to run on the Xvfb display: "openbox", "xfwm4", or GNOME's "mutter" or KDE's
# "kwin" (gnome_kde.sh starts those two); empty or "none" runs bare, as players without a desktop
# would. xv_each_wm runs a whole test once for each.

set -euo pipefail

# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/gnome_kde.sh"

export LANG=C.UTF-8 LC_ALL=C.UTF-8

XV_TMP=""
XV_GAME=""
XV_GAME_PID=""
XV_GAME_LOG=""
XV_XVFB_PID=""
XV_WM_PID=""
XV_OTHER_PIDS=()
XV_OTHER=""
XV_WM=${XV_WM:-}
XV_FRAME=()
XV_FAILED=0
XV_WINDOW=""
XV_PIXELS=()
XV_WAIT=${XV_WAIT:-30}
XV_SCREEN=${XV_SCREEN:-1024x768x24}
XV_GAME_ENV=(${XV_GAME_ENV[@]+"${XV_GAME_ENV[@]}"})
XV_CONVERT=/usr/bin/convert
XV_IMPORT=/usr/bin/import

xv_log() { echo "$(basename "$0"): $*" >&2; }

# Ends the test as failed with a one-line reason.
xv_fail() {
    XV_FAILED=1
    # To stderr: a failure inside $(...) must still be seen.
    echo "FAIL: ${DK_NAME:+$DK_NAME: }$*" >&2
    # The whole screen as it was, to see what went wrong.
    if [ -n "$XV_XVFB_PID" ] && [ -d "$XV_TMP" ]; then
        "$XV_IMPORT" -window root "$XV_TMP/failed-screen.png" 2>/dev/null || true
    fi
    if [ -n "$XV_GAME_LOG" ] && [ -s "$XV_GAME_LOG" ]; then
        echo "--- last lines the game printed:" >&2
        tail -n 40 "$XV_GAME_LOG" >&2
    fi
    exit 1
}

# Ends the test as passed, unless the game died or its sanitisers reported something.
xv_pass() {
    xv_check_game_log
    if [ -n "$XV_GAME_PID" ] && ! xv_game_alive; then
        local rc=0
        wait "$XV_GAME_PID" 2>/dev/null || rc=$?
        XV_GAME_PID=""
        [ "$rc" -eq 0 ] || xv_fail "the game ended with exit code $rc"
    fi
    echo "PASS: $*"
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

# Waits up to 5 s for a process we signalled, then kills it outright.
xv_reap() {
    local pid=$1 i
    for ((i = 0; i < 50; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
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

# Starts a private Xvfb on a free display and exports DISPLAY for it.
xv_start_x() {
    local displayfile="$XV_TMP/display" i n=""
    Xvfb -displayfd 3 -screen 0 "$XV_SCREEN" -dpi 96 -nolisten tcp -noreset \
        3>"$displayfile" >"$XV_TMP/xvfb.log" 2>&1 &
    XV_XVFB_PID=$!
    # Xvfb writes the display number once it accepts connections.
    for ((i = 0; i < 100; i++)); do
        if [ -s "$displayfile" ] && n=$(head -n1 "$displayfile") && [ -n "$n" ]; then
            break
        fi
        kill -0 "$XV_XVFB_PID" 2>/dev/null ||
            xv_fail "Xvfb did not start: $(tail -n 3 "$XV_TMP/xvfb.log" | tr '\n' ' ')"
        sleep 0.1
    done
    [ -n "$n" ] || xv_fail "Xvfb gave no display number within 10 s"
    export DISPLAY=":$n"
    xdotool getmouselocation >/dev/null 2>&1 || xv_fail "cannot talk to Xvfb on $DISPLAY"
    # No key repeats: on a loaded machine xdotool may let go of a key only after the repeat
    # delay, and the repeats would go to whatever took the focus meanwhile (a Return that
    # opens a box would close it again at once).
    xset r off 2>"$XV_TMP/xset.log" || xv_fail "xset could not switch key repeat off: $(head -n1 "$XV_TMP/xset.log")"
}

# Checks the tools, sets XV_GAME from the first argument, makes the temporary folder, starts Xvfb.
xv_init() {
    [ $# -ge 1 ] || xv_fail "usage: $0 /path/to/velmora"
    XV_GAME=$1
    [ -x "$XV_GAME" ] || xv_fail "no game program at '$XV_GAME'"
    xv_require
    XV_TMP=$(mktemp -d "${TMPDIR:-/tmp}/velmora-xvfb.XXXXXX")
    trap xv_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    mkdir -m 700 "$XV_TMP/xdg-runtime"
    xv_start_x
    [ "$XV_WM" = none ] && XV_WM=""
    [ -z "$XV_WM" ] || xv_start_wm "$XV_WM"
}

# Starts a window manager on the display and waits until it manages windows (it has set
# _NET_SUPPORTING_WM_CHECK on the root window). Its settings and logs stay in XV_TMP.
xv_start_wm() {
    local wm=$1 i
    mkdir -p "$XV_TMP/wm-home"
    case "$wm" in
        mutter | mutter-x11 | kwin | kwin-x11)
            dk_start_x11 "$wm"
            return 0
            ;;
        openbox) command -v openbox >/dev/null 2>&1 || xv_fail "'openbox' is not installed (scripts/setup test installs it)" ;;
        xfwm4)
            command -v xfwm4 >/dev/null 2>&1 || xv_fail "'xfwm4' is not installed (scripts/setup test installs it)"
            # xfwm4 reads its settings from xfconfd, which it reaches over a session bus.
            command -v dbus-run-session >/dev/null 2>&1 || xv_fail "'dbus-run-session' is not installed (scripts/setup test installs dbus)"
            ;;
        *) xv_fail "unknown window manager '$wm' (expected openbox, xfwm4, mutter, kwin or none)" ;;
    esac
    (
        export HOME="$XV_TMP/wm-home" XDG_CONFIG_HOME="$XV_TMP/wm-home/.config"
        export XDG_RUNTIME_DIR="$XV_TMP/xdg-runtime"
        if [ "$wm" = openbox ]; then
            exec setsid openbox --sm-disable
        else
            exec setsid dbus-run-session -- xfwm4 --compositor=off --sm-client-disable
        fi
    ) </dev/null >"$XV_TMP/wm.log" 2>&1 &
    XV_WM_PID=$!
    for ((i = 0; i < 100; i++)); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$XV_WM_PID" 2>/dev/null ||
            xv_fail "$wm did not start: $(tail -n 3 "$XV_TMP/wm.log" | tr '\n' ' ')"
        sleep 0.1
    done
    xv_fail "$wm did not take over the display within 10 s"
}

# Runs the calling test once bare and once under each window manager in XV_WMS (default
# "none openbox xfwm4 mutter kwin"), each run with a fresh Xvfb; ends with the outcome of all of them.
# Call it first thing, before xv_init, with the test's arguments.
xv_each_wm() {
    [ -z "${XV_EACH_WM_RUN:-}" ] || return 0 # one of the runs: go on with the test
    local wm failed=()
    for wm in ${XV_WMS:-none openbox xfwm4 mutter kwin}; do
        echo "== $(basename "$0"), window manager: $wm"
        XV_EACH_WM_RUN=1 XV_WM=$wm bash "$0" "$@" || failed+=("$wm")
    done
    if [ ${#failed[@]} -ne 0 ]; then
        echo "FAIL: $(basename "$0") failed under: ${failed[*]}" >&2
        exit 1
    fi
    echo "PASS: $(basename "$0") under ${XV_WMS:-none openbox xfwm4 mutter kwin}"
    exit 0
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
    (
        cd "$dir"
        exec env -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS \
            -u QT_AUTO_SCREEN_SCALE_FACTOR -u QT_FONT_DPI \
            XDG_RUNTIME_DIR="$XV_TMP/xdg-runtime" ${XV_GAME_ENV[@]+"${XV_GAME_ENV[@]}"} \
            ${XV_GAME_WRAP[@]+"${XV_GAME_WRAP[@]}"} "$XV_GAME" "$@"
    ) >"$XV_GAME_LOG" 2>&1 &
    XV_GAME_PID=$!
}

xv_game_alive() {
    [ -n "$XV_GAME_PID" ] && kill -0 "$XV_GAME_PID" 2>/dev/null
}

# Waits (XV_WAIT seconds) for a visible window with exactly this title; sets XV_WINDOW to its id.
# When several match, the last one found (the topmost) is taken.
xv_wait_window() {
    local title=$1 limit=${2:-$XV_WAIT} regex ids id i
    regex="^$(printf '%s' "$title" | sed 's/[][\.*^$+?(){}|\\/]/\\&/g')\$"
    XV_WINDOW=""
    for ((i = 0; i < limit * 10; i++)); do
        ids=$(xdotool search --onlyvisible --name "$regex" 2>/dev/null || true)
        for id in $ids; do
            # xdotool matches without regard to case: compare the title exactly.
            [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$title" ] && XV_WINDOW=$id
        done
        [ -n "$XV_WINDOW" ] && return 0
        xv_check_game_log
        xv_game_alive || xv_fail "the game ended before a window '$title' appeared"
        sleep 0.1
    done
    xv_fail "no window '$title' within $limit s (visible: $(xv_visible_titles))"
}

# Lists the titles of all visible windows, for failure messages.
xv_visible_titles() {
    local id names=()
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null || true); do
        names+=("'$(xdotool getwindowname "$id" 2>/dev/null)'")
    done
    [ ${#names[@]} -gt 0 ] && echo "${names[*]}" || echo "none"
}

# Waits until the window is no longer viewable (unmapped or destroyed).
xv_wait_gone() {
    local id=$1 limit=${2:-$XV_WAIT} i
    for ((i = 0; i < limit * 10; i++)); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
        sleep 0.1
    done
    xv_fail "window $id ('$(xdotool getwindowname "$id" 2>/dev/null)') still shown after $limit s"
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

# Puts text on the clipboard and pastes it with Ctrl+V into the focused widget of a window: the
# sure way for non-ASCII text (xdotool types a character that the keyboard map lacks by remapping
# a spare key on the fly, and the first such characters can be lost).
xv_paste() {
    local id=$1 text=$2
    command -v xclip >/dev/null 2>&1 || xv_fail "'xclip' is not installed (scripts/setup test installs it)"
    # xclip stays in the background serving the clipboard; it ends with the X server.
    printf '%s' "$text" | xclip -selection clipboard -i 2>"$XV_TMP/xclip.log" ||
        xv_fail "xclip could not set the clipboard: $(head -n1 "$XV_TMP/xclip.log")"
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

# Grabs the client area of a window into a PNG file.
xv_shot() {
    local id=$1 file=$2
    rm -f "$file" "$file.rgb"
    "$XV_IMPORT" -window "$id" "$file" 2>"$XV_TMP/import.log" ||
        xv_fail "cannot grab window $id: $(head -n1 "$XV_TMP/import.log")"
}

# Grabs the window until two grabs in a row are the same picture (the window has finished
# painting), at most 50 grabs.
xv_settled_shot() {
    local id=$1 file=$2 i
    xv_shot "$id" "$file"
    xv_rgb "$file"
    for ((i = 0; i < 50; i++)); do
        sleep 0.1
        xv_shot "$id" "$file.next.png"
        xv_rgb "$file.next.png"
        if cmp -s "$file.rgb" "$file.next.png.rgb"; then
            rm -f "$file.next.png" "$file.next.png.rgb"
            return 0
        fi
        mv "$file.next.png" "$file"
        mv "$file.next.png.rgb" "$file.rgb"
    done
    xv_fail "window $id kept changing over 50 grabs"
}

# Prints "W H" of an image.
xv_image_size() {
    "$XV_CONVERT" "$1" -format '%w %h' info: || xv_fail "cannot read image '$1'"
}

# Makes FILE.rgb, the raw 8-bit RGB bytes of FILE (once per screenshot).
xv_rgb() {
    local file=$1
    [ -f "$file.rgb" ] && [ "$file.rgb" -nt "$file" ] && return 0
    "$XV_CONVERT" "$file" -depth 8 "rgb:$file.rgb" || xv_fail "cannot convert '$file' to RGB"
}

# Reads many pixels of one screenshot at once: xv_pixels FILE X,Y [X,Y...]
# Sets XV_PIXELS to "R,G,B" for each point in the order given ("outside" for a point off the image).
xv_pixels() {
    local file=$1 size list="$XV_TMP/points.txt"
    shift
    xv_rgb "$file"
    size=$(xv_image_size "$file")
    printf '%s\n' "$@" >"$list"
    mapfile -t XV_PIXELS < <(
        od -An -v -tu1 -w3 "$file.rgb" | awk -v size="$size" '
            BEGIN { split(size, s, " "); w = s[1]; h = s[2] }
            # First the points, one "X,Y" a line.
            FNR == NR {
                n++
                split($0, p, ",")
                if (p[1] !~ /^[0-9]+$/ || p[2] !~ /^[0-9]+$/ || p[1] + 0 >= w || p[2] + 0 >= h) next
                k = (p[2] + 0) * w + (p[1] + 0) + 1
                at[k] = at[k] " " n
                next
            }
            # Then the pixels, one "R G B" a line.
            (FNR in at) {
                m = split(at[FNR], idx, " ")
                for (j = 1; j <= m; j++) got[idx[j]] = $1 "," $2 "," $3
            }
            END { for (i = 1; i <= n; i++) print ((i in got) ? got[i] : "outside") }' "$list" -
    )
    [ ${#XV_PIXELS[@]} -eq $# ] || xv_fail "read ${#XV_PIXELS[@]} pixels of $# from '$file'"
}

# Reads one pixel the slow, simple way; prints "R,G,B" ("outside" for a point off the image).
# Handy to cross-check xv_pixels.
xv_pixel() {
    local file=$1 x=$2 y=$3 out w h
    read -r w h < <(xv_image_size "$file")
    if [ "$x" -ge "$w" ] || [ "$y" -ge "$h" ]; then
        echo outside
        return 0
    fi
    out=$("$XV_CONVERT" "$file" -crop "1x1+$x+$y" -depth 8 txt:- | tail -n1) ||
        xv_fail "cannot read pixel ($x, $y) of '$file'"
    # "0,0: (192,192,192)  #C0C0C0  srgb(192,192,192)"
    out=${out#*(}
    out=${out%%)*}
    echo "${out// /}"
}

# Checks that every listed point of a screenshot has one colour:
#   xv_assert_pixels FILE "R,G,B" "what they are" X,Y [X,Y...]
xv_assert_pixels() {
    local file=$1 want=$2 what=$3 i bad=0 first=""
    shift 3
    xv_pixels "$file" "$@"
    local pts=("$@")
    for ((i = 0; i < ${#pts[@]}; i++)); do
        if [ "${XV_PIXELS[i]}" != "$want" ]; then
            bad=$((bad + 1))
            [ -n "$first" ] || first="(${pts[i]}) is ${XV_PIXELS[i]}"
        fi
    done
    [ "$bad" -eq 0 ] || xv_fail "$what: $bad of ${#pts[@]} pixels are not $want; first: $first"
}

# Writes DIR/players.dat: the default record table (records "1" .. "10" and "нет", score "0",
# holder "неизвестен"), with any LINE=TEXT arguments replacing line LINE (counted from 0);
# Windows-1251, each line followed by CR LF.
xv_write_records() {
    local dir=$1 k i lines=()
    shift
    for ((k = 1; k <= 11; k++)); do
        if [ "$k" -le 10 ]; then lines+=("$k"); else lines+=("нет"); fi
        lines+=("0" "неизвестен")
    done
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

# Reads the cell centres of one board row from a fresh grab of the main window and prints the
# column (0 .. 24) of the lime head, or -1 when the row holds none.
xv_head_column() {
    local id=$1 row=$2 y file="$XV_TMP/row.png"
    y=$((36 + 20 * row + 10))
    rm -f "$file"
    "$XV_IMPORT" -window "$id" -crop "500x1+4+$y" +repage "$file" 2>"$XV_TMP/import.log" ||
        xv_fail "cannot grab window $id: $(head -n1 "$XV_TMP/import.log")"
    "$XV_CONVERT" "$file" -depth 8 rgb:- | od -An -v -tu1 -w3 |
        awk '!found && NR % 20 == 11 && $1 == 0 && $2 == 255 && $3 == 0 { col = int(NR / 20); found = 1 }
             END { print found ? col : -1 }'
}

# Makes a window the active one as a player would: through the window manager
# (_NET_ACTIVE_WINDOW) when one runs, otherwise by giving it the X focus.
xv_activate() {
    local id=$1
    if [ -n "$XV_WM" ]; then
        xdotool windowactivate --sync "$id" 2>"$XV_TMP/xdotool.log" ||
            xv_fail "xdotool could not activate window $id: $(head -n1 "$XV_TMP/xdotool.log")"
        xv_wait_settled "$id" active
        # The manager may mark the window active before it hands it the X focus; keys typed
        # before that go elsewhere.
        xv_wait_focus "$id"
    else
        xv_focus "$id"
    fi
}

# Minimises (iconifies) a window through the window manager and waits until it is unmapped
# (under mutter: until its WM_STATE is Iconic).
xv_minimise() {
    local id=$1
    [ -n "$XV_WM" ] || xv_fail "minimising needs a window manager"
    xdotool windowminimize --sync "$id" 2>"$XV_TMP/xdotool.log" ||
        xv_fail "xdotool could not minimise window $id: $(head -n1 "$XV_TMP/xdotool.log")"
    # mutter, a compositing manager, keeps a minimised window mapped (viewable) and only stops
    # drawing it: there the sign is WM_STATE Iconic.
    if [ "${XV_WM%-x11}" = mutter ]; then
        dk_wait_iconic "$id"
    else
        xv_wait_gone "$id"
    fi
}

# Opens another program's window (xmessage) to switch to; sets XV_OTHER to its id.
xv_other_window() {
    local title="another program $$"
    xmessage -title "$title" -geometry 300x100+10+10 "another program" >/dev/null 2>&1 &
    XV_OTHER_PIDS+=($!)
    xv_wait_window "$title"
    # shellcheck disable=SC2034 # for the tests
    XV_OTHER=$XV_WINDOW
}

# Prints the value of a window property as xprop shows it after "= " (empty when unset).
# With FORMAT (such as 32c) the property is read in that format.
xv_prop() {
    local id=$1 name=$2 format=${3:-} out
    # -len: xprop stops at 250000 bytes of a property otherwise (an icon of 256 x 256 is more).
    if [ -n "$format" ]; then
        out=$(xprop -len 16000000 -id "$id" -notype -f "$name" "$format" "$name" 2>/dev/null) || true
    else
        out=$(xprop -len 16000000 -id "$id" -notype "$name" 2>/dev/null) || true
    fi
    case "$out" in
        *" = "*) echo "${out#* = }" ;;
        *"="*) echo "${out#*=}" ;;
        *) echo "" ;;
    esac
}

# Sets XV_FRAME to "X Y W H" of a window's frame on the screen: its client area as the
# X server has it, grown by the _NET_FRAME_EXTENTS the window manager set (none when bare);
# XV_EXTENTS to "left right top bottom".
xv_frame() {
    local id=$1 x y w h l=0 r=0 t=0 b=0 ext
    read -r x y w h < <(xwininfo -id "$id" | awk '
        /Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print x, y, w, h }')
    [ -n "$h" ] || xv_fail "cannot read the geometry of window $id"
    ext=$(xv_prop "$id" _NET_FRAME_EXTENTS)
    if [ -n "$ext" ]; then
        IFS=', ' read -r l r t b <<<"$ext"
    fi
    XV_EXTENTS=("$l" "$r" "$t" "$b")
    XV_FRAME=($((x - l)) $((y - t)) $((w + l + r)) $((h + t + b)))
}

# Waits until a new window has settled: its frame stays where it is for 0.3 s (the game may
# move a window once when the window manager frames it); with "active", also until the window
# manager (when one runs) has made it the active window.
xv_wait_settled() {
    local id=$1 want=${2:-} i last="" now same=0 active
    for ((i = 0; i < XV_WAIT * 10; i++)); do
        xv_frame "$id"
        now="${XV_FRAME[*]}"
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
        else
            same=0
            last=$now
        fi
        active=$id
        if [ -n "$XV_WM" ] && [ "$want" = active ]; then
            active=$(xprop -root -notype _NET_ACTIVE_WINDOW 2>/dev/null |
                sed -n 's/.*# \(0x[0-9a-fA-F]*\).*/\1/p')
            active=$((${active:-0}))
        fi
        [ "$same" -ge 3 ] && [ "$active" = "$((id))" ] && return 0
        sleep 0.1
    done
    xv_fail "window $id did not settle within $XV_WAIT s (frame $now, active window $active)"
}

# Prints "W H" of the X screen.
xv_root_size() {
    xwininfo -root | awk '/^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print w, h }'
}

# Checks that a window's frame is centred, within one pixel, on the screen or on the frame of
# another window:  xv_assert_centred ID "what it is" [OTHER_ID]
# Prints the offset it found ("dx dy", in pixels, positive to the right and down).
xv_assert_centred() {
    local id=$1 what=$2 other=${3:-} w h
    if [ -n "$other" ]; then
        xv_frame "$other"
        xv_assert_centred_on "$id" "$what" "${XV_FRAME[@]}"
    else
        read -r w h < <(xv_root_size)
        xv_assert_centred_on "$id" "$what" 0 0 "$w" "$h"
    fi
}

# Checks that a window's frame is centred, within one pixel, on a rectangle of the screen (a
# monitor):  xv_assert_centred_on ID "what it is" X Y W H;  prints the offset as xv_assert_centred.
xv_assert_centred_on() {
    local id=$1 what=$2 cx2 cy2 ox2 oy2 dx2 dy2
    ox2=$((2 * $3 + $5))
    oy2=$((2 * $4 + $6))
    xv_wait_settled "$id"
    xv_frame "$id"
    cx2=$((2 * XV_FRAME[0] + XV_FRAME[2]))
    cy2=$((2 * XV_FRAME[1] + XV_FRAME[3]))
    dx2=$((cx2 - ox2))
    dy2=$((cy2 - oy2))
    # Twice the offset, so that half pixels stay integers: a frame of odd size is centred
    # within half a pixel.
    if [ "${dx2#-}" -gt 2 ] || [ "${dy2#-}" -gt 2 ]; then
        xv_fail "$what is not centred: its frame (${XV_FRAME[*]}, extents ${XV_EXTENTS[*]}) is off by $((dx2 / 2)), $((dy2 / 2)) px"
    fi
    echo "$((dx2 / 2)) $((dy2 / 2))"
}

# Counts the pixels of one colour in a rectangle of a screenshot:
#   xv_count_colour FILE "R,G,B" X Y W H
xv_count_colour() {
    local file=$1 want=$2 x=$3 y=$4 w=$5 h=$6
    "$XV_CONVERT" "$file" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 rgb:- |
        od -An -v -tu1 -w3 | awk -v want="$want" '$1 "," $2 "," $3 == want { n++ } END { print n + 0 }'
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

# Ends the running game (as a task manager would), so that the test can start it again.
xv_end_game() {
    [ -n "$XV_GAME_PID" ] || return 0
    xv_check_game_log
    kill "$XV_GAME_PID" 2>/dev/null || true
    xv_reap "$XV_GAME_PID" || true
    XV_GAME_PID=""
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

# Prints the window that holds the X input focus (decimal id), or "PointerRoot" or "None".
xv_x_focus() {
    local out
    out=$(xdotool getwindowfocus -f 2>&1) || true
    case "$out" in
        *"focused window of 1."*) echo PointerRoot ;;
        *"focused window of 0."*) echo None ;;
        *)
            out=$(tail -n1 <<<"$out")
            if [[ "$out" =~ ^[0-9]+$ ]]; then echo "$out"; else echo "unknown ($out)"; fi
            ;;
    esac
}

# Waits until the window holds the X input focus (the window manager or the game gave it).
xv_wait_focus() {
    local id=$1 limit=${2:-$XV_WAIT} i now=""
    for ((i = 0; i < limit * 10; i++)); do
        now=$(xv_x_focus)
        [ "$now" = "$((id))" ] && return 0
        xv_game_alive || xv_fail "the game ended while waiting for window $id to get the X focus"
        sleep 0.1
    done
    xv_fail "window $id has not got the X focus within $limit s (it is on $now)"
}

# The records link (maroon text) shows between games and hides while a game runs.
xv_link_shown() {
    local id=$1 file="$XV_TMP/link.png"
    rm -f "$file"
    "$XV_IMPORT" -window "$id" -crop 57x12+8+22 +repage "$file" 2>"$XV_TMP/import.log" ||
        xv_fail "cannot grab window $id: $(head -n1 "$XV_TMP/import.log")"
    [ "$(xv_count_colour "$file" "128,0,0" 0 0 57 12)" -gt 0 ]
}

# Waits until the records link is "shown" (no game runs) or "hidden" (a game runs).
xv_wait_link() {
    local id=$1 want=$2 limit=${3:-$XV_WAIT} i
    for ((i = 0; i < limit * 10; i++)); do
        if xv_link_shown "$id"; then
            [ "$want" = shown ] && return 0
        else
            [ "$want" = hidden ] && return 0
        fi
        xv_game_alive || xv_fail "the game ended while waiting for the records link to be $want"
        sleep 0.1
    done
    xv_fail "the records link is not $want after $limit s (a game should $([ "$want" = shown ] && echo "not ")be running)"
}

# Waits until the board shows the lime head in the given cell ("COLUMN ROW"), or with "moved
# COLUMN ROW" anywhere else; prints the cell it found.
xv_wait_head() {
    local id=$1 want=$2 limit=${XV_WAIT} i cell=""
    shift 2
    local at="$*"
    for ((i = 0; i < limit * 10; i++)); do
        cell=$(xv_head_cell "$id")
        if [ "$want" = at ] && [ "$cell" = "$at" ]; then
            echo "$cell"
            return 0
        fi
        if [ "$want" = moved ] && [ "$cell" != "$at" ] && [ "$cell" != "-1 -1" ]; then
            echo "$cell"
            return 0
        fi
        xv_game_alive || xv_fail "the game ended while waiting for the head"
        sleep 0.1
    done
    xv_fail "the head is not $want $at after $limit s (it is at $cell)"
}

# Prints a digest of a rectangle of a window's client area, to see it change.
xv_area_digest() {
    local id=$1 x=$2 y=$3 w=$4 h=$5 file="$XV_TMP/area.png"
    rm -f "$file"
    "$XV_IMPORT" -window "$id" -crop "${w}x${h}+${x}+${y}" +repage "$file" 2>"$XV_TMP/import.log" ||
        xv_fail "cannot grab window $id: $(head -n1 "$XV_TMP/import.log")"
    "$XV_CONVERT" "$file" -depth 8 rgb:- | md5sum | cut -d' ' -f1
}

# Waits until a rectangle of a window no longer shows what DIGEST (from xv_area_digest) was:
#   xv_wait_area_change ID X Y W H DIGEST "what should change"
xv_wait_area_change() {
    local id=$1 x=$2 y=$3 w=$4 h=$5 before=$6 what=$7 i
    for ((i = 0; i < XV_WAIT * 10; i++)); do
        [ "$(xv_area_digest "$id" "$x" "$y" "$w" "$h")" != "$before" ] && return 0
        xv_game_alive || xv_fail "the game ended while waiting: $what"
        sleep 0.1
    done
    xv_fail "nothing changed within $XV_WAIT s: $what"
}

# Counts the records panel's black text pixels in a fresh grab of the main window.
xv_panel_text() {
    local id=$1 file="$XV_TMP/panel.png"
    xv_shot "$id" "$file"
    xv_count_colour "$file" "0,0,0" 144 152 209 193
}

# Waits until the records panel is "shown" (its text) or "hidden".
xv_wait_panel() {
    local id=$1 want=$2 limit=${3:-$XV_WAIT} i n=0
    for ((i = 0; i < limit * 10; i++)); do
        n=$(xv_panel_text "$id")
        { [ "$want" = shown ] && [ "$n" -gt 0 ]; } && return 0
        { [ "$want" = hidden ] && [ "$n" -eq 0 ]; } && return 0
        xv_game_alive || xv_fail "the game ended while waiting for the records panel"
        sleep 0.1
    done
    xv_fail "the records panel is not $want after $limit s ($n text pixels)"
}

# Between games: makes sure the game has dealt with every key sent before, by sending H twice
# through the real keyboard (the focused window gets them in order after those keys) and
# waiting until the records panel has shown and hidden again.
xv_keys_done() {
    local id=$1
    xdotool key h 2>"$XV_TMP/xdotool.log" || xv_fail "xdotool could not press H: $(head -n1 "$XV_TMP/xdotool.log")"
    xv_wait_panel "$id" shown
    xdotool key h 2>"$XV_TMP/xdotool.log" || xv_fail "xdotool could not press H: $(head -n1 "$XV_TMP/xdotool.log")"
    xv_wait_panel "$id" hidden
}

# Records, from now on, where every top-level window (a window manager's frame, or the window
# itself when bare) is put on the screen: the X server's events on the root window, in
# XV_TMP/frames.log. Returns once the recording runs.
xv_watch_frames() {
    local log="$XV_TMP/frames.log" i
    command -v xev >/dev/null 2>&1 || xv_fail "'xev' is not installed (scripts/setup test installs x11-utils)"
    stdbuf -oL xev -root -event substructure -event property >"$log" 2>&1 &
    XV_OTHER_PIDS+=($!)
    # Ready once it reports a property we set on the root window.
    for ((i = 0; i < XV_WAIT * 10; i++)); do
        xprop -root -f _VELMORA_PROBE 32c -set _VELMORA_PROBE "$i" 2>/dev/null
        grep -q 'PropertyNotify' "$log" 2>/dev/null && return 0
        sleep 0.1
    done
    xv_fail "xev did not start watching the root window within $XV_WAIT s"
}

# Prints the positions "X,Y" the X server gave the top-level window that holds window ID (its
# frame), one a line: first where it was when it was mapped (its latest position before the
# MapNotify), then every later position it was moved to. Needs xv_watch_frames first.
xv_frame_positions() {
    local id=$1 top parent root
    root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
    top=$(printf '0x%x' "$id")
    for ((;;)); do
        parent=$(xwininfo -tree -id "$top" 2>/dev/null | awk '/Parent window id:/ { print $4 }')
        [ -n "$parent" ] || xv_fail "cannot walk up the window tree from $id"
        [ "$parent" = "$root" ] && break
        top=$parent
    done
    # An id is used again once its window is gone (a new run of the game gets the ids of the
    # last one): only the events since the window was last created count.
    awk -v RS= -v w="$top" '
        { gsub(/\n/, " ") }
        index($0, "window " w ",") == 0 && index($0, "window " w " ") == 0 { next }
        /^CreateNotify/ { mapped = 0; out = "" }
        /^(Create|Configure)Notify/ {
            if (!match($0, /\([-0-9]+,[-0-9]+\)/)) next
            at = substr($0, RSTART + 1, RLENGTH - 2)
            if (mapped && at != last) out = out at "\n"
            last = at
        }
        /^MapNotify/ && !mapped { mapped = 1; out = out last "\n" }
        END { printf "%s", out }' "$XV_TMP/frames.log"
}

# Checks that a window appeared where it stays: since it was mapped the X server has not
# moved its frame. Waits until it has settled first; prints the position.
xv_assert_stays() {
    local id=$1 what=$2 positions
    xv_wait_settled "$id"
    positions=$(xv_frame_positions "$id")
    [ -n "$positions" ] || xv_fail "$what: no MapNotify of its frame was recorded"
    [ "$(wc -l <<<"$positions")" -eq 1 ] ||
        xv_fail "$what moved after it was mapped: $(tr '\n' ' ' <<<"$positions")(first is where it was mapped)"
    echo "$positions"
}

# Splits the Xvfb screen into two monitors side by side, L (the primary one) on the left half
# and R on the right half, as two monitors of one graphics card. Needs an XV_SCREEN twice as
# wide as it is needed for one.
xv_two_monitors() {
    local w h
    command -v xrandr >/dev/null 2>&1 || xv_fail "'xrandr' is not installed (scripts/setup test installs x11-xserver-utils)"
    read -r w h < <(xv_root_size)
    if ! xrandr --setmonitor L "$((w / 2))/338x$h/270+0+0" none >/dev/null 2>&1 ||
        ! xrandr --setmonitor R "$((w / 2))/338x$h/270+$((w / 2))+0" none >/dev/null 2>&1; then
        xv_fail "xrandr could not split the screen into two monitors"
    fi
    xrandr --listmonitors | grep -q ' L ' || xv_fail "xrandr lists no monitor L: $(xrandr --listmonitors | tr '\n' ' ')"
}
