#!/usr/bin/env bash
# Every kind of window the game opens, opened and closed many times in a row on a Wayland
# compositor with every core busy: the start-up question (its Yes saving the new players.dat at
# once), a plain box, a lost game's box and then the winner dialog (its OK saving the record),
# and the error report, each answered with Return as soon as it has drawn its first frame
# (velmora_closestorm, tests/xvfb/closestorm.cpp, runs the rounds through the game's own code).
# The game must live through them all and end with exit code 0. Before the game took a window
# down only once Qt had handled the compositor's answer to its last frame, Qt 6.4's Wayland
# client handled a late answer with a window already destroyed, on its own thread, and the game
# died of SIGSEGV (mutter's Wayland, loaded machine: about one start-up question in a hundred).
# STORM_ROUNDS sets the rounds (default 30, five windows each: about 15 s with every core busy).
# desktops: weston mutter-wayland kwin-wayland
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wayland.sh"
# The second argument (CTest gives it) is the early-window helper; the storm is built beside it.
storm=$(realpath -e -- "${STORM_PROGRAM:-$(dirname -- "${2:-$(dirname -- "${1:-.}")/tests/x}")/velmora_closestorm}" 2>/dev/null) ||
    xv_fail "usage: $0 /path/to/velmora [/path/to/velmora_earlywindow] (velmora_closestorm beside it)"
rounds=${STORM_ROUNDS:-30}
xv_init "$@"
XV_GAME=$storm
# shellcheck disable=SC2119 # the X server's own keyboard layout
wl_start_compositor

# Every core busy, as on a loaded machine: one busy loop a core, for as long as the test may run
# at the most, and ended with the test.
for ((i = 0; i < $(nproc); i++)); do
    timeout $((XV_WAIT * 4)) bash -c 'while :; do :; done' &
    XV_OTHER_PIDS+=($!)
done

dir=$(xv_play_dir)
xv_write_records "$dir"
xv_launch "$dir" "$rounds"
wl_wait_exit
xv_check_game_log
[ "$WL_EXIT" != running ] || xv_fail "the storm of $rounds rounds did not end in $((XV_WAIT * 3)) s"
[ "$WL_EXIT" = 0 ] || xv_fail "the game ended with exit code $WL_EXIT in the storm ($(wl_count '.destroy()' | tr -d ' ') objects destroyed by then)"
windows=$((rounds * 5))
grep -q "^closestorm: $rounds rounds, $windows windows answered\$" "$XV_GAME_LOG" ||
    xv_fail "the storm did not answer $windows windows: $(grep '^closestorm:' "$XV_GAME_LOG" || echo 'no summary')"
# The storm's windows and the main window, each taken down once.
assert_eq $((windows + 1)) "$(grep -c -- '-> xdg_toplevel[@#][0-9]*[.]destroy()' "$XV_GAME_LOG")" "windows taken down"
xv_pass "$windows windows opened and closed with every core busy, exit code 0"
