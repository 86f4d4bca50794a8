#!/usr/bin/env bash
# Validates the menu entry and the metainfo, installs the build into a temporary prefix and checks
# that every file lands where desktops look for it, and that the menu's launcher starts the game
# in the home folder. Run by CTest as: bash tests/dist/test_validate.sh /path/to/build
set -euo pipefail

id=io.velmora.Velmora
sizes=(16 32 48 64 128 256)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ $# -eq 1 ] || fail "usage: $0 /path/to/build"
build=$1
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
[ -f "$build/cmake_install.cmake" ] || fail "'$build' is not a configured build folder"
[ -x "$build/velmora" ] || fail "no game at '$build/velmora' (build it first)"
for tool in desktop-file-validate appstreamcli identify cmake; do
    command -v "$tool" >/dev/null 2>&1 ||
        fail "'$tool' is not installed (scripts/setup test installs it)"
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/velmora-dist.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# ---- The source files pass the validators, warnings included.
desktop="$src/assets/$id.desktop"
metainfo="$src/assets/$id.metainfo.xml"
if ! desktop-file-validate "$desktop" >"$tmp/dfv.log" 2>&1 || [ -s "$tmp/dfv.log" ]; then
    fail "desktop-file-validate: $(cat "$tmp/dfv.log")"
fi
appstreamcli validate --no-net --strict "$metainfo" >"$tmp/asv.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$tmp/asv.log")"

# ---- cmake --install puts everything in place.
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
    fail "cmake --install: $(tail -n 5 "$tmp/install.log")"

for prog in velmora velmora-launch; do
    [ -f "$prefix/bin/$prog" ] || fail "bin/$prog missing"
    [ -x "$prefix/bin/$prog" ] || fail "bin/$prog is not executable"
done
cmp -s "$build/velmora" "$prefix/bin/velmora" || fail "bin/velmora is not the game of this build"

apps="$prefix/share/applications"
[ -f "$apps/$id.desktop" ] || fail "share/applications/$id.desktop missing"
[ -f "$prefix/share/metainfo/$id.metainfo.xml" ] || fail "share/metainfo/$id.metainfo.xml missing"
[ -f "$prefix/share/doc/velmora/copyright" ] || fail "share/doc/velmora/copyright missing"
grep -q '^MIT License' "$prefix/share/doc/velmora/copyright" || fail "the copyright file is not the MIT licence"

# What the entry names must exist: the program it runs and the icon it shows, at every size.
key() { sed -n "s/^$1=//p" "$apps/$id.desktop" | head -n1; }
exec_line=$(key Exec)
program=${exec_line%% *}
[ -x "$prefix/bin/$program" ] || fail "the entry runs '$program', which is not installed in bin"
[ "$(key TryExec)" = "" ] || [ -x "$prefix/bin/$(key TryExec)" ] || fail "TryExec names a missing program"
icon=$(key Icon)
[ "$icon" = "$id" ] || fail "the entry's icon is '$icon', expected '$id'"
hicolor="$prefix/share/icons/hicolor"
for n in "${sizes[@]}"; do
    png="$hicolor/${n}x${n}/apps/$icon.png"
    [ -f "$png" ] || fail "icon ${n}x${n}/apps/$icon.png missing"
    got=$(identify -format '%m %wx%h' "$png") || fail "cannot read icon $png"
    [ "$got" = "PNG ${n}x${n}" ] || fail "icon in ${n}x${n}/apps is '$got', expected 'PNG ${n}x${n}'"
done
svg="$hicolor/scalable/apps/$icon.svg"
[ -f "$svg" ] || fail "icon scalable/apps/$icon.svg missing"
grep -q '<svg' "$svg" || fail "scalable/apps/$icon.svg is not an SVG picture"
wanted=("scalable/apps/$id.svg")
for n in "${sizes[@]}"; do wanted+=("${n}x${n}/apps/$id.png"); done
extra=$(comm -13 <(printf '%s\n' "${wanted[@]}" | sort) <(cd "$hicolor" && find . -type f | sed 's|^\./||' | sort))
[ -z "$extra" ] || fail "unexpected files among the icons: $extra"

# The metainfo names this entry and this program.
meta="$prefix/share/metainfo/$id.metainfo.xml"
grep -q "<id>$id</id>" "$meta" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" ||
    fail "the metainfo does not launch $id.desktop"
grep -q '<binary>velmora</binary>' "$meta" || fail "the metainfo does not provide the velmora program"

# ---- The launcher changes to the home folder and runs the velmora beside it with the same
# arguments, however it was called. A stand-in game prints where it runs and what it was given.
stage="$tmp/stage"
mkdir -p "$stage/bin" "$tmp/homes/home dir" "$tmp/elsewhere"
cp "$prefix/bin/$program" "$stage/bin/"
cat >"$stage/bin/velmora" <<'EOF'
#!/bin/sh
printf '%s\n' "$(pwd)" "$@"
EOF
chmod +x "$stage/bin/velmora"
expected=$(printf '%s\n' "$tmp/homes/home dir" "-a" "two words")
check_launch() {
    local how=$1 out
    shift
    out=$(cd "$tmp/elsewhere" && env HOME="$tmp/homes/home dir" PATH="$stage/bin:/usr/bin:/bin" "$@" -a "two words") ||
        fail "the launcher called $how failed"
    [ "$out" = "$expected" ] ||
        fail "the launcher called $how ran: $(echo "$out" | tr '\n' '|'), expected: $(echo "$expected" | tr '\n' '|')"
}
check_launch "through PATH" "$program"
check_launch "by full path" "$stage/bin/$program"
check_launch "by relative path" "../stage/bin/$program"
if out=$(cd "$tmp/elsewhere" && env -u HOME "$stage/bin/$program" 2>&1); then
    fail "the launcher ran the game without a home folder: $out"
fi

echo "PASS: validators clean; installed game, launcher, entry, ${#sizes[@]} icon sizes + scalable, metainfo"
