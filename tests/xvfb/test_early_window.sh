#!/usr/bin/env bash
# The board follows the game when the main window's native window was made before its first
# show: by asking for the id of the main window ("window"), of the board image ("view", which so
# gets an X window of its own) or of the start label ("label", which gives its siblings, the
# board image among them, X windows too). Enter starts a game; the head must be seen going right
# along row 9, one cell a tick, as in a normal start.
# desktops: openbox
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_each_wm "$@"
xv_each_case XV_EARLY "window view label" "$@"
# The second argument (CTest gives it) defaults to the helper beside the game's build.
early=$(realpath -e -- "${2:-$(dirname -- "${1:-.}")/tests/velmora_earlywindow}" 2>/dev/null) ||
    xv_fail "usage: $0 /path/to/velmora [/path/to/velmora_earlywindow]"
xv_init "$@"
XV_GAME=$early

dir=$(xv_play_dir)
xv_write_records "$dir"
xv_launch "$dir" "$XV_EARLY"
xv_wait_window "Velmora v1.0"
main=$XV_WINDOW

# No poison, so that nothing can be placed in the head's way.
xv_start_plain_game "$main"

xv_key "$main" Escape
xv_wait_link "$main" shown
xv_game_alive || xv_fail "the game ended"
xv_end_game
xv_pass "the board follows the game with the window made before its first show"
