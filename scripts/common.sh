# shellcheck shell=bash
# Shared by run.sh, test.sh and scripts/check.sh: install what is missing,
# check the sources' layout and lint, then configure and build. Sourced,
# not run.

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

# What building the program needs: the toolkit, the build tools, the fonts
# the windows are drawn with (Liberation Sans answers for Arial), and for
# the question to a Wayland compositor libwayland-client's headers, the
# protocols' files and wayland-scanner, found through pkg-config.
# shellcheck disable=SC2034 # used by the scripts that source this one
build_packages=(qt6-base-dev libxcb1-dev cmake g++ make fonts-liberation
    libwayland-dev wayland-protocols libwayland-bin pkg-config)

# Configures build/ the first time and builds what is out of date.
build_program() {
    local folder=$1
    shift
    if [ ! -f "$folder/CMakeCache.txt" ]; then
        cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    fi
    cmake --build "$folder" --parallel "$(nproc)"
}

# What check_sources runs; scripts/check.sh installs nothing, so it asks
# for them by name first.
# shellcheck disable=SC2034 # used by the scripts that source this one
lint_tools=(clang-format-14 shellcheck pyflakes3)

# Fails with one line naming the commands given that are not on PATH.
require_tools() {
    local missing=()
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "$0: missing ${missing[*]} (./test.sh installs them)" >&2
    return 1
}

# The code is committed as the repository's .clang-format lays it out: a
# file it would change fails, before anything is built. The shell scripts
# pass shellcheck, following what they source from the top folder, and the
# Python files pass pyflakes: no name unused, none undefined. Run from the
# top folder; build folders are left out.
check_sources() {
    find app core ui tray notify terminal tests tools fuzz bench packaging \
        \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 |
        sort -z | xargs -0 clang-format-14 --dry-run -Werror
    find . -path './build*' -prune -o -path ./.git -prune -o -type f \
        \( -name '*.sh' -o -path ./.ci/run \) -print0 | sort -z | xargs -0 shellcheck -x
    find . -path './build*' -prune -o -path ./.git -prune -o -type f -name '*.py' -print0 |
        sort -z | xargs -0 pyflakes3
}
