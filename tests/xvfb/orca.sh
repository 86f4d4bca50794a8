# shellcheck shell=bash
# A screen reader beside the game, in a real-window test: Orca on the test's X server and
# accessibility bus (atspi.sh), speaking through a private speech-dispatcher whose dummy output
# module plays into ALSA's null device; what Orca says is read back from its debug log, where
# each utterance is a line "SPEECH OUTPUT: '...'". Sourced after lib.sh and atspi.sh; call
# or_start after at_start and before xv_launch:
#
#   at_start
#   or_start
#   xv_launch "$dir"
#   or_mark                                   # what Orca says from here on counts
#   xv_key "$main" h
#   or_wait_said "H shows the records panel" "Лучшие результаты"   # sets OR_SAID
#   or_wait_told "H shows the records panel" "Лучшие результаты"   # a notification; OR_TOLD
#
# Orca's own --debug-file writes through Python's block buffer, so a line can stay unwritten
# until 8 KB more follow; orcalog.py starts Orca with the same debug output, line by line, and
# beside the other tests' Orcas (Orca itself refuses to start beside another of its user).
# Orca, speech-dispatcher and their settings live in XV_TMP; they are stopped with the test.

OR_PGID=""
OR_LOG=""
OR_MARK=0
# shellcheck disable=SC2034 # for the tests
OR_SAID=""
# shellcheck disable=SC2034 # for the tests
OR_TOLD=""
OR_PY="$(dirname "${BASH_SOURCE[0]}")/orcalog.py"

# Stops Orca and speech-dispatcher (their process group), then the buses and the harness.
or_cleanup() {
    local rc=$?
    set +e
    [ -z "$OR_PGID" ] || kill -- "-$OR_PGID" 2>/dev/null
    (exit "$rc")
    at_cleanup
}

# One look for or_start: true once Orca has said that it runs.
or_ready() {
    local pid=$1
    if [ -z "$OR_PGID" ] && [ -s "$XV_TMP/orca.group" ]; then
        OR_PGID=$(head -n1 "$XV_TMP/orca.group")
    fi
    grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$OR_LOG" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || xv_fail "Orca did not start: $(tail -n 3 "$XV_TMP/orca.out" | tr '\n' ' ')"
    # shellcheck disable=SC2034 # read by xv_wait_until
    XV_SEEN="last log line: $(tail -n 1 "$OR_LOG" 2>/dev/null | cut -c1-160)"
    return 1
}

# Starts speech-dispatcher and Orca and waits until Orca has spoken its greeting.
or_start() {
    local tool home="$XV_TMP/orca-home"
    for tool in orca speech-dispatcher /usr/lib/speech-dispatcher-modules/sd_dummy; do
        command -v "$tool" >/dev/null 2>&1 ||
            xv_fail "'$tool' is not installed (scripts/setup test installs orca, speech-dispatcher)"
    done
    mkdir -p "$home/speechd" "$home/orca" "$home/speechd-log"
    # Sound goes nowhere: ALSA's null device is the default one.
    printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$home/.asoundrc"
    cat >"$home/speechd/speechd.conf" <<'EOF'
AddModule "dummy" "sd_dummy" "dummy.conf"
DefaultModule dummy
AudioOutputMethod "alsa"
DefaultLanguage "ru"
EOF
    : >"$home/speechd/dummy.conf"
    OR_LOG="$XV_TMP/orca-debug.log"
    (
        export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
        export XDG_RUNTIME_DIR="$XV_TMP/xdg-runtime" GSETTINGS_BACKEND=memory NO_AT_BRIDGE=0
        export SPEECHD_ADDRESS="unix_socket:$home/speechd.sock"
        # shellcheck disable=SC2016 # expanded by the inner shell
        exec setsid bash -c '
            echo "$$" >"$1"
            speech-dispatcher --run-single --timeout 0 --communication-method unix_socket \
                --socket-path "$2/speechd.sock" --config-dir "$2/speechd" \
                --log-dir "$2/speechd-log" &
            until [ -S "$2/speechd.sock" ]; do sleep 0.1; done # the caller waits against its deadline
            exec /usr/bin/python3 "$3" "$4" --user-prefs "$2/orca"
        ' orca-run "$XV_TMP/orca.group" "$home" "$OR_PY" "$OR_LOG"
    ) </dev/null >"$XV_TMP/orca.out" 2>&1 &
    trap or_cleanup EXIT
    xv_wait_until "$((3 * XV_WAIT))" "Orca to start and speak" or_ready "$!"
}

# From here on only what Orca says after this point counts for or_wait_said.
or_mark() {
    OR_MARK=$(wc -l <"$OR_LOG")
}

# Prints what Orca has said since the mark, one utterance a line. A log line is
#   HH:MM:SS.micro - SPEECH OUTPUT: 'text'{voice}   or   ... SPEECH OUTPUT: 'text' {voice}
or_said_since_mark() {
    tail -n "+$((OR_MARK + 1))" "$OR_LOG" |
        sed -n -e "s/^.* - SPEECH OUTPUT: '\(.*\)' \?\[\?{.*$/\1/p" -e "t" \
            -e "s/^.* - SPEECH OUTPUT: '\(.*\)'$/\1/p"
}

# Prints the texts of the notifications Orca has told since the mark, one a line. Orca 43 says
# a notification as one utterance, its role and its name ("notification Собрано: 1."); Orca 48
# as two in a row, its role, then its name ("notification", "Собрано: 1"). A role said with no
# name after it yet is left out until the name follows.
or_told_since_mark() {
    or_said_since_mark | awk '
        role { print; role = 0; next }
        $0 == "notification" { role = 1; next }
        /^notification / { text = substr($0, 14); sub(/\.$/, "", text); print text }'
}

# For a wait's message: the last four utterances since the mark.
or_seen_said() {
    # shellcheck disable=SC2034 # read by xv_wait_until
    XV_SEEN="said: $(or_said_since_mark | tail -n 4 | paste -sd'|' -)"
}

# One look for or_wait_told: true once a notification holding TEXT was told since the mark;
# sets OR_TOLD to its text.
or_has_told() {
    local text=$1 line
    while IFS= read -r line; do
        if [[ "$line" == *"$text"* ]]; then
            # shellcheck disable=SC2034 # for the tests
            OR_TOLD=$line
            return 0
        fi
    done < <(or_told_since_mark)
    or_seen_said
    return 1
}

# Waits until Orca has told, since the mark, a notification holding TEXT; sets OR_TOLD to it.
or_wait_told() {
    local what=$1 text=$2
    xv_wait_until "$XV_WAIT" "$what: Orca to tell a notification holding '$text'" or_has_told "$text"
}

# One look for or_wait_said_after: true once an utterance holding SECOND was said since the mark
# in or after one holding FIRST; sets OR_SAID to it.
or_has_said_after() {
    local first=$1 second=$2 line seen=""
    while IFS= read -r line; do
        [[ -n "$seen" || "$line" != *"$first"* ]] || seen=1
        if [ -n "$seen" ] && [[ "$line" == *"$second"* ]]; then
            # shellcheck disable=SC2034 # for the tests
            OR_SAID=$line
            return 0
        fi
    done < <(or_said_since_mark)
    or_seen_said
    return 1
}

# Waits until Orca has said, since the mark, an utterance holding SECOND in or after one holding
# FIRST (Orca 43 says a focused control's description as an utterance of its own, Orca 48 with
# the control); sets OR_SAID to it.
or_wait_said_after() {
    local what=$1 first=$2 second=$3
    xv_wait_until "$XV_WAIT" "$what: Orca to say something holding '$second' after '$first'" \
        or_has_said_after "$first" "$second"
}

# One look for or_wait_said and or_wait_utterance: HOW is "holding" or "exactly".
or_has_said() {
    local how=$1 text=$2 line
    while IFS= read -r line; do
        if { [ "$how" = holding ] && [[ "$line" == *"$text"* ]]; } || [ "$line" = "$text" ]; then
            # shellcheck disable=SC2034 # for the tests
            OR_SAID=$line
            return 0
        fi
    done < <(or_said_since_mark)
    or_seen_said
    return 1
}

# Waits until Orca has said, since the mark, an utterance holding TEXT; sets OR_SAID to it.
or_wait_said() {
    local what=$1 text=$2
    xv_wait_until "$XV_WAIT" "$what: Orca to say something holding '$text'" or_has_said holding "$text"
}

# Waits until Orca has said, since the mark, exactly TEXT.
or_wait_utterance() {
    local what=$1 text=$2
    xv_wait_until "$XV_WAIT" "$what: Orca to say '$text'" or_has_said exactly "$text"
}
