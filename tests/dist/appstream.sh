# shellcheck shell=bash
# The metainfo's validation for the packaging tests, strict on every AppStream they meet.
# Sourced by tests/dist/test_*.sh.

# dist_validate_metainfo FILE LOG: appstreamcli validate --strict (every finding above pedantic
# fails it), offline (the URLs are checked for form, not fetched); the findings go to LOG.
# AppStream 1.0 deprecates <developer_name> for <developer>, which AppStream 0.16 (Debian 12)
# does not know yet: no one file passes both strictly. The metainfo has 1.0's form, and the one
# finding allowed is a validator's own word that it does not know that element; every other
# finding still fails.
dist_validate_metainfo() {
    local file=$1 log=$2 others
    appstreamcli validate --no-net --strict "$file" >"$log" 2>&1 && return 0
    grep -qE '^I: [^ ]+:[0-9]+: unknown-tag developer$' "$log" || return 1
    others=$(grep -E '^[EWI]: ' "$log" | grep -vE '^I: [^ ]+:[0-9]+: unknown-tag developer$' || true)
    [ -z "$others" ] || return 1
    echo "appstreamcli $(appstreamcli --version | sed -n 's/^AppStream version: //p') does not know <developer> yet (AppStream 1.0's form); nothing else found"
}
