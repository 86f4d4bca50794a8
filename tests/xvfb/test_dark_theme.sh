#!/usr/bin/env bash
# Under a dark desktop theme the game keeps the light look of a default desktop: started with the
# Adwaita-Dark style (QT_STYLE_OVERRIDE) and with GTK's dark Adwaita through Qt's GTK platform
# theme, the main window's background and the start-up question's are the light button face,
# and the texts the game draws in fixed colours are read from the picture at no less contrast
# than without any theme: the records link, the score, the developer's address and the records
# panel's text on its silver. The start-up question's buttons keep their order too: Yes, then No.
# desktops: none
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The light case is the game with no style or theme named at all.
unset QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME GTK_THEME
xv_init "$@"

for pkg in adwaita-qt6 qt6-gtk-platformtheme; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
        xv_fail "'$pkg' is not installed (scripts/setup test installs it)"
done

# The button face of a default desktop, Qt's own where no theme is set.
face="239,239,239"

# Prints the contrast ratio (WCAG 2: relative luminance L, (L1 + 0.05) / (L2 + 0.05)) of a text
# on its background in a rectangle of a screenshot, then the background and the text colour:
# the background is the rectangle's commonest colour, the text's the pixel that stands out from
# it most (a pixel the glyph covers whole; its smoothed edges lie between the two).
#   contrast FILE X Y W H
contrast() {
    local file=$1 x=$2 y=$3 w=$4 h=$5
    "$XV_CONVERT" "$file" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 rgb:- |
        od -An -v -tu1 -w3 | awk '
            function lin(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
            function lum(r, g, b) { return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b) }
            NF == 3 { n[$1 "," $2 "," $3]++ }
            END {
                most = 0
                for (k in n) if (n[k] > most) { most = n[k]; bg = k }
                split(bg, b, ","); lb = lum(b[1], b[2], b[3]); best = 1; ink = bg
                for (k in n) {
                    split(k, c, ","); l = lum(c[1], c[2], c[3])
                    q = l > lb ? (l + 0.05) / (lb + 0.05) : (lb + 0.05) / (l + 0.05)
                    if (q > best) { best = q; ink = k }
                }
                printf "%.2f %s %s\n", best, bg, ink
            }'
}

# The texts, as NAME X Y W H in the main window's client area. The records panel's rectangle
# keeps 6 pixels off its edges, where its frame is drawn.
texts=("Label11 8 22 57 12" "Label2 144 16 33 13" "Label12 264 448 136 13" "Memo2 150 158 197 181")
# Empty spots of the main window: its corners, beside the start label and below the board.
spots=("2,2" "504,2" "50,452" "480,452")

declare -A ratio light
# Runs the game with the given variables, measures it, and leaves the figures in ratio[NAME],
# the colours in XV_TMP/SETTING.txt; fails when a window's background is not the light face.
measure() {
    local setting=$1 dir confirm main before name x y w h got r bg ink
    shift
    XV_GAME_ENV=(QT_DEBUG_PLUGINS=1 "$@")

    # The main window, in a folder with records: no question.
    dir=$(xv_play_dir)
    xv_write_records "$dir"
    xv_launch "$dir"
    xv_wait_window "Velmora v1.0"
    main=$XV_WINDOW
    xv_settled_shot "$main" "$XV_TMP/$setting-main.png"

    # The records panel, shown with H.
    before=$(xv_area_digest "$main" 150 158 197 181)
    xv_key "$main" h
    xv_wait_area_change "$main" 150 158 197 181 "$before" "$setting: the records panel after H"
    xv_settled_shot "$main" "$XV_TMP/$setting-panel.png"

    : >"$XV_TMP/$setting.txt"
    for entry in "${texts[@]}"; do
        read -r name x y w h <<<"$entry"
        if [ "$name" = Memo2 ]; then got=$XV_TMP/$setting-panel.png; else got=$XV_TMP/$setting-main.png; fi
        read -r r bg ink < <(contrast "$got" "$x" "$y" "$w" "$h")
        ratio[$name]=$r
        echo "$setting $name ${r}:1 (text $ink on $bg)" | tee -a "$XV_TMP/$setting.txt" >&2
    done
    # The figures are printed first, so that a failure shows them too.
    xv_assert_pixels "$XV_TMP/$setting-main.png" "$face" "$setting: background of the main window" "${spots[@]}"
    xv_end_game

    # The start-up question, in a folder without records.
    dir=$(xv_play_dir)
    xv_launch "$dir"
    xv_wait_window "Confirm"
    confirm=$XV_WINDOW
    xv_settled_shot "$confirm" "$XV_TMP/$setting-confirm.png"
    read -r w h <<<"$(xv_image_size "$XV_TMP/$setting-confirm.png")"
    xv_assert_pixels "$XV_TMP/$setting-confirm.png" "$face" "$setting: background of the start-up question" \
        2,2 "$((w - 3)),2" "2,$((h - 3))"
    # What was asked for took effect: the style or the platform theme was loaded.
    case "$setting" in
        Adwaita-Dark) grep -q 'styles/adwaita\.so" loaded library' "$XV_GAME_LOG" ||
            xv_fail "$setting: the game did not load the Adwaita style" ;;
        gtk3-dark) grep -q 'platformthemes/libqgtk3\.so" loaded library' "$XV_GAME_LOG" ||
            xv_fail "$setting: the game did not load the GTK platform theme" ;;
    esac
    # The buttons in a default desktop's order, whatever the theme's (GTK puts No first): the
    # left one, clicked, is Yes, which makes players.dat; No would bring the plain box.
    xv_click "$confirm" $((w - 141)) $((h - 26))
    xv_wait_until "$XV_WAIT" "$setting: an answer to the click on the start-up question's left button" \
        answered "$dir"
    [ "$ANSWER" = Yes ] || xv_fail "$setting: the start-up question's left button is No, not Yes"
    xv_end_game
}

# True once the start-up question is answered in DIR: ANSWER is Yes when players.dat was made,
# No when the plain box came instead.
answered() {
    ANSWER=""
    [ -e "$1/players.dat" ] && ANSWER=Yes
    [ -n "$ANSWER" ] || ! xdotool search --onlyvisible --name '^Velmora$' >/dev/null 2>&1 || ANSWER=No
    [ -n "$ANSWER" ]
}

measure light
for name in "${!ratio[@]}"; do light[$name]=${ratio[$name]}; done
summary=()
for setting in Adwaita-Dark gtk3-dark; do
    if [ "$setting" = Adwaita-Dark ]; then
        measure "$setting" QT_STYLE_OVERRIDE=Adwaita-Dark
    else
        measure "$setting" QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
    fi
    for entry in "${texts[@]}"; do
        read -r name _ <<<"$entry"
        awk -v a="${ratio[$name]}" -v b="${light[$name]}" 'BEGIN { exit !(a + 0 >= b + 0) }' ||
            xv_fail "$setting: $name has a contrast of ${ratio[$name]}:1, below the light theme's ${light[$name]}:1 ($(grep " $name " "$XV_TMP/$setting.txt"))"
        summary+=("$setting $name ${ratio[$name]}")
    done
done

xv_pass "backgrounds $face under Adwaita-Dark and GTK's dark Adwaita; contrast at least the light theme's (Label11 ${light[Label11]}, Label2 ${light[Label2]}, Label12 ${light[Label12]}, Memo2 ${light[Memo2]}): ${summary[*]}"
