#!/usr/bin/env bash
# Builds the program and its whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer into a folder of its own, and runs the suite
# there headless. Any report, a leak included, fails the run.
#   scripts/sanitizers.sh [BUILD_FOLDER]      (build-asan unless given)
# The Debian package tests are left out: they check what cpack makes of a
# build, and a sanitized build is never packaged.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

folder=${1:-build-asan}
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

ensure_packages "${build_packages[@]}"

# The build runs programs of its own (it draws the icons), so the options
# hold for the build as for the tests.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/leaks.supp:print_suppressions=0"

build_program "$folder" \
    -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
    -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" \
    -DCMAKE_MODULE_LINKER_FLAGS="$sanitize"

QT_QPA_PLATFORM=offscreen ctest --test-dir "$folder" --output-on-failure \
    --parallel "$(nproc)" --exclude-regex '^package(_reproducible)?$'
