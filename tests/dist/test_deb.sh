#!/usr/bin/env bash
# Makes the Debian package of a build with CPack, checks its control fields and files, runs lintian
# on it and the validators on its menu entry and metainfo, unpacks it and starts the unpacked game
# under Xvfb: in a folder holding players.dat, then through its menu entry's Exec line from another
# folder, which must start it in the player's data folder and create its records there.
# Run by CTest as: bash tests/dist/test_deb.sh /path/to/build
set -euo pipefail

id=io.velmora.Velmora
sizes=(16 22 24 32 48 64 128 256 512)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The real-window harness: Xvfb, the game's start and window, failures and clean-up.
# shellcheck source-path=SCRIPTDIR source=../xvfb/lib.sh
source "$here/../xvfb/lib.sh"
# shellcheck source-path=SCRIPTDIR source=appstream.sh
source "$here/appstream.sh"

[ $# -eq 1 ] || xv_fail "usage: $0 /path/to/build"
build=$1
[ -f "$build/CPackConfig.cmake" ] || xv_fail "'$build' is not a configured build folder"
for tool in cpack dpkg-deb dpkg-shlibdeps readelf lintian desktop-file-validate appstreamcli; do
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
homepage=$(sed -n 's/^CMAKE_PROJECT_HOMEPAGE_URL:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$(field Package)" = velmora ] || xv_fail "package name is '$(field Package)'"
[ "$(field Version)" = "$version" ] || xv_fail "package version '$(field Version)', project's '$version'"
[ "$(field Section)" = games ] || xv_fail "section is '$(field Section)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    xv_fail "architecture is '$(field Architecture)'"
[ "$(basename "$deb")" = "velmora_${version}_$(dpkg --print-architecture).deb" ] ||
    xv_fail "package file is named $(basename "$deb")"
[ -n "$homepage" ] || xv_fail "the build's cache names no project home page"
[ "$(field Homepage)" = "$homepage" ] || xv_fail "Homepage is '$(field Homepage)', the project's '$homepage'"

# Depends must name the package of every Qt library the game links (libQt6Widgets.so.6 comes
# from libqt6widgets6 on Debian 12, libqt6core6t64 holds libQt6Core.so.6 on Debian 13), as
# dpkg-shlibdeps finds them, and Qt's platform plugins (qt6-qpa-plugins, which libqt6gui6 only
# recommends).
depends=$(field Depends)
has_dep() { [[ ", $depends," == *", $1,"* || ", $depends," == *", $1 "* ]]; }
has_dep qt6-qpa-plugins || xv_fail "Depends lacks qt6-qpa-plugins: $depends"
qtlibs=$(readelf -d "$build/velmora" | sed -n 's/.*Shared library: \[\(libQt6[A-Za-z]*\.so\.6\)\].*/\1/p' | xargs)
[ -n "$qtlibs" ] || xv_fail "the game links no Qt 6 library?"
for lib in $qtlibs; do
    owner=$(dpkg-query -S "*/$lib" 2>/dev/null | sed -n '1s/^\([^:,]*\).*/\1/p')
    [ -n "$owner" ] || xv_fail "no package owns $lib"
    has_dep "$owner" || xv_fail "Depends lacks $owner (which holds $lib): $depends"
done
# With the Wayland part the game calls Qt's private QPA interface, whose layout only the very Qt
# it was built with keeps: the package depends on the virtual package for that version which the
# package of libQt6Core.so.6 provides.
if [ "$(sed -n 's/^VELMORA_WAYLAND:BOOL=//p' "$build/CMakeCache.txt")" = ON ]; then
    core=$(dpkg-query -S '*/libQt6Core.so.6' 2>/dev/null | sed -n '1s/^\([^:,]*\).*/\1/p')
    abi=$(dpkg-query -W -f='${Provides}' "$core" | tr ',' '\n' | sed -n 's/^ *\([a-z0-9.+-]*-abi (= [^)]*)\).*/\1/p')
    [ -n "$abi" ] || xv_fail "$core provides no virtual package for Qt's private ABI: $(dpkg-query -W -f='${Provides}' "$core")"
    has_dep "$abi" || xv_fail "Depends lacks $abi (Qt's private ABI, provided by $core): $depends"
fi
recommends=$(field Recommends)
for pkg in fonts-wine "fonts-liberation (>= 1:2) | fonts-liberation2" fonts-ebgaramond qt6-wayland; do
    [[ ", $recommends," == *", $pkg,"* ]] || xv_fail "Recommends lacks $pkg: $recommends"
done

# ---- apt can install it here: every dependency is a package this release's archive has (the
# package lists as scripts/setup left them). apt only simulates: nothing is installed.
apt-get install --simulate --no-install-recommends "$deb" >"$XV_TMP/apt.log" 2>&1 ||
    xv_fail "apt-get cannot install the package: $(grep -E '^(E:| )' "$XV_TMP/apt.log" | head -n 15)"
grep -q '^Inst velmora ' "$XV_TMP/apt.log" ||
    xv_fail "apt-get would not install velmora: $(tail -n 10 "$XV_TMP/apt.log")"

dpkg-deb --contents "$deb" | awk '{print $6}' >"$XV_TMP/contents.txt"
wanted=(./usr/games/velmora ./usr/games/velmora-launch "./usr/share/applications/$id.desktop"
    "./usr/share/metainfo/$id.metainfo.xml" "./usr/share/icons/hicolor/scalable/apps/$id.svg"
    ./usr/share/doc/velmora/copyright ./usr/share/doc/velmora/changelog.gz
    ./usr/share/man/man6/velmora.6.gz ./usr/share/man/man6/velmora-launch.6.gz)
for n in "${sizes[@]}"; do
    wanted+=("./usr/share/icons/hicolor/${n}x${n}/apps/$id.png")
done
for path in "${wanted[@]}"; do
    grep -qxF "$path" "$XV_TMP/contents.txt" || xv_fail "the package lacks $path"
done
outside=$(grep -v -e '^\./$' -e '^\./usr/' "$XV_TMP/contents.txt" || true)
[ -z "$outside" ] || xv_fail "the package has files outside /usr: $outside"
# A package in section games keeps its programs in /usr/games.
inbin=$(grep -e '^\./usr/bin/.' -e '^\./usr/sbin/.' "$XV_TMP/contents.txt" || true)
[ -z "$inbin" ] || xv_fail "the package has programs outside /usr/games: $inbin"

# ---- lintian finds nothing: no error, no warning (what it shows by default; its informational
# tags are printed for the log). Run as root (as CI does) it prints a note that is no finding.
lintian -I --fail-on error,warning --tag-display-limit 0 "$deb" >"$XV_TMP/lintian.log" 2>&1 ||
    xv_fail "lintian failed: $(cat "$XV_TMP/lintian.log")"
findings=$(grep -v -x -e 'I: .*' -e 'running with root privileges is not recommended!' "$XV_TMP/lintian.log" || true)
[ -z "$findings" ] || xv_fail "lintian: $findings"
sed -n 's/^I: /lintian (informational): /p' "$XV_TMP/lintian.log"

# ---- The unpacked menu entry and metainfo pass their validators, warnings included.
root="$XV_TMP/root"
dpkg -x "$deb" "$root"
entry="$root/usr/share/applications/$id.desktop"
if ! desktop-file-validate "$entry" >"$XV_TMP/dfv.log" 2>&1 || [ -s "$XV_TMP/dfv.log" ]; then
    xv_fail "desktop-file-validate: $(cat "$XV_TMP/dfv.log")"
fi
dist_validate_metainfo "$root/usr/share/metainfo/$id.metainfo.xml" "$XV_TMP/asv.log" ||
    xv_fail "appstreamcli validate: $(cat "$XV_TMP/asv.log")"

# ---- The unpacked game starts and shows its main window in a folder holding the default
# players.dat (no start-up question).
game="$root/usr/games/velmora"
[ -x "$game" ] || xv_fail "no executable usr/games/velmora in the unpacked package"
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

# ---- The menu entry's Exec line, run as a desktop runs it (the program found on PATH) from another
# folder by a player with no data folder yet: the game starts in $HOME/.local/share/velmora, which
# the launcher creates, asks its start-up question there, and Yes writes the records there.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$(wc -l <<<"$exec_line")" -eq 1 ] || xv_fail "the entry has $(wc -l <<<"$exec_line") Exec lines"
read -r -a words <<<"$exec_line"
program=${words[0]}
[[ "$program" != */* ]] || xv_fail "the entry runs '$program', not a program found on PATH"
[ -x "$root/usr/games/$program" ] || xv_fail "the entry runs '$program', which the package lacks in /usr/games"
for word in "${words[@]:1}"; do
    # Only the field codes a launcher replaces may follow; this game takes no files.
    [[ "$word" == %[fFuUick] ]] || xv_fail "the entry's Exec line passes '$word' to the game"
done
home="$XV_TMP/player"
mkdir -p "$home"
play="$home/.local/share/velmora"
XV_GAME=$program
unset XDG_DATA_HOME
HOME=$home PATH="$root/usr/games:$PATH" xv_launch "$XV_TMP/elsewhere"
xv_wait_window "Confirm"
confirm=$XV_WINDOW
[ -d "$play" ] || xv_fail "the launcher did not create $play"
xv_key "$confirm" Return
xv_wait_gone "$confirm"
xv_wait_window "Velmora v1.0"
[ -f "$play/players.dat" ] || xv_fail "no players.dat in $play after answering Yes"
assert_eq 201 "$(stat -c %s "$play/players.dat")" "size of the new players.dat in the data folder"
[ ! -e "$home/players.dat" ] || xv_fail "the menu's game wrote players.dat into the home folder"
check_and_stop "started through the menu entry"

xv_pass "package $(basename "$deb"): files in /usr/games, Depends on Qt 6 ($qtlibs)${abi:+, $abi} and its platform plugins, installable by apt, Recommends, Homepage; lintian clean; validators clean; unpacked game shows its window, and through the menu entry's Exec line plays in the new data folder"
