#!/usr/bin/env bash
# The game on Wayland: weston (Debian's reference compositor) runs in a window of a private Xvfb
# with its X11 back end, which gives it a keyboard and a mouse that xdotool drives; the game
# runs with QT_QPA_PLATFORM=wayland. In an empty folder it asks its question, and Return
# answers Yes; the main window asks for a fixed size (minimum = maximum); Enter and Esc start and
# stop a game; the maximize button of the title bar Qt draws leaves the window as it was; the
# close button ends the program with exit code 0.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
XV_SCREEN=1024x768x24
xv_init "$@"
command -v weston >/dev/null 2>&1 || xv_fail "'weston' is not installed (scripts/setup test installs it)"
[ -n "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' -print -quit 2>/dev/null)" ] ||
    xv_fail "Qt's Wayland platform is not installed (scripts/setup test installs qt6-wayland)"

socket="velmora-wayland-$$"
XDG_RUNTIME_DIR="$XV_TMP/xdg-runtime" weston --backend=x11-backend.so --use-pixman \
    --socket="$socket" --width=1024 --height=768 --idle-time=0 </dev/null >"$XV_TMP/weston.log" 2>&1 &
XV_OTHER_PIDS+=($!)
output=""
for ((i = 0; i < 100; i++)); do
    output=$(xdotool search --onlyvisible --class '^Weston Compositor$' 2>/dev/null | head -n1 || true)
    [ -n "$output" ] && [ -S "$XV_TMP/xdg-runtime/$socket" ] && break
    sleep 0.1
done
if [ -z "$output" ] || [ ! -S "$XV_TMP/xdg-runtime/$socket" ]; then
    xv_fail "weston did not start: $(tail -n 3 "$XV_TMP/weston.log" | tr '\n' ' ')"
fi

dir=$(xv_play_dir)
XV_GAME_ENV=(QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=1)
# In a sanitised build LeakSanitizer reports allocations of Qt's Wayland plugin, which is unloaded
# before it reports, so they come from "<unknown module>" and no suppression can name them. The
# game's own leaks are looked for in every other real-window test.
XV_GAME_ENV+=(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
xv_launch "$dir"

# The requests and events of the game's Wayland connection (WAYLAND_DEBUG=1 prints them):
# waits for a line matching a pattern, after line FROM when given; prints its line number.
wait_request() {
    local pattern=$1 from=${2:-0} i n
    for ((i = 0; i < XV_WAIT * 10; i++)); do
        n=$(awk -v from="$from" -v p="$pattern" 'NR > from && index($0, p) { print NR; exit }' "$XV_GAME_LOG")
        if [ -n "$n" ]; then
            echo "$n"
            return 0
        fi
        xv_game_alive || xv_fail "the game ended while waiting for '$pattern'"
        sleep 0.1
    done
    xv_fail "the game sent no '$pattern' within $XV_WAIT s"
}
# The xdg_toplevel object that got a title.
toplevel_of() {
    grep -F -- ".set_title(\"$1\")" "$XV_GAME_LOG" | tail -n1 | sed -n 's/.*-> \(xdg_toplevel@[0-9]*\)\..*/\1/p'
}
# Keys and clicks go to the weston window through the real keyboard and mouse (XTEST).
press() {
    xv_focus "$output"
    xdotool key --delay 80 "$@" 2>"$XV_TMP/xdotool.log" || xv_fail "xdotool could not press $*: $(head -n1 "$XV_TMP/xdotool.log")"
}
# The top-left corner of the game's surface on weston's output: found from the board, whose
# top row is one gray line of 500 pixels at (4, 36) of the client area, below Qt's title bar
# (30 pixels high, 3-pixel borders).
surface_origin() {
    local file="$XV_TMP/output.png" at
    xv_shot "$output" "$file"
    at=$("$XV_CONVERT" "$file" -depth 8 rgb:- | od -An -v -tu1 -w3 | awk -v w=1024 '
        found { next }
        { x = (NR - 1) % w; if (x == 0) run = 0 }
        $1 == 128 && $2 == 128 && $3 == 128 {
            if (++run == 500) { print x - 499 - 7, int((NR - 1) / w) - 66; found = 1 }
            next
        }
        { run = 0 }')
    [ -n "$at" ] || xv_fail "the board is not on weston's output"
    echo "$at"
}

# Keys go to the surface that has the keyboard: wait for it to enter the question's surface.
asked=$(wait_request '.set_title("Confirm")')
for ((i = 0; i < XV_WAIT * 10; i++)); do
    awk -v from="$asked" 'NR > from && /wl_keyboard@[0-9]+\.enter\(/ { found = 1 } END { exit !found }' \
        "$XV_GAME_LOG" && break
    sleep 0.1
done
sleep 0.3
press Return # the default answer, Yes
wait_request '.set_title("Velmora v1.0")' >/dev/null
main=$(toplevel_of "Velmora v1.0")
grep -q -- "-> $main.set_min_size(507, 469)" "$XV_GAME_LOG" || xv_fail "the main window asks for no minimum size of 507 x 469"
grep -q -- "-> $main.set_max_size(507, 469)" "$XV_GAME_LOG" || xv_fail "the main window asks for no maximum size of 507 x 469"
for ((i = 0; i < 50; i++)); do [ -s "$dir/players.dat" ] && break; sleep 0.1; done
assert_eq 201 "$(stat -c %s "$dir/players.dat" 2>/dev/null || echo none)" "size of players.dat after Yes"
sleep 0.5
read -r sx sy < <(surface_origin)

# Enter starts a game: the head is drawn at cell (12, 9); Esc stops it.
press Return
sleep 0.3
xv_shot "$output" "$XV_TMP/game.png"
assert_eq "0,255,0" "$(xv_pixel "$XV_TMP/game.png" $((sx + 7 + 250)) $((sy + 66 + 190)))" "the head cell after Enter"
press Escape

# The maximize button (Qt draws it whatever the window allows): the window stays as it was.
before=$(grep -c -- "-> $main.set_maximized" "$XV_GAME_LOG" || true)
xdotool mousemove --sync $((sx + 473)) $((sy + 15)) click 1
sleep 1
[ "$(grep -c -- "-> $main.set_maximized" "$XV_GAME_LOG" || true)" -eq "$before" ] ||
    grep -q -- "-> $main.unset_maximized" "$XV_GAME_LOG" ||
    xv_fail "the maximize button maximized the main window and nothing turned it back"
read -r nx ny < <(surface_origin)
xv_shot "$output" "$XV_TMP/after-maximize.png"
maximize="maximize button: window at $sx,$sy -> $nx,$ny, $(grep -c -- "-> $main.set_maximized" "$XV_GAME_LOG" || true) set_maximized, $(grep -c -- "-> $main.unset_maximized" "$XV_GAME_LOG" || true) unset_maximized"

# The close button ends the program cleanly.
xdotool mousemove --sync $((sx + 496)) $((sy + 15)) click 1
for ((i = 0; i < XV_WAIT * 10; i++)); do xv_game_alive || break; sleep 0.1; done
xv_game_alive && xv_fail "the close button did not end the game"
xv_pass "on Wayland: question answered, fixed size 507 x 469, keys taken, $maximize, closed with exit code 0"
