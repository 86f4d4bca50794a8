#!/usr/bin/env bash
# The game's fixed-size windows under each X11 window manager stay in the normal state: the window
# manager's full-screen (wmctrl -b add,fullscreen, as a key binding or a pager would ask) and its
# maximise on the main window, the winner dialog and a message box are turned back; each window
# comes back to its size and place and _NET_WM_STATE holds no FULLSCREEN afterwards (before this,
# the main window stayed full screen: at 0,0 under openbox, in a 1024 x 768 area under xfwm4).
# Each box the game shows over the main window, and the dialog, are transient for the main
# window (WM_TRANSIENT_FOR): the game-over box and the error report of a failed save.
# desktops: openbox xfwm4 mutter kwin
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_each_wm "$@"
xv_init "$@"
command -v wmctrl >/dev/null 2>&1 || xv_fail "'wmctrl' is not installed (scripts/setup test installs it)"
command -v xset >/dev/null 2>&1 || xv_fail "'xset' is not installed (scripts/setup test installs x11-xserver-utils)"
# No key repeat: on a loaded machine the release of the Return that closes the game-over box
# came late enough for the X server to repeat the key into the winner dialog that opens next,
# which took it as its OK (measured: the record saved, the dialog gone before it was looked at).
xset r off

# Asks the window manager for STATES (wmctrl's names) on a window, waits until it has handled the
# request and the window has settled again; fails unless the window is back
# at its frame, with no FULLSCREEN and no MAXIMIZED state. Sets ROUND to what was seen.
# True when _NET_WM_STATE of the window holds ATOM ("add") or lacks it ("remove").
state_is() {
    local id=$1 how=$2 atom=$3 state
    state=$(xv_prop "$id" _NET_WM_STATE)
    XV_SEEN="state '$state'"
    case "$how,$state" in
        add,*"$atom"*) return 0 ;;
        remove,*"$atom"*) return 1 ;;
        remove,*) return 0 ;;
    esac
    return 1
}
# Asks for one state to be added or removed and waits until _NET_WM_STATE shows it so.
wait_state() {
    local id=$1 how=$2 name=$3 atom
    atom="_NET_WM_STATE_$(echo "$name" | tr '[:lower:]' '[:upper:]')"
    wmctrl -i -r "$id" -b "$how,$name" || xv_fail "wmctrl could not $how $name"
    xv_wait_until "$XV_WAIT" "the window manager to $how $atom" state_is "$id" "$how" "$atom"
}
# True when _NET_WM_STATE of the window holds neither FULLSCREEN nor MAXIMIZED.
state_normal() {
    local state
    state=$(xv_prop "$1" _NET_WM_STATE)
    XV_SEEN="state '$state'"
    case "$state" in *FULLSCREEN* | *MAXIMIZED*) return 1 ;; esac
}

state_round() {
    local id=$1 states=$2 what=$3 spy="$XV_TMP/spy.$1.$2" before after state pid lines
    xv_wait_settled "$id"
    xv_frame "$id"
    before="${XV_FRAME[*]}"
    # Every change of the property, as the window manager makes it.
    xprop -spy -id "$id" _NET_WM_STATE >"$spy" 2>/dev/null &
    pid=$!
    XV_OTHER_PIDS+=("$pid")
    xv_wait_until "$XV_WAIT" "xprop -spy to report the state of $what" test -s "$spy"
    lines=$(wc -l <"$spy")
    wmctrl -i -r "$id" -b "add,$states" || xv_fail "wmctrl could not ask for $states on $what"
    # The window manager handles requests in order: once it has put the window above others
    # and back, it has handled the one before. (xfwm4 refuses full screen to a dialog, and
    # both refuse to maximise a fixed-size window: what counts is that the state is normal.)
    wait_state "$id" add above
    wait_state "$id" remove above
    xv_wait_until "$XV_WAIT" "$what to leave full screen and maximised after $states" state_normal "$id"
    xv_wait_settled "$id"
    state=$(xv_prop "$id" _NET_WM_STATE)
    xv_frame "$id"
    after="${XV_FRAME[*]}"
    kill "$pid" 2>/dev/null || true
    case "$state" in
        *FULLSCREEN* | *MAXIMIZED*) xv_fail "$what stayed in the state '$state' after $states (frame $before -> $after)" ;;
    esac
    assert_eq "$before" "$after" "frame of $what after $states"
    local entered
    # Full screen was entered at most once: no tug of war with the window manager.
    entered=$(tail -n +"$((lines + 1))" "$spy" | awk '/FULLSCREEN/ { if (!on) n++; on = 1; next } { on = 0 } END { print n + 0 }')
    [ "$entered" -le 1 ] || xv_fail "$what went full screen $entered times after one request"
    ROUND="$states: full screen entered $entered times, frame $after"
}

# Closes a message box with Esc (its OK is also its escape), pressed again while the box stays:
# with every core busy a key sent as soon as the box had the X focus could reach the game before
# it had made the box its active window, and was lost. A repeated Esc is harmless: the winner
# dialog ignores Esc, and the main window takes no keys while a box is open.
# True once the box is gone; presses Esc on it again when the last press is a second old.
box_closed() {
    local id=$1 now
    xv_window_exists "$id" && ! xv_window_hidden "$id" || return 0
    xv_now_us now
    if ((now - ESC_AT >= 1000000)); then
        xv_key "$id" Escape
        ESC_AT=$now
        ESC_PRESSES=$((ESC_PRESSES + 1))
    fi
    XV_SEEN="$ESC_PRESSES Esc presses"
    return 1
}
close_box() {
    ESC_AT=0 ESC_PRESSES=0
    xv_wait_until "$XV_WAIT" "box $1 ('$(xdotool getwindowname "$1" 2>/dev/null)') to close on Esc" box_closed "$1"
}

transient_for() {
    xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*# \(0x[0-9a-fA-F]*\).*/\1/p'
}
assert_transient() {
    local id=$1 what=$2 got
    got=$(transient_for "$id")
    assert_eq "$((main))" "$((${got:-0}))" "WM_TRANSIENT_FOR of $what"
}

# A box or dialog of the main window: belongs to it, and turns back full screen and maximise.
owned_window_rounds() {
    local id=$1 what=$2 short=$3
    assert_transient "$id" "$what"
    xv_activate "$id"
    state_round "$id" fullscreen "$what"
    report+=("$short $ROUND")
    state_round "$id" maximized_vert,maximized_horz "$what"
}

dir=$(xv_play_dir)
# A record of -1 with poison every 5 moves (the default): a score of 0 beats it.
xv_write_records "$dir" "13=-1" "14=Прежний"
xv_launch "$dir"
xv_wait_window "Velmora v1.0"
main=$XV_WINDOW
# Activated through the window manager: with every core busy xfwm4 had now and then not made the
# new window active by itself (_NET_ACTIVE_WINDOW 0).
xv_activate "$main"
report=()

state_round "$main" fullscreen "the main window"
report+=("main window $ROUND")
state_round "$main" maximized_vert,maximized_horz "the main window"
report+=("main window $ROUND")

# A game runs into the right wall after 13 ticks: the game-over box.
xv_activate "$main"
xv_key "$main" Return
xv_wait_window "Velmora" $((XV_WAIT * 3))
box=$XV_WINDOW
owned_window_rounds "$box" "the game-over box" box
xv_activate "$box"
close_box "$box"

# The score of 0 beats the record: the winner dialog.
xv_wait_window "Победитель!"
dialog=$XV_WINDOW
owned_window_rounds "$dialog" "the winner dialog" dialog

# players.dat has become a folder: the save fails, and its error report is a box of the main
# window too; then the file is back and OK saves the record.
rm "$dir/players.dat"
mkdir "$dir/players.dat"
# OK by the mouse (here and below): with every core busy a Return sent to the dialog right
# after the window manager had handled the state requests was lost now and then.
xv_click "$dialog" 69 48
xv_wait_window "Velmora"
failure=$XV_WINDOW
assert_transient "$failure" "the error report"
xv_activate "$failure"
close_box "$failure"
rmdir "$dir/players.dat"
xv_write_records "$dir" "13=-1" "14=Прежний"
# The file is back: OK saves the record.
xv_click "$dialog" 69 48
xv_wait_gone "$dialog"
# The game's score: 0, or more when the snake met food on its way to the wall.
score_saved() {
    local line
    line=$(xv_records_line "$dir" 13)
    XV_SEEN="line 13 is '$line'"
    [[ "$line" =~ ^[0-9]+$ ]]
}
xv_wait_until "$XV_WAIT" "the record saved from the dialog on line 13 of players.dat" score_saved
xv_pass "under $XV_WM: ${report[*]}; game-over box, dialog and error report transient for the main window; record saved"
