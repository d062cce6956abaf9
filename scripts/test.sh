#!/usr/bin/env bash
# Builds the program and its tests and runs every test on Qt's offscreen platform.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

notes_install_packages
notes_build -DBUILD_TESTING=ON

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$NOTES_BUILD" --output-on-failure --timeout 300 -j2
