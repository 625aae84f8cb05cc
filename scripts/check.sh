#!/usr/bin/env bash
# The loop between edits: the sources' layout and lint, the build, and the
# unit tests, with nothing installed (./test.sh installs what is missing and
# runs the whole suite). Seconds on a tree already built.
#   scripts/check.sh [BUILD_FOLDER]      (build unless given; configured if new)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

folder=${1:-build}
require_tools "${lint_tools[@]}" cmake ctest
check_sources
build_program "$folder"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$folder" -L unit --output-on-failure \
    --parallel "$(nproc)"
