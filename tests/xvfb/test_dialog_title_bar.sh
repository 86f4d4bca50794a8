#!/usr/bin/env bash
# The winner dialog's title bar has no buttons of the game's asking, under each X11 window
# manager, and whatever a manager still offers on it leaves the dialog open, in sight and with
# the keyboard until the player answers it. The dialog asks for a title without buttons and
# without a window menu in the managers' own terms (_MOTIF_WM_HINTS with its decorations as well
# as its functions; a dialog's window type, modal, transient for the main window); mutter honours
# it whole, xfwm4 drops its window menu and keeps a roll-up button, openbox and KWin keep their
# window menu and minimise (openbox its maximise and close too): those are the desktops' own.
# On one opening of the dialog the manager is asked for a close, a minimise and a roll-up (as
# their window menus, key bindings and pagers ask: EWMH requests), then each button it draws is
# clicked where the player would click it; after each the dialog is open again, unrolled, not
# minimised, over a main window in sight, with the X focus (before this openbox's close ended
# the dialog as a cancel, xfwm4's roll-up and KWin's minimise kept it out of sight and the keys
# typed then were lost). Then a name typed on the keyboard and Return save the record.
# desktops: openbox xfwm4 mutter kwin
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
xv_each_wm "$@"
xv_init "$@"
command -v wmctrl >/dev/null 2>&1 || xv_fail "'wmctrl' is not installed (scripts/setup test installs it)"

# What each manager still offers on the dialog (of close, minimise and roll-up), and the buttons
# it draws on the dialog's title bar: NAME:X:Y, X from the frame's left edge (negative: from its
# right edge), Y from its top, measured on the managers' default themes in Debian 12. "menu" is a
# window menu (the menu's items are the requests below); every other button is clicked.
case "$XV_WM" in
    openbox)
        offered="CLOSE MINIMIZE SHADE"
        buttons="menu:12:10 minimise:-43:10 maximise:-27:10 close:-11:10"
        ;;
    xfwm4)
        offered="CLOSE SHADE"
        buttons="rollup:-16:16"
        ;;
    mutter)
        offered="SHADE"
        buttons=""
        ;;
    kwin)
        offered="MINIMIZE SHADE"
        buttons="menu:17:18 minimise:-24:18"
        ;;
    *) xv_fail "no expectation recorded for the winner dialog's title bar under $XV_WM" ;;
esac
# A manager that rolls no window up (mutter 48 of Debian 13 lists no _NET_WM_STATE_SHADED in
# _NET_SUPPORTED, and offers SHADE on none) offers no roll-up on the dialog either.
if ! xprop -root _NET_SUPPORTED | grep -q '_NET_WM_STATE_SHADED\b'; then
    offered=$(tr ' ' '\n' <<<"$offered" | grep -vx SHADE | tr '\n' ' ' || true)
    offered=${offered% }
    xv_log "$XV_WM rolls no window up (no _NET_WM_STATE_SHADED in _NET_SUPPORTED)"
fi

dir=$(xv_play_dir)
xv_write_records "$dir" "31=-1" "32=Прежний"
xv_launch_main "$dir"
main=$XV_WINDOW
xv_open_winner_dialog "$main"
dialog=$XV_WINDOW
xv_wait_settled "$dialog" active
xv_wait_focus "$dialog"
report=()

# --- what the dialog asks for
read -r mflags mfunctions mdecorations _ < <(xv_prop "$dialog" _MOTIF_WM_HINTS | tr ',' ' ')
assert_eq 3 $((mflags & 3)) "Motif hints: functions and decorations both stated ($mflags)"
assert_eq 4 $((mfunctions)) "Motif functions: moving only"
assert_eq 10 $((mdecorations)) "Motif decorations: border and title, no menu, no buttons"
type=$(xv_prop "$dialog" _NET_WM_WINDOW_TYPE)
assert_eq _NET_WM_WINDOW_TYPE_DIALOG "${type%%,*}" "the dialog's first window type"
grep -q _NET_WM_STATE_MODAL <<<"$(xv_prop "$dialog" _NET_WM_STATE)" || xv_fail "the dialog's _NET_WM_STATE is not MODAL"
transient=$(xprop -id "$dialog" WM_TRANSIENT_FOR | sed -n 's/.*# \(0x[0-9a-fA-F]*\).*/\1/p')
assert_eq $((main)) $((${transient:-0})) "WM_TRANSIENT_FOR of the dialog"

# --- what the manager publishes: a title bar, and of close, minimise and roll-up what it keeps
actions=$(xv_prop "$dialog" _NET_WM_ALLOWED_ACTIONS | tr -d ' ' | tr ',' '\n' | sed 's/^_NET_WM_ACTION_//')
for action in MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE; do
    ! grep -qx "$action" <<<"$actions" || xv_fail "the dialog: $XV_WM allows $action"
done
kept=$({ grep -xE 'CLOSE|MINIMIZE|SHADE' <<<"$actions" || true; } | sort | tr '\n' ' ')
assert_eq "${offered:+$offered }" "$kept" "what $XV_WM still offers on the dialog (of close, minimise and roll-up)"
xv_frame "$dialog"
[ "${XV_EXTENTS[2]}" -gt "${XV_EXTENTS[3]}" ] || xv_fail "$XV_WM drew no title bar on the dialog (extents ${XV_EXTENTS[*]})"
report+=("title bar ${XV_EXTENTS[2]} px; $XV_WM keeps: ${offered:-nothing}; buttons drawn: ${buttons:-none}")

# The frame's title bar as drawn: where a button is drawn, the square round the point holds a
# glyph on its face (colours far apart); where none is, the bar is of one shade there (mutter's
# title bar is a faint gradient, 1 or 2 levels across such a square).
xv_frame "$dialog"
read -r fx fy fw fh <<<"${XV_FRAME[*]}"
"$XV_IMPORT" -window root -crop "${fw}x${fh}+$fx+$fy" +repage "$XV_TMP/frame.png" 2>"$XV_TMP/import.log" ||
    xv_fail "cannot grab the dialog's frame: $(head -n1 "$XV_TMP/import.log")"
# Prints the largest difference of one colour channel between two pixels of the 7 x 7 square
# round (X, Y) of the frame.
spread_at() {
    local points=() dx dy
    for dy in -3 -2 -1 0 1 2 3; do
        for dx in -3 -2 -1 0 1 2 3; do points+=("$(($1 + dx)),$(($2 + dy))"); done
    done
    xv_pixels "$XV_TMP/frame.png" "${points[@]}"
    printf '%s\n' "${XV_PIXELS[@]}" | awk -F, '
        NR == 1 { for (i = 1; i <= 3; i++) { lo[i] = $i; hi[i] = $i } }
        { for (i = 1; i <= 3; i++) { if ($i < lo[i]) lo[i] = $i; if ($i > hi[i]) hi[i] = $i } }
        END { m = 0; for (i = 1; i <= 3; i++) if (hi[i] - lo[i] > m) m = hi[i] - lo[i]; print m }'
}
button_x() {
    if [ "$1" -lt 0 ]; then echo $((fw + $1)); else echo "$1"; fi
}
for button in $buttons; do
    IFS=: read -r name bx by <<<"$button"
    spread=$(spread_at "$(button_x "$bx")" "$by")
    [ "$spread" -ge 64 ] || xv_fail "no $name button is drawn at ($bx, $by) of the dialog's frame (colours within $spread levels)"
done
if [ -z "$buttons" ]; then
    # The right end of the title bar, where a manager puts its buttons, is bare.
    spread=$(spread_at $((fw - 12)) $((XV_EXTENTS[2] / 2)))
    [ "$spread" -le 8 ] || xv_fail "something is drawn at the right end of $XV_WM's title bar (colours $spread levels apart)"
fi

# --- the manager's offers, one after the other, on the same opening of the dialog
# Every property change of the dialog as the X server reports it.
spy="$XV_TMP/dialog-properties.log"
xv_watch_properties "$dialog" "$spy"

# Marks the spy's log where the next offer starts, once it holds every change made before.
set_mark() {
    xv_properties_logged "$spy" "$dialog"
    mark=$(wc -l <"$spy")
}
# True when the manager has changed the dialog's property (WM_STATE, _NET_WM_STATE) since the
# mark (a line of the spy's log).
state_seen() {
    tail -n +"$((mark + 1))" "$spy" | grep -q "($1)"
}
# Fails at once when the dialog was closed: withdrawn (WM_STATE gone or Withdrawn).
assert_open() {
    case "$1" in
        "" | Withdrawn) xv_fail "the dialog was closed by the $offer" ;;
    esac
}
dialog_wm_state() {
    xprop -id "$dialog" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'
}
# True when the dialog is in the player's sight with the keyboard: mapped, not minimised, not
# rolled up, over a main window that is not minimised, with the X focus.
in_sight() {
    local wmstate netstate focus
    wmstate=$(dialog_wm_state)
    assert_open "$wmstate"
    netstate=$(xv_prop "$dialog" _NET_WM_STATE)
    focus=$(xv_x_focus)
    XV_SEEN="WM_STATE $wmstate, _NET_WM_STATE '$netstate', the X focus on $focus"
    [ "$wmstate" = Normal ] && ! xv_window_hidden "$dialog" && ! xv_hidden "$main" &&
        ! grep -qE 'SHADED|HIDDEN' <<<"$netstate" && [ "$focus" = $((dialog)) ]
}
# The manager handles its requests and the player's clicks in order: once it has put the dialog
# above others and back, it has handled what came before (and sent the game what it sends).
handled() {
    local how
    for how in add remove; do
        wmctrl -i -r "$dialog" -b "$how,above" || xv_fail "wmctrl could not $how above"
        xv_wait_until "$XV_WAIT" "$XV_WM to $how _NET_WM_STATE_ABOVE after the $offer" state_has "$how"
    done
}
state_has() {
    local state
    assert_open "$(dialog_wm_state)"
    state=$(xv_prop "$dialog" _NET_WM_STATE)
    XV_SEEN="_NET_WM_STATE '$state'"
    if [ "$1" = add ]; then [[ "$state" == *_NET_WM_STATE_ABOVE* ]]; else [[ "$state" != *_NET_WM_STATE_ABOVE* ]]; fi
}
# After one offer: where the manager carries it out, it changed the dialog's property SEEN
# (before the round trip, which changes _NET_WM_STATE itself); the manager has handled it; the
# dialog is back in sight with the keyboard.
after() {
    local seen=$1
    [ -z "$seen" ] || xv_wait_until "$XV_WAIT" "the $offer to change the dialog's $seen" state_seen "$seen"
    handled
    xv_wait_until "$XV_WAIT" "the dialog in sight with the keyboard after the $offer" in_sight
    report+=("$offer: ${seen:+$seen changed, then }back in sight with the keyboard")
}
offers() { grep -qw "$1" <<<"$offered"; }

set_mark
offer="close request (_NET_CLOSE_WINDOW)"
wmctrl -i -c "$dialog" || xv_fail "wmctrl could not ask to close the dialog"
after ""

set_mark
offer="minimise request (WM_CHANGE_STATE Iconic)"
xdotool windowminimize "$dialog" 2>"$XV_TMP/xdotool.log" || xv_fail "xdotool could not ask to minimise the dialog"
after "$(offers MINIMIZE && echo WM_STATE)"

set_mark
offer="roll-up request (_NET_WM_STATE_SHADED)"
wmctrl -i -r "$dialog" -b add,shaded || xv_fail "wmctrl could not ask to roll the dialog up"
after "$(offers SHADE && echo _NET_WM_STATE)"

for button in $buttons; do
    IFS=: read -r name bx by <<<"$button"
    [ "$name" != menu ] || continue
    xv_frame "$dialog"
    set_mark
    offer="click on the $name button"
    xv_pointer $((XV_FRAME[0] + $(button_x "$bx"))) $((XV_FRAME[1] + by))
    xdotool click 1 2>"$XV_TMP/xdotool.log" || xv_fail "xdotool could not click the $name button"
    xv_pointer 5 5 # off the frame, where the next button may be drawn
    case "$name" in
        minimise) after WM_STATE ;;
        rollup) after _NET_WM_STATE ;;
        *) after "" ;;
    esac
done

# --- the player answers: the name typed on the keyboard is the record's
xv_press ctrl+a Z e d Return
xv_wait_gone "$dialog"
xv_wait_records_line "$dir" 32 Zed "the name typed after the title bar's offers (line 32)"
assert_eq 0 "$(xv_records_line "$dir" 31)" "the record's score (line 31)"
printf '%s\n' "${report[@]}"
xv_pass "under $XV_WM: the dialog asks for no buttons; close, minimise and roll-up turned back; the typed name saved"
