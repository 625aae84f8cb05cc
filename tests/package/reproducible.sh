#!/usr/bin/env bash
# Builds the program and its Debian package twice, from two copies of the
# source in two folders of different names, with SOURCE_DATE_EPOCH set from
# the change log as Debian's builders set it, and checks that the two
# packages are the same, byte for byte. On a difference it shows which
# archive members and which files in them differ.
#   reproducible.sh SOURCE_FOLDER CMAKE CPACK [BUILD_TYPE]
# Exit status 0 when the two are the same, 1 otherwise, and 77 (skipped) on
# a machine without dpkg, where no Debian package can be built.
set -euo pipefail

source=$1
cmake=$2
cpack=$3
build_type=${4:-RelWithDebInfo}

# shellcheck source-path=SCRIPTDIR source=requiredpkg.sh
source "$(dirname "$0")/requiredpkg.sh"
require_dpkg_tools dpkg-deb dpkg-parsechangelog

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$source/packaging/changelog" -S Timestamp)
export SOURCE_DATE_EPOCH
echo "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH"))"

# The files a fresh clone would have, with the changes not yet committed.
copy_source() {
    mkdir -p "$1"
    if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$source" && git ls-files -z --cached --others --exclude-standard |
            tar --null --files-from=- --ignore-failed-read -cf -) | tar -xf - -C "$1"
    else
        (cd "$source" && tar --exclude='./build*' -cf - .) | tar -xf - -C "$1"
    fi
}

# Only what the package holds is built: the programs, their icons and the
# compressed documents.
build_package() {
    local folder=$1
    copy_source "$folder/src"
    # shellcheck disable=SC2015 # the block runs when any of the steps fails
    "$cmake" -S "$folder/src" -B "$folder/build" -DCMAKE_BUILD_TYPE="$build_type" \
        -DBUILD_TESTING=OFF >"$folder/log" 2>&1 &&
        "$cmake" --build "$folder/build" --parallel "$(nproc)" \
            --target tempelo tempelo-desktop tempelo-icons tempelo-docs >>"$folder/log" 2>&1 &&
        (cd "$folder/build" && "$cpack" -G DEB -B "$folder/out") >>"$folder/log" 2>&1 || {
        cat "$folder/log" >&2
        echo "FAILED: building the package in $folder" >&2
        exit 1
    }
    ls "$folder"/out/*.deb
}

first=$(build_package "$scratch/first")
second=$(build_package "$scratch/second-build")
sha256sum "$first" "$second"
if cmp -s "$first" "$second"; then
    echo "ok: the two packages are the same, byte for byte"
    exit 0
fi

echo "FAILED: the two packages differ" >&2
for side in first second; do
    mkdir -p "$scratch/$side-ar" "$scratch/$side-data" "$scratch/$side-control"
    package=$([ "$side" = first ] && echo "$first" || echo "$second")
    (cd "$scratch/$side-ar" && ar x "$package")
    ar tv "$package" >"$scratch/$side-members"
    dpkg-deb -x "$package" "$scratch/$side-data"
    dpkg-deb -e "$package" "$scratch/$side-control"
    tar -tvf "$scratch/$side-ar"/data.tar.* --full-time >"$scratch/$side-listing"
done
echo "archive members (name, size, date):" >&2
diff "$scratch/first-members" "$scratch/second-members" >&2 || true
for member in $(cd "$scratch/first-ar" && ls); do
    cmp -s "$scratch/first-ar/$member" "$scratch/second-ar/$member" ||
        echo "differs: member $member" >&2
done
echo "data listing (modes, owners, sizes, dates, order):" >&2
diff "$scratch/first-listing" "$scratch/second-listing" >&2 || true
diff -r "$scratch/first-control" "$scratch/second-control" >&2 || true
diff -rq "$scratch/first-data" "$scratch/second-data" >&2 || true
program=usr/bin/tempelo
for side in first second; do
    echo "$side build ID: $(readelf -n "$scratch/$side-data/$program" |
        awk '/Build ID/ { print $3 }')" >&2
done
echo "build folders named in the program:" >&2
grep -c -a -e "$scratch" "$scratch/first-data/$program" "$scratch/second-data/$program" >&2 || true
exit 1
