#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tempelo.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

ensure_packages "${build_packages[@]}"
build_program build
exec build/app/tempelo "$@"
