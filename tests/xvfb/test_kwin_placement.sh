#!/usr/bin/env bash
# KWin set to a window placement policy other than its default (Centered), as a player may have
# chosen in its settings: the first window of a run, which the game leaves KWin to place on a
# single monitor (KWin cannot tell its frame before it is mapped), still ends centred on the
# screen by its frame: the start-up question in an empty folder, the main window when
# players.dat is there. Smart puts a new window in the top left corner of the free room,
# ZeroCornered always there; the game moves it once its frame comes. One run per policy
# (PLACEMENT_CASE names one).
# desktops: kwin
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_each_case PLACEMENT_CASE "Smart ZeroCornered" "$@"
XV_SCREEN=1280x1024x24
export DK_KWIN_PLACEMENT=$PLACEMENT_CASE
xv_init "$@"
report=()

dir=$(xv_play_dir)
xv_launch "$dir"
xv_wait_window "Confirm"
confirm=$XV_WINDOW
report+=("the start-up question $(xv_assert_centred "$confirm" "the start-up question")")
xv_key "$confirm" Return # Yes: players.dat is made
xv_wait_gone "$confirm"
xv_wait_window "Velmora v1.0"
xv_end_game

dir=$(xv_play_dir)
xv_write_records "$dir"
xv_launch "$dir"
xv_wait_window "Velmora v1.0"
main=$XV_WINDOW
report+=("the main window $(xv_assert_centred "$main" "the main window, first window of the run")")
xv_end_game

xv_pass "under KWin's $PLACEMENT_CASE placement the first windows are centred: ${report[*]}"
