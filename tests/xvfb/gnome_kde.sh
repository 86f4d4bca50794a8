# shellcheck shell=bash
# GNOME's and KDE Plasma's compositors in a real-window test, on the test's private Xvfb:
#   - as X11 window managers (XV_WM=mutter or kwin, also spelt mutter-x11 and kwin-x11):
#     xv_start_wm in lib.sh hands them to dk_start_x11;
#   - as nested Wayland compositors whose output is a window of the Xvfb (WL_COMPOSITOR=mutter
#     or kwin): wl_start_weston in wayland.sh hands them to dk_start_wayland, which sets WL_OUTPUT,
#     WL_SOCKET and XV_GAME_ENV as weston's start does; the game then runs with
#     QT_QPA_PLATFORM=wayland and xdotool drives the compositor's seat through its output window.
# Sourced by lib.sh. Each compositor runs in a session bus of its own (dbus-run-session) in a
# process group of its own (XV_WM_PID, which xv_cleanup stops as a group), with HOME and the XDG
# folders under XV_TMP; mutter reads its settings from a key file there (GSETTINGS_BACKEND=keyfile),
# KWin keeps its defaults. Each start waits, against XV_WAIT seconds of wall-clock time, until
# the compositor is ready for the game, and fails with one FAIL line and the tail of its log
# (XV_TMP/wm.log) otherwise; DK_READY_MS is how long that took.
#
# What these desktops do that openbox, xfwm4 and weston do not (the tests record it where it
# matters): plain mutter (no GNOME Shell) places a new window where it finds room, not centred;
# KWin draws its own title bar on a Wayland window that asks for one, and on X11 draws its
# buttons whatever the window's hints say; both compositors place Wayland windows themselves.

DK_READY_MS=""
# The desktop that runs, as "mutter-x11", "kwin-wayland"...: every FAIL line names it.
DK_NAME=""
# "mutter" or "kwin" while one runs as this test's Wayland compositor.
DK_WAYLAND=""

# Milliseconds of wall-clock time, for the deadlines.
dk_now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# Makes the compositor's private HOME and XDG folders and its settings. GNOME's own session runs
# mutter with GNOME Shell's choices (modal dialogs attached to their parent, edge tiling): the key
# file gives plain mutter the same ones, and no animations, so that a minimise or a map is over
# when the compositor reports it.
dk_prepare_home() {
    local home="$XV_TMP/wm-home"
    mkdir -p "$home/.config/glib-2.0/settings" "$home/.local/share" "$home/.cache"
    cat >"$home/.config/glib-2.0/settings/keyfile" <<'EOF'
[org/gnome/mutter]
attach-modal-dialogs=true
edge-tiling=true
dynamic-workspaces=true
focus-change-on-pointer-rest=true

[org/gnome/desktop/interface]
enable-animations=false
EOF
}

# Runs a compositor command (the rest of the arguments) in the background with the private
# folders, a session bus of its own and a process group of its own; sets XV_WM_PID.
dk_spawn() {
    dk_prepare_home
    local home="$XV_TMP/wm-home"
    env -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
        XDG_RUNTIME_DIR="$XV_TMP/xdg-runtime" GSETTINGS_BACKEND=keyfile \
        setsid dbus-run-session -- "$@" </dev/null >"$XV_TMP/wm.log" 2>&1 &
    XV_WM_PID=$!
}

# Fails with the compositor's last lines of output.
dk_fail() {
    echo "--- last lines $1 printed:" >&2
    tail -n 15 "$XV_TMP/wm.log" >&2 2>/dev/null || true
    xv_fail "$1 $2"
}

dk_require() {
    local tool
    for tool in "$@" dbus-run-session; do
        command -v "$tool" >/dev/null 2>&1 || xv_fail "'$tool' is not installed (scripts/setup test installs it)"
    done
}

# Prints whether KEYCODE with the modifier MASK is grabbed on the root window by another client
# ("grabbed" or "free"): a passive grab of our own on it fails with BadAccess when one is.
dk_key_grabbed() {
    python3 - "$1" "$2" <<'EOF'
import ctypes, sys
xcb = ctypes.CDLL("libxcb.so.1")
class Cookie(ctypes.Structure):
    _fields_ = [("sequence", ctypes.c_uint)]
class ScreenIterator(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("rem", ctypes.c_int), ("index", ctypes.c_int)]
xcb.xcb_connect.restype = ctypes.c_void_p
xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
xcb.xcb_get_setup.restype = ctypes.c_void_p
xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]
xcb.xcb_setup_roots_iterator.restype = ScreenIterator
xcb.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
xcb.xcb_grab_key_checked.restype = Cookie
xcb.xcb_grab_key_checked.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32,
                                     ctypes.c_uint16, ctypes.c_uint8, ctypes.c_uint8, ctypes.c_uint8]
xcb.xcb_request_check.restype = ctypes.c_void_p
xcb.xcb_request_check.argtypes = [ctypes.c_void_p, Cookie]
c = xcb.xcb_connect(None, None)
root = ctypes.c_uint32.from_address(xcb.xcb_setup_roots_iterator(xcb.xcb_get_setup(c)).data).value
error = xcb.xcb_request_check(c, xcb.xcb_grab_key_checked(c, 0, root, int(sys.argv[2]), int(sys.argv[1]), 1, 1))
print("grabbed" if error else "free")
EOF
}

# The X key code of a key sym name (Up, Super_L...).
dk_keycode() {
    xmodmap -pke | awk -v k="$1" '$4 == k && !n++ { print $2 }'
}

# Starts mutter or KWin as the X11 window manager of the display and waits until it manages
# windows: _NET_SUPPORTING_WM_CHECK names a live window of its own; for KWin also until its
# global shortcuts are in place (they are grabbed a few seconds after it took over the display,
# and a key typed before that reaches the window instead of KWin).
dk_start_x11() {
    local wm=${1%-x11} start deadline check up
    start=$(dk_now_ms)
    deadline=$((start + XV_WAIT * 1000))
    case "$wm" in
        mutter)
            dk_require mutter
            dk_spawn mutter --x11 --replace --sm-disable
            ;;
        kwin)
            dk_require kwin_x11 python3 xmodmap
            dk_spawn kwin_x11 --replace
            ;;
        *) xv_fail "unknown desktop '$1' (expected mutter or kwin)" ;;
    esac
    for ((;;)); do
        check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
        [ -n "$check" ] && xwininfo -id "$check" >/dev/null 2>&1 && break
        kill -0 "$XV_WM_PID" 2>/dev/null || dk_fail "$wm" "did not start (it ended)"
        [ "$(dk_now_ms)" -lt "$deadline" ] || dk_fail "$wm" "did not take over the display within $XV_WAIT s"
        sleep 0.05
    done
    if [ "$wm" = kwin ]; then
        up=$(dk_keycode Up)
        [ -n "$up" ] || xv_fail "the X server's keyboard has no Up key"
        # Meta+Up (quick tile) stands for all of KWin's shortcuts: they come together.
        until [ "$(dk_key_grabbed "$up" 64)" = grabbed ]; do
            kill -0 "$XV_WM_PID" 2>/dev/null || dk_fail "$wm" "ended before it grabbed its shortcuts"
            [ "$(dk_now_ms)" -lt "$deadline" ] || dk_fail "$wm" "has not grabbed Meta+Up within $XV_WAIT s"
            sleep 0.1
        done
        # KWin swallows the first Meta press after its grabs as its own (the launcher key): tapped
        # here, so that the test's first Super shortcut does what it says.
        xdotool key super 2>/dev/null || true
    fi
    DK_READY_MS=$(($(dk_now_ms) - start))
    # shellcheck disable=SC2034 # read by xv_fail
    DK_NAME="$wm-x11"
    xv_log "$wm (X11) ready after $DK_READY_MS ms"
}

# Prints the id of the Xvfb's top-level window whose _NET_WM_NAME starts with TEXT (the nested
# compositor's output; neither names it in WM_NAME, which xdotool searches), or nothing.
dk_output_window() {
    xwininfo -root -children 2>/dev/null | awk -v t="\"$1" 'index($2 " " $3 " " $4, t) == 1 && !n++ { print $1 }'
}

# Starts mutter or KWin as a nested Wayland compositor: its output is a WL_WIDTH x WL_HEIGHT
# window of the Xvfb. Waits until the output window is shown and the socket takes clients. Sets
# WL_OUTPUT, WL_SOCKET and XV_GAME_ENV as wl_start_weston does.
dk_start_wayland() {
    local wm=${1%-wayland} start deadline title
    start=$(dk_now_ms)
    deadline=$((start + XV_WAIT * 1000))
    WL_SOCKET="velmora-$wm-$$"
    case "$wm" in
        mutter)
            dk_require mutter
            title=mutter
            MUTTER_DEBUG_DUMMY_MODE_SPECS="${WL_WIDTH}x$WL_HEIGHT" \
                dk_spawn mutter --nested --wayland --no-x11 --wayland-display="$WL_SOCKET"
            ;;
        kwin)
            dk_require kwin_wayland
            title="KDE Wayland Compositor"
            # A copy: Debian's kwin_wayland carries a file capability (cap_sys_resource), and exec
            # of it fails with "Operation not permitted" in a container; a copy has none.
            cp /usr/bin/kwin_wayland "$XV_TMP/kwin_wayland" || xv_fail "cannot copy kwin_wayland to $XV_TMP"
            dk_spawn "$XV_TMP/kwin_wayland" --x11-display "$DISPLAY" --width "$WL_WIDTH" \
                --height "$WL_HEIGHT" --socket "$WL_SOCKET" --no-lockscreen
            ;;
        *) xv_fail "unknown Wayland compositor '$1' (expected weston, mutter or kwin)" ;;
    esac
    WL_OUTPUT=""
    for ((;;)); do
        WL_OUTPUT=$(dk_output_window "$title")
        [ -n "$WL_OUTPUT" ] && [ -S "$XV_TMP/xdg-runtime/$WL_SOCKET" ] &&
            xwininfo -id "$WL_OUTPUT" 2>/dev/null | grep -q 'IsViewable' && break
        kill -0 "$XV_WM_PID" 2>/dev/null || dk_fail "$wm" "did not start (it ended)"
        [ "$(dk_now_ms)" -lt "$deadline" ] ||
            dk_fail "$wm" "showed no output window '$title' with a socket $WL_SOCKET within $XV_WAIT s"
        sleep 0.05
    done
    WL_OUTPUT=$((WL_OUTPUT))
    # shellcheck disable=SC2034 # for the tests
    DK_WAYLAND=$wm
    DK_READY_MS=$(($(dk_now_ms) - start))
    # shellcheck disable=SC2034 # read by xv_fail
    DK_NAME="$wm-wayland"
    # The compositor's own process too, as for weston: a test that starts the compositor again
    # stops the last one it started; with it ends its session bus.
    local pid
    pid=$(ps -o pid=,comm= --ppid "$XV_WM_PID" | awk '$2 != "dbus-daemon" && !n++ { print $1 }')
    [ -z "$pid" ] || XV_OTHER_PIDS+=("$pid")
    xv_log "$wm (Wayland) ready after $DK_READY_MS ms"
    XV_GAME_ENV+=(QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$WL_SOCKET" WAYLAND_DEBUG=1)
    # As on weston: LeakSanitizer's reports of Qt's unloaded Wayland plugin name no module.
    XV_GAME_ENV+=(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
}

# Runs the calling Wayland test once under each compositor in DK_WAYLANDS (default "mutter kwin"),
# each with a fresh Xvfb, unless WL_COMPOSITOR names one; ends with the outcome of all of them.
# Call it first thing, before xv_init, with the test's arguments.
dk_each_wayland() {
    [ -z "${WL_COMPOSITOR:-}" ] || return 0 # one of the runs: go on with the test
    local wm failed=()
    for wm in ${DK_WAYLANDS:-mutter kwin}; do
        echo "== $(basename "$0"), Wayland compositor: $wm"
        WL_COMPOSITOR=$wm bash "$0" "$@" || failed+=("$wm-wayland")
    done
    if [ ${#failed[@]} -ne 0 ]; then
        echo "FAIL: $(basename "$0") failed under: ${failed[*]}" >&2
        exit 1
    fi
    echo "PASS: $(basename "$0") under ${DK_WAYLANDS:-mutter kwin} (Wayland)"
    exit 0
}

# Runs the calling test once for each case in CASES (words), with the variable VAR set to the
# case, so that each case's outcome is seen even when another fails; unless VAR is set already.
#   dk_each_case VAR "CASES" "$@"
dk_each_case() {
    local var=$1 cases=$2 c failed=()
    shift 2
    [ -z "${!var:-}" ] || return 0 # one of the runs: go on with the test
    for c in $cases; do
        echo "== $(basename "$0"), ${WL_COMPOSITOR:+$WL_COMPOSITOR, }case: $c"
        env "$var=$c" bash "$0" "$@" || failed+=("$c")
    done
    if [ ${#failed[@]} -ne 0 ]; then
        echo "FAIL: $(basename "$0")${WL_COMPOSITOR:+ on $WL_COMPOSITOR}: failed cases: ${failed[*]}" >&2
        exit 1
    fi
    echo "PASS: $(basename "$0")${WL_COMPOSITOR:+ on $WL_COMPOSITOR}: cases $cases"
    exit 0
}

# Runs a command (the rest of the arguments) every 0.1 s until it succeeds, for at most SECONDS
# of wall-clock time (however long each try takes); returns 1 when the time ran out, or at once
# when the command returns 2 (what it waits for can no longer happen).
#   dk_until SECONDS COMMAND [ARGS...]
dk_until() {
    local deadline=$(($(dk_now_ms) + $1 * 1000)) rc
    shift
    for ((;;)); do
        rc=0
        "$@" || rc=$?
        [ "$rc" -eq 0 ] && return 0
        [ "$rc" -ne 2 ] && [ "$(dk_now_ms)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Succeeds when the window's WM_STATE is Iconic.
dk_iconic() {
    [[ "$(xprop -id "$1" WM_STATE 2>/dev/null)" == *"window state: Iconic"* ]]
}

# Waits until the window manager has iconified a window.
dk_wait_iconic() {
    local id=$1
    dk_until "$XV_WAIT" dk_iconic "$id" || xv_fail "window $id is not minimised (WM_STATE: $(xprop -id "$id" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p')) after $XV_WAIT s"
}
