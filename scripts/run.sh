#!/usr/bin/env bash
# Builds the programs, prepares an empty c.mdb beside them when there is none, and starts the
# program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

programs=(Project1 newdb import-jet)

# Builds the programs. When warnings stopped that (a newer compiler than this project knows
# warns about more), builds them again with warnings left as warnings, which must not stop a
# user; in the same folder, so that the notes stay where they are. test.sh makes them errors
# again.
build_programs() {
    local log warned=0
    log="$(mktemp)"
    if cmake --build "$NOTES_BUILD" --target "${programs[@]}" 2>&1 | tee "$log"; then
        rm -f "$log"
        return 0
    fi
    grep -qF -- "[-Werror" "$log" && warned=1
    rm -f "$log"
    [ "$warned" -eq 1 ] || return 1
    echo "run.sh: warnings stopped the build; building again with warnings left as warnings"
    notes_configure -DNOTES_WERROR=OFF
    cmake --build "$NOTES_BUILD" --target "${programs[@]}"
}

notes_install_packages
# The folder test.sh builds in, and when it is new, configured as test.sh configures it: so
# whichever of the two runs first, the other compiles nothing that one did. A folder already
# configured keeps its options (a build that changes them compiles everything again).
[ -f "$NOTES_BUILD/build.ninja" ] || notes_configure "${NOTES_TEST_OPTIONS[@]}"
build_programs

bin="$NOTES_BUILD/bin"
[ -e "$bin/c.mdb" ] || "$bin/newdb" "$bin/c.mdb"
exec "$bin/Project1"
