#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: the programs in games/,
# the menu entry and metainfo (validated, warnings included), the icons at every hicolor size as
# 8-bit RGBA made from the SVG, the manual page, the Debian copyright and changelog; then runs the
# menu's launcher, called in every way a desktop or a player may, against a stand-in game.
# Run by CTest as: bash tests/dist/test_validate.sh /path/to/build
set -euo pipefail

id=io.velmora.Velmora
# The hicolor sizes desktops ask for (GNOME's and KDE's panels, menus and software centres).
sizes=(16 22 24 32 48 64 128 256 512)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ $# -eq 1 ] || fail "usage: $0 /path/to/build"
build=$1
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source-path=SCRIPTDIR source=appstream.sh
source "$src/tests/dist/appstream.sh"
[ -f "$build/cmake_install.cmake" ] || fail "'$build' is not a configured build folder"
[ -x "$build/velmora" ] || fail "no game at '$build/velmora' (build it first)"
for tool in desktop-file-validate appstreamcli identify cmake man gzip dpkg-parsechangelog rsvg-convert; do
    command -v "$tool" >/dev/null 2>&1 ||
        fail "'$tool' is not installed (scripts/setup test installs it)"
done
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache CMAKE_PROJECT_VERSION)
homepage=$(cache CMAKE_PROJECT_HOMEPAGE_URL)
[ -n "$version" ] || fail "the build's cache names no project version"
[ -n "$homepage" ] || fail "the build's cache names no project home page"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/velmora-dist.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# ---- cmake --install puts everything in place.
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
    fail "cmake --install: $(tail -n 5 "$tmp/install.log")"

for prog in velmora velmora-launch; do
    [ -f "$prefix/games/$prog" ] || fail "games/$prog missing"
    [ -x "$prefix/games/$prog" ] || fail "games/$prog is not executable"
done
[ ! -e "$prefix/bin" ] || fail "programs installed in bin: $(ls "$prefix/bin")"
cmp -s "$build/velmora" "$prefix/games/velmora" || fail "games/velmora is not the game of this build"

# ---- The menu entry and the metainfo pass their validators, warnings included.
apps="$prefix/share/applications"
meta="$prefix/share/metainfo/$id.metainfo.xml"
[ -f "$apps/$id.desktop" ] || fail "share/applications/$id.desktop missing"
[ -f "$meta" ] || fail "share/metainfo/$id.metainfo.xml missing"
if ! desktop-file-validate "$apps/$id.desktop" >"$tmp/dfv.log" 2>&1 || [ -s "$tmp/dfv.log" ]; then
    fail "desktop-file-validate: $(cat "$tmp/dfv.log")"
fi
dist_validate_metainfo "$meta" "$tmp/asv.log" || fail "appstreamcli validate: $(cat "$tmp/asv.log")"

# What the entry names must exist: the program it runs and the icon it shows, at every size.
key() { sed -n "s/^$1=//p" "$apps/$id.desktop" | head -n1; }
exec_line=$(key Exec)
program=${exec_line%% *}
[ -x "$prefix/games/$program" ] || fail "the entry runs '$program', which is not installed in games"
[ "$(key TryExec)" = "" ] || [ -x "$prefix/games/$(key TryExec)" ] || fail "TryExec names a missing program"
icon=$(key Icon)
[ "$icon" = "$id" ] || fail "the entry's icon is '$icon', expected '$id'"

# Every size, 8-bit RGBA (PNG colour type 6), and the very PNG that scripts/icons makes from the
# SVG today, so a changed picture cannot ship with stale sizes.
hicolor="$prefix/share/icons/hicolor"
"$src/scripts/icons" "$tmp/icons" >"$tmp/icons.log" 2>&1 || fail "scripts/icons: $(cat "$tmp/icons.log")"
for n in "${sizes[@]}"; do
    png="$hicolor/${n}x${n}/apps/$icon.png"
    [ -f "$png" ] || fail "icon ${n}x${n}/apps/$icon.png missing"
    got=$(identify -format '%m %wx%h depth %[png:IHDR.bit-depth-orig] type %[png:IHDR.color-type-orig]' "$png") ||
        fail "cannot read icon $png"
    [ "$got" = "PNG ${n}x${n} depth 8 type 6" ] ||
        fail "icon in ${n}x${n}/apps is '$got', expected 'PNG ${n}x${n} depth 8 type 6' (8-bit RGBA)"
    cmp -s "$png" "$tmp/icons/velmora-$n.png" ||
        fail "icon ${n}x${n} differs from what scripts/icons makes of assets/velmora.svg: run scripts/icons"
done
svg="$hicolor/scalable/apps/$icon.svg"
[ -f "$svg" ] || fail "icon scalable/apps/$icon.svg missing"
grep -q '<svg' "$svg" || fail "scalable/apps/$icon.svg is not an SVG picture"
wanted=("scalable/apps/$id.svg")
for n in "${sizes[@]}"; do wanted+=("${n}x${n}/apps/$id.png"); done
extra=$(comm -13 <(printf '%s\n' "${wanted[@]}" | sort) <(cd "$hicolor" && find . -type f | sed 's|^\./||' | sort))
[ -z "$extra" ] || fail "unexpected files among the icons: $extra"
made=$(find "$tmp/icons" -type f -printf '%f\n' | sed -n 's/^velmora-\([0-9]*\)\.png$/\1/p' | sort -n | xargs)
[ "$made" = "${sizes[*]}" ] || fail "scripts/icons makes the sizes '$made', expected '${sizes[*]}'"

# The metainfo names this entry, this program, this version and home page, and the README's
# picture at its real size.
grep -q "<id>$id</id>" "$meta" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" ||
    fail "the metainfo does not launch $id.desktop"
grep -q '<binary>velmora</binary>' "$meta" || fail "the metainfo does not provide the velmora program"
grep -qF "<url type=\"homepage\">$homepage</url>" "$meta" || fail "the metainfo's home page is not $homepage"
latest=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$meta" | head -n1)
[ "$latest" = "$version" ] || fail "the metainfo's latest release is '$latest', the project's version '$version'"
release=$(sed -n "/<release version=\"$version\"/,/<\/release>/p" "$meta")
grep -q '<description>' <<<"$release" || fail "release $version has no notes in the metainfo"
image=$(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">\([^<]*\)</image>.*|\1x\2 \3|p' "$meta")
[ -n "$image" ] || fail "the metainfo has no source screenshot with its size"
shot_size=$(identify -format '%wx%h' "$src/docs/screenshot.png") || fail "cannot read docs/screenshot.png"
[ "${image%% *}" = "$shot_size" ] || fail "the screenshot is $shot_size, the metainfo says ${image%% *}"
[[ "${image#* }" == "${homepage%/}/docs/screenshot.png" ]] ||
    fail "the screenshot's address ${image#* } is not the README's picture on the home page"

# ---- The manual page: velmora(6), and velmora-launch(6) as a link to it; it renders without a
# warning and has the sections a player looks for.
man6="$prefix/share/man/man6"
[ -f "$man6/velmora.6.gz" ] || fail "share/man/man6/velmora.6.gz missing"
[ "$(readlink "$man6/velmora-launch.6.gz" || true)" = velmora.6.gz ] ||
    fail "share/man/man6/velmora-launch.6.gz is not a link to velmora.6.gz"
gzip -t "$man6/velmora.6.gz" || fail "velmora.6.gz is not a whole gzip file"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man6/velmora.6.gz" >"$tmp/man.txt" 2>"$tmp/man.log" ||
    fail "man cannot show velmora.6: $(cat "$tmp/man.log")"
[ ! -s "$tmp/man.log" ] || fail "velmora.6 renders with warnings: $(cat "$tmp/man.log")"
for section in NAME SYNOPSIS DESCRIPTION KEYS RECORDS FILES; do
    grep -qx "$section" "$tmp/man.txt" || fail "velmora.6 has no $section section"
done
grep -q 'players\.dat' "$tmp/man.txt" || fail "velmora.6 does not name players.dat"

# ---- Debian's copyright (machine-readable, with the licence of LICENSE) and changelog.
doc="$prefix/share/doc/velmora"
[ -f "$doc/copyright" ] || fail "share/doc/velmora/copyright missing"
head -n1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in Debian's machine-readable format"
grep -qx 'License: Expat' "$doc/copyright" || fail "the copyright file does not name the Expat (MIT) licence"
diff <(sed -n '/^Permission is hereby granted/,$p' "$src/LICENSE") \
    <(sed -n '/^ Permission is hereby granted/,$p' "$doc/copyright" | sed 's/^ //; s/^\.$//') >"$tmp/lic.diff" ||
    fail "the copyright file's licence text differs from LICENSE: $(head -n 5 "$tmp/lic.diff")"
[ -f "$doc/changelog.gz" ] || fail "share/doc/velmora/changelog.gz missing"
gzip -dc "$doc/changelog.gz" >"$tmp/changelog" || fail "changelog.gz is not a whole gzip file"
got=$(dpkg-parsechangelog -l "$tmp/changelog" -S Version 2>"$tmp/dpc.log") ||
    fail "dpkg-parsechangelog: $(cat "$tmp/dpc.log")"
[ "$got" = "$version" ] || fail "the changelog's latest version is '$got', the project's '$version'"

# ---- The launcher changes to the data folder and runs the velmora beside it with the same
# arguments, however it was called. A stand-in game prints where it runs and what it was given.
stage="$tmp/stage"
mkdir -p "$stage/games" "$tmp/homes" "$tmp/elsewhere/stage" "$tmp/links"
cp "$prefix/games/$program" "$stage/games/"
cat >"$stage/games/velmora" <<'GAME'
#!/bin/sh
printf '%s\n' "$(pwd)" "$@"
GAME
chmod +x "$stage/games/velmora"
ln -s "$stage/games/$program" "$tmp/links/absolute-link"
ln -s "../stage/games/$program" "$tmp/links/relative-link"
ln -s "$tmp/links/absolute-link" "$tmp/links/link-to-link"
# The launcher again below the folder the calls start from, for a relative call without "./",
# and a decoy for CDPATH: a folder of the same relative name that holds no game, where a
# `cd stage/games` would go (printing its name).
cp -r "$stage/games/." "$tmp/elsewhere/stage/games/"
mkdir -p "$tmp/decoy/stage/games"

n=0
# check_launch CASE XDG_DATA_HOME(or -) EXPECTED_FOLDER COMMAND...: runs the launcher from
# $tmp/elsewhere with a fresh home "home N dir" and the arguments -a "two words".
check_launch() {
    local how=$1 xdg=$2 want=$3 out
    shift 3
    n=$((n + 1))
    home="$tmp/homes/home $n dir"
    mkdir -p "$home"
    want=${want//@HOME@/$home}
    local env_args=(HOME="$home" PATH="$stage/games:/usr/bin:/bin" CDPATH="$tmp/decoy")
    [ "$xdg" = - ] || env_args+=(XDG_DATA_HOME="${xdg//@HOME@/$home}")
    out=$(cd "$tmp/elsewhere" && env -u XDG_DATA_HOME "${env_args[@]}" "$@" -a "two words" 2>"$tmp/launch.log") ||
        fail "the launcher $how failed: $(cat "$tmp/launch.log")"
    [ "$out" = "$(printf '%s\n' "$want" "-a" "two words")" ] ||
        fail "the launcher $how ran: $(echo "$out" | tr '\n' '|'), expected in $want with -a|two words"
    # The folders it makes are private, as XDG base directories must be.
    if [ "$xdg" = - ] && [ "$(stat -c %a "$want")" != 700 ]; then
        fail "the launcher $how made $want with mode $(stat -c %a "$want"), expected 700"
    fi
}
default='@HOME@/.local/share/velmora'
check_launch "called through PATH" - "$default" "$program"
check_launch "called by full path" - "$default" "$stage/games/$program"
check_launch "called by relative path" - "$default" "../stage/games/$program"
check_launch "called by relative path with CDPATH set" - "$default" "stage/games/$program"
check_launch "called through a symbolic link elsewhere" - "$default" "$tmp/links/absolute-link"
check_launch "called through a relative symbolic link" - "$default" "$tmp/links/relative-link"
check_launch "called through a link to a link" - "$default" "$tmp/links/link-to-link"
check_launch "with XDG_DATA_HOME set" "@HOME@/my data" "@HOME@/my data/velmora" "$program"
check_launch "with XDG_DATA_HOME relative (ignored)" "relative/data" "$default" "$program"
check_launch "with XDG_DATA_HOME empty (ignored)" "" "$default" "$program"

# An existing data folder is used as it is, its records untouched.
home="$tmp/homes/kept"
mkdir -p "$home/.local/share/velmora"
printf 'kept\r\n' >"$home/.local/share/velmora/players.dat"
printf 'old\r\n' >"$home/players.dat"
out=$(cd "$tmp/elsewhere" && env -u XDG_DATA_HOME HOME="$home" "$stage/games/$program") ||
    fail "the launcher failed with an existing data folder"
[ "$(head -n1 <<<"$out")" = "$home/.local/share/velmora" ] || fail "the launcher ran in $(head -n1 <<<"$out")"
[ "$(cat "$home/.local/share/velmora/players.dat")" = $'kept\r' ] || fail "the launcher changed the data folder's players.dat"

# The records of the menu's earlier home-folder games are copied in once; the home's file stays.
home="$tmp/homes/moved"
mkdir -p "$home"
printf 'best\r\n' >"$home/players.dat"
(cd "$tmp/elsewhere" && env -u XDG_DATA_HOME HOME="$home" "$stage/games/$program" >/dev/null) ||
    fail "the launcher failed with records in the home folder"
cmp -s "$home/players.dat" "$home/.local/share/velmora/players.dat" ||
    fail "the home folder's players.dat was not copied into the data folder"
[ "$(cat "$home/players.dat")" = $'best\r' ] || fail "the home folder's players.dat changed"
[ -z "$(find "$home/.local/share/velmora" -name '*.copy')" ] || fail "a partial copy was left behind"
# Only a regular file is copied: a FIFO in the home folder is left alone (reading it would hang).
home="$tmp/homes/fifo"
mkdir -p "$home"
mkfifo "$home/players.dat"
(cd "$tmp/elsewhere" && timeout 10 env -u XDG_DATA_HOME HOME="$home" "$stage/games/$program" >/dev/null) ||
    fail "the launcher failed (or hung) with a FIFO as the home folder's players.dat"
[ ! -e "$home/.local/share/velmora/players.dat" ] || fail "the launcher copied from a FIFO"

# Failures end the launcher with a message, before the game runs.
check_refusal() {
    local how=$1 out
    shift
    if out=$(cd "$tmp/elsewhere" && env -u HOME -u XDG_DATA_HOME "$@" "$stage/games/$program" 2>&1); then
        fail "the launcher ran the game $how: $out"
    fi
    [[ "$out" == velmora-launch:* ]] || fail "the launcher $how gave no message of its own: $out"
}
check_refusal "without a home or data folder"
check_refusal "with a relative home and no data folder" HOME=relative
touch "$tmp/a-file"
check_refusal "with a file where the data folder's parent must be" XDG_DATA_HOME="$tmp/a-file"
mkdir -p "$tmp/nogame"
cp "$stage/games/$program" "$tmp/nogame/"
if out=$(env HOME="$tmp/homes/nogame" "$tmp/nogame/$program" 2>&1); then
    fail "the launcher without a game beside it succeeded: $out"
fi
[[ "$out" == *"no game program at $tmp/nogame/velmora"* ]] || fail "the launcher without a game said: $out"

echo "PASS: installed games/, validators clean, ${#sizes[@]} RGBA icon sizes as scripts/icons makes them, manual page, copyright and changelog $version; launcher: $n ways to call it, existing and copied records, refusals"
