# shellcheck shell=bash
# Sourced by the package tests: ends the test where the Debian tools it
# needs are missing, as a failure where apt-get could install them (the
# test script does) and as skipped (77) on a machine without dpkg at all.
#   require_dpkg_tools TOOL...
require_dpkg_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null && continue
        if command -v apt-get >/dev/null; then
            echo "missing $tool: install it with apt-get install dpkg-dev file (./test.sh does)" >&2
            exit 1
        fi
        echo "skipped: no dpkg on this machine, so no Debian package can be built"
        exit 77
    done
}
