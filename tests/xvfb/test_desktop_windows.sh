#!/usr/bin/env bash
# The windows on a desktop, bare and under each X11 window manager (1280 x 1024 screen): the
# start-up question, the plain box, the main window and the error report are centred on the screen
# by their frames, the winner dialog on the main window's frame; the main window's size hints fix
# its size (minimum = maximum) and the window manager then offers no maximize and no resize; the
# winner dialog asks for a title bar without buttons; the window has its icon. Each window appears
# where it stays: the X server never moves it after it is mapped, not even the first window of a
# run, whose frame the game has seen no example of. KWin, which cannot tell a frame before the
# window is mapped, places the first window of a run itself (its own centring, which the game
# leaves to it by asking for no position); mutter 44 and later, which tell no frame before a window
# is mapped (they answer the request with an empty one), leave the first window of a run placed as
# if unframed, and it moves once when its frame comes; mutter and KWin map their frame window
# before they give it its size (xv_frame_positions counts from the size the frame keeps).
# desktops: none openbox xfwm4 mutter kwin
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_each_wm "$@"
XV_SCREEN=1280x1024x24
xv_init "$@"
xv_watch_frames
report=()

# Prints the window manager's allowed actions of a window, one a line, without the prefix.
allowed_actions() {
    xv_prop "$1" _NET_WM_ALLOWED_ACTIONS | tr -d ' ' | tr ',' '\n' | sed 's/^_NET_WM_ACTION_//'
}

# --- first start in an empty folder: the question, declined; the plain box; the main window
dir=$(xv_play_dir)
xv_launch "$dir"
xv_wait_window "Confirm"
confirm=$XV_WINDOW
report+=("question $(xv_assert_centred "$confirm" "the start-up question") mapped at $(xv_assert_stays "$confirm" "the start-up question" first)")
xv_key "$confirm" n
xv_wait_gone "$confirm"
xv_wait_window "Velmora"
box=$XV_WINDOW
report+=("plain box $(xv_assert_centred "$box" "the plain message box") mapped at $(xv_assert_stays "$box" "the plain message box")")
xv_key "$box" Return
xv_wait_gone "$box"
xv_wait_window "Velmora v1.0"
main=$XV_WINDOW
report+=("main window $(xv_assert_centred "$main" "the main window") mapped at $(xv_assert_stays "$main" "the main window")")

hints=$(xprop -id "$main" WM_NORMAL_HINTS)
grep -q 'program specified minimum size: 507 by 469' <<<"$hints" ||
    xv_fail "main window: minimum size is not 507 x 469: $hints"
grep -q 'program specified maximum size: 507 by 469' <<<"$hints" ||
    xv_fail "main window: maximum size is not 507 x 469: $hints"

# The icon: _NET_WM_ICON holds width, height, then the pixels of each size.
icon=$(xv_prop "$main" _NET_WM_ICON 32c)
[ -n "$icon" ] || xv_fail "the main window has no _NET_WM_ICON"
read -r iw ih count < <(tr -d ' ' <<<"$icon" | awk -F, '{ print $1, $2, NF }')
# The game's own icon is 64 x 64 (openbox gives a window without one a 48 x 48 icon of its own).
assert_eq "64 x 64" "$iw x $ih" "size of the window icon"
[ "$count" -ge $((2 + iw * ih)) ] || xv_fail "_NET_WM_ICON holds $count values, fewer than its $iw x $ih pixels"
opaque=$(tr -d ' ' <<<"$icon" | tr ',' '\n' | sed -n "3,$((2 + iw * ih))p" | awk '$1 >= 4278190080 { n++ } END { print n + 0 }')
[ "$opaque" -gt 0 ] || xv_fail "the $iw x $ih icon has no opaque pixel"
report+=("icon ${iw}x${ih}")

if [ -n "$XV_WM" ]; then
    actions=$(allowed_actions "$main")
    for action in MINIMIZE CLOSE MOVE; do
        grep -qx "$action" <<<"$actions" || xv_fail "main window: $XV_WM does not allow $action (allowed: $(tr "\n" " " <<<"$actions"))"
    done
    for action in MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE; do
        ! grep -qx "$action" <<<"$actions" || xv_fail "main window: $XV_WM allows $action"
    done
    report+=("main actions: $(tr "\n" " " <<<"$actions")")
fi
xv_end_game

# --- a new record: the winner dialog over the main window
dir=$(xv_play_dir)
xv_write_records "$dir" "13=-1" "14=Прежний" # poison every 5 moves, as a new window has it
xv_launch "$dir"
xv_wait_window "Velmora v1.0"
main=$XV_WINDOW
report+=("main window, first window of the run $(xv_assert_centred "$main" "the main window") mapped at $(xv_assert_stays "$main" "the first main window of a run" first)")
xv_activate "$main"
xv_key "$main" Return
xv_wait_link "$main" hidden
xv_key "$main" Escape
xv_wait_window "Победитель!"
winner=$XV_WINDOW
report+=("winner dialog on the main window $(xv_assert_centred "$winner" "the winner dialog" "$main") mapped at $(xv_assert_stays "$winner" "the winner dialog")")
# Motif hints: flags, functions, decorations. The dialog may be moved, and nothing else: no
# close, minimize or maximize function (buttons the managers draw for those).
read -r mflags mfunctions _ < <(xv_prop "$winner" _MOTIF_WM_HINTS | tr ',' ' ')
[ $((mflags & 1)) -ne 0 ] || xv_fail "winner dialog: its Motif hints state no functions ($mflags)"
[ $((mfunctions & 0x39)) -eq 0 ] || xv_fail "winner dialog: its Motif hints allow more than moving ($mfunctions)"
hints=$(xprop -id "$winner" WM_NORMAL_HINTS)
grep -q 'program specified maximum size: 138 by 65' <<<"$hints" ||
    xv_fail "winner dialog: maximum size is not 138 x 65: $hints"
if [ -n "$XV_WM" ]; then
    xv_frame "$winner"
    [ "${XV_EXTENTS[2]}" -gt "${XV_EXTENTS[3]}" ] ||
        xv_fail "winner dialog: $XV_WM drew no title bar (extents ${XV_EXTENTS[*]})"
    actions=$(allowed_actions "$winner")
    for action in MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE; do
        ! grep -qx "$action" <<<"$actions" || xv_fail "winner dialog: $XV_WM allows $action"
    done
    # openbox keeps minimize and close on every window whatever its hints ask, KWin minimize
    # (their own rules; measured: KWin allows MOVE MINIMIZE SHADE CHANGE_DESKTOP on the
    # dialog); xfwm4 and mutter follow the hints.
    case "$XV_WM" in
        xfwm4 | mutter) ! grep -qx MINIMIZE <<<"$actions" || xv_fail "winner dialog: $XV_WM allows MINIMIZE" ;;
        openbox | kwin) ;;
        *) xv_fail "no expectation recorded for the winner dialog's actions under $XV_WM" ;;
    esac
    report+=("winner title bar ${XV_EXTENTS[2]} px, actions: $(tr "\n" " " <<<"$actions")")
fi
xv_key "$winner" Return
xv_wait_gone "$winner"
xv_end_game

# --- the error report: players.dat cannot be read at the start of a game
dir=$(xv_play_dir)
mkfifo "$dir/players.dat" # never read: the game start reports it
xv_launch "$dir"
xv_wait_window "Velmora v1.0"
main=$XV_WINDOW
xv_activate "$main" # keys typed before the window manager hands it the focus go elsewhere
xv_key "$main" Return
xv_wait_window "Velmora"
report+=("error report $(xv_assert_centred "$XV_WINDOW" "the error report") mapped at $(xv_assert_stays "$XV_WINDOW" "the error report")")
xv_key "$XV_WINDOW" Return
xv_wait_gone "$XV_WINDOW"

printf '%s\n' "${report[@]}"
xv_pass "under ${XV_WM:-no window manager}: frames centred, fixed size, icon, dialog hints"
