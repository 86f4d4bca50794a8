# shellcheck shell=bash
# The game on Wayland in a real-window test: weston (Debian's reference compositor), or GNOME's or
# KDE's compositor (the desktops mutter-wayland and kwin-wayland, gnome_kde.sh), runs in a window of
# the test's private Xvfb (weston with its X11 back end, the others nested), which gives it the X
# server's keyboard (and its layout) and mouse for xdotool to drive; the game runs with
# QT_QPA_PLATFORM=wayland and WAYLAND_DEBUG=1, so its output (XV_GAME_LOG) lists every request it
# sent and every event it got. Sourced after lib.sh and before xv_init (it sets the Xvfb screen);
# the script's desktops line names the compositors it runs under ("# desktops: weston mutter-wayland
# kwin-wayland"), and wl_start_compositor starts the one it runs under:
#
#   xv_init "$@"
#   wl_start_compositor                # sets WL_OUTPUT (the compositor's X window) and XV_GAME_ENV
#   xv_launch "$dir"
#   wl_wait_ready "Velmora v1.0"       # shown, drawn, has the keyboard; sets WL_TOPLEVEL, WL_READY
#   wl_press Return
#   wl_count "$(wl_toplevel_of "Velmora v1.0").set_maximized"
#
# Every wait is on an event (a log line, a window, a pixel), bounded by XV_WAIT seconds.

# The desktop is a compositor that the test starts once the X server runs: xv_init starts no
# window manager.
# shellcheck disable=SC2034 # read by xv_choose_desktop
WL_COMPOSITOR_SCRIPT=1
WL_OUTPUT=""
# The mark between an object's interface and its id where WAYLAND_DEBUG names an object: libwayland
# 1.21 (Debian 12) writes "xdg_toplevel@18", 1.23 (Debian 13) "xdg_toplevel#18". A bracket
# expression, for the harness's regular expressions (grep, sed, awk) that find objects in the
# game's output; an object found is then looked for by its name as written.
WL_AT='[@#]'
WL_SOCKET=""
WL_WIDTH=1024
WL_HEIGHT=768
# The X screen is larger than weston's output, so that the pointer can start off weston's window:
# weston's X11 back end follows the pointer only from the moment it enters its window. With the
# pointer already inside when weston mapped its window, weston saw no motion at all (measured:
# its cursor stayed at 0,0 and a click landed on the panel's terminal launcher).
# shellcheck disable=SC2034 # read by xv_init
XV_SCREEN="$((WL_WIDTH + 80))x$((WL_HEIGHT + 32))x24"

# Starts the Wayland compositor the test runs under (XV_DESKTOP) on the Xvfb display, with the
# keyboard layout LAYOUT if given (the X server's, which each compositor takes over); sets
# WL_OUTPUT, WL_SOCKET and XV_GAME_ENV. One case a compositor.
wl_start_compositor() {
    local layout=${1:-}
    [ -n "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' -print -quit 2>/dev/null)" ] ||
        xv_fail "Qt's Wayland platform is not installed (scripts/setup test installs qt6-wayland)"
    if [ -n "$layout" ]; then
        command -v setxkbmap >/dev/null 2>&1 || xv_fail "'setxkbmap' is not installed (scripts/setup test installs x11-xkb-utils)"
        setxkbmap -layout "$layout" 2>"$XV_TMP/setxkbmap.log" ||
            xv_fail "setxkbmap -layout $layout failed: $(head -n1 "$XV_TMP/setxkbmap.log")"
        setxkbmap -query | grep -q "^layout: *$layout\$" || xv_fail "the X server did not take layout $layout"
    fi
    xdotool mousemove --sync $((WL_WIDTH + 40)) $((WL_HEIGHT + 16)) ||
        xv_fail "xdotool could not move the pointer off the compositor's output"
    case "$XV_DESKTOP" in
        weston) wl_start_weston ;;
        mutter-wayland | kwin-wayland) dk_start_wayland "$XV_DESKTOP" "$layout" ;;
        *) xv_fail "unknown Wayland compositor '$XV_DESKTOP' (expected weston, mutter-wayland or kwin-wayland)" ;;
    esac
}

# True once weston's output window is shown and its socket accepts clients; fails when weston
# has ended.
wl_weston_ready() {
    WL_OUTPUT=$(xdotool search --onlyvisible --class '^Weston Compositor$' 2>/dev/null | head -n1 || true)
    [ -n "$WL_OUTPUT" ] && [ -S "$XV_TMP/xdg-runtime/$WL_SOCKET" ] && return 0
    kill -0 "$1" 2>/dev/null || xv_fail "weston did not start: $(tail -n 3 "$XV_TMP/weston.log" | tr '\n' ' ')"
    return 1
}

# Starts weston on the Xvfb display (its output WL_WIDTH x WL_HEIGHT) and waits until its output
# window is shown and its socket accepts clients. Sets XV_GAME_ENV for the game to run on it.
# Called by wl_start_compositor, which has set the keyboard layout and moved the pointer away.
wl_start_weston() {
    command -v weston >/dev/null 2>&1 || xv_fail "'weston' is not installed (scripts/setup test installs it)"
    WL_SOCKET="velmora-wayland-$$"
    # No input method: weston's on-screen keyboard rose over the bottom of the output whenever a
    # text field had the focus, and took clicks meant for a window under it (it typed into the
    # winner dialog and confirmed it).
    printf '[input-method]\npath=\n' >"$XV_TMP/weston.ini"
    XDG_RUNTIME_DIR="$XV_TMP/xdg-runtime" weston --backend=x11-backend.so --use-pixman \
        --config="$XV_TMP/weston.ini" \
        --socket="$WL_SOCKET" --width="$WL_WIDTH" --height="$WL_HEIGHT" --idle-time=0 \
        </dev/null >"$XV_TMP/weston.log" 2>&1 &
    XV_OTHER_PIDS+=($!)
    xv_wait_until "$XV_WAIT" "weston's output window and socket $WL_SOCKET" wl_weston_ready "$!"
    XV_GAME_ENV+=(QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$WL_SOCKET" WAYLAND_DEBUG=1)
    # In a sanitised build LeakSanitizer reports allocations of Qt's Wayland plugin, which is
    # unloaded before it reports, so they come from "<unknown module>" and no suppression can
    # name them. The game's own leaks are looked for in every other real-window test.
    XV_GAME_ENV+=(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
}

# Prints the number of the first line after line FROM (default 0) of the game's output that
# holds TEXT (a fixed string), once there is one; fails after XV_WAIT s or when the game ends.
wl_wait_line() {
    wl_wait_for index "$@"
}

# Like wl_wait_line, for an extended regular expression.
wl_wait_match() {
    wl_wait_for regex "$@"
}

# Sets WL_LINE to the number of the first line after line FROM of the game's output that holds
# the pattern; false when none does yet.
wl_line_found() {
    WL_LINE=$(awk -v from="$3" -v p="$2" -v how="$1" \
        'NR > from && (how == "index" ? index($0, p) : $0 ~ p) { print NR; exit }' "$XV_GAME_LOG")
    [ -n "$WL_LINE" ]
}

# wl_wait_for HOW PATTERN [FROM]: HOW is "index" (PATTERN is a fixed string) or "regex".
wl_wait_for() {
    local how=$1 pattern=$2 from=${3:-0} shown
    [ "$how" = index ] && shown="'$pattern'" || shown="/$pattern/"
    xv_wait_until "$XV_WAIT" "the game to send or get something matching $shown after line $from" \
        wl_line_found "$how" "$pattern" "$from"
    echo "$WL_LINE"
}

# Waits (3 x XV_WAIT s: with every core busy the sanitised game took over 10 s to end after its
# last window closed) for the game to end and sets WL_EXIT to its exit code ("running" when it
# has not ended). Call it in the test's own shell, not in $(...): only there is the game a child.
# shellcheck disable=SC2034 # for the tests
WL_EXIT=""
wl_wait_exit() {
    if ! xv_poll_until $((XV_WAIT * 3)) xv_process_gone "$XV_GAME_PID"; then
        WL_EXIT=running
        return 0
    fi
    WL_EXIT=0
    # shellcheck disable=SC2034 # for the tests
    wait "$XV_GAME_PID" 2>/dev/null || WL_EXIT=$?
    XV_GAME_PID=""
    XV_GAME_EXIT=$WL_EXIT
}

# Waits for the game to end after its last window closed and fails unless it ended with exit
# code 0; WHAT says what closed it.
wl_assert_exit0() {
    local what=$1
    wl_wait_exit
    if [ "$WL_EXIT" = running ] && tail -n 1 "$XV_GAME_LOG" | grep -q "xdg_wm_base${WL_AT}[0-9]*[.]destroy()"; then
        # Measured with gdb: the main thread in ~QWaylandDisplay waits for Qt's Wayland event
        # thread, which waits in wl_display_read_events for a read the main thread prepared.
        xv_fail "after $what the game closed its windows and its Wayland objects but did not end (Qt's Wayland display teardown hung)"
    fi
    assert_eq 0 "$WL_EXIT" "exit code after $what"
}

# For messages: "running", or how the game ended as far as this shell can tell.
wl_exit_code() {
    if xv_game_alive; then
        echo running
    else
        local rc=0
        wait "$XV_GAME_PID" 2>/dev/null || rc=$?
        echo "$rc"
    fi
}

# Counts the lines of the game's output after line FROM (default 0) that hold TEXT.
wl_count() {
    local text=$1 from=${2:-0}
    awk -v from="$from" -v p="$text" 'NR > from && index($0, p) { n++ } END { print n + 0 }' "$XV_GAME_LOG"
}

# The last line number of the game's output so far.
wl_lines() {
    wc -l <"$XV_GAME_LOG" | tr -d ' '
}

# The xdg_toplevel object that last got this title (after line FROM): "xdg_toplevel@N" (or
# "xdg_toplevel#N", as the log names it, see WL_AT).
wl_toplevel_of() {
    local title=$1 from=${2:-0}
    awk -v from="$from" -v p=".set_title(\"$title\")" 'NR > from && index($0, p) { t = $0 } END { print t }' \
        "$XV_GAME_LOG" | sed -n "s/.*-> \\(xdg_toplevel${WL_AT}[0-9]*\\)\\..*/\\1/p"
}

# The xdg_surface and the wl_surface of a toplevel: "xdg_surface@N wl_surface@M" (or with "#").
wl_surfaces_of() {
    local toplevel=$1 xdg wl
    xdg=$(grep -F -- "get_toplevel(new id $toplevel)" "$XV_GAME_LOG" | tail -n1 |
        sed -n "s/.*-> \\(xdg_surface${WL_AT}[0-9]*\\)\\..*/\\1/p")
    wl=$(grep -F -- "get_xdg_surface(new id $xdg, " "$XV_GAME_LOG" | tail -n1 |
        sed -n "s/.*, \\(wl_surface${WL_AT}[0-9]*\\)).*/\\1/p")
    if [ -z "$xdg" ] || [ -z "$wl" ]; then
        xv_fail "cannot find the surfaces of $toplevel"
    fi
    echo "$xdg $wl"
}

# Waits (after line FROM) for a window with this title to be ready for the player: its toplevel
# was configured and the configure acknowledged, a frame was committed after that, and the
# keyboard entered its surface. Sets WL_TOPLEVEL, WL_XDG_SURFACE, WL_SURFACE, and WL_READY to the
# line number by which all of this had happened.
# shellcheck disable=SC2034 # for the tests
WL_TOPLEVEL="" WL_XDG_SURFACE="" WL_SURFACE="" WL_READY=0
WL_DIR="" WL_MX="" WL_MY="" # wl_launch_beatable
wl_wait_ready() {
    local title=$1 from=${2:-0} at ack commit enter surfaces
    at=$(wl_wait_line ".set_title(\"$title\")" "$from")
    WL_TOPLEVEL=$(wl_toplevel_of "$title" "$from")
    surfaces=$(wl_surfaces_of "$WL_TOPLEVEL")
    WL_XDG_SURFACE=${surfaces% *}
    WL_SURFACE=${surfaces#* }
    ack=$(wl_wait_line "-> $WL_XDG_SURFACE.ack_configure(" "$at")
    commit=$(wl_wait_line "-> $WL_SURFACE.commit()" "$ack")
    enter=$(wl_wait_match "wl_keyboard${WL_AT}[0-9]+[.]enter[(][0-9]+, $WL_SURFACE," "$at")
    # shellcheck disable=SC2034 # for the tests
    WL_READY=$((commit > enter ? commit : enter))
}

# Waits (after line FROM) until the toplevel was destroyed: its window is closed.
wl_wait_closed() {
    local toplevel=$1 from=${2:-0}
    wl_wait_line "-> $toplevel.destroy()" "$from" >/dev/null
}

# Keys typed on the real keyboard (XTEST), which weston hands to the surface that has its
# keyboard focus.
wl_press() {
    xv_focus "$WL_OUTPUT"
    xdotool key --delay 80 "$@" 2>"$XV_TMP/xdotool.log" ||
        xv_fail "xdotool could not press $*: $(head -n1 "$XV_TMP/xdotool.log")"
}

# A left click at (X, Y) of the compositor's output.
wl_click() {
    xv_focus "$WL_OUTPUT"
    xdotool mousemove --sync --window "$WL_OUTPUT" "$1" "$2" click 1 2>"$XV_TMP/xdotool.log" ||
        xv_fail "xdotool could not click at ($1, $2) of the compositor's output: $(head -n1 "$XV_TMP/xdotool.log")"
}

# A left click at (X, Y) of the compositor's output, on a window of the game under a modal one of
# its own (SURFACE, its wl_surface), then a tap of Shift, which goes to the window that has the
# keyboard and ends the wait: sets WL_CLICK to "got" when the game got the click on SURFACE (its
# button released there), or to "withheld" when the compositor gave the game no pointer event at
# all before the Shift (mutter 48 keeps the pointer from a window under its modal window; mutter 43
# and KWin 5 and 6 hand it the click). The compositor sends the events in the order it got them
# from the X server. Fails when the game got the click in part, or on another surface.
WL_CLICK=""
wl_click_under_modal() {
    local x=$1 y=$2 surface=$3 from shift events
    from=$(wl_lines)
    wl_click "$x" "$y"
    wl_press shift
    shift=$(wl_wait_match "wl_keyboard${WL_AT}[0-9]+[.]key[(][0-9]+, [0-9]+, 42, 0[)]" "$from")
    events=$(awk -v from="$from" -v to="$shift" -v p="wl_pointer${WL_AT}[0-9]+[.]" \
        'NR > from && NR < to && $0 ~ p' "$XV_GAME_LOG")
    if [ -z "$events" ]; then
        WL_CLICK=withheld
    elif grep -qE "wl_pointer${WL_AT}[0-9]+[.]enter[(][0-9]+, $surface," <<<"$events" &&
        grep -qE "wl_pointer${WL_AT}[0-9]+[.]button[(][0-9]+, [0-9]+, 272, 0[)]" <<<"$events"; then
        WL_CLICK=got
    else
        xv_fail "a click at ($x, $y) under the modal window reached the game only in part, or not on $surface: $(tr '\n' ' ' <<<"$events" | cut -c1-300)"
    fi
}

# Grabs the compositor's output into FILE.
wl_shot() {
    xv_shot "$WL_OUTPUT" "$1"
}

# Prints "X Y" of the first pixel (in reading order) of the compositor's output in FILE that starts
# a horizontal run of at least LENGTH pixels of the colour "R,G,B", or nothing when none does.
wl_find_run() {
    local file=$1 colour=$2 length=$3
    xv_rgb "$file"
    od -An -v -tu1 -w3 "$file.rgb" | awk -v w="$WL_WIDTH" -v c="$colour" -v len="$length" '
        found { next }
        { x = (NR - 1) % w; if (x == 0) run = 0 }
        $1 "," $2 "," $3 == c { if (++run == len) { print x - len + 1, int((NR - 1) / w); found = 1 } next }
        { run = 0 }'
}

# Sets WL_RUN to what FINDER (wl_find_run, wl_find_bar) finds in a fresh grab of the
# compositor's output into FILE, with the finder's other arguments; false when it finds nothing.
wl_found() {
    local finder=$1 file=$2
    shift 2
    wl_shot "$file"
    WL_RUN=$("$finder" "$file" "$@")
    [ -n "$WL_RUN" ]
}

# Waits until the compositor's output shows a horizontal run of LENGTH pixels of colour "R,G,B" and
# prints "X Y" of its start (the output grabbed into FILE); fails after XV_WAIT s.
wl_wait_run() {
    local file=$1 colour=$2 length=$3 what=$4
    xv_wait_until "$XV_WAIT" "$what on the compositor's output" wl_found wl_find_run "$file" "$colour" "$length"
    echo "$WL_RUN"
}

# Starts the game in a new play folder (WL_DIR) whose record for the default poison setting
# (every 5 moves) is -1, held by "Прежний", so that any finished game beats it and opens the
# winner dialog; waits until the main window is ready (wl_wait_ready: WL_TOPLEVEL, WL_SURFACE,
# WL_READY) and sets WL_MX, WL_MY to its client area's corner on the output (wl_main_origin).
wl_launch_beatable() {
    WL_DIR=$(xv_play_dir)
    xv_write_records "$WL_DIR" "13=-1" "14=Прежний"
    xv_launch "$WL_DIR"
    wl_wait_ready "Velmora v1.0"
    read -r WL_MX WL_MY < <(wl_main_origin)
}

# The top-left corner of the main window's client area on the compositor's output, found from the
# board, whose top row is one gray line of 500 pixels at (4, 36) of the client area.
wl_main_origin() {
    local x y
    read -r x y < <(wl_wait_run "$XV_TMP/output.png" "128,128,128" 500 "the board")
    echo "$((x - 4)) $((y - 36))"
}

# True when a fresh grab of the compositor's output has the colour at (X, Y).
wl_pixel_is() {
    local got
    wl_shot "$XV_TMP/pixel.png"
    got=$(xv_pixel "$XV_TMP/pixel.png" "$1" "$2")
    # shellcheck disable=SC2034 # read by xv_wait_until
    XV_SEEN="it is $got"
    [ "$got" = "$3" ]
}

# Waits until the pixel (X, Y) of the compositor's output has the colour "R,G,B"; fails after
# XV_WAIT s.
wl_wait_pixel() {
    local x=$1 y=$2 colour=$3 what=$4
    xv_wait_until "$XV_WAIT" "$what: ($x, $y) of the compositor's output to be $colour" wl_pixel_is "$x" "$y" "$colour"
}

# Caption colours of the game's windows on Wayland (the palette's highlight while the window is
# active, its dark shade while not), for wl_find_bar.
WL_CAPTION_ACTIVE="48,140,198" WL_CAPTION_INACTIVE="159,159,159"
WL_CAPTION_COLOURS="$WL_CAPTION_ACTIVE|$WL_CAPTION_INACTIVE"

# Like wl_find_run, for a run of LENGTH pixels (or one more) of any of the colours COLOURS ("R,G,B"
# or several joined with "|"), not a longer one: a caption bar of that width, not a wider one of
# the same colour (on Wayland every window of the game draws its own caption, the main window too,
# active or not). The one more: the dark inner edge of the window's raised border, on the bar's
# right, has the inactive caption's colour.
wl_find_bar() {
    local file=$1 colours=$2 length=$3
    xv_rgb "$file"
    od -An -v -tu1 -w3 "$file.rgb" | awk -v w="$WL_WIDTH" -v c="|$colours|" -v len="$length" '
        function ended() { if (run == len || run == len + 1) { print x0, y0; found = 1 } run = 0 }
        found { next }
        { x = (NR - 1) % w; if (x == 0) ended() }
        found { next }
        index(c, "|" $1 "," $2 "," $3 "|") { if (run++ == 0) { x0 = x; y0 = int((NR - 1) / w) } next }
        { ended() }
        END { if (!found) ended() }'
}

# Waits until the compositor's output shows a bar of exactly LENGTH pixels of COLOURS and prints
# "X Y" of its start (the output grabbed into FILE); fails after XV_WAIT s.
wl_wait_bar() {
    local file=$1 colours=$2 length=$3 what=$4
    xv_wait_until "$XV_WAIT" "$what on the compositor's output" wl_found wl_find_bar "$file" "$colours" "$length"
    echo "$WL_RUN"
}

# The width of the window whose xdg_surface is XDG_SURFACE, as the game last gave it
# (xdg_surface.set_window_geometry), or nothing before it has.
wl_window_width() {
    grep -F -- "-> $1.set_window_geometry(" "$XV_GAME_LOG" | tail -n1 |
        sed -n 's/.*set_window_geometry([0-9-]*, [0-9-]*, \([0-9]*\),.*/\1/p'
}

# Waits until the compositor's output shows the caption bar the game draws on the window whose
# xdg_surface is XDG_SURFACE (as wide as the window less its 2-pixel border on each side), active
# or not, and prints "X Y" of its left end; fails after XV_WAIT s.
wl_wait_caption() {
    local xdg=$1 what=$2 width
    width=$(wl_window_width "$xdg")
    [ -n "$width" ] || xv_fail "the game gave $xdg no window geometry ($what)"
    wl_wait_bar "$XV_TMP/output.png" "$WL_CAPTION_COLOURS" $((width - 4)) "$what"
}
