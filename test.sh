#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

ensure_packages "${build_packages[@]}" xvfb xauth \
    python3 openbox xdotool x11-utils desktop-file-utils dpkg-dev file tzdata util-linux \
    lintian appstream man-db gzip \
    clang libclang-rt-14-dev clang-format-14 \
    dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0 weston qt6-wayland libfaketime \
    sway waybar grim polybar x11-apps fonts-dejavu-core shellcheck pyflakes3 tint2 trayer \
    libglib2.0-bin xfce4-panel xclip dunst gnome-shell nodejs calcurse python3-icalendar
# The layout and lint of the sources first, before anything is built.
check_sources
build_program build
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --parallel "$(nproc)"
# The same suite once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# then each fuzz target for 20 seconds.
scripts/sanitizers.sh
fuzz/run.sh 20
