#!/usr/bin/env bash
# First start in an empty folder: the start-up question is answered with Return (its default,
# Yes), then the main window shows an empty board: 25 x 20 silver cells on a gray grid, and a
# fresh players.dat has been written.
# desktops: none
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_init "$@"

dir=$(xv_play_dir)
xv_launch "$dir"

xv_wait_window "Confirm"
confirm=$XV_WINDOW
xv_key "$confirm" Return
xv_wait_gone "$confirm"

xv_wait_window "Velmora v1.0"
main=$XV_WINDOW
shot="$XV_TMP/main.png"
xv_settled_shot "$main" "$shot"

assert_eq "507 469" "$(xv_image_size "$shot")" "client area of the main window"

# The board image sits at (4, 36) of the client area: 500 x 400, cells of 20 x 20.
bx=4 by=36
centres=() grid=()
for ((r = 0; r < 20; r++)); do
    for ((c = 0; c < 25; c++)); do
        centres+=("$((bx + 20 * c + 10)),$((by + 20 * r + 10))")
    done
done
xv_assert_pixels "$shot" "192,192,192" "cell centres" "${centres[@]}"

for ((c = 0; c < 25; c++)); do
    grid+=("$((bx + 20 * c)),$((by + 5))")
done
grid+=("$((bx + 499)),$((by + 5))")
for ((r = 0; r < 20; r++)); do
    grid+=("$((bx + 5)),$((by + 20 * r))")
done
grid+=("$((bx + 5)),$((by + 399))")
xv_assert_pixels "$shot" "128,128,128" "grid lines" "${grid[@]}"

[ -f "$dir/players.dat" ] || xv_fail "no players.dat in the play folder after start-up"
assert_eq 201 "$(stat -c %s "$dir/players.dat")" "size of the new players.dat in bytes"

xv_pass "empty board of 500 silver cells on a gray grid; new players.dat of 201 bytes"
