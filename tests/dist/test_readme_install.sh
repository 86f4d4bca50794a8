#!/usr/bin/env bash
# Follows the README's Installing section as a newcomer would: its commands, read from README.md
# itself and run as written in a clean copy of the source tree (a private home for "~", every
# install into a private root folder, apt-get's own dry run for the package).
# Then checks what each command says it makes ("# makes FILE", "# programs in FOLDER") and
# starts the installed game from each installed menu entry's Exec line under Xvfb. Also checks
# that scripts/setup installs what those commands call, and that a player without root is told
# to update the package lists before installing, with sudo where there is a sudo and as root.
# Run by CTest as: bash tests/dist/test_readme_install.sh /path/to/build
# shellcheck source-path=SCRIPTDIR
set -euo pipefail

id=io.velmora.Velmora
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
src=$(cd "$here/../.." && pwd)

# The real-window harness: Xvfb, the game's start and window, failures and clean-up.
# shellcheck source=../xvfb/lib.sh
source "$here/../xvfb/lib.sh"

[ $# -eq 1 ] || xv_fail "usage: $0 /path/to/build"
build=$1
[ -x "$build/velmora" ] || xv_fail "no game at '$build/velmora' (build it first)"
for tool in cmake cpack dpkg-deb apt-get setpriv tar; do
    command -v "$tool" >/dev/null 2>&1 || xv_fail "'$tool' is not installed (scripts/setup test installs it)"
done
xv_init "$build/velmora"
copy="$XV_TMP/velmora"
# The copy's build folder is large: it goes even when the test fails (the logs stay).
# shellcheck disable=SC2154 # rc is the trap's own
trap 'rc=$?; rm -rf "$copy/build" "${readable:-}"; (exit $rc); xv_cleanup' EXIT

# ---- scripts/setup: the programs the commands below call come from its packages for building
# and playing (or from Debian's essential ones), and without root it prints a command that
# reads the package lists first.
# shellcheck source=../../scripts/setup
source "$src/scripts/setup"
for tool in cmake cpack ninja file dpkg-shlibdeps gzip; do
    path=$(command -v "$tool") || xv_fail "'$tool' is not installed"
    # With /bin merged into /usr/bin, dpkg may know a program under either folder.
    pkg=$(dpkg-query -S "$(readlink -f "$path")" "/bin/$tool" "/usr/bin/$tool" 2>/dev/null |
        head -n1 | cut -d: -f1 || true)
    [ -n "$pkg" ] || xv_fail "no package owns $path"
    essential=$(dpkg-query -W -f='${Essential}' "$pkg" 2>/dev/null || true)
    [[ " ${VELMORA_RUNTIME_PACKAGES[*]} " == *" $pkg "* || "$essential" = yes ]] ||
        xv_fail "the README's commands call $tool (package $pkg), which 'scripts/setup' does not install"
done
# Without root: as uid 65534 when the test runs as root (as CI does), else as the developer
# running it. That user may be unable to read the checkout (one below /root, say): the script
# runs from a copy in a folder anyone can read.
runner=()
[ "$(id -u)" -ne 0 ] || runner=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
readable=$(mktemp -d "${TMPDIR:-/tmp}/velmora-setup.XXXXXX")
chmod 755 "$readable"
mkdir -m 755 "$readable/scripts" "$readable/stubs"
install -m 644 "$src/scripts/setup" "$readable/scripts/setup"
# A sudo for the PATH that is never run: setup only looks whether there is one.
printf '#!/bin/sh\nexit 1\n' >"$readable/stubs/sudo"
chmod 755 "$readable/stubs/sudo"
# no_root_setup [PATH]: scripts/setup without root, with a package missing; its output.
no_root_setup() {
    local out
    # shellcheck disable=SC2016 # the inner shell expands them
    if out=$(env PATH="${1:-$PATH}" "${runner[@]}" bash -c \
        'source "$1/scripts/setup"; VELMORA_RUNTIME_PACKAGES+=(velmora-no-such-package); velmora_setup run' \
        bash "$readable" 2>&1); then
        xv_fail "scripts/setup without root succeeded with a package missing: $out"
    fi
    printf '%s\n' "$out"
}
root_line="  apt-get update && apt-get install -y --no-install-recommends velmora-no-such-package"
sudo_line="  sudo apt-get update && sudo apt-get install -y --no-install-recommends velmora-no-such-package"
out=$(no_root_setup "$readable/stubs:$PATH")
grep -qxF "$sudo_line" <<<"$out" || xv_fail "scripts/setup without root, sudo installed, did not print the sudo line: $out"
grep -qxF "$root_line" <<<"$out" || xv_fail "scripts/setup without root did not print the root line: $out"
out=$(no_root_setup)
grep -qxF "$root_line" <<<"$out" || xv_fail "scripts/setup without root did not print the root line: $out"
if ! "${runner[@]}" bash -c 'command -v sudo' >/dev/null 2>&1; then
    ! grep -qF "sudo " <<<"$out" || xv_fail "scripts/setup without root printed a sudo line where there is no sudo: $out"
fi
rm -rf "$readable"

# ---- A clean copy of the source tree: what git has (committed or not), no build folders.
mkdir -p "$copy"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$src" && git ls-files -z -co --exclude-standard) | (cd "$src" && tar --null -T - -cf -) |
        tar -xf - -C "$copy"
else
    tar -C "$src" --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . | tar -xf - -C "$copy"
fi
[ ! -e "$copy/build" ] || xv_fail "the copy of the source tree has a build folder"

# ---- A player who began with scripts/run: it builds the game alone and starts it; the build
# folder it leaves installs and packs (the README's commands below then build the rest in it).
XV_GAME="$copy/scripts/run"
mkdir -p "$XV_TMP/run-folder"
xv_launch "$XV_TMP/run-folder"
# The build comes first: allow it its time on a loaded machine.
xv_wait_window "Confirm" $((XV_WAIT * 10))
xv_end_game
[ ! -e "$copy/build/tests" ] || [ -z "$(find "$copy/build/tests" -maxdepth 1 -type f -perm -u+x)" ] ||
    xv_fail "scripts/run built the tests: $(find "$copy/build/tests" -maxdepth 1 -type f -perm -u+x -printf '%f ')"
cmake --install "$copy/build" --prefix "$XV_TMP/after-run" >"$XV_TMP/after-run.log" 2>&1 ||
    xv_fail "cmake --install after scripts/run failed: $(tail -n 5 "$XV_TMP/after-run.log")"
[ -f "$XV_TMP/after-run/share/man/man6/velmora.6.gz" ] || xv_fail "cmake --install after scripts/run installed no manual page"
(cd "$copy/build" && cpack -G DEB -B "$XV_TMP/after-run-deb") >"$XV_TMP/after-run-cpack.log" 2>&1 ||
    xv_fail "cpack after scripts/run failed: $(tail -n 5 "$XV_TMP/after-run-cpack.log")"
[ -f "$XV_TMP/after-run-deb/velmora_$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$copy/build/CMakeCache.txt")_$(dpkg --print-architecture).deb" ] ||
    xv_fail "cpack after scripts/run made no package: $(ls "$XV_TMP/after-run-deb")"

# ---- The commands: the indented lines of the README's Installing section, with their comments.
mapfile -t lines < <(awk '/^## / { inside = ($0 == "## Installing") } inside && /^    [^ ]/' "$src/README.md")
[ ${#lines[@]} -ge 3 ] || xv_fail "the README's Installing section has ${#lines[@]} commands"
home="$XV_TMP/home"
dest="$XV_TMP/root"
mkdir -p "$home" "$dest"
installs=() # "PREFIX FOLDER" for each "programs in FOLDER", PREFIX and FOLDER as installed
debs=()
n=0
for line in "${lines[@]}"; do
    n=$((n + 1))
    line=${line#    }
    command=$(sed 's/[[:space:]]\{2,\}#.*$//; s/[[:space:]]*$//' <<<"$line")
    comment=""
    if [[ "$line" == *"  #"* ]]; then
        comment=${line##*  #}
        comment=${comment# }
    fi
    run=$command
    sudo=""
    if [[ "$command" == "sudo "* ]]; then
        sudo=yes
        run=${command#sudo }
    fi
    # Nothing goes into the system: apt-get only simulates, and every install goes into the
    # private root (DESTDIR), which keeps the layout it would have.
    if [[ "$run" == "apt-get install "* ]]; then
        run="apt-get --simulate ${run#apt-get }"
    fi
    root=""
    if [[ "$run" == *"cmake --install "* ]]; then
        root=$dest
        prefix=$(sed -n 's/.*--prefix[= ]\([^ ]*\).*/\1/p' <<<"$run")
        prefix=${prefix/#\~/$home}
        [ -n "$sudo" ] || [[ "$prefix" == "$home"/* ]] ||
            xv_fail "'$command' writes to $prefix without sudo (only root may)"
    fi
    echo "README command $n: $command" >&2
    if ! (cd "$copy" && env HOME="$home" ${root:+DESTDIR="$root"} bash -euo pipefail -c "$run") \
        >"$XV_TMP/command-$n.log" 2>&1; then
        xv_fail "README command '$command' failed: $(tail -n 8 "$XV_TMP/command-$n.log")"
    fi
    if [[ "$run" == "apt-get --simulate install "* ]]; then
        grep -q '^Inst velmora ' "$XV_TMP/command-$n.log" ||
            xv_fail "'$command' would not install velmora: $(tail -n 5 "$XV_TMP/command-$n.log")"
    fi
    case "$comment" in
        "makes "*)
            file=${comment#makes }
            [ -f "$copy/$file" ] || xv_fail "'$command' did not make $file: $(find "$copy/build" -maxdepth 1 -name '*.deb' -printf '%f ')"
            debs+=("$copy/$file")
            ;;
        "programs in "*)
            folder=${comment#programs in }
            folder=${folder/#\~/$home}
            if [ -z "$root" ] || [ -z "$prefix" ]; then
                xv_fail "'$command' is no cmake --install with a --prefix"
            fi
            installs+=("$root$prefix $root$folder")
            ;;
    esac
done
[ ${#debs[@]} -ge 1 ] || xv_fail "no README command says it makes the .deb"
[ ${#installs[@]} -ge 2 ] || xv_fail "the README shows ${#installs[@]} installs from the build folder, expected 2"

# No command put programs into the folder it ran in (a relative -DCMAKE_INSTALL_BINDIR made
# absolute there).
for stray in "$copy/bin" "$copy/games" "$dest$copy/bin" "$dest$copy/games"; do
    [ ! -e "$stray" ] || xv_fail "an install put programs below the source folder, in ${stray#"$XV_TMP"/}: $(find "$stray" -type f -printf '%f ')"
done

# Checks one installed tree: PREFIX holds the menu entry, FOLDER the programs it runs.
check_tree() {
    local what=$1 prefix=$2 folder=$3 entry exec_line program prog
    for prog in velmora velmora-launch; do
        [ -x "$folder/$prog" ] || xv_fail "$what: no program $folder/$prog (found: $(find "$prefix" -name "$prog" -printf '%p '))"
    done
    entry="$prefix/share/applications/$id.desktop"
    [ -f "$entry" ] || xv_fail "$what: no menu entry $entry"
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    program=${exec_line%% *}
    [ -x "$folder/$program" ] || xv_fail "$what: the menu entry runs '$program', which is not in $folder"
    ENTRY_PROGRAM=$program
}

# Starts the game as a desktop runs the menu entry (its program found on PATH) for a player
# with a new home, answers the start-up question, and checks the running program and folder.
launch() {
    local what=$1 folder=$2 player exe cwd
    player=$(mktemp -d "$XV_TMP/player.XXXXXX")
    # shellcheck disable=SC2034 # xv_launch starts it
    XV_GAME=$ENTRY_PROGRAM
    HOME=$player PATH="$folder:/usr/bin:/bin" xv_launch "$XV_TMP"
    xv_wait_window "Confirm"
    xv_key "$XV_WINDOW" Return
    xv_wait_gone "$XV_WINDOW"
    xv_wait_window "Velmora v1.0"
    exe=$(readlink "/proc/$XV_GAME_PID/exe") || xv_fail "$what: the game is not running"
    cwd=$(readlink "/proc/$XV_GAME_PID/cwd") || xv_fail "$what: the game is not running"
    [ "$exe" = "$(readlink -f "$folder/velmora")" ] || xv_fail "$what: the running program is $exe, not $folder/velmora"
    [ "$cwd" = "$player/.local/share/velmora" ] || xv_fail "$what: the game plays in $cwd"
    [ -f "$cwd/players.dat" ] || xv_fail "$what: no players.dat after answering Yes"
    xv_end_game
}

unset XDG_DATA_HOME
summary=()
for entry in "${installs[@]}"; do
    read -r prefix folder <<<"$entry"
    check_tree "install to ${prefix#"$XV_TMP"/}" "$prefix" "$folder"
    launch "install to ${prefix#"$XV_TMP"/}" "$folder"
    summary+=("${folder#"$XV_TMP"/}")
done
for deb in "${debs[@]}"; do
    unpacked="$XV_TMP/deb.$(basename "$deb")"
    dpkg -x "$deb" "$unpacked"
    check_tree "package $(basename "$deb")" "$unpacked/usr" "$unpacked/usr/games"
    launch "package $(basename "$deb")" "$unpacked/usr/games"
    summary+=("$(basename "$deb"): usr/games")
done

xv_pass "scripts/run's build installed and packed; the README's ${#lines[@]} install commands ran in a clean copy; programs in ${summary[*]}; each menu entry started its game; scripts/setup covers the commands and prints the update line"
