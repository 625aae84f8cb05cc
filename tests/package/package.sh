#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks what a user
# gets from it: the program, the menu entry, the icons, and dependencies
# read off the built program.
#   package.sh CPACK CPACK_CONFIG VERSION
# Exit status 0 when every check holds, 1 otherwise, and 77 (skipped) on a
# machine without dpkg, where no Debian package can be built.
set -euo pipefail

cpack=$1
config=$2
version=$3

if ! command -v dpkg-deb >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
    if command -v apt-get >/dev/null; then
        echo "missing dpkg-shlibdeps: install it with apt-get install dpkg-dev file (./test.sh does)" >&2
        exit 1
    fi
    echo "skipped: no dpkg on this machine, so no Debian package can be built"
    exit 77
fi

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

# shlibdeps writes each library with the lowest version the program needs.
depends=$(field Depends)
echo "Depends: $depends"
depends_on() {
    local item
    while read -r item; do
        [[ $item == "$1 (>= "*")" ]] && return 0
    done < <(sed 's/, /\n/g' <<<"$depends")
    return 1
}
for library in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6; do
    check "it depends on $library, at a version" depends_on "$library"
done

contents=$(dpkg-deb -c "$package" | awk '{ print $1, $6 }')
for entry in '-rwxr-xr-x ./usr/bin/tempelo' \
             '-rw-r--r-- ./usr/share/applications/tempelo.desktop' \
             '-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/tempelo.png' \
             '-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/tempelo.png' \
             '-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/tempelo.svg'; do
    check "it holds $entry" grep -qxF -- "$entry" <<<"$contents"
done
check "it holds nothing else" \
    test "$(grep -c -- '^-' <<<"$contents")" -eq 5

dpkg-deb -x "$package" "$scratch/root"
usr="$scratch/root/usr"
check "the program is stripped" \
    grep -q 'ELF.*executable.*, stripped' <<<"$(file -b "$usr/bin/tempelo")"
check "the menu entry is valid" \
    desktop-file-validate "$usr/share/applications/tempelo.desktop"
for key in 'Name=Tempelo' 'Exec=tempelo' 'Icon=tempelo' 'Categories=Utility;Clock;'; do
    check "the menu entry has $key" grep -qxF -- "$key" "$usr/share/applications/tempelo.desktop"
done
for size in 16 32; do
    check "the ${size} pixel icon is a ${size} x ${size} PNG" \
        grep -q "^PNG image data, $size x $size," \
        <<<"$(file -b "$usr/share/icons/hicolor/${size}x${size}/apps/tempelo.png")"
done
check "the scalable icon is an SVG" \
    grep -q '^SVG Scalable Vector Graphics image' \
    <<<"$(file -b "$usr/share/icons/hicolor/scalable/apps/tempelo.svg")"

[ "$failures" -eq 0 ]
