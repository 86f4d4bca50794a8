#!/usr/bin/env bash
# Configures the source tree afresh in three ways and checks what the build and its package get:
# as it is (both parts of the desktop layer, the package bound to this Qt's private ABI), with the
# Wayland part's private Qt header missing (a configure error naming the package, not a game
# without it), and with the Wayland part switched off on purpose (no private ABI in the package).
# Run by CTest as: bash tests/dist/test_configure.sh /path/to/build
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ $# -eq 1 ] || fail "usage: $0 /path/to/build"
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
for tool in cmake dpkg-query; do
    command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is not installed (scripts/setup installs it)"
done
tmp=$(mktemp -d "${TMPDIR:-/tmp}/velmora-configure.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# configure NAME ARGS...: a fresh configure of the tree in $tmp/NAME (no tests: only the game's
# part of the tree); its exit code in rc, its output in $tmp/NAME.log.
configure() {
    local name=$1
    shift
    rc=0
    cmake -S "$src" -B "$tmp/$name" -G Ninja -DBUILD_TESTING=OFF "$@" >"$tmp/$name.log" 2>&1 || rc=$?
}
depends() { sed -n 's/^set(CPACK_DEBIAN_PACKAGE_DEPENDS "\(.*\)")$/\1/p' "$tmp/$1/CPackConfig.cmake"; }
defines() { grep -ho -- '-DVELMORA_HAVE_[A-Z]*' "$tmp/$1/build.ninja" | sort -u | xargs; }

# The virtual package for Qt's private ABI that the package of the linked libQt6Core provides.
core=$(dpkg-query -S '*/libQt6Core.so.6' 2>/dev/null | sed -n '1s/^\([^:,]*\).*/\1/p')
[ -n "$core" ] || fail "no package holds libQt6Core.so.6"
abi=$(dpkg-query -W -f='${Provides}' "$core" | tr ',' '\n' | sed -n 's/^ *\([a-z0-9.+-]*-abi (= [^)]*)\).*/\1/p')
[ -n "$abi" ] || fail "$core provides no virtual package for Qt's private ABI"

# As it is: both parts, the private header found on this Qt (plain folders on Qt 6.4, generator
# expressions on Qt 6.8), and the package bound to this Qt.
configure whole
[ "$rc" -eq 0 ] || fail "the configure failed: $(tail -n 15 "$tmp/whole.log")"
[ "$(defines whole)" = "-DVELMORA_HAVE_WAYLAND -DVELMORA_HAVE_XCB" ] ||
    fail "the build has '$(defines whole)', expected both desktop parts"
[[ ", $(depends whole)," == *", $abi,"* ]] ||
    fail "the package's Depends '$(depends whole)' lacks $abi (from $core)"

# The private header missing (its check's answer given as "not found"): an error that names
# the header, its package and the switch, and no build folder to build.
configure noheader -DVELMORA_HAVE_QPA_NATIVE_INTERFACE=0
[ "$rc" -ne 0 ] || fail "the configure passed without Qt's private header"
for text in qpa/qplatformnativeinterface.h qt6-base-private-dev scripts/setup -DVELMORA_WAYLAND=OFF; do
    tr -s ' \n' ' ' <"$tmp/noheader.log" | grep -qF -- "$text" ||
        fail "the configure error does not name $text: $(tail -n 15 "$tmp/noheader.log")"
done
[ ! -f "$tmp/noheader/build.ninja" ] || fail "the failed configure left a build to run"

# Switched off on purpose: it configures, without the part and without the private ABI.
configure nowayland -DVELMORA_WAYLAND=OFF -DVELMORA_HAVE_QPA_NATIVE_INTERFACE=0
[ "$rc" -eq 0 ] || fail "the configure with -DVELMORA_WAYLAND=OFF failed: $(tail -n 15 "$tmp/nowayland.log")"
[ "$(defines nowayland)" = "-DVELMORA_HAVE_XCB" ] ||
    fail "the build with -DVELMORA_WAYLAND=OFF has '$(defines nowayland)'"
[[ ", $(depends nowayland)," != *"-abi "* ]] ||
    fail "the package without the Wayland part still depends on Qt's private ABI: $(depends nowayland)"
grep -q 'Wayland part of the desktop layer.*off' "$tmp/nowayland.log" ||
    fail "the configure with -DVELMORA_WAYLAND=OFF does not say the part is off"

echo "PASS: configured whole (Wayland and X11 parts, Depends $abi), without Qt's private header (an error naming qt6-base-private-dev), and with -DVELMORA_WAYLAND=OFF (no private ABI)"
