#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks what a user
# gets from it: the program, its manual page, the menu entry, the icons,
# the software centres' description, the licence and change log, and
# dependencies read off the built program; and that lintian and AppStream's
# validator find nothing to say about it.
#   package.sh CPACK CPACK_CONFIG VERSION CMAKE BUILD_FOLDER DESKTOP_LIBDIR
# where DESKTOP_LIBDIR is the folder under the prefix that the build puts
# the window's library in.
# Exit status 0 when every check holds, 1 otherwise, and 77 (skipped) on a
# machine without dpkg, where no Debian package can be built.
set -euo pipefail

cpack=$1
config=$2
version=$3
cmake=$4
build=$5
desktop_library=$6/tempelo-desktop.so
titlebars_module=$6/tempelo-titlebars.so

# shellcheck source-path=SCRIPTDIR source=requiredpkg.sh
source "$(dirname "$0")/requiredpkg.sh"
require_dpkg_tools dpkg-deb dpkg-shlibdeps

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what" >&2
        failures=$((failures + 1))
    fi
}

"$cpack" --config "$config" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    echo "FAILED: cpack -G DEB" >&2
    exit 1
}
package="$scratch/out/tempelo_${version}_$(dpkg --print-architecture).deb"
check "cpack makes $(basename "$package")" test -f "$package"
[ -f "$package" ] || exit 1

field() { dpkg-deb -f "$package" "$1"; }
check "the package is called tempelo, version $version" \
    test "$(field Package) $(field Version)" = "tempelo $version"
check "it names a maintainer and describes itself" \
    test -n "$(field Maintainer)" -a -n "$(field Description)"
# The descriptions a user reads before installing name each of its faces.
for text in --tray --print --follow --at --until; do
    check "the package's description names $text" grep -qF -- "$text" <<<"$(field Description)"
done
# The control file's text as written: a quoted name whole, no list
# separator of CMake's in its place.
description=$(field Description)
echo "Description: $description"
check "the package's description quotes --city \"New York\" whole" \
    grep -qF -- '--city "New York" writes the date' <<<"$description"
check "the package's description holds no ';'" test "${description//;/}" = "$description"

# shlibdeps writes each library with the lowest version the program needs.
depends=$(field Depends)
echo "Depends: $depends"
depends_on() {
    local item
    while read -r item; do
        [[ $item == "$1 (>= "*")" ]] && return 0
    done <<<"${depends//, /$'\n'}"
    return 1
}
for library in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6; do
    check "it depends on $library, at a version" depends_on "$library"
done

contents=$(dpkg-deb -c "$package" | awk '{ print $1, $6 }')
entries=('-rwxr-xr-x ./usr/bin/tempelo'
         "-rw-r--r-- ./usr/$desktop_library"
         "-rw-r--r-- ./usr/$titlebars_module"
         '-rw-r--r-- ./usr/share/applications/org.brennaforge.tempelo.desktop'
         '-rw-r--r-- ./usr/share/bash-completion/completions/tempelo'
         '-rw-r--r-- ./usr/share/doc/tempelo/changelog.gz'
         '-rw-r--r-- ./usr/share/doc/tempelo/copyright'
         '-rw-r--r-- ./usr/share/gnome-shell/extensions/tempelo@brennaforge.org/extension.js'
         '-rw-r--r-- ./usr/share/gnome-shell/extensions/tempelo@brennaforge.org/metadata.json'
         '-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/tempelo.png'
         '-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/tempelo.png'
         '-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/tempelo.svg'
         '-rw-r--r-- ./usr/share/man/man1/tempelo.1.gz'
         '-rw-r--r-- ./usr/share/metainfo/org.brennaforge.tempelo.metainfo.xml')
for entry in "${entries[@]}"; do
    check "it holds $entry" grep -qxF -- "$entry" <<<"$contents"
done
check "it holds nothing else" \
    test "$(grep -c -- '^-' <<<"$contents")" -eq "${#entries[@]}"

dpkg-deb -x "$package" "$scratch/root"
usr="$scratch/root/usr"
check "bin/tempelo is stripped" \
    grep -q 'ELF.*executable.*, stripped' <<<"$(file -b "$usr/bin/tempelo")"
for library in "$desktop_library" "$titlebars_module"; do
    check "$library is stripped" \
        grep -q 'ELF.*shared object.*, stripped' <<<"$(file -b "$usr/$library")"
done
# tempelo answers on the terminal with the toolkit's core alone; the
# window's libraries are tempelo-desktop.so's, which it opens only for a
# window or the tray.
needed=$(readelf -d "$usr/bin/tempelo" | awk '/(NEEDED)/ { print $5 }')
echo "tempelo needs: ${needed//$'\n'/ }"
core_alone() {
    grep -q '^\[libQt6Core\.so' <<<"$needed" &&
        ! grep -qE '^\[libQt6(Widgets|Gui|DBus)\.' <<<"$needed"
}
check "tempelo needs Qt's core and none of its window, drawing or bus libraries" core_alone
# On X nothing loads libwayland-client: only tempelo-titlebars.so needs it,
# which tempelo-desktop.so opens where the toolkit will try Wayland.
desktop_needs=$(readelf -d "$usr/$desktop_library" | awk '/(NEEDED)/ { print $5 }')
echo "$(basename "$desktop_library") needs: ${desktop_needs//$'\n'/ }"
check "$desktop_library does not need libwayland-client" \
    test -z "$(grep -F '[libwayland-client.' <<<"$desktop_needs")"
# The installed tempelo finds the installed tempelo-desktop.so: a window's start
# on the offscreen platform gets as far as the toolkit's leftovers.
mkdir -m 700 "$scratch/runtime"
started=$(XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" \
    "$usr/bin/tempelo" -platform offscreen leftover 2>&1 >/dev/null) && status=0 || status=$?
check "the installed tempelo opens the installed tempelo-desktop.so: $status $started" \
    test "$status $started" = "2 tempelo: unexpected argument 'leftover'. Try 'tempelo --help'."
desktop="$usr/share/applications/org.brennaforge.tempelo.desktop"
check "the menu entry is valid" desktop-file-validate "$desktop"
for key in 'Name=Tempelo' 'Exec=tempelo' 'Icon=tempelo' 'StartupWMClass=tempelo' \
           'Categories=Utility;Clock;' 'Actions=tray;meet;' 'Name=Meet in beats' \
           'Exec=tempelo --meet'; do
    check "the menu entry has $key" grep -qxF -- "$key" "$desktop"
done
for size in 16 32; do
    check "the ${size} pixel icon is a ${size} x ${size} PNG" \
        grep -q "^PNG image data, $size x $size," \
        <<<"$(file -b "$usr/share/icons/hicolor/${size}x${size}/apps/tempelo.png")"
done
# shellcheck disable=SC2016 # the inner shell expands its own $1
check "the bash completion completes the options" \
    bash -c 'source "$1" && complete -p tempelo | grep -q _tempelo' _ \
    "$usr/share/bash-completion/completions/tempelo"
extension="$usr/share/gnome-shell/extensions/tempelo@brennaforge.org"
check "the GNOME Shell extension's metadata names its folder and GNOME Shell 43" \
    python3 -c 'import json, sys; m = json.load(open(sys.argv[1] + "/metadata.json"))
sys.exit(not (m["uuid"] == "tempelo@brennaforge.org" and "43" in m["shell-version"]))' "$extension"
check "the GNOME Shell extension is the form of GNOME Shell 43 and 44" \
    grep -q '^function init()' "$extension/extension.js"
check "the package's description names GNOME's top bar" \
    grep -qF -- 'top bar' <<<"$(field Description)"
check "the scalable icon is an SVG" \
    grep -q '^SVG Scalable Vector Graphics image' \
    <<<"$(file -b "$usr/share/icons/hicolor/scalable/apps/tempelo.svg")"


# An install by hand puts the same files in place as the package.
DESTDIR="$scratch/installed" "$cmake" --install "$build" --prefix /usr \
    >/dev/null 2>"$scratch/install.log" || cat "$scratch/install.log" >&2
files_under() { (cd "$1" && find . -type f | sort); }
check "cmake --install installs what the package holds" \
    test "$(files_under "$scratch/installed")" = "$(files_under "$scratch/root")"

doc="$usr/share/doc/tempelo"
check "the copyright file is machine-readable and grants the MIT terms" \
    grep -qxF 'License: Expat' "$doc/copyright"
check "the copyright file has the licence's text" \
    grep -qF 'Permission is hereby granted, free of charge' "$doc/copyright"
# gzip's header: the flags (no name stored) and the four bytes of the date.
for compressed in "$doc/changelog.gz" "$usr/share/man/man1/tempelo.1.gz"; do
    check "$(basename "$compressed") holds no file name or date" \
        test "$(od -An -tx1 -j3 -N5 "$compressed" | tr -d ' ')" = 0000000000
done
gzip -dc "$doc/changelog.gz" >"$scratch/changelog"
check "the change log's latest entry is this version" \
    test "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version"
LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$usr/share/man/man1/tempelo.1.gz" \
    >/dev/null 2>"$scratch/man.log"
check "the manual page formats without a warning" test ! -s "$scratch/man.log"
manual=$(MANWIDTH=80 man -l "$usr/share/man/man1/tempelo.1.gz")
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT 'SEE ALSO'; do
    check "the manual page has $section" grep -qx -- "$section" <<<"$manual"
done
for text in --help --version --print --follow --city --format --json --basis --list-cities \
            Brennaforge.conf XDG_CONFIG_HOME TZ 'summer time' 'Biel Mean Time' waybar polybar \
            i3blocks tint2; do
    check "the manual page mentions $text" grep -qF -- "$text" <<<"$manual"
done
# Each option an entry of its own, its name at the left of the options'
# paragraphs, not run into the entry above it.
for option in --print --follow --at --until --city --format --json --basis --list-cities --tray \
    --meet; do
    check "the manual page has an entry for $option" grep -qE -- "^ {7}$option( |,|\$)" <<<"$manual"
done
metainfo="$usr/share/metainfo/org.brennaforge.tempelo.metainfo.xml"
check "the AppStream data launches the menu entry" \
    grep -qF '<launchable type="desktop-id">org.brennaforge.tempelo.desktop</launchable>' "$metainfo"
for text in tray 'status bars' meeting "GNOME's top bar"; do
    check "the AppStream data tells of the $text" grep -qF -- "$text" "$metainfo"
done
check "the AppStream data has a release entry for $version" \
    grep -qF "<release version=\"$version\"" "$metainfo"

# Both tools say more when they have something to say; their whole
# answer is shown, and anything but a plain pass fails.
if command -v appstreamcli >/dev/null; then
    validation=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || true
    echo "$validation"
    check "AppStream's validator passes the metadata without a remark" \
        test "$validation" = "✔ Validation was successful."
else
    echo "FAILED: appstreamcli is missing: install it with apt-get install appstream (./test.sh does)" >&2
    failures=$((failures + 1))
fi
if command -v lintian >/dev/null; then
    # lintian reports tags on its standard output and notes about itself,
    # such as running as root, on its standard error.
    tags=$(lintian --pedantic --display-info "$package" 2>"$scratch/lintian.log") || true
    echo "lintian: ${tags:-no tags}"
    # shellcheck disable=SC2016 # the inner shells expand their own $1
    check "lintian reports no error or warning" bash -c '! grep -q "^[EW]: " <<<"$1"' _ "$tags"
    # shellcheck disable=SC2016
    check "lintian ran to the end" bash -c '! grep -qv "root privileges" "$1"' _ "$scratch/lintian.log"
else
    echo "FAILED: lintian is missing: install it with apt-get install lintian (./test.sh does)" >&2
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
