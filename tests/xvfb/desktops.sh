# shellcheck shell=bash
# The desktop a test runs under, and what a player does with windows there. Sourced by lib.sh.
#
# Desktops: "none" (the bare X server, as a kiosk session has it); the X11 window managers
# "openbox", "xfwm4", GNOME's "mutter" and KDE's "kwin" (xv_start_wm starts them; gnome_kde.sh
# the last two); the Wayland compositors "weston", "mutter-wayland" and "kwin-wayland"
# (wayland.sh, wl_start_compositor). A script names the desktops it runs under in one line of its
# opening comment, which tests/CMakeLists.txt reads to make one CTest test per desktop:
#   # desktops: none openbox xfwm4 mutter kwin
# and each run gets its desktop in XV_DESKTOP; every PASS and FAIL line names it. Without the
# line a script runs bare. A new desktop is one case in xv_start_wm (an X11 window manager) or in
# wl_start_compositor (a Wayland compositor), and its name in the desktops line of the scripts
# that should run under it. What a desktop does its own way is recorded in the test that meets
# it, as an expectation for that desktop with the reason beside it.

XV_DESKTOP=${XV_DESKTOP:-}
XV_WM=${XV_WM:-}
XV_OTHER=""
XV_FRAME=()
XV_EXTENTS=()

# Prints the desktops the running script declares, separated by spaces.
xv_declared_desktops() {
    local line
    [ -f "$0" ] || {
        echo none
        return 0
    }
    line=$(sed -n 's/^# desktops:[[:space:]]*//p' "$0" | head -n1)
    if [ -n "$line" ]; then
        echo "$line"
    else
        echo none
    fi
}

# Sets XV_DESKTOP (when unset: XV_WM, which older tests set, or else the first desktop the
# script declares) and from it XV_WM, the X11 window manager to start ("" for none, and under a
# Wayland compositor, which the test starts itself once the X server runs).
xv_choose_desktop() {
    if [ -z "$XV_DESKTOP" ]; then
        XV_DESKTOP=${XV_WM:-$(xv_declared_desktops)}
        XV_DESKTOP=${XV_DESKTOP%% *}
    elif [ -n "$XV_WM" ] && [ "$XV_WM" != "$XV_DESKTOP" ]; then
        xv_fail "the script asks for XV_WM=$XV_WM but runs under the desktop $XV_DESKTOP: name its desktops in a '# desktops:' line"
    fi
    export XV_DESKTOP
    if [ "$XV_DESKTOP" = none ] || [ -n "${WL_COMPOSITOR_SCRIPT:-}" ]; then
        XV_WM=""
    else
        XV_WM=$XV_DESKTOP
    fi
}

# Starts an X11 window manager on the display and waits until it manages windows (it has set
# _NET_SUPPORTING_WM_CHECK on the root window). Its settings and logs stay in XV_TMP. One case a
# window manager: what it needs installed and how it starts.
xv_start_wm() {
    local wm=$1 start=()
    case "$wm" in
        openbox)
            command -v openbox >/dev/null 2>&1 || xv_fail "'openbox' is not installed (scripts/setup test installs it)"
            start=(setsid openbox --sm-disable)
            ;;
        xfwm4)
            command -v xfwm4 >/dev/null 2>&1 || xv_fail "'xfwm4' is not installed (scripts/setup test installs it)"
            # xfwm4 reads its settings from xfconfd, which it reaches over a session bus.
            command -v dbus-run-session >/dev/null 2>&1 || xv_fail "'dbus-run-session' is not installed (scripts/setup test installs dbus)"
            start=(setsid dbus-run-session -- xfwm4 --compositor=off --sm-client-disable)
            ;;
        mutter | kwin)
            mkdir -p "$XV_TMP/wm-home"
            dk_start_x11 "$wm"
            return 0
            ;;
        *) xv_fail "unknown desktop '$wm' (expected none, openbox, xfwm4, mutter or kwin; weston, mutter-wayland and kwin-wayland need wayland.sh)" ;;
    esac
    mkdir -p "$XV_TMP/wm-home"
    (
        export HOME="$XV_TMP/wm-home" XDG_CONFIG_HOME="$XV_TMP/wm-home/.config"
        export XDG_RUNTIME_DIR="$XV_TMP/xdg-runtime"
        exec "${start[@]}"
    ) </dev/null >"$XV_TMP/wm.log" 2>&1 &
    XV_WM_PID=$!
    xv_wait_until "$XV_WAIT" "$wm to take over the display" xv_wm_ready "$wm"
}

# True once a window manager has set _NET_SUPPORTING_WM_CHECK; fails when it has ended.
xv_wm_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$XV_WM_PID" 2>/dev/null || xv_fail "$1 did not start: $(tail -n 3 "$XV_TMP/wm.log" | tr '\n' ' ')"
    return 1
}

# Run by hand (no XV_DESKTOP), runs the calling test once under each desktop it declares, each
# run with a fresh Xvfb, and ends with the outcome of all of them; under CTest, which runs one
# test per desktop, it does nothing. Call it first thing, before xv_init, with the test's
# arguments.
xv_each_wm() {
    [ -z "$XV_DESKTOP" ] || return 0
    xv_run_each XV_DESKTOP "$(xv_declared_desktops)" "$(basename "$0")" desktop "$@"
}

# Runs the calling test once for each of CASES (words) under the one desktop it runs under, each
# run with a fresh Xvfb and the variable VAR set to its case, so that each case's outcome is seen
# even when another fails; does nothing when VAR is set already (one of the runs). Every FAIL and
# PASS line of a run names its desktop and case (XV_CASE). Call it before xv_init, with the
# test's arguments:  xv_each_case VAR "CASES" "$@"
XV_CASE=${XV_CASE:-}
xv_each_case() {
    local var=$1 cases=$2
    shift 2
    if [ -n "${!var:-}" ]; then
        XV_CASE=${!var}
        return 0
    fi
    xv_run_each "$var" "$cases" "$(basename "$0") [${XV_DESKTOP:-none}]" case "$@"
}

# Runs the calling script anew once for each value (words) of the variable VAR, and exits with
# the outcome of all runs:  xv_run_each VAR "VALUES" "WHO" "WHAT A VALUE IS" ARGS...
xv_run_each() {
    local var=$1 values=$2 who=$3 kind=$4 value failed=()
    shift 4
    for value in $values; do
        echo "== $who, $kind: $value"
        env "$var=$value" bash "$0" "$@" || failed+=("$value")
    done
    if [ ${#failed[@]} -ne 0 ]; then
        echo "FAIL: $who failed, ${kind}s: ${failed[*]}" >&2
        exit 1
    fi
    echo "PASS: $who, ${kind}s: $values"
    exit 0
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
    if [ "$XV_WM" = mutter ]; then
        dk_wait_iconic "$id"
    else
        xv_wait_gone "$id"
    fi
}

# True when a window is out of the player's sight: unmapped, or (mutter) iconic while mapped.
xv_hidden() {
    dk_iconic "$1" && return 0
    ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable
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

# True once a window manager holds the window in a frame of its own: the window's parent is not
# the root and the manager has set _NET_FRAME_EXTENTS on it. A manager that starts reparents the
# windows already mapped after it has taken the display (its check window comes first).
xv_framed() {
    local id=$1 parent root
    root=$(xv_root_id)
    parent=$(xv_parent "$id")
    # shellcheck disable=SC2034 # read by xv_wait_until
    XV_SEEN="its parent is ${parent:-unknown} (the root is $root), _NET_FRAME_EXTENTS '$(xv_prop "$id" _NET_FRAME_EXTENTS)'"
    [ -n "$parent" ] && [ "$parent" != "$root" ] && [ -n "$(xv_prop "$id" _NET_FRAME_EXTENTS)" ]
}

# Prints the root window's id (hex, as xwininfo gives it).
xv_root_id() {
    xwininfo -root | awk '/Window id:/ { print $4 }'
}

# Prints the id (hex) of a window's parent, or nothing when the window is gone.
xv_parent() {
    xwininfo -tree -id "$1" 2>/dev/null | awk '/Parent window id:/ { print $4 }'
}

# One look at a window for xv_wait_settled: counts the looks in a row that found its frame where
# the last one had it (XV_SETTLED_SAME), and with "active" checks the window manager's active
# window too.
xv_window_settled() {
    local id=$1 want=$2 now active=$1
    xv_frame "$id"
    now="${XV_FRAME[*]}"
    if [ "$now" = "$XV_SETTLED_LAST" ]; then
        XV_SETTLED_SAME=$((XV_SETTLED_SAME + 1))
    else
        XV_SETTLED_SAME=0
        XV_SETTLED_LAST=$now
    fi
    if [ -n "$XV_WM" ] && [ "$want" = active ]; then
        active=$(xprop -root -notype _NET_ACTIVE_WINDOW 2>/dev/null |
            sed -n 's/.*# \(0x[0-9a-fA-F]*\).*/\1/p')
        active=$((${active:-0}))
    fi
    XV_SEEN="frame $now, active window $active"
    [ "$XV_SETTLED_SAME" -ge 3 ] && [ "$active" = "$((id))" ]
}

# Waits until a new window has settled: its frame stays where it is for three looks in a row,
# 0.3 s (the game may move a window once when the window manager frames it); with "active",
# also until the window manager (when one runs) has made it the active window.
xv_wait_settled() {
    local id=$1 want=${2:-}
    XV_SETTLED_LAST="" XV_SETTLED_SAME=0
    xv_wait_until "$XV_WAIT" "window $id to settle${want:+ and be active}" xv_window_settled "$id" "$want"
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
    local id=$1 what=$2
    XV_CENTRE2=($((2 * $3 + $5)) $((2 * $4 + $6)))
    xv_wait_settled "$id"
    # A window placed by a frame its manager has not confirmed yet is moved once when the frame
    # comes (KWin on two monitors): on a loaded machine that move may come after the window
    # looked settled, so the frame is waited for to be centred, against the same deadline.
    if ! xv_frame_centred "$id"; then
        xv_poll_until "$XV_WAIT" xv_frame_centred "$id" ||
            xv_fail "$what is not centred: its frame (${XV_FRAME[*]}, extents ${XV_EXTENTS[*]}) is off by $((XV_OFF2[0] / 2)), $((XV_OFF2[1] / 2)) px"
    fi
    echo "$((XV_OFF2[0] / 2)) $((XV_OFF2[1] / 2))"
}

# True when the window's frame is centred, within one pixel, on the point XV_CENTRE2 (twice
# its coordinates); sets XV_FRAME, XV_EXTENTS and XV_OFF2, twice the offset, so that half
# pixels stay integers: a frame of odd size is centred within half a pixel.
xv_frame_centred() {
    xv_frame "$1"
    XV_OFF2=($((2 * XV_FRAME[0] + XV_FRAME[2] - XV_CENTRE2[0])) $((2 * XV_FRAME[1] + XV_FRAME[3] - XV_CENTRE2[1])))
    [ "${XV_OFF2[0]#-}" -le 2 ] && [ "${XV_OFF2[1]#-}" -le 2 ]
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

# True when the window holds the X input focus.
xv_has_focus() {
    local now
    now=$(xv_x_focus)
    # shellcheck disable=SC2034 # read by xv_wait_until
    XV_SEEN="it is on $now"
    [ "$now" = "$(($1))" ]
}

# Waits until the window holds the X input focus (the window manager or the game gave it).
xv_wait_focus() {
    local id=$1 limit=${2:-$XV_WAIT}
    xv_wait_until "$limit" "window $id to get the X focus" xv_has_focus "$id"
}

# True once xev has reported a property set on the root window (set anew each try).
xv_frames_watched() {
    XV_PROBE=$((${XV_PROBE:-0} + 1))
    xprop -root -f _VELMORA_PROBE 32c -set _VELMORA_PROBE "$XV_PROBE" 2>/dev/null
    grep -q 'PropertyNotify' "$XV_TMP/frames.log" 2>/dev/null
}

# Records, from now on, where every top-level window (a window manager's frame, or the window
# itself when bare) is put on the screen: the X server's events on the root window, in
# XV_TMP/frames.log. Returns once the recording runs.
xv_watch_frames() {
    local log="$XV_TMP/frames.log"
    command -v xev >/dev/null 2>&1 || xv_fail "'xev' is not installed (scripts/setup test installs x11-utils)"
    stdbuf -oL xev -root -event substructure -event property >"$log" 2>&1 &
    XV_OTHER_PIDS+=($!)
    xv_wait_until "$XV_WAIT" "xev to watch the root window" xv_frames_watched
}

# Records, from now on, every property change of a window as the X server reports it, in FILE
# (xev's log: a line "atom 0x.. (NAME), ..." each): a state a window manager sets and the game
# turns back at once is seen there, where xprop -spy, which reads each value afterwards, may
# miss it. Returns once the recording runs; xv_properties_logged FILE ID waits until the log
# holds every change made before it.  xv_watch_properties ID FILE
xv_watch_properties() {
    command -v xev >/dev/null 2>&1 || xv_fail "'xev' is not installed (scripts/setup test installs x11-utils)"
    stdbuf -oL xev -id "$1" -event property >"$2" 2>&1 &
    XV_OTHER_PIDS+=($!)
    xv_properties_logged "$2" "$1"
}
# Sets a probe property on the window anew; true once the log holds more probes than BEFORE.
xv_property_probed() {
    XV_PROBE=$((${XV_PROBE:-0} + 1))
    xprop -id "$2" -f _VELMORA_PROBE 32c -set _VELMORA_PROBE "$XV_PROBE" 2>/dev/null
    [ "$(grep -c '(_VELMORA_PROBE)' "$1")" -gt "$3" ]
}
xv_properties_logged() {
    local before
    before=$(grep -c '(_VELMORA_PROBE)' "$1" 2>/dev/null) || before=0
    xv_wait_until "$XV_WAIT" "xev to report the property changes of window $2" xv_property_probed "$1" "$2" "$before"
}

# Prints the positions "X,Y" the X server gave the top-level window that holds window ID (its
# frame), one a line: first where it was when it was mapped (its latest position before the
# MapNotify), then every later position it was moved to. Needs xv_watch_frames first.
# Positions count from the first at which the frame has the size it keeps: mutter and KWin map
# their frame window before they give it its size, which shows nothing of it (mutter maps it at
# the client's own place and size and then grows it round the client, which stays where it is;
# KWin maps it 1 x 1 at 0,0 and then gives it its place).
xv_frame_positions() {
    local id=$1 top parent root
    root=$(xv_root_id)
    top=$(printf '0x%x' "$id")
    for ((;;)); do
        parent=$(xv_parent "$top")
        [ -n "$parent" ] || xv_fail "cannot walk up the window tree from $id"
        [ "$parent" = "$root" ] && break
        top=$parent
    done
    # An id is used again once its window is gone (a new run of the game gets the ids of the
    # last one): only the events since the window was last created count.
    awk -v RS= -v w="$top" '
        { gsub(/\n/, " ") }
        index($0, "window " w ",") == 0 && index($0, "window " w " ") == 0 { next }
        /^CreateNotify/ { mapped = 0; n = 0 }
        /^(Create|Configure)Notify/ {
            if (!match($0, /\([-0-9]+,[-0-9]+\)/)) next
            last = substr($0, RSTART + 1, RLENGTH - 2)
            match($0, /width [0-9]+, height [0-9]+/)
            size = substr($0, RSTART, RLENGTH)
            if (mapped) { n++; at[n] = last; of[n] = size }
        }
        /^MapNotify/ && !mapped { mapped = 1; n = 1; at[1] = last; of[1] = size }
        END {
            for (i = 1; i <= n && of[i] != of[n]; i++) {}
            for (; i <= n; i++) if (!shown || at[i] != prev) { print at[i]; prev = at[i]; shown = 1 }
        }' "$XV_TMP/frames.log"
}

# Checks that a window appeared where it stays: since it was mapped the X server has not
# moved its frame. Waits until it has settled first; prints the position. With "first" (the
# first window of a run) under a manager that tells no frame before a window is mapped
# (dk_frame_unknown_before_map: mutter 44 and later), one move is what the manager makes: the
# window is placed as if unframed and moved once when its frame comes; then it prints
# "A then B" (mapped at A, moved to B).
xv_assert_stays() {
    local id=$1 what=$2 first=${3:-} positions n
    xv_wait_settled "$id"
    positions=$(xv_frame_positions "$id")
    [ -n "$positions" ] || xv_fail "$what: no MapNotify of its frame was recorded"
    n=$(wc -l <<<"$positions")
    if [ "$n" -eq 2 ] && [ "$first" = first ] && dk_frame_unknown_before_map; then
        tr '\n' ' ' <<<"$positions" | awk '{ print $1 " then " $2 }'
        return 0
    fi
    [ "$n" -eq 1 ] ||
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
