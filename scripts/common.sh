# shellcheck shell=bash
# Shared by run.sh and test.sh: install what is missing, then configure and
# build into build/. Sourced, not run.

# Installs the Debian packages given that are not installed yet; as root
# with apt-get, otherwise through sudo. Packages already there are left
# alone, so a second run installs nothing.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "$0: these packages are missing and sudo is not available: ${missing[*]}" >&2
            return 1
        fi
        as_root=(sudo)
    fi
    echo "$0: installing ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# What building the program needs: the toolkit, the build tools, and the
# fonts the windows are drawn with (Liberation Sans answers for Arial).
# shellcheck disable=SC2034 # used by the scripts that source this one
build_packages=(qt6-base-dev cmake g++ make fonts-liberation)

# Configures build/ the first time and builds what is out of date.
build_program() {
    local folder=$1
    shift
    if [ ! -f "$folder/CMakeCache.txt" ]; then
        cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    fi
    cmake --build "$folder" --parallel "$(nproc)"
}
