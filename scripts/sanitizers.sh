#!/usr/bin/env bash
# Builds the program and its whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/, and runs the suite there
# headless. Any report, a leak included, fails the run.
#   scripts/sanitizers.sh
# The flags and the sanitizers' options (scripts/leaks.supp among them) are
# the asan preset's in CMakePresets.json; the build runs programs of its own
# (it draws the icons), so the options hold for the build as for the tests.
# The Debian package tests are left out: they check what cpack makes of a
# build, and a sanitized build is never packaged.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

ensure_packages "${build_packages[@]}"
if [ ! -f build-asan/CMakeCache.txt ]; then
    cmake --preset asan
fi
cmake --build --preset asan --parallel "$(nproc)"
ctest --preset asan --parallel "$(nproc)"
