#!/usr/bin/env bash
# Makes the Debian package of a build with CPack, checks its files and its control fields, unpacks
# it and starts the unpacked game under Xvfb: in a folder holding players.dat, then through its
# menu entry from another folder, which must start it in the home folder.
# Run by CTest as: bash tests/dist/test_deb.sh /path/to/build
set -euo pipefail

id=io.velmora.Velmora
sizes=(16 32 48 64 128 256)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The real-window harness: Xvfb, the game's start and window, failures and clean-up.
# shellcheck source=../xvfb/lib.sh
source "$here/../xvfb/lib.sh"

[ $# -eq 1 ] || xv_fail "usage: $0 /path/to/build"
build=$1
[ -f "$build/CPackConfig.cmake" ] || xv_fail "'$build' is not a configured build folder"
for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
    command -v "$tool" >/dev/null 2>&1 ||
        xv_fail "'$tool' is not installed (scripts/setup test installs it)"
done
xv_init "$build/velmora"

# ---- The package.
cpack -G DEB -B "$XV_TMP/out" --config "$build/CPackConfig.cmake" >"$XV_TMP/cpack.log" 2>&1 ||
    xv_fail "cpack: $(tail -n 10 "$XV_TMP/cpack.log")"
debs=("$XV_TMP"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || xv_fail "cpack made more than one .deb: ${debs[*]}"
[ -f "${debs[0]}" ] || xv_fail "cpack made no .deb: $(tail -n 5 "$XV_TMP/cpack.log")"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ "$(field Package)" = velmora ] || xv_fail "package name is '$(field Package)'"
[ "$(field Version)" = "$version" ] || xv_fail "package version '$(field Version)', project's '$version'"
[ "$(field Section)" = games ] || xv_fail "section is '$(field Section)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    xv_fail "architecture is '$(field Architecture)'"
[ "$(basename "$deb")" = "velmora_${version}_$(dpkg --print-architecture).deb" ] ||
    xv_fail "package file is named $(basename "$deb")"

# Depends must name the package of every Qt library the game links (libQt6Widgets.so.6 comes
# from libqt6widgets6), as dpkg-shlibdeps finds them.
depends=$(field Depends)
qtlibs=$(readelf -d "$build/velmora" | sed -n 's/.*Shared library: \[libQt6\([A-Za-z]*\)\.so\.6\].*/\1/p' | xargs)
[ -n "$qtlibs" ] || xv_fail "the game links no Qt 6 library?"
for lib in $qtlibs; do
    pkg="libqt6${lib,,}6"
    [[ ", $depends," == *", $pkg "* || ", $depends," == *", $pkg,"* ]] ||
        xv_fail "Depends lacks $pkg: $depends"
done
recommends=$(field Recommends)
for pkg in fonts-wine fonts-liberation2 fonts-ebgaramond; do
    [[ ", $recommends," == *", $pkg,"* ]] || xv_fail "Recommends lacks $pkg: $recommends"
done

dpkg-deb --contents "$deb" | awk '{print $6}' >"$XV_TMP/contents.txt"
wanted=(./usr/bin/velmora ./usr/bin/velmora-launch "./usr/share/applications/$id.desktop"
    "./usr/share/metainfo/$id.metainfo.xml" "./usr/share/icons/hicolor/scalable/apps/$id.svg"
    ./usr/share/doc/velmora/copyright)
for n in "${sizes[@]}"; do
    wanted+=("./usr/share/icons/hicolor/${n}x${n}/apps/$id.png")
done
for path in "${wanted[@]}"; do
    grep -qxF "$path" "$XV_TMP/contents.txt" || xv_fail "the package lacks $path"
done
outside=$(grep -v -e '^\./$' -e '^\./usr/' "$XV_TMP/contents.txt" || true)
[ -z "$outside" ] || xv_fail "the package has files outside /usr: $outside"

# ---- The unpacked game starts and shows its main window in a folder holding the default
# players.dat (no start-up question).
root="$XV_TMP/root"
dpkg -x "$deb" "$root"
game="$root/usr/bin/velmora"
[ -x "$game" ] || xv_fail "no executable usr/bin/velmora in the unpacked package"
play="$XV_TMP/home"
mkdir -p "$play" "$XV_TMP/elsewhere"
xv_write_records "$play"

# Checks that the game process runs the unpacked program in the play folder, then ends it.
check_and_stop() {
    local how=$1 exe cwd
    exe=$(readlink "/proc/$XV_GAME_PID/exe") || xv_fail "$how: the game is not running"
    cwd=$(readlink "/proc/$XV_GAME_PID/cwd") || xv_fail "$how: the game is not running"
    [ "$exe" = "$game" ] || xv_fail "$how: the running program is $exe, expected $game"
    [ "$cwd" = "$play" ] || xv_fail "$how: the game runs in $cwd, expected $play"
    kill "$XV_GAME_PID"
    wait "$XV_GAME_PID" 2>/dev/null || true
    XV_GAME_PID=""
}

XV_GAME=$game
xv_launch "$play"
xv_wait_window "Velmora v1.0"
check_and_stop "started in the play folder"

# ---- The menu entry, run from another folder with the play folder as home, starts the same
# game in the home folder: its main window shows at once, with no start-up question.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$id.desktop")
program=${exec_line%% *}
[[ "$program" != */* ]] || xv_fail "the entry runs '$program', not a program found on PATH"
XV_GAME="$root/usr/bin/$program"
[ -x "$XV_GAME" ] || xv_fail "the entry runs '$program', which the package lacks in /usr/bin"
HOME=$play PATH="$root/usr/bin:$PATH" xv_launch "$XV_TMP/elsewhere"
xv_wait_window "Velmora v1.0"
check_and_stop "started through the menu entry"

xv_pass "package $(basename "$deb"): files, Depends on Qt 6 ($qtlibs), Recommends fonts; unpacked game shows its window, also through the menu entry in the home folder"
