#!/usr/bin/env bash
# The key H opens the records panel on Wayland whatever the keyboard layout: with the Greek (gr) and
# the Hebrew (il) layout the key at H's place types a Greek eta or a Hebrew yod, and the game still
# acts on it by its key code. weston's X11 back end takes its layout from the X server, so each
# layout is set with setxkbmap before a compositor of its own starts (mutter and KWin get it in
# their own settings too: nested, they keep a keyboard map of their own). The panel is read from the
# pixels: over the board's grid (gray lines every 20 pixels) the panel's silver face hides them.
# desktops: weston mutter-wayland kwin-wayland
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wayland.sh"
xv_init "$@"

# Gray grid pixels inside the records panel's place (client area 146,154 .. 350,342, within its
# frame) on a grab of weston's output, the main window's client area being at (MX, MY).
panel_grid() {
    xv_count_colour "$1" "128,128,128" $(($2 + 146)) $(($3 + 154)) 205 189
}

# True once the panel hides the grid (fewer than 50 of its pixels left); sets after.
panel_over_grid() {
    wl_shot "$XV_TMP/after-$layout.png"
    after=$(panel_grid "$XV_TMP/after-$layout.png" "$mx" "$my")
    XV_SEEN="$after grid pixels left of $before"
    [ "$after" -lt 50 ]
}

results=()
for layout in gr il; do
    # The key at H's place in this layout.
    case "$layout" in
        gr) key=Greek_eta ;;
        il) key=hebrew_yod ;;
    esac
    wl_start_compositor "$layout"
    keysym=$(xmodmap -pke | awk '$1 == "keycode" && $2 == 43 { print $4 }')
    assert_eq "$key" "$keysym" "the symbol of key code 43 with layout $layout"
    dir=$(xv_play_dir)
    xv_write_records "$dir"
    xv_launch "$dir"
    wl_wait_ready "Velmora v1.0"
    read -r mx my < <(wl_main_origin)
    wl_shot "$XV_TMP/before-$layout.png"
    before=$(panel_grid "$XV_TMP/before-$layout.png" "$mx" "$my")
    [ "$before" -gt 2000 ] || xv_fail "layout $layout: only $before grid pixels where the panel opens, before H"
    from=$(wl_lines)
    wl_press "$key"
    wl_wait_match "wl_keyboard${WL_AT}[0-9]+[.]key[(][0-9]+, [0-9]+, 35, 0[)]" "$from" >/dev/null
    xv_wait_until "$XV_WAIT" "layout $layout: $key (key code 43) to open the records panel" panel_over_grid
    results+=("$layout: $key hid $((before - after)) of $before grid pixels")
    xv_end_game
    kill "${XV_OTHER_PIDS[-1]}" 2>/dev/null || true
    xv_reap "${XV_OTHER_PIDS[-1]}" || true
    unset 'XV_OTHER_PIDS[-1]'
    XV_GAME_ENV=()
done
xv_pass "on Wayland the key at H's place opens the records panel: ${results[*]}"
