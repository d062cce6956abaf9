#!/usr/bin/env bash
# Builds the program and its tests and runs every test on Qt's offscreen platform.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

notes_install_packages
# The sources' layout is checked first: a file out of it fails the run before the build.
notes_install_packages clang-format
bash "$(dirname "${BASH_SOURCE[0]}")/check-format.sh"
# Warnings fail this build. run.sh builds the programs in the same folder with the same
# options; install.sh leaves warnings warnings.
notes_build "${NOTES_TEST_OPTIONS[@]}"

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$NOTES_BUILD" --output-on-failure --timeout 300 -j2
