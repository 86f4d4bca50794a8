# shellcheck shell=bash
# GNOME's and KDE Plasma's compositors in a real-window test, on the test's private Xvfb:
#   - as X11 window managers, the desktops "mutter" and "kwin": xv_start_wm (desktops.sh) hands
#     them to dk_start_x11;
#   - as nested Wayland compositors whose output is a window of the Xvfb, the desktops
#     "mutter-wayland" and "kwin-wayland": wl_start_compositor (wayland.sh) hands them to
#     dk_start_wayland, which sets WL_OUTPUT, WL_SOCKET and XV_GAME_ENV as weston's start does;
#     the game then runs with QT_QPA_PLATFORM=wayland and xdotool drives the compositor's seat
#     through its output window.
# Sourced by lib.sh. Each compositor runs in a session bus of its own (dbus-run-session) in a
# process group of its own (XV_WM_PID, which xv_cleanup stops as a group), with HOME and the XDG
# folders under XV_TMP; mutter reads its settings from a key file there (GSETTINGS_BACKEND=keyfile),
# KWin keeps its defaults. Each start waits (xv_wait_until, XV_WAIT seconds of wall clock) until
# the compositor is ready for the game, and fails with one FAIL line and the tail of its log
# (XV_TMP/wm.log) otherwise; DK_READY_MS is how long that took.
#
# What these desktops do that openbox, xfwm4 and weston do not (the tests record it where it
# matters): plain mutter (no GNOME Shell) places a new window where it finds room, not centred,
# and keeps a minimised window mapped; KWin draws its own title bar on a Wayland window that asks
# for one, and on X11 draws its buttons whatever the window's hints say; both compositors place
# Wayland windows themselves.

DK_READY_MS=""

# Milliseconds of wall-clock time, for DK_READY_MS.
dk_now_ms() {
    echo $((${EPOCHREALTIME/./} / 1000))
}

# Makes the compositor's private HOME and XDG folders and its settings. GNOME's own session runs
# mutter with GNOME Shell's choices (modal dialogs attached to their parent, edge tiling): the key
# file gives plain mutter the same ones, and no animations, so that a minimise or a map is over
# when the compositor reports it. With a keyboard layout (DK_LAYOUT: "gr", "il"...) both
# compositors are set to it the way their own settings panels set it (a nested compositor keeps
# a keyboard map of its own).
DK_LAYOUT=""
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
    rm -f "$home/.config/kxkbrc" "$home/.config/kwinrc"
    # KWin's window placement policy, when a test sets one (DK_KWIN_PLACEMENT: Smart, Random,
    # ZeroCornered, UnderMouse...), as its settings panel stores it; KWin's default otherwise.
    [ -z "${DK_KWIN_PLACEMENT:-}" ] ||
        printf '[Windows]\nPlacement=%s\n' "$DK_KWIN_PLACEMENT" >"$home/.config/kwinrc"
    if [ -n "$DK_LAYOUT" ]; then
        printf "\n[org/gnome/desktop/input-sources]\nsources=[('xkb', '%s')]\n" "$DK_LAYOUT" \
            >>"$home/.config/glib-2.0/settings/keyfile"
        printf '[Layout]\nLayoutList=%s\nUse=true\n' "$DK_LAYOUT" >"$home/.config/kxkbrc"
    fi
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

# Fails when the compositor has ended, with its last lines of output.
dk_check_alive() {
    kill -0 "$XV_WM_PID" 2>/dev/null && return 0
    echo "--- last lines $1 printed:" >&2
    tail -n 15 "$XV_TMP/wm.log" >&2 2>/dev/null || true
    xv_fail "$1 ended while starting: $(tail -n 2 "$XV_TMP/wm.log" | tr '\n' ' ')"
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

# True once _NET_SUPPORTING_WM_CHECK names a live window (the manager WM has taken over the
# display); fails when it has ended.
dk_x11_ready() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$check" ] && xwininfo -id "$check" >/dev/null 2>&1 && return 0
    dk_check_alive "$1"
    return 1
}

# True once KWin has grabbed the key code with Super held; fails when it has ended.
dk_kwin_grabbed() {
    [ "$(dk_key_grabbed "$1" 64)" = grabbed ] && return 0
    dk_check_alive kwin
    return 1
}

# The program of KDE's global shortcuts server that a Plasma session starts itself (its autostart
# entry), or nothing where the server is started on demand over D-Bus instead.
dk_kglobalaccel_autostart() {
    local entry=/etc/xdg/autostart/kglobalacceld.desktop
    [ ! -e "$entry" ] || sed -n 's/^Exec=//p' "$entry" | head -n1
}

# Starts KWin as the X11 window manager. KWin's shortcuts are grabbed by KDE's global shortcuts
# server: Plasma 5's (kglobalaccel5, Debian 12) is started on demand over D-Bus when KWin asks for
# it; Plasma 6's (kglobalacceld, Debian 13) is not, a Plasma session starts it beside KWin ("Couldn't
# start kglobalaccel from org.kde.kglobalaccel.service" otherwise, and nothing is grabbed), so it is
# started here in KWin's session bus, as that session does.
dk_kwin_x11() {
    local server
    server=$(dk_kglobalaccel_autostart)
    if [ -z "$server" ]; then
        [ -e /usr/share/dbus-1/services/org.kde.kglobalaccel.service ] ||
            xv_fail "KDE's global shortcuts server is not installed (scripts/setup test installs it)"
        dk_spawn kwin_x11 --replace
        return
    fi
    [ -x "$server" ] || xv_fail "KDE's global shortcuts server '$server' is not there"
    # shellcheck disable=SC2016 # expanded by the session's shell
    dk_spawn sh -c '"$1" & exec kwin_x11 --replace' sh "$server"
}

# Starts mutter or KWin as the X11 window manager of the display and waits until it manages
# windows: _NET_SUPPORTING_WM_CHECK names a live window of its own; for KWin also until its
# global shortcuts are in place (they are grabbed a few seconds after it took over the display,
# and a key typed before that reaches the window instead of KWin).
dk_start_x11() {
    local wm=$1 start up
    start=$(dk_now_ms)
    case "$wm" in
        mutter)
            dk_require mutter
            # mutter 44 and later draw the frames in a GTK 4 client of their own
            # (mutter-x11-frames), which starts an accessibility bus on mutter's private session
            # bus and names it on the root window (AT_SPI_BUS), where Qt looks first: the game then
            # joined that bus, not the test's, and a screen reader on the test's saw no window.
            # In a desktop session both share one bus; here the frames keep out of it.
            GTK_A11Y=none dk_spawn mutter --x11 --replace --sm-disable
            ;;
        kwin)
            dk_require kwin_x11 python3 xmodmap
            dk_kwin_x11
            ;;
        *) xv_fail "unknown desktop '$wm' (expected mutter or kwin)" ;;
    esac
    xv_wait_until "$XV_WAIT" "$wm to take over the display" dk_x11_ready "$wm"
    if [ "$wm" = kwin ]; then
        up=$(dk_keycode Up)
        [ -n "$up" ] || xv_fail "the X server's keyboard has no Up key"
        # Meta+Up (quick tile) stands for all of KWin's shortcuts: they come together.
        xv_wait_until "$XV_WAIT" "kwin to grab Meta+Up (its shortcuts)" dk_kwin_grabbed "$up"
        # KWin swallows the first Meta press after its grabs as its own (the launcher key): tapped
        # here, so that the test's first Super shortcut does what it says.
        xdotool key super 2>/dev/null || true
    fi
    DK_READY_MS=$(($(dk_now_ms) - start))
    xv_log "$wm (X11) ready after $DK_READY_MS ms"
}

# Prints the id of the Xvfb's top-level window whose _NET_WM_NAME starts with TEXT (the nested
# compositor's output; neither names it in WM_NAME, which xdotool searches), or nothing.
dk_output_window() {
    xwininfo -root -children 2>/dev/null | awk -v t="\"$1" 'index($2 " " $3 " " $4, t) == 1 && !n++ { print $1 }'
}

# True once the nested compositor's output window TITLE is shown and its socket takes clients
# (sets WL_OUTPUT); fails when the compositor has ended.
dk_wayland_ready() {
    local wm=$1 title=$2
    WL_OUTPUT=$(dk_output_window "$title")
    # shellcheck disable=SC2034 # read by xv_wait_until
    XV_SEEN="output window '${WL_OUTPUT:-none}', socket $WL_SOCKET"
    [ -n "$WL_OUTPUT" ] && [ -S "$XV_TMP/xdg-runtime/$WL_SOCKET" ] &&
        xwininfo -id "$WL_OUTPUT" 2>/dev/null | grep -q 'IsViewable' && return 0
    dk_check_alive "$wm"
    return 1
}

# Starts mutter or KWin as a nested Wayland compositor (the desktop mutter-wayland or
# kwin-wayland), with the keyboard layout LAYOUT if given: its output is a WL_WIDTH x WL_HEIGHT
# window of the Xvfb. Waits until the output window is shown and the socket takes clients. Sets
# WL_OUTPUT, WL_SOCKET and XV_GAME_ENV as wl_start_weston does.
dk_start_wayland() {
    local wm=${1%-wayland} start title pid
    DK_LAYOUT=${2:-}
    start=$(dk_now_ms)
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
        *) xv_fail "unknown Wayland compositor '$1' (expected mutter-wayland or kwin-wayland)" ;;
    esac
    WL_OUTPUT=""
    xv_wait_until "$XV_WAIT" "$wm's output window '$title' with a socket $WL_SOCKET" dk_wayland_ready "$wm" "$title"
    WL_OUTPUT=$((WL_OUTPUT))
    DK_READY_MS=$(($(dk_now_ms) - start))
    # The compositor's own process too, as for weston: a test that starts the compositor again
    # stops the last one it started; with it ends its session bus.
    pid=$(ps -o pid=,comm= --ppid "$XV_WM_PID" | awk '$2 != "dbus-daemon" && !n++ { print $1 }')
    [ -z "$pid" ] || XV_OTHER_PIDS+=("$pid")
    xv_log "$wm (Wayland) ready after $DK_READY_MS ms"
    XV_GAME_ENV+=(QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$WL_SOCKET" WAYLAND_DEBUG=1)
    # As on weston: LeakSanitizer's reports of Qt's unloaded Wayland plugin name no module.
    XV_GAME_ENV+=(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
}

# True when the window manager is mutter drawing its frames in a client of its own (mutter 44 and
# later: mutter-x11-frames, in mutter's process group), which draws a window's frame only once the
# window is mapped: mutter then answers every _NET_REQUEST_FRAME_EXTENTS with an empty frame
# (measured on mutter 48: 0 0 0 0, and a 39-pixel title bar once mapped), and the first window of
# a game's run, which has seen no frame before, is placed as if it had none.
dk_frame_unknown_before_map() {
    [ "$XV_WM" = mutter ] && [ -n "$XV_WM_PID" ] &&
        pgrep -g "$XV_WM_PID" -f mutter-x11-frames >/dev/null
}

# True when the window's WM_STATE is Iconic.
dk_iconic() {
    local state
    state=$(xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p')
    # shellcheck disable=SC2034 # read by xv_wait_until
    XV_SEEN="WM_STATE ${state:-unset}"
    [ "$state" = Iconic ]
}

# Waits until the window manager has iconified a window.
dk_wait_iconic() {
    xv_wait_until "$XV_WAIT" "window $1 to be minimised (WM_STATE Iconic)" dk_iconic "$1"
}
