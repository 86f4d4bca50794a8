# shellcheck shell=bash source-path=SCRIPTDIR source-path=SCRIPTDIR/../xvfb
# Harness for real-window tests: the built game on a private Xvfb, driven with xdotool, read back
# with ImageMagick. Sourced by tests/xvfb/test_*.sh (the one file a test sources), which CTest
# runs as
#   XV_DESKTOP=openbox bash tests/xvfb/test_X.sh /path/to/velmora
# once for each desktop the script names in its opening comment (desktops.sh):
#   # desktops: none openbox xfwm4 mutter kwin
#
# A test typically does:
#   source "$(dirname "$0")/lib.sh"
#   xv_init "$@"                       # checks the tools, starts Xvfb and the desktop, sets XV_GAME
#   dir=$(xv_play_dir)
#   xv_write_records "$dir"            # the default players.dat (no start-up question)
#   xv_launch "$dir"
#   xv_wait_window "Velmora v1.0"; win=$XV_WINDOW
#   xv_settled_shot "$win" "$XV_TMP/main.png"
#   xv_pixels "$XV_TMP/main.png" 10,20 30,40   # -> XV_PIXELS=("R,G,B" "R,G,B")
#   assert_eq "192,192,192" "${XV_PIXELS[0]}" "cell colour"
#   xv_pass "what was shown"
#
# The harness is in files by job; each function is described where it is defined
# (grep -n '^[a-z_]*() {' tests/xvfb/*.sh lists them all):
#   xserver.sh   the X server and the game: xv_init, xv_launch, xv_end_game, the wait primitive
#                xv_wait_until, windows shown and gone, keys, typing, clicks, xv_fail, xv_pass
#   pixels.sh    screenshots and pixels: xv_shot, xv_settled_shot, xv_pixels, xv_count_colour,
#                xv_area_digest, xv_wait_area_change
#   desktops.sh  the desktop a test runs under (XV_DESKTOP, xv_start_wm, xv_each_wm, xv_each_case)
#                and windows on it: xv_activate, xv_minimise, xv_frame, xv_wait_settled,
#                xv_assert_centred, xv_wait_focus, xv_watch_frames, xv_assert_stays,
#                xv_two_monitors
#   gnome_kde.sh GNOME's mutter and KDE's KWin, as X11 window managers and as nested Wayland
#                compositors (dk_start_x11, dk_start_wayland)
#   moves.sh     the game's screen and files: xv_write_records, xv_records_line, xv_head_cell,
#                xv_wait_head, xv_wait_head_run, xv_start_plain_game, xv_wait_link,
#                xv_wait_panel, xv_open_winner_dialog, xv_keys_done
#   wayland.sh   the game on a Wayland compositor (sourced by the Wayland tests after lib.sh)
#
# Waiting: a test waits on what the next step needs (a window mapped, the X focus on a window,
# the board or the records link changing), never on a fixed time: on a loaded machine any
# step may take seconds. Every wait is xv_wait_until, bounded by wall-clock seconds, and fails
# the test with what it waited for; none ends silently.
#
# Every failure ends the test at once with one line "FAIL: reason" on stderr (exit 1), followed
# by the tail of the game's output; the screen is kept as failed-screen.png. On exit the game and
# Xvfb are stopped and the temporary folder is removed (kept after a failure, or always when
# XV_KEEP=1, and its path printed).
#
# Environment: XV_DESKTOP (the desktop, see desktops.sh); XV_WAIT (the longest wait for a window
# or a change, in seconds of wall clock, default 30: generous, since a wait ends as soon as what it
# waits for happens; a few waits allow three times that); XV_POLL (seconds between the tries of a
# wait, default 0.1). A test may set XV_SCREEN (the Xvfb screen, default 1024x768x24) before
# xv_init, and XV_GAME_ENV (an array of NAME=VALUE) before xv_launch to start the game with more
# variables set, and XV_GAME_WRAP (an array: a command that execs the game, e.g. prlimit
# --fsize=N -- or setpriv --reuid=...) to start the game through it; the game keeps the process
# id either way.

set -euo pipefail

export LANG=C.UTF-8 LC_ALL=C.UTF-8

XV_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Files the tests share: the default players.dat.
XV_FIXTURES=$(cd "$XV_LIB/../fixtures" && pwd)

# shellcheck source=xserver.sh
source "$XV_LIB/xserver.sh"
# shellcheck source=pixels.sh
source "$XV_LIB/pixels.sh"
# shellcheck source=desktops.sh
source "$XV_LIB/desktops.sh"
# shellcheck source=moves.sh
source "$XV_LIB/moves.sh"
# shellcheck source=gnome_kde.sh
source "$XV_LIB/gnome_kde.sh"
