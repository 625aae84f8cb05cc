#!/usr/bin/env bash
# Renders the windows to PNG, at 96 dpi and at twice that, without a
# desktop:
#   scripts/screenshots.sh [BUILD_FOLDER]
# Builds the program into BUILD_FOLDER (build/ unless given) when needed and
# writes mainwindow.png, setupwindow.png, meetwindow.png (counted from UTC),
# meetwindow-bmt.png (from Biel Mean Time), reminderdialog.png and
# meetwindow-reminder.png (its reminder being set, and set),
# mainwindow-zonenote.png and setupwindow-zonenote.png (the computer on UTC
# with Berlin chosen: the window's tooltip, the note beside the city),
# meetwindow-planning.png (five cities and their day lines),
# mainwindow-menu.png and tray-menu.png (the main window's context menu and
# the tray's menu, the window's actions in one order) and their @2x
# pairs into BUILD_FOLDER/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

folder=${1:-build}
ensure_packages "${build_packages[@]}"
build_program "$folder"

renderer="$folder/tools/tempelo-screenshots"
output="$folder/screenshots"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$output"

# The offscreen platform draws at 96 dpi; QT_FONT_DPI keeps the fonts at
# that size whatever the machine reports, and QT_SCALE_FACTOR doubles every
# pixel for the high-resolution pair. Its screen of 800 by 600 pixels would
# squeeze the Meet window at twice the size; a larger one holds it whole.
cat >"$scratch/screen.json" <<'EOF'
{"screens": [{"name": "screenshots", "x": 0, "y": 0, "width": 2400, "height": 1800,
              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}
EOF
render() {
    local suffix=$1
    shift
    env QT_QPA_PLATFORM="offscreen:configfile=$scratch/screen.json" QT_FONT_DPI=96 "$@" \
        "$renderer" "$scratch/$suffix"
    for window in mainwindow setupwindow meetwindow meetwindow-bmt reminderdialog \
        meetwindow-reminder mainwindow-zonenote setupwindow-zonenote meetwindow-planning \
        mainwindow-menu tray-menu; do
        mv "$scratch/$suffix/$window.png" "$output/$window$suffix.png"
    done
}
render "" QT_SCALE_FACTOR=1
render "@2x" QT_SCALE_FACTOR=2
echo "$0: pictures in $output:"
ls -1 "$output"
