#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tempelo.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "$0: no display to show the window on; without a desktop run: xvfb-run ./run.sh" >&2
    exit 1
fi

ensure_packages "${build_packages[@]}"
build_program build
exec build/app/tempelo "$@"
