#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and
# builds into build/. Sourced by the scripts here and by tools/screenshots.sh.
set -euo pipefail

NOTES_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
NOTES_BUILD="${NOTES_BUILD:-$NOTES_ROOT/build}"

NOTES_PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libgl-dev
    # The window system's entry points, through which the window tests deliver input.
    qt6-base-private-dev
    libsqlite3-dev sqlite3
    libgtest-dev libgmock-dev libbenchmark-dev
    mdbtools mdbtools-dev
    fonts-arphic-uming
    # Qt's own texts in Chinese: the text boxes' context menus.
    qt6-translations-l10n
    xvfb xauth
    # The display tests: a window manager, real X input, the X selections, a dialog's pixels.
    openbox xdotool xclip libx11-dev
    desktop-file-utils
    # Chinese typed through fcitx5 reaches a Qt 6 program only through this module; ibus's
    # comes with Qt.
    fcitx5-frontend-qt6
)

# The packages named, or without names the build's; only those missing.
notes_install_packages() {
    local wanted=("$@")
    [ ${#wanted[@]} -eq 0 ] && wanted=("${NOTES_PACKAGES[@]}")
    local missing=()
    local package
    for package in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "Cannot install the packages the build needs (${missing[*]}): that takes root," \
                "and sudo is not installed. Install them as root, then run this again." >&2
            return 1
        fi
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# How test.sh configures build/. run.sh configures a new build/ the same way, so that whichever
# of the two runs second finds built what the first built: one option apart would compile
# everything again.
NOTES_TEST_OPTIONS=(-DBUILD_TESTING=ON -DNOTES_WERROR=ON)

# The default preset (CMakePresets.json), in the folder NOTES_BUILD names; later options win.
notes_configure() {
    cmake -S "$NOTES_ROOT" --preset default -B "$NOTES_BUILD" "$@"
}

notes_build() {
    notes_configure "$@"
    cmake --build "$NOTES_BUILD"
}
