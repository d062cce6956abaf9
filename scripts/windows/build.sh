#!/usr/bin/env bash
# Builds the Windows packages on Debian: the program cross-built with MinGW-w64, laid out as a
# portable folder (zipped) and as an installer. Builds the toolchain first when the cache has
# none (toolchain.sh). The packages land in build-windows/packages/.
#
# usage: scripts/windows/build.sh [--mdbtools TARBALL]
#   --mdbtools  mdbtools' source, for import-jet.exe; without it the packages hold no import-jet
#               (unless the cached toolchain already has libmdb) and this says so.
# Extra options for CMake's configure step may follow "--".
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
source "$here/../setup.sh"
source "$here/dlls.sh"

toolchain_options=()
configure_options=()
while [ $# -gt 0 ]; do
    case "$1" in
        --mdbtools) toolchain_options+=(--mdbtools "$2"); shift 2 ;;
        --) shift; configure_options=("$@"); break ;;
        *) echo "usage: $0 [--mdbtools TARBALL] [-- CMAKE_OPTIONS...]" >&2; exit 2 ;;
    esac
done

step() { echo "windows build: $*" >&2; }
fail() { echo "windows build: $*" >&2; exit 1; }

# What packing and running the Windows programs here takes.
notes_install_packages wine wine64 nsis zip qt6-translations-l10n >&2

NOTES_WINDOWS_TOOLCHAIN="$(bash "$here/toolchain.sh" "${toolchain_options[@]}" | tail -n 1)"
export NOTES_WINDOWS_TOOLCHAIN
build="$root/build-windows"

mkdir -p "$build"
step "configuring $build (log: $build/configure.log)"
cmake -S "$root" --preset windows "${configure_options[@]}" > "$build/configure.log" 2>&1 ||
    { tail -n 20 "$build/configure.log" >&2; fail "configuring failed; the whole log is $build/configure.log"; }
step "building (log: $build/build.log)"
cmake --build "$build" > "$build/build.log" 2>&1 ||
    { grep -E 'error|FAILED' "$build/build.log" | head -n 20 >&2; fail "the build failed; the whole log is $build/build.log"; }

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
packages="$build/packages"
name="Ruxel备忘录"
folder="$packages/$name"
rm -rf "$packages"
mkdir -p "$folder/platforms" "$folder/styles" "$folder/translations"

step "laying out the portable folder"
programs=(Project1.exe newdb.exe)
if [ -f "$build/bin/import-jet.exe" ]; then
    programs+=(import-jet.exe)
else
    step "import-jet.exe is not in the packages: the toolchain has no libmdb (give --mdbtools)"
fi
for program in "${programs[@]}"; do
    x86_64-w64-mingw32-strip -o "$folder/$program" "$build/bin/$program"
done
qt="$NOTES_WINDOWS_TOOLCHAIN/qt6"
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$folder/translations/"
gcc_runtime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
windows_gather_dlls "$folder" "$qt/bin" "$NOTES_WINDOWS_TOOLCHAIN/sqlite3/bin" "$gcc_runtime" \
    /usr/x86_64-w64-mingw32/lib
find "$folder" -iname '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
cp "$here/README.txt" "$folder/README.txt"
sed -i 's/$/\r/' "$folder/README.txt"
# The empty notes file, made by the Windows newdb itself.
WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/ruxel-notes/wine-offscreen}" \
    "$here/wine-run" --toolchain "$NOTES_WINDOWS_TOOLCHAIN" "$folder/newdb.exe" \
    "$(printf 'Z:%s' "$folder/c.mdb" | tr / '\\')" > /dev/null ||
    fail "newdb.exe could not make the empty c.mdb"

zip_file="$packages/ruxel-notes-$version-windows-x64.zip"
step "zipping $(basename "$zip_file")"
(cd "$packages" && zip -qr "$zip_file" "$name")

setup_file="$packages/ruxel-notes-$version-setup.exe"
step "building the installer $(basename "$setup_file")"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSOURCE="$folder" -DOUTFILE="$setup_file" \
    -DICON="$build/packaging/windows/Project1.ico" "$here/installer.nsi" > "$packages/makensis.log" 2>&1 ||
    { tail -n 20 "$packages/makensis.log" >&2; fail "makensis failed; the whole log is $packages/makensis.log"; }

echo "$zip_file"
echo "$setup_file"
