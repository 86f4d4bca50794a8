# shellcheck shell=bash
# Screenshots and pixels: grabs of a window, its pixels read many at a time, colours counted,
# and waits until a part of a window changes. Sourced by lib.sh.

XV_PIXELS=()

# Grabs the client area of a window into a PNG file.
xv_shot() {
    local id=$1 file=$2
    rm -f "$file" "$file.rgb"
    "$XV_IMPORT" -window "$id" "$file" 2>"$XV_TMP/import.log" ||
        xv_fail "cannot grab window $id: $(head -n1 "$XV_TMP/import.log")"
}

# One more grab for xv_settled_shot: true when it is the same picture as the last one, which is
# kept in FILE otherwise.
xv_shot_same() {
    local id=$1 file=$2
    xv_shot "$id" "$file.next.png"
    xv_rgb "$file.next.png"
    if cmp -s "$file.rgb" "$file.next.png.rgb"; then
        rm -f "$file.next.png" "$file.next.png.rgb"
        return 0
    fi
    mv "$file.next.png" "$file"
    mv "$file.next.png.rgb" "$file.rgb"
    return 1
}

# Grabs the window into FILE until two grabs in a row are the same picture (the window has
# finished painting).
xv_settled_shot() {
    local id=$1 file=$2
    xv_shot "$id" "$file"
    xv_rgb "$file"
    xv_wait_until "$XV_WAIT" "window $id to stop changing" xv_shot_same "$id" "$file"
}

# Prints "W H" of an image.
xv_image_size() {
    "$XV_CONVERT" "$1" -format '%w %h' info: || xv_fail "cannot read image '$1'"
}

# Makes FILE.rgb, the raw 8-bit RGB bytes of FILE (once per screenshot).
xv_rgb() {
    local file=$1
    [ -f "$file.rgb" ] && [ "$file.rgb" -nt "$file" ] && return 0
    "$XV_CONVERT" "$file" -depth 8 "rgb:$file.rgb" || xv_fail "cannot convert '$file' to RGB"
}

# Reads many pixels of one screenshot at once: xv_pixels FILE X,Y [X,Y...]
# Sets XV_PIXELS to "R,G,B" for each point in the order given ("outside" for a point off the image).
xv_pixels() {
    local file=$1 size list="$XV_TMP/points.txt"
    shift
    xv_rgb "$file"
    size=$(xv_image_size "$file")
    printf '%s\n' "$@" >"$list"
    mapfile -t XV_PIXELS < <(
        od -An -v -tu1 -w3 "$file.rgb" | awk -v size="$size" '
            BEGIN { split(size, s, " "); w = s[1]; h = s[2] }
            # First the points, one "X,Y" a line.
            FNR == NR {
                n++
                split($0, p, ",")
                if (p[1] !~ /^[0-9]+$/ || p[2] !~ /^[0-9]+$/ || p[1] + 0 >= w || p[2] + 0 >= h) next
                k = (p[2] + 0) * w + (p[1] + 0) + 1
                at[k] = at[k] " " n
                next
            }
            # Then the pixels, one "R G B" a line.
            (FNR in at) {
                m = split(at[FNR], idx, " ")
                for (j = 1; j <= m; j++) got[idx[j]] = $1 "," $2 "," $3
            }
            END { for (i = 1; i <= n; i++) print ((i in got) ? got[i] : "outside") }' "$list" -
    )
    [ ${#XV_PIXELS[@]} -eq $# ] || xv_fail "read ${#XV_PIXELS[@]} pixels of $# from '$file'"
}

# Reads one pixel the slow, simple way; prints "R,G,B" ("outside" for a point off the image).
# Handy to cross-check xv_pixels.
xv_pixel() {
    local file=$1 x=$2 y=$3 out w h
    read -r w h < <(xv_image_size "$file")
    if [ "$x" -ge "$w" ] || [ "$y" -ge "$h" ]; then
        echo outside
        return 0
    fi
    out=$("$XV_CONVERT" "$file" -crop "1x1+$x+$y" -depth 8 txt:- | tail -n1) ||
        xv_fail "cannot read pixel ($x, $y) of '$file'"
    # "0,0: (192,192,192)  #C0C0C0  srgb(192,192,192)"
    out=${out#*(}
    out=${out%%)*}
    echo "${out// /}"
}

# Checks that every listed point of a screenshot has one colour:
#   xv_assert_pixels FILE "R,G,B" "what they are" X,Y [X,Y...]
xv_assert_pixels() {
    local file=$1 want=$2 what=$3 i bad=0 first=""
    shift 3
    xv_pixels "$file" "$@"
    local pts=("$@")
    for ((i = 0; i < ${#pts[@]}; i++)); do
        if [ "${XV_PIXELS[i]}" != "$want" ]; then
            bad=$((bad + 1))
            [ -n "$first" ] || first="(${pts[i]}) is ${XV_PIXELS[i]}"
        fi
    done
    [ "$bad" -eq 0 ] || xv_fail "$what: $bad of ${#pts[@]} pixels are not $want; first: $first"
}

# Counts the pixels of one colour in a rectangle of a screenshot:
#   xv_count_colour FILE "R,G,B" X Y W H
xv_count_colour() {
    local file=$1 want=$2 x=$3 y=$4 w=$5 h=$6
    "$XV_CONVERT" "$file" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 rgb:- |
        od -An -v -tu1 -w3 | awk -v want="$want" '$1 "," $2 "," $3 == want { n++ } END { print n + 0 }'
}

# Prints a digest of a rectangle of a window's client area, to see it change.
xv_area_digest() {
    local id=$1 x=$2 y=$3 w=$4 h=$5 file="$XV_TMP/area.png"
    rm -f "$file"
    "$XV_IMPORT" -window "$id" -crop "${w}x${h}+${x}+${y}" +repage "$file" 2>"$XV_TMP/import.log" ||
        xv_fail "cannot grab window $id: $(head -n1 "$XV_TMP/import.log")"
    "$XV_CONVERT" "$file" -depth 8 rgb:- | md5sum | cut -d' ' -f1
}

# True when the rectangle no longer shows what the digest was.
xv_area_changed() {
    [ "$(xv_area_digest "$1" "$2" "$3" "$4" "$5")" != "$6" ]
}

# Waits until a rectangle of a window no longer shows what DIGEST (from xv_area_digest) was:
#   xv_wait_area_change ID X Y W H DIGEST "what should change"
xv_wait_area_change() {
    local id=$1 x=$2 y=$3 w=$4 h=$5 before=$6 what=$7
    xv_wait_until "$XV_WAIT" "a change: $what" xv_area_changed "$id" "$x" "$y" "$w" "$h" "$before"
}
