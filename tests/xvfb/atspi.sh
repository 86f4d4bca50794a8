# shellcheck shell=bash
# The game's windows read as a screen reader reads them, in a real-window test: a private D-Bus
# session bus, at-spi2-core's accessibility bus launcher on it, and the game started with
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, so that Qt puts every widget on the accessibility bus;
# tests/xvfb/atspi.py reads them back (role, name, states, value, text, place on the screen), one
# JSON object a line. Sourced after lib.sh; call at_start after xv_init (and wl_start_compositor)
# and before xv_launch:
#
#   at_start
#   xv_launch "$dir"
#   at_wait_window "Velmora" "$XV_TMP/box.json"   # a window titled Velmora with a showing button
#   jq -r 'select(.showing and .role == "label") | .name' "$XV_TMP/box.json"
#   at_wait_state "the panel has the focus" text "Лучшие результаты" focused  # sets AT_*
#   at_dump "$XV_TMP/all.json"; at_find "$XV_TMP/all.json" "spin box" "Отрава..."  # sets AT_*
#
# at_find and at_wait_state set AT_STATES (the state names, comma separated), AT_VALUE and
# AT_TEXT (empty when the object has none) of the object found. Every wait is xv_wait_until. The
# buses are stopped with the test.

AT_PGID=""
AT_PY="$(dirname "${BASH_SOURCE[0]}")/atspi.py"
AT_STATES="" AT_VALUE="" AT_TEXT=""

# Stops the buses (their whole process group) and then does the harness's own cleanup.
at_cleanup() {
    local rc=$?
    set +e
    [ -z "$AT_PGID" ] || kill -- "-$AT_PGID" 2>/dev/null
    # xv_cleanup reads the test's exit status from $?.
    (exit "$rc")
    xv_cleanup
}

# One look for at_start: true once the accessibility bus launcher answers on the session bus;
# fails when the buses have ended.
at_bus_ready() {
    local addressfile=$1 pid=$2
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
            >/dev/null 2>&1 && return 0
    fi
    kill -0 "$pid" 2>/dev/null || xv_fail "the accessibility buses did not start: $(tail -n 3 "$XV_TMP/atspi.log" | tr '\n' ' ')"
    return 1
}

# Starts the session bus and the accessibility bus launcher, waits until the launcher answers
# on the session bus, and adds to XV_GAME_ENV what the game needs to join them.
at_start() {
    local addressfile="$XV_TMP/session-bus" tool
    for tool in dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher /usr/bin/python3 jq; do
        command -v "$tool" >/dev/null 2>&1 ||
            xv_fail "'$tool' is not installed (scripts/setup test installs dbus, at-spi2-core, python3-dbus, jq)"
    done
    /usr/bin/python3 -c 'import dbus' 2>/dev/null || xv_fail "python3-dbus is not installed (scripts/setup test installs it)"
    (
        # The accessibility bus keeps its socket in the runtime folder.
        export XDG_RUNTIME_DIR="$XV_TMP/xdg-runtime"
        # shellcheck disable=SC2016 # expanded by the inner shell
        exec setsid bash -c '
            echo "$$" >"$1.group"
            dbus-daemon --session --nofork --print-address=3 3>"$1" &
            until [ -s "$1" ]; do sleep 0.1; done # the caller waits against its deadline
            DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$1") exec /usr/libexec/at-spi-bus-launcher --launch-immediately
        ' at-bus "$addressfile"
    ) </dev/null >"$XV_TMP/atspi.log" 2>&1 &
    trap at_cleanup EXIT
    xv_wait_until "$XV_WAIT" "the accessibility bus launcher to answer" at_bus_ready "$addressfile" "$!"
    XV_GAME_ENV+=(DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
}

# Writes the objects of the game's windows (with TITLE: of its windows titled TITLE) to FILE
# (atspi.py dump); false while the bus has no such window.
at_dump() {
    local file=$1
    shift
    /usr/bin/python3 "$AT_PY" dump "$XV_GAME_PID" "$@" >"$file" 2>"$XV_TMP/atspi-read.log"
}

# One look for at_wait_window.
at_window_shown() {
    local title=$1 file=$2 role=$3
    XV_SEEN=$(tail -n 1 "$XV_TMP/atspi-read.log" 2>/dev/null || true)
    at_dump "$file" "$title" &&
        [ -n "$(jq -r --arg r "$role" 'select(.showing and .role == $r) | .role' "$file")" ]
}

# Waits until the bus shows a window of the game titled TITLE with a showing object of role ROLE
# (default "push button": the window's controls are on the bus) and writes its objects to FILE.
at_wait_window() {
    local title=$1 file=$2 role=${3:-push button}
    xv_wait_until "$XV_WAIT" "a window '$title' with a showing $role on the accessibility bus" \
        at_window_shown "$title" "$file" "$role"
}

# Finds the first object of FILE (a dump) with this role and name; sets AT_STATES, AT_VALUE and
# AT_TEXT. Returns 1 when there is none.
at_find() {
    local file=$1 role=$2 name=$3 found
    found=$(jq -c --arg r "$role" --arg n "$name" 'select(.role == $r and .name == $n)' "$file" | head -n1)
    [ -n "$found" ] || return 1
    AT_STATES=$(jq -r '.states | join(",")' <<<"$found")
    # shellcheck disable=SC2034 # for the tests
    AT_VALUE=$(jq -r '.value // ""' <<<"$found")
    # shellcheck disable=SC2034 # for the tests
    AT_TEXT=$(jq -r '.text // ""' <<<"$found")
}

# One look for at_wait_state.
at_has_state() {
    local role=$1 name=$2 state=$3 want=1 have=0 file="$XV_TMP/atspi-last.json"
    [ "${state:0:1}" = "!" ] && want=0 && state=${state:1}
    at_dump "$file" || return 1
    if ! at_find "$file" "$role" "$name"; then
        XV_SEEN="no such object"
        return 1
    fi
    # shellcheck disable=SC2034 # read by xv_wait_until
    XV_SEEN="states $AT_STATES"
    [[ ",$AT_STATES," == *",$state,"* ]] && have=1
    [ "$have" -eq "$want" ]
}

# Waits until the game's object with this role and name has the state (a name such as focused
# or showing), or with "!STATE" lacks it; leaves the dump in XV_TMP/atspi-last.json and the
# object's fields in AT_STATES, AT_VALUE, AT_TEXT.
at_wait_state() {
    local what=$1 role=$2 name=$3 state=$4
    xv_wait_until "$XV_WAIT" "$what: the $role '$name' to be $state" at_has_state "$role" "$name" "$state"
}
