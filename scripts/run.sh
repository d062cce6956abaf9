#!/usr/bin/env bash
# Builds the program, prepares an empty c.mdb beside it when there is none, and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

notes_install_packages
# Warnings stay warnings here, also in a build folder test.sh made: a newer compiler than
# this project knows must not stop a user's build.
notes_build -DBUILD_TESTING=OFF -DNOTES_WERROR=OFF

bin="$NOTES_BUILD/bin"
[ -e "$bin/c.mdb" ] || "$bin/newdb" "$bin/c.mdb"
exec "$bin/Project1"
