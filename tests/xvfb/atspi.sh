# shellcheck shell=bash
# The game's windows read as a screen reader reads them, in a real-window test: a private D-Bus
# session bus, at-spi2-core's accessibility bus launcher on it, and the game started with
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, so that Qt puts every widget on the accessibility bus;
# tests/xvfb/atspi.py reads them back (role, name, text, showing, place in the window). Sourced
# after lib.sh; call at_start after xv_init (and wl_start_weston) and before xv_launch:
#
#   at_start
#   xv_launch "$dir"
#   at_wait_window "Velmora" "$XV_TMP/box.json"    # one JSON object a line, see atspi.py
#   jq -r 'select(.showing and .role == "label") | .name' "$XV_TMP/box.json"
#
# Every wait is on what the bus says, until a deadline XV_WAIT seconds of wall-clock time away.

AT_PGID=""
AT_PY="$(dirname "${BASH_SOURCE[0]}")/atspi.py"

# Stops the buses (their whole process group) and then does the harness's own cleanup.
at_cleanup() {
    local rc=$?
    set +e
    [ -z "$AT_PGID" ] || kill -- "-$AT_PGID" 2>/dev/null
    # xv_cleanup reads the test's exit status from $?.
    (exit "$rc")
    xv_cleanup
}

# Starts the session bus and the accessibility bus launcher, waits until the launcher answers
# on the session bus, and adds to XV_GAME_ENV what the game needs to join them.
at_start() {
    local addressfile="$XV_TMP/session-bus" deadline=$((SECONDS + XV_WAIT))
    for tool in dbus-daemon /usr/libexec/at-spi-bus-launcher /usr/bin/python3 jq; do
        command -v "$tool" >/dev/null 2>&1 ||
            xv_fail "'$tool' is not installed (scripts/setup test installs dbus, at-spi2-core, python3-dbus, jq)"
    done
    /usr/bin/python3 -c 'import dbus' 2>/dev/null || xv_fail "python3-dbus is not installed"
    (
        export XDG_RUNTIME_DIR="$XV_TMP/xdg-runtime"
        # shellcheck disable=SC2016 # expanded by the inner shell
        exec setsid bash -c '
            echo "$$" >"$1.group"
            dbus-daemon --session --nofork --print-address=3 3>"$1" &
            until [ -s "$1" ]; do sleep 0.1; done # the caller waits against its deadline
            DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$1") exec /usr/libexec/at-spi-bus-launcher --launch-immediately
        ' at-bus "$addressfile"
    ) </dev/null >"$XV_TMP/atspi.log" 2>&1 &
    local pid=$!
    trap at_cleanup EXIT
    while [ "$SECONDS" -le "$deadline" ]; do
        # The buses run in a process group of their own, led by the shell that starts them.
        if [ -z "$AT_PGID" ] && [ -s "$addressfile.group" ]; then
            AT_PGID=$(head -n1 "$addressfile.group")
            [ "$(ps -o pgid= -p "$AT_PGID" | tr -d ' ')" = "$AT_PGID" ] ||
                xv_fail "the accessibility buses did not get a process group of their own"
        fi
        if [ -s "$addressfile" ]; then
            DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$addressfile")
            export DBUS_SESSION_BUS_ADDRESS
            dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
                >/dev/null 2>&1 && break
        fi
        kill -0 "$pid" 2>/dev/null || xv_fail "the accessibility buses did not start: $(tail -n 3 "$XV_TMP/atspi.log" | tr '\n' ' ')"
        sleep 0.1
    done
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 ||
        xv_fail "the accessibility bus launcher did not answer within $XV_WAIT s"
    XV_GAME_ENV+=(DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
}

# Writes the objects of the window titled TITLE to FILE (atspi.py dump); false while the bus
# has no such window.
at_dump() {
    local title=$1 file=$2
    /usr/bin/python3 "$AT_PY" dump "$title" >"$file" 2>"$XV_TMP/atspi-read.log"
}

# Waits until the bus shows a window titled TITLE with a showing object of role ROLE (default
# "push button": the window's controls are on the bus) and writes its objects to FILE.
at_wait_window() {
    local title=$1 file=$2 role=${3:-push button} deadline=$((SECONDS + XV_WAIT))
    while [ "$SECONDS" -le "$deadline" ]; do
        if at_dump "$title" "$file" &&
            [ -n "$(jq -r --arg r "$role" 'select(.showing and .role == $r) | .role' "$file")" ]; then
            return 0
        fi
        xv_game_alive || xv_fail "the game ended before its window '$title' was on the accessibility bus"
        sleep 0.2
    done
    xv_fail "no window '$title' with a showing $role on the accessibility bus within $XV_WAIT s ($(tail -n 2 "$XV_TMP/atspi-read.log" | tr '\n' ' '))"
}
