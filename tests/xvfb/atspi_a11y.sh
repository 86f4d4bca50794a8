# shellcheck shell=bash
# What a screen reader meets, for real-window tests: a private session bus with the
# accessibility bus of at-spi2-core on it, and the game started with Qt's accessibility on.
# Source it after lib.sh; then
#   xv_init "$@"
#   xv_atspi_start                      # before xv_launch: the buses, and XV_GAME_ENV for them
#   xv_launch "$dir"
#   xv_atspi_tree "$XV_TMP/tree.txt"    # the game's objects, one a line (see atspi_a11y.py)
#   xv_atspi_find "$XV_TMP/tree.txt" "spin box" "Отрава через каждые N ходов"  # -> XV_ATSPI
#   xv_atspi_wait "the panel has the focus" "text" "Лучшие результаты" focused
# XV_ATSPI holds the fields of the object found: (DEPTH ROLE NAME STATES VALUE TEXT). The buses
# are stopped with the test.

XV_ATSPI_PGID=""
XV_ATSPI=()
XV_ATSPI_PY="$(dirname "${BASH_SOURCE[0]}")/atspi_a11y.py"

# Starts the buses, in a process group of their own, and waits until the accessibility bus
# answers.
xv_atspi_start() {
    local dir="$XV_TMP/atspi" i
    command -v dbus-daemon >/dev/null 2>&1 || xv_fail "'dbus-daemon' is not installed (scripts/setup test installs dbus)"
    [ -x /usr/libexec/at-spi-bus-launcher ] || xv_fail "at-spi-bus-launcher is not installed (scripts/setup test installs at-spi2-core)"
    /usr/bin/python3 -c 'import dbus' 2>/dev/null || xv_fail "python3-dbus is not installed (scripts/setup test installs it)"
    mkdir -m 700 "$dir"
    (
        # The accessibility bus keeps its socket in the runtime folder.
        export XDG_RUNTIME_DIR="$XV_TMP/xdg-runtime" HOME="$dir"
        # shellcheck disable=SC2016 # expanded by the inner shell
        exec setsid bash -c '
            dbus-daemon --session --nofork --print-address=3 3>"$1/address" &
            while [ ! -s "$1/address" ]; do sleep 0.05; done
            DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$1/address") exec /usr/libexec/at-spi-bus-launcher --launch-immediately
        ' atspi "$dir"
    ) </dev/null >"$dir/buses.log" 2>&1 &
    XV_ATSPI_PGID=$!
    trap xv_atspi_exit EXIT
    for ((i = 0; i < XV_WAIT * 10; i++)); do
        if [ -s "$dir/address" ]; then
            export DBUS_SESSION_BUS_ADDRESS
            DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/address")
            /usr/bin/python3 -c 'import dbus; dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")' \
                >/dev/null 2>&1 && break
        fi
        kill -0 "$XV_ATSPI_PGID" 2>/dev/null || xv_fail "the accessibility buses did not start: $(tail -n 3 "$dir/buses.log" | tr '\n' ' ')"
        sleep 0.1
    done
    [ "$i" -lt $((XV_WAIT * 10)) ] || xv_fail "the accessibility bus did not answer within $XV_WAIT s"
    XV_GAME_ENV+=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS")
}

# The test's end: the buses go, then lib.sh's own clean-up runs with the test's exit status.
xv_atspi_exit() {
    local rc=$?
    set +e
    if [ -n "$XV_ATSPI_PGID" ]; then
        kill -- "-$XV_ATSPI_PGID" 2>/dev/null
        xv_reap "$XV_ATSPI_PGID"
        XV_ATSPI_PGID=""
    fi
    (exit "$rc")
    xv_cleanup
}

# Writes the game's accessible objects to FILE (waits for the game to appear on the bus).
xv_atspi_tree() {
    local file=$1 rc=0
    /usr/bin/python3 "$XV_ATSPI_PY" tree "$XV_GAME_PID" --wait "$XV_WAIT" >"$file" 2>"$file.err" || rc=$?
    [ "$rc" -eq 0 ] || xv_fail "cannot read the game over AT-SPI: $(head -n 3 "$file.err" | tr '\n' ' ')"
}

# Finds the first object of FILE with this role and name; sets XV_ATSPI to its fields.
# Returns 1 when there is none.
xv_atspi_find() {
    local file=$1 role=$2 name=$3 line
    line=$(awk -F'\t' -v r="$role" -v n="$name" '$2 == r && $3 == n { print; exit }' "$file")
    [ -n "$line" ] || return 1
    # Fields may be empty, which read -a would drop (a tab is white space to it).
    mapfile -t XV_ATSPI < <(awk -F'\t' '{ for (i = 1; i <= 6; i++) print $i }' <<<"$line")
}

# Waits until the object with this role and name has the state (a name from atspi_a11y.py, such as
# focused or showing), or with "!STATE" lacks it; leaves the tree in XV_TMP/atspi/last.txt and
# the object in XV_ATSPI.
xv_atspi_wait() {
    local what=$1 role=$2 name=$3 state=$4 want=1 i have
    [ "${state:0:1}" = "!" ] && want=0 && state=${state:1}
    for ((i = 0; i < XV_WAIT * 10; i++)); do
        xv_atspi_tree "$XV_TMP/atspi/last.txt"
        if xv_atspi_find "$XV_TMP/atspi/last.txt" "$role" "$name"; then
            have=0
            [[ ",${XV_ATSPI[3]}," == *",$state,"* ]] && have=1
            [ "$have" -eq "$want" ] && return 0
        fi
        sleep 0.1
    done
    xv_fail "$what: no $role '$name' that is ${4} within $XV_WAIT s (last: ${XV_ATSPI[*]:-none})"
}
