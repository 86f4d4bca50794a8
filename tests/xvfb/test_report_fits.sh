#!/usr/bin/env bash
# A long error report on the screen, at scale 1 and 2, bare and under each X11 window manager on a
# 1280 x 1024 X screen, and under each Wayland compositor (a 1600 x 1200 output): players.dat holds
# a record score that is no integer, and ending a game shows the report. With a score of 2,000 or
# 20,000 digits the whole box, its frame and its OK button are on the screen (the report cut to what
# fits, and only when it must be); with a score of 300 sevens and an x the 333-character report is
# shown whole. A screen reader reads the box's text over AT-SPI as the report's own characters: no
# zero-width space, nothing added.
# Run by CTest as: bash tests/xvfb/test_report_fits.sh /path/to/velmora
#
# Each scale runs in a fresh Xvfb, as a run of this script of its own (REPORT_SCALE names it),
# under each desktop; every FAIL line names both. Every run prints its measures: "box W x H at
# X, Y (device pixels, frame included), accessible text N characters".
# desktops: none openbox xfwm4 mutter kwin weston mutter-wayland kwin-wayland
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")

case "${XV_DESKTOP:-}" in
    weston | mutter-wayland | kwin-wayland)
        wayland=1
        source "$here/lib.sh"
        source "$here/wayland.sh"
        WL_WIDTH=1600 WL_HEIGHT=1200
        XV_SCREEN="$((WL_WIDTH + 80))x$((WL_HEIGHT + 32))x24"
        ;;
    *)
        wayland=0
        XV_SCREEN=1280x1024x24
        source "$here/lib.sh"
        ;;
esac
source "$here/atspi.sh"
# Run by hand: once under each desktop, each of those once at each scale.
xv_each_wm "$@"
xv_each_case REPORT_SCALE "1 2" "$@"
scale=$REPORT_SCALE
xv_init "$@"
screen_w=${XV_SCREEN%%x*}
screen_h=${XV_SCREEN#*x}
screen_h=${screen_h%%x*}
if [ "$wayland" = 1 ]; then
    wl_start_compositor ""
    screen_w=$WL_WIDTH screen_h=$WL_HEIGHT
fi
at_start

rule="' is not a valid integer value"
XV_GAME_ENV+=("QT_SCALE_FACTOR=$scale")
# A measure, printed as soon as it is taken (a failure after it still shows it).
note() { echo "measured ($XV_DESKTOP, scale $scale): $*"; }
# A check that failed: the end of the test, or with REPORT_MEASURE_ONLY=1 (to take the
# measures of another build) a line of its output.
broken() {
    if [ "${REPORT_MEASURE_ONLY:-0}" = 1 ]; then
        note "check failed: $*"
    else
        xv_fail "$@"
    fi
}

# Shows the report of a record score SCORE: starts a game on a players.dat whose every record
# score is SCORE, ends it with Esc, waits for the report. Sets box (the X window, or on Wayland
# the toplevel), dump (its objects on the accessibility bus) and text (its showing label's name).
show_report() {
    local score=$1 dir from
    dir=$(xv_play_dir)
    local lines=() k
    for ((k = 1; k <= 11; k++)); do lines+=("$((3 * k - 2))=$score"); done
    xv_write_records "$dir" "${lines[@]}"
    xv_launch "$dir"
    if [ "$wayland" = 1 ]; then
        wl_wait_ready "Velmora v1.0"
        from=$WL_READY
        wl_press Return Escape
        wl_wait_ready "Velmora" "$from"
        box=$WL_TOPLEVEL
    else
        xv_wait_window "Velmora v1.0"
        main=$XV_WINDOW
        xv_activate "$main"
        # Return starts the game, Esc ends it (and opens the report).
        xv_key "$main" Return
        xv_key "$main" Escape
        xv_wait_window "Velmora"
        box=$XV_WINDOW
        xv_wait_settled "$box"
    fi
    dump="$XV_TMP/report-$RANDOM.json"
    at_wait_window "Velmora" "$dump"
    text=$(jq -r 'select(.showing and .role == "label" and .name != "") | .name' "$dump")
}

# The box's frame on the screen in device pixels: sets fx fy fw fh. On X11 from the X server
# (client area and the window manager's frame extents). On Wayland from the picture: the game's
# caption bar (the active caption colour, a bar exactly as wide as the box less its border) gives
# the place, the accessibility bus the size. Not a longer run of that colour: the main window's
# own caption bar, wider, is still drawn active for a moment after the box is shown (mutter 48
# under load), and a box found there put its OK button on the main window.
box_frame() {
    if [ "$wayland" = 0 ]; then
        xv_frame "$box"
        read -r fx fy fw fh <<<"${XV_FRAME[*]}"
        return 0
    fi
    local w h at
    # The compositor's pointer to the output's bottom right corner, away from any box: mutter
    # puts the box at the top left corner, where its pointer starts, and the pointer over the
    # caption bar's left end made its first whole row one in the middle of the bar.
    xdotool mousemove --sync --window "$WL_OUTPUT" $((WL_WIDTH - 1)) $((WL_HEIGHT - 1)) ||
        xv_fail "xdotool could not move the pointer on the compositor's output"
    read -r w h < <(jq -r 'select(.depth == 0) | "\(.extents[2]) \(.extents[3])"' "$dump")
    # The accessibility bus gives logical pixels.
    fw=$((w * scale)) fh=$((h * scale))
    at=$(wl_wait_bar "$XV_TMP/output.png" "$WL_CAPTION_ACTIVE" $((fw - 4 * scale)) "the report's caption bar")
    read -r fx fy <<<"$at"
    fx=$((fx - 2 * scale)) fy=$((fy - 2 * scale))
}

# True when the rectangle X Y W H lies within the screen.
within() {
    [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(($1 + $3)) -le "$screen_w" ] && [ $(($2 + $4)) -le "$screen_h" ]
}

# True when a fresh grab of the screen shows the OK button's label in the button's place X Y W H
# (device pixels): dark pixels in its middle third. Sets dark to their count.
label_drawn() {
    local ox=$1 oy=$2 ow=$3 oh=$4 shot="$XV_TMP/screen.png"
    if [ "$wayland" = 1 ]; then wl_shot "$shot"; else "$XV_IMPORT" -window root "$shot"; fi
    dark=$("$XV_CONVERT" "$shot" -crop "$((ow / 3))x$((oh / 2))+$((ox + ow / 3))+$((oy + oh / 4))" +repage \
        -colorspace gray -depth 8 gray:- 2>/dev/null | od -An -v -tu1 -w1 | awk '$1 < 96 { n++ } END { print n + 0 }') || true
    dark=${dark:-0}
    # shellcheck disable=SC2034 # read by xv_wait_until
    XV_SEEN="$dark dark pixels there"
    [ "$dark" -gt 0 ]
}

# Checks that the box's frame and its OK button are on the screen, and that the OK button's
# place on the screen shows a button with its label (dark ink on the button's face).
check_on_screen() {
    local what=$1 ok ox oy ow oh dark
    box_frame
    note "$what: box ${fw} x ${fh} at ${fx}, ${fy}; accessible text ${#text} characters"
    within "$fx" "$fy" "$fw" "$fh" ||
        broken "$what: the box (${fw} x ${fh} at ${fx}, ${fy}) is not within the ${screen_w} x ${screen_h} screen"
    ok=$(jq -r 'select(.showing and .role == "push button" and .name == "OK") | .extents | map(tostring) | join(" ")' "$dump")
    [ -n "$ok" ] || broken "$what: no showing OK button on the accessibility bus"
    read -r ox oy ow oh <<<"$ok"
    # Its place in the box (logical pixels), and so on the screen: from the box's client area,
    # inside the window manager's frame on X11.
    local bx by
    read -r bx by < <(jq -r 'select(.depth == 0) | "\(.extents[0]) \(.extents[1])"' "$dump")
    local cx=$fx cy=$fy
    [ "$wayland" = 1 ] || { cx=$((fx + XV_EXTENTS[0])); cy=$((fy + XV_EXTENTS[2])); }
    ox=$((cx + (ox - bx) * scale)) oy=$((cy + (oy - by) * scale)) ow=$((ow * scale)) oh=$((oh * scale))
    within "$ox" "$oy" "$ow" "$oh" ||
        broken "$what: the OK button (${ow} x ${oh} at ${ox}, ${oy}) is not within the screen"
    # The screen shows the box once the compositor or the X server has its frame: a grab may
    # come before it, so the label is waited for.
    local shown="$what: the label of the OK button at ${ox}, ${oy} (${ow} x ${oh}) on the screen"
    if [ "${REPORT_MEASURE_ONLY:-0}" = 1 ]; then
        label_drawn "$ox" "$oy" "$ow" "$oh" || broken "$shown: none"
    else
        xv_wait_until "$XV_WAIT" "$shown" label_drawn "$ox" "$oy" "$ow" "$oh"
    fi
    note "$what: OK button ${ow} x ${oh} at ${ox}, ${oy}, ${dark} pixels of its label on the screen"
}

# No object of the box carries a zero-width space, in its name or its text.
check_no_zero_width() {
    local what=$1
    ! grep -q -i '\\u200b' "$dump" || broken "$what: the accessibility bus reads zero-width spaces: $(grep -i -m1 -o '.\{30\}\\u200b.\{12\}' "$dump")"
}

# Closes the report and ends the game, for the next report.
close_report() {
    if [ "$wayland" = 1 ]; then
        wl_press Return
        wl_wait_closed "$box"
    else
        xv_activate "$box"
        xv_key "$box" Return
        xv_wait_gone "$box"
    fi
    xv_end_game
}


# --- a 333-character report, shown whole
score="$(printf '7%.0s' $(seq 300))x"
show_report "$score"
expected="'$score$rule."
check_on_screen "the 333-character report"
check_no_zero_width "the 333-character report"
[ "$text" = "$expected" ] || broken "the accessible text of the 333-character report is not the report"
close_report

# --- reports of 2,000 digits (cut at scale 2 on X, whole elsewhere) and of 20,000 digits (cut
# everywhere): the whole box on the screen
for count in 2000 20000; do
    what="the $count-digit report"
    score=$(printf '9%.0s' $(seq "$count"))
    show_report "$score"
    check_on_screen "$what"
    check_no_zero_width "$what"
    case "$text" in
        "'"9*"…$rule.") ;;
        "'$score$rule.") ;;
        *) broken "$what reads '${text:0:40}...${text: -40}'" ;;
    esac
    digits=${text//[^9]/}
    note "$what: ${#digits} digits shown"
    [ "$count" -lt 20000 ] || [ "${#digits}" -lt "$count" ] || broken "$what is shown whole"
    close_report
done

xv_pass "scale $scale: the reports and their OK buttons on the screen, their accessible text their own"
