#!/usr/bin/env bash
# Builds, once, what the Windows build links against - Qt's qtbase, SQLite and GoogleTest from
# Debian's own sources, and libmdb from an mdbtools source tarball when one is given - with
# Debian's MinGW-w64 (POSIX threads), into a cache folder outside the tree. The next run finds
# it there and builds nothing. Prints the folder on its last line; the steps go to stderr, one
# line each, their output to logs in the folder.
#
# usage: scripts/windows/toolchain.sh [--mdbtools TARBALL]
#
# Debian's mirror may lack a source of mdbtools: without a tarball the folder holds no libmdb,
# and the Windows build leaves import-jet out and says so. Changes to the libraries are patch
# files beside this script (patches/LIBRARY/*.patch), applied in order.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../setup.sh"

mdbtools_tarball=""
while [ $# -gt 0 ]; do
    case "$1" in
        --mdbtools) mdbtools_tarball="$(realpath "$2")"; shift 2 ;;
        *) echo "usage: $0 [--mdbtools TARBALL]" >&2; exit 2 ;;
    esac
done

toolchain_packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    qt6-base-dev qt6-base-dev-tools libsqlite3-dev googletest
    cmake ninja-build perl python3 tcl make gcc dpkg-dev xz-utils patch
    # libmdb's autotools build
    autoconf automake libtool bison flex autopoint gettext pkg-config
)

step() { echo "windows toolchain: $*" >&2; }
fail() { echo "windows toolchain: $*" >&2; exit 1; }

upstream_version() {  # of an installed Debian package: 6.4.2+dfsg-10 -> 6.4.2
    dpkg-query -W -f='${Version}' "$1" | sed -E 's/^[0-9]+://; s/[+~-].*$//'
}

notes_install_packages "${toolchain_packages[@]}" >&2

qt_version="$(upstream_version qt6-base-dev)"
sqlite_version="$(upstream_version libsqlite3-dev)"
gtest_version="$(upstream_version googletest)"
# Any change to the recipe or its patches makes a new folder.
recipe="$(cat "${BASH_SOURCE[0]}" "$here"/patches/*/*.patch | sha256sum | cut -c1-8)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/ruxel-notes"
prefix="$cache/mingw-qt$qt_version-sqlite$sqlite_version-gtest$gtest_version-$recipe"
work="$cache/work-$recipe"
mkdir -p "$prefix" "$work"

# Runs a step's command with its output in the step's log; a failure names the log.
logged() {
    local name="$1"
    shift
    if ! "$@" > "$prefix/$name.log" 2>&1; then
        tail -n 20 "$prefix/$name.log" >&2
        fail "$name failed; the whole log is $prefix/$name.log"
    fi
}

sudo_if_needed() {
    if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi
}

# Debian's sources need a deb-src entry beside each deb one.
debian_source() {
    local package="$1"
    if ! (cd "$work" && apt-get source --download-only -q "$package" > /dev/null 2>&1); then
        local sources=/etc/apt/sources.list.d/debian.sources
        if [ -f "$sources" ] && ! grep -q 'deb-src' "$sources"; then
            step "adding deb-src to $sources"
            sudo_if_needed sed -i 's/^Types: deb$/Types: deb deb-src/' "$sources"
            sudo_if_needed apt-get update -qq
        fi
    fi
    (cd "$work" && apt-get source -q "$package" > "$prefix/source-$package.log" 2>&1) ||
        fail "apt-get source $package failed (see $prefix/source-$package.log)"
}

toolchain_file="$(cd "$here/../../cmake" && pwd)/mingw-w64-x86_64.cmake"
jobs="$(nproc)"

build_qt() {
    [ -f "$prefix/qt6/.built" ] && return 0
    step "Qt $qt_version: fetching Debian's source"
    ls -d "$work"/qt6-base-"$qt_version"*/ > /dev/null 2>&1 || debian_source qt6-base
    local source
    source="$(ls -d "$work"/qt6-base-"$qt_version"*/ | head -n 1)"
    step "Qt $qt_version: configuring"
    # Debian's +dfsg tarball lacks src/3rdparty/wintab, so tablet events are off. OpenGL is off
    # with each of its dynamic features named: FEATURE_opengl alone leaves dynamicgl on, and
    # the windows plugin then fails to compile. The bundled zlib, pcre2, harfbuzz, freetype,
    # libpng and libjpeg: no DLL beyond Qt's own and MinGW's runtime.
    rm -rf "$work/qtbase-build"
    logged qt-configure cmake -G Ninja -S "$source" -B "$work/qtbase-build" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DNOTES_WINDOWS_TOOLCHAIN="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix/qt6" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_pkg_config=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF \
        -DFEATURE_system_textmarkdownreader=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF \
        -DFEATURE_tabletevent=OFF \
        -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengl_dynamic=OFF \
        -DFEATURE_dynamicgl=OFF -DFEATURE_opengl_desktop=OFF -DFEATURE_vulkan=OFF \
        -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF \
        -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF
    step "Qt $qt_version: building ($jobs jobs; about 13 minutes on 2 cores)"
    logged qt-build cmake --build "$work/qtbase-build" --parallel "$jobs"
    logged qt-install cmake --install "$work/qtbase-build"
    touch "$prefix/qt6/.built"
}

build_sqlite() {
    [ -f "$prefix/sqlite3/.built" ] && return 0
    step "SQLite $sqlite_version: fetching Debian's source"
    ls -d "$work"/sqlite3-"$sqlite_version"*/ > /dev/null 2>&1 || debian_source sqlite3
    local source amalgamation="$work/sqlite-amalgamation" out="$prefix/sqlite3"
    source="$(ls -d "$work"/sqlite3-"$sqlite_version"*/ | head -n 1)"
    step "SQLite $sqlite_version: building"
    # Debian's tree is not the amalgamation: its own configure makes one, run natively.
    mkdir -p "$amalgamation"
    (cd "$amalgamation" && logged sqlite-amalgamation \
        sh -c "'$source/configure' --disable-tcl && make sqlite3.c shell.c")
    # Debian's own options (debian/rules) and the features its configure turns on.
    local options=(-O2 -fno-strict-aliasing -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_COLUMN_METADATA
        -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_FTS4
        -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_RTREE=1 -DSQLITE_SOUNDEX=1
        -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_OMIT_LOOKASIDE=1 -DSQLITE_ENABLE_DBSTAT_VTAB
        -DSQLITE_ALLOW_ROWID_IN_VIEW -DSQLITE_ENABLE_UPDATE_DELETE_LIMIT=1
        -DSQLITE_ENABLE_LOAD_EXTENSION -DSQLITE_ENABLE_JSON1 -DSQLITE_LIKE_DOESNT_MATCH_BLOBS
        -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS3_TOKENIZER=1 -DSQLITE_USE_URI=1
        -DSQLITE_MAX_SCHEMA_RETRY=25 -DSQLITE_ENABLE_PREUPDATE_HOOK -DSQLITE_ENABLE_SESSION
        -DSQLITE_ENABLE_STMTVTAB -DSQLITE_MAX_VARIABLE_NUMBER=250000
        -DSQLITE_ENABLE_MATH_FUNCTIONS)
    local cc=x86_64-w64-mingw32-gcc-posix
    mkdir -p "$out/bin" "$out/lib" "$out/include"
    logged sqlite-dll "$cc" "${options[@]}" -DSQLITE_API='__declspec(dllexport)' -shared \
        -o "$out/bin/sqlite3.dll" "$amalgamation/sqlite3.c" \
        -Wl,--out-implib,"$out/lib/libsqlite3.dll.a" -static-libgcc
    logged sqlite-shell "$cc" "${options[@]}" -I"$amalgamation" -o "$out/bin/sqlite3.exe" \
        "$amalgamation/shell.c" "$out/lib/libsqlite3.dll.a" -static-libgcc
    cp "$amalgamation/sqlite3.h" "$amalgamation/sqlite3ext.h" "$out/include/"
    touch "$out/.built"
}

build_gtest() {
    [ -f "$prefix/gtest/.built" ] && return 0
    step "GoogleTest $gtest_version: building from Debian's googletest"
    rm -rf "$work/gtest-build"
    logged gtest-configure cmake -G Ninja -S /usr/src/googletest -B "$work/gtest-build" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DNOTES_WINDOWS_TOOLCHAIN="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix/gtest" -DBUILD_SHARED_LIBS=OFF
    logged gtest-build cmake --build "$work/gtest-build" --parallel "$jobs"
    logged gtest-install cmake --install "$work/gtest-build"
    touch "$prefix/gtest/.built"
}

# libmdb without GLib and iconv: its own small stand-ins for GLib, and text made UTF-8 by the
# patches here (Jet 4's UCS-2 directly, Jet 3's code page through the system's conversion).
build_libmdb() {
    local tarball="$1" out="$prefix/mdbtools"
    local stamp
    stamp="$out/.built-$(sha256sum "$tarball" | cut -c1-16)"
    [ -f "$stamp" ] && return 0
    step "libmdb: building from $(basename "$tarball")"
    rm -rf "$work/mdbtools" "$out"
    mkdir -p "$work/mdbtools"
    tar -xzf "$tarball" -C "$work/mdbtools" --strip-components=1
    local patch
    for patch in "$here"/patches/mdbtools/*.patch; do
        logged "mdbtools-patch-$(basename "$patch" .patch)" patch -d "$work/mdbtools" -p1 -i "$patch"
    done
    (cd "$work/mdbtools" &&
        logged mdbtools-autoreconf autoreconf -i -f &&
        logged mdbtools-configure ./configure --host=x86_64-w64-mingw32 \
            CC=x86_64-w64-mingw32-gcc-posix --disable-glib --disable-iconv --disable-man \
            --enable-static --disable-shared --prefix="$out" &&
        logged mdbtools-build make -C src/libmdb -j"$jobs" &&
        logged mdbtools-install sh -c 'make -C src/libmdb install && make -C include install && make install-pkgconfigDATA')
    touch "$stamp"
}

build_qt
build_sqlite
build_gtest
if [ -n "$mdbtools_tarball" ]; then
    build_libmdb "$mdbtools_tarball"
fi
# The build folders are large (about 1.4 GB) and never needed again.
rm -rf "$work"
echo "$prefix"
