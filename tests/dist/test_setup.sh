#!/usr/bin/env bash
# Runs scripts/setup against a stand-in package system (apt-get, apt-cache, dpkg-query and id
# on PATH, answering from files) and checks what it installs and says: the choice among
# alternatives by what the archive has, a package wanted only where the archive has it, a
# package the archive lacks named alone before apt-get runs, apt-get's own error when it fails,
# and the forms of the command printed without root.
# Run by CTest as: bash tests/dist/test_setup.sh /path/to/build (the build is not used)
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/velmora-setup-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# The stand-ins. $tmp/archive/NAME: a package the archive has (its content: the candidate's
# Depends line); $tmp/installed: the installed packages, a line each; $tmp/calls: apt-get's
# calls; $tmp/uid: what id -u says; $tmp/install-fails: apt-get install fails.
stubs="$tmp/stubs"
mkdir -p "$stubs"
cat >"$stubs/id" <<'EOF'
#!/bin/sh
[ "$1" = -u ] && exec cat "$STUB/uid"
exec /usr/bin/id "$@"
EOF
cat >"$stubs/dpkg-query" <<'EOF'
#!/bin/sh
# dpkg-query -W -f='${Status}' NAME
for name; do :; done
grep -qxF "$name" "$STUB/installed" 2>/dev/null || exit 1
printf 'install ok installed'
EOF
cat >"$stubs/apt-cache" <<'EOF'
#!/bin/sh
cmd=$1
for name; do :; done
case "$cmd" in
    policy)
        echo "$name:"
        echo "  Installed: (none)"
        if [ -f "$STUB/archive/$name" ]; then echo "  Candidate: 1.0"; else echo "  Candidate: (none)"; fi
        ;;
    show)
        [ -f "$STUB/archive/$name" ] || { echo "E: No packages found" >&2; exit 100; }
        echo "Package: $name"
        cat "$STUB/archive/$name"
        ;;
esac
EOF
cat >"$stubs/apt-get" <<'EOF'
#!/bin/sh
echo "$*" >>"$STUB/calls"
case " $* " in
    *" update "*) exit 0 ;;
    *" install "*)
        if [ -f "$STUB/install-fails" ]; then
            echo "Reading package lists..."
            echo "E: Unable to correct problems, you have held broken packages." >&2
            exit 100
        fi
        for arg; do
            case "$arg" in -*|install) ;; *) echo "$arg" >>"$STUB/installed" ;; esac
        done
        ;;
esac
EOF
chmod +x "$stubs"/*

# setup_case NAME UID ARCHIVE INSTALLED WANTED...: a fresh stand-in system with the archive
# ARCHIVE (words NAME or NAME=DEPENDS) and the packages INSTALLED (words), then scripts/setup run
# as UID with WANTED as its packages; sets rc, out (its messages) and dir (the stand-ins' files).
# With FAILS set, apt-get install fails.
setup_case() {
    local name=$1 uid=$2 archive=() installed=() entry
    read -r -a archive <<<"$3"
    read -r -a installed <<<"$4"
    shift 4
    rm -rf "${tmp:?}/$name"
    mkdir -p "$tmp/$name/archive"
    for entry in ${archive[@]+"${archive[@]}"}; do
        if [[ "$entry" == *=* ]]; then
            echo "Depends: ${entry#*=}" | tr _ ' ' >"$tmp/$name/archive/${entry%%=*}"
        else
            : >"$tmp/$name/archive/$entry"
        fi
    done
    printf '%s\n' ${installed[@]+"${installed[@]}"} >"$tmp/$name/installed"
    echo "$uid" >"$tmp/$name/uid"
    : >"$tmp/$name/calls"
    [ -z "${FAILS:-}" ] || : >"$tmp/$name/install-fails"
    rc=0
    # shellcheck disable=SC2016 # the inner shell expands them
    out=$(env STUB="$tmp/$name" PATH="$stubs:/usr/bin:/bin" bash -c \
        'source "$1/scripts/setup"; shift; VELMORA_RUNTIME_PACKAGES=("$@"); velmora_setup run' \
        bash "$src" "$@" 2>&1) || rc=$?
    dir="$tmp/$name"
}
installs() { grep -E '(^| )install ' "$dir/calls" | sed 's/.*--no-install-recommends //' || true; }

# Alternatives: the first the archive has, unless it is a transitional package depending on a
# later one (Debian 13's fonts-liberation2). A row: what; the archive; installed; installed by it.
while IFS=';' read -r what archive installed expected; do
    setup_case alt 0 "$archive" "$installed" "fonts-liberation2|fonts-liberation"
    [ "$rc" -eq 0 ] || fail "$what: setup failed: $out"
    [ "$(installs)" = "$expected" ] || fail "$what: apt-get installed '$(installs)', expected '$expected'"
done <<'ROWS'
Debian 12: the first alternative is the real package;fonts-liberation2 fonts-liberation;build-essential;fonts-liberation2
Debian 13: the first is transitional, the second taken;fonts-liberation2=fonts-liberation_(>=_1:2.1.5-2~) fonts-liberation;build-essential;fonts-liberation
only the second in the archive;fonts-liberation;build-essential;fonts-liberation
the chosen one installed already: nothing to do;fonts-liberation2=fonts-liberation fonts-liberation;fonts-liberation;
ROWS
# (A Depends above has "_" for its spaces: the archive's list is split on spaces.)

# A package wanted only where the archive has it ("name?", Debian 13's kglobalacceld): installed
# where the archive has it, left out where it lacks it, with the others installed all the same.
setup_case optional 0 "cmake kglobalacceld" "" cmake "kglobalacceld?"
[ "$rc" -eq 0 ] || fail "setup failed with an optional package the archive has: $out"
[ "$(installs)" = "cmake kglobalacceld" ] || fail "the archive has the optional package: apt-get installed '$(installs)', expected 'cmake kglobalacceld'"
setup_case optional 0 "cmake" "" cmake "kglobalacceld?"
[ "$rc" -eq 0 ] || fail "setup failed over an optional package the archive lacks: $out"
[ "$(installs)" = "cmake" ] || fail "the archive lacks the optional package: apt-get installed '$(installs)', expected 'cmake'"

# A package the archive lacks: named alone, before apt-get installs anything.
setup_case lacking 0 "cmake ninja-build" "" cmake libclang-rt-14-dev ninja-build
[ "$rc" -ne 0 ] || fail "setup succeeded with a package the archive lacks"
grep -q 'have no package libclang-rt-14-dev; nothing installed' <<<"$out" ||
    fail "setup did not name the one package the archive lacks: $out"
! grep -q 'cmake' <<<"$out" || fail "setup named packages the archive has as lacking: $out"
[ -z "$(installs)" ] || fail "setup ran apt-get install with a package the archive lacks: $(installs)"

# apt-get install fails: its own error, not every package listed as missing.
FAILS=yes setup_case aptfails 0 "cmake ninja-build" "" cmake ninja-build
[ "$rc" -ne 0 ] || fail "setup succeeded where apt-get install failed"
grep -q 'apt-get install failed (exit 100)' <<<"$out" || fail "setup did not say apt-get install failed: $out"
grep -q 'E: Unable to correct problems' <<<"$out" || fail "setup did not show apt-get's error: $out"
! grep -q 'did not install' <<<"$out" || fail "setup listed the packages as not installed: $out"

# Without root: nothing run, the command printed as root, and with sudo where there is a sudo.
setup_case noroot 1000 cmake "" cmake
[ "$rc" -ne 0 ] || fail "setup without root succeeded with a package missing"
[ ! -s "$dir/calls" ] || fail "setup without root ran apt-get: $(cat "$dir/calls")"
grep -qxF "  apt-get update && apt-get install -y --no-install-recommends cmake" <<<"$out" ||
    fail "setup without root did not print the root form: $out"
if [ -x /usr/bin/sudo ] || [ -x /bin/sudo ]; then
    grep -qxF "  sudo apt-get update && sudo apt-get install -y --no-install-recommends cmake" <<<"$out" ||
        fail "setup without root, sudo installed, did not print the sudo form: $out"
else
    ! grep -q 'sudo' <<<"$out" || fail "setup without root printed a sudo form with no sudo installed: $out"
fi

echo "PASS: alternatives chosen by the archive (4 cases), optional packages by the archive (2 cases), a lacking package named alone, apt-get's own error, the root form without root"
