#!/usr/bin/env bash
# Builds the program, prepares an empty c.mdb beside it when there is none, and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

notes_install_packages
notes_build -DBUILD_TESTING=OFF

bin="$NOTES_BUILD/bin"
[ -e "$bin/c.mdb" ] || "$bin/newdb" "$bin/c.mdb"
exec "$bin/Project1"
