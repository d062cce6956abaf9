#!/usr/bin/env bash
# Builds the program and its tests and runs every test on Qt's offscreen platform.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

notes_install_packages
# Warnings fail this build; run.sh and install.sh leave them warnings.
notes_build -DBUILD_TESTING=ON -DNOTES_WERROR=ON

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$NOTES_BUILD" --output-on-failure --timeout 300 -j2
