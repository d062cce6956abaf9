#!/usr/bin/env bash
# bash scripts/install.sh              builds in Release and installs for the current user
# bash scripts/install.sh --uninstall  removes what it installed; the notes file stays
#
# Installs without root: the program folder ~/.local/opt/ruxel-notes/ (Project1, newdb,
# import-jet, and c.mdb, the notes, made empty when there is none), the desktop entry and the
# icons in $XDG_DATA_HOME (~/.local/share when unset), where the desktop's application menu
# finds them. Installing again upgrades the program and never touches an existing c.mdb.
# The files it placed are listed in the program folder, so that uninstalling removes those
# and nothing else.
#
# NOTES_INSTALL_FROM=FOLDER installs from that already-built build folder instead of
# building (the tests install from the build they run in).
set -euo pipefail
# A failure inside $(...) stops the install too, not only the step that reads its output.
shopt -s inherit_errexit
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

prefix="$HOME/.local"
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
folder="$prefix/opt/ruxel-notes"
notes="$folder/c.mdb"
manifest="$folder/installed-files.txt"

usage() {
    echo "usage: bash scripts/install.sh [--uninstall]"
}

fail() {
    echo "install.sh: $*" >&2
    exit 1
}

# The build folder to install from: the one named by NOTES_INSTALL_FROM, or a Release build
# made now in build-install/ (without -Werror: a newer compiler's new warnings must not stop
# a user's install). The build's own output goes to a log; a failed step stops the install
# with a sentence naming it, before anything is placed.
build_folder() {
    if [ -n "${NOTES_INSTALL_FROM:-}" ]; then
        [ -f "$NOTES_INSTALL_FROM/cmake_install.cmake" ] ||
            fail "NOTES_INSTALL_FROM=$NOTES_INSTALL_FROM is not a build folder of this program"
        [ -x "$NOTES_INSTALL_FROM/bin/Project1" ] ||
            fail "NOTES_INSTALL_FROM=$NOTES_INSTALL_FROM has not been built: build it first"
        echo "$NOTES_INSTALL_FROM"
        return
    fi
    notes_install_packages >&2 ||
        fail "the packages the build needs could not be installed; nothing was installed"
    NOTES_BUILD="$NOTES_ROOT/build-install"
    local log="$NOTES_BUILD/install-build.log"
    mkdir -p "$NOTES_BUILD"
    echo "Building Ruxel备忘录 (the build's output: $log)" >&2
    # The options after notes_configure's own come last and win.
    notes_configure -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DNOTES_WERROR=OFF >"$log" 2>&1 ||
        fail "configuring the build failed; nothing was installed. See $log"
    cmake --build "$NOTES_BUILD" >>"$log" 2>&1 ||
        fail "the build failed; nothing was installed. See $log"
    echo "$NOTES_BUILD"
}

# Copies the staged files into place and lists them in the manifest. install(1) replaces a
# file by a new one rather than writing into it, so a copy of the program that is running
# keeps running on the old file.
place_files() {  # STAGED_FOLDER TARGET_FOLDER
    local staged="$1" target="$2" relative mode
    while IFS= read -r -d '' relative; do
        relative="${relative#./}"
        mode=644
        [ -x "$staged/$relative" ] && mode=755
        install -D -m "$mode" "$staged/$relative" "$target/$relative"
        echo "$target/$relative" >>"$manifest.new"
    done < <(cd "$staged" && find . -type f -print0 | sort -z)
}

# Files an older install placed that this one no longer has.
remove_dropped_files() {
    [ -f "$manifest" ] || return 0
    local path
    while IFS= read -r path; do
        grep -qxF -- "$path" "$manifest.new" || rm -f -- "$path"
    done <"$manifest"
}

install_program() {
    local build
    build="$(build_folder)"
    # Global: the trap runs after this function has returned.
    stage="$(mktemp -d)"
    trap 'rm -rf "$stage"' EXIT
    # The program and the desktop entry are staged first: the entry names the program by its
    # path under the prefix, and the entry and icons then go to the data folder the desktop
    # reads, wherever XDG_DATA_HOME puts it.
    echo "Placing the program in $folder" >&2
    DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" --component program >/dev/null ||
        fail "staging the program from $build failed; nothing was installed"
    DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" --component desktop >/dev/null ||
        fail "staging the desktop entry from $build failed; nothing was installed"
    mkdir -p "$folder"
    : >"$manifest.new"
    place_files "$stage$prefix/opt/ruxel-notes" "$folder"
    place_files "$stage$prefix/share" "$data_home"
    remove_dropped_files
    mv "$manifest.new" "$manifest"
    # Only after the program is in place: the installed newdb makes the empty notes file.
    cmake --install "$build" --prefix "$prefix" --component notesfile >/dev/null ||
        fail "the program is installed, but the empty notes file $notes could not be made"
    echo "Installed Ruxel备忘录 in $folder"
    echo "Start it from the desktop's application menu, or as $folder/Project1"
    echo "Your notes: $notes"
}

# The folders the install made for its files, from the file's own up, while they are empty:
# never the data folder or the program folder themselves, nor anything outside them.
remove_empty_folders() {
    local dir="$1"
    while [ "$dir" != "$data_home" ] && [ "$dir" != "$folder" ] &&
        { [[ "$dir" == "$data_home"/* ]] || [[ "$dir" == "$folder"/* ]]; }; do
        rmdir -- "$dir" 2>/dev/null || return 0
        dir="$(dirname -- "$dir")"
    done
}

uninstall_program() {
    if [ ! -f "$manifest" ]; then
        echo "Ruxel备忘录 is not installed in $folder: nothing to remove"
    else
        local path
        while IFS= read -r path; do
            rm -f -- "$path"
            remove_empty_folders "$(dirname -- "$path")"
        done <"$manifest"
        rm -f -- "$manifest"
        echo "Removed Ruxel备忘录 from $folder"
    fi
    if [ -e "$notes" ]; then
        echo "Your notes stay in $notes: delete that file yourself once you no longer need them"
    else
        rmdir --ignore-fail-on-non-empty "$folder" 2>/dev/null || true
    fi
}

case "${1:-}" in
    "")
        install_program
        ;;
    --uninstall)
        [ $# -eq 1 ] || fail "--uninstall takes nothing after it; $(usage)"
        uninstall_program
        ;;
    --help | -h)
        usage
        ;;
    *)
        fail "unknown argument '$1'; $(usage)"
        ;;
esac
