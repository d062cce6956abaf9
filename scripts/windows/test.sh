#!/usr/bin/env bash
# Tests the Windows build on Debian, under wine: the cross-built tests through ctest (on Qt's
# offscreen platform), then the packages as a user meets them - every DLL a program needs is in
# the portable folder, the folder runs from a path with Chinese and spaces, a second copy ends
# at once, import-jet.exe converts as the Linux tool does, and the installer installs,
# upgrades and uninstalls keeping c.mdb - and last the program under wine on a real X display
# with real input. Exits non-zero on any failure.
#
# usage: scripts/windows/test.sh [--mdbtools TARBALL]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
source "$here/../setup.sh"
source "$here/dlls.sh"

build_options=()
while [ $# -gt 0 ]; do
    case "$1" in
        --mdbtools) build_options+=(--mdbtools "$(realpath "$2")"); shift 2 ;;
        *) echo "usage: $0 [--mdbtools TARBALL]" >&2; exit 2 ;;
    esac
done

# The tests' own wine prefix, made anew: nothing of an earlier run is installed in it.
export WINEPREFIX="$root/build-windows/wine-tests"
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"

# Builds the programs, the tests and the packages.
mapfile -t packages < <(bash "$here/build.sh" "${build_options[@]}" -- -DBUILD_TESTING=ON)
# The build says what failed; without its two packages there is nothing to test.
if [ "${#packages[@]}" -ne 2 ]; then
    echo "windows tests: the build made no packages; nothing was tested" >&2
    exit 1
fi
zip_file="${packages[0]}"
setup_file="${packages[1]}"
NOTES_WINDOWS_TOOLCHAIN="$(bash "$here/toolchain.sh" | tail -n 1)"
build="$root/build-windows"
wine_run=("$here/wine-run" --toolchain "$NOTES_WINDOWS_TOOLCHAIN")

echo "windows tests: the cross-built tests under wine" >&2
export QT_QPA_PLATFORM=offscreen
# A failed test runs once more, and fails the run only when it fails again: under wine with
# every core busy, about one full run in three had one test fail that passes alone (once a
# wine process that ended at once with no output, once a fault-matrix test whose message the
# log did not keep). The first failure's output stays in the log above the second run.
ctest --test-dir "$build" --output-on-failure --timeout 600 -j"$(nproc)" --repeat until-pass:2

# The Linux build's import-jet, which import-jet.exe is held against, and the display suite.
notes_install_packages >&2
notes_configure "${NOTES_TEST_OPTIONS[@]}" > /dev/null
cmake --build "$NOTES_BUILD" --target import-jet wine_display_tests > /dev/null

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...: one line, PASS or FAIL
    if "${@:2}"; then
        echo "PASS: $1"
        passed=$((passed + 1))
    else
        echo "FAIL: $1"
        failed=$((failed + 1))
    fi
}

windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
# A program of the packages, run without the toolchain's DLLs on its path: only what it brings.
packaged=(env WINEPATH= WINEDEBUG=-all WINEQT_QPA_PLATFORM=offscreen
    "WINEQT_QPA_FONTDIR=$(windows_path "$WINEPREFIX/notes-fonts")" wine)

work="$(mktemp -d)"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
# The folder as a user puts it: a path with Chinese and spaces.
place="$work/我的 笔记本"
mkdir -p "$place"
(cd "$place" && unzip -q "$zip_file")
folder="$place/Ruxel备忘录"
wine_system="$WINEPREFIX/drive_c/windows/system32"
"${wine_run[@]}" cmd /c exit 0 < /dev/null > /dev/null 2>&1 || true

missing="$(windows_missing_dlls "$folder" "$wine_system")"
[ -z "$missing" ] || echo "$missing"
check "the portable folder holds every DLL its programs need" test -z "$missing"

notes="$folder/c.mdb"
check "the portable folder brings an empty c.mdb" \
    test "$(sqlite3 "$notes" 'SELECT count(*) FROM c')" = 0
sqlite3 "$notes" "INSERT INTO c VALUES ('路径里有中文', '和空格')"

# The program from the folder: it starts and stays up; a second copy ends at once, with 0. Run
# without a display, it takes Qt's offscreen platform, which the folder itself does not bring.
cp "$NOTES_WINDOWS_TOOLCHAIN/qt6/plugins/platforms/qoffscreen.dll" "$folder/platforms/"
copies_end_alone() {
    "${packaged[@]}" "$folder/Project1.exe" < /dev/null > /dev/null 2>&1 &
    local first=$! second=0
    sleep 8
    if ! kill -0 "$first" 2> /dev/null; then
        echo "the first copy ended by itself" >&2
        return 1
    fi
    timeout 60 "${packaged[@]}" "$folder/Project1.exe" < /dev/null > /dev/null 2>&1 || second=$?
    kill -0 "$first" 2> /dev/null || second=1
    kill "$first" 2> /dev/null || true
    wait "$first" 2> /dev/null || true
    [ "$second" -eq 0 ]
}
check "from a folder named in Chinese with spaces, a second copy ends at once and leaves the first" \
    copies_end_alone
check "the program left its notes as they were" \
    test "$(sqlite3 "$notes" 'SELECT "题目" FROM c')" = 路径里有中文

# The folder deeper than the old 260-character limit of paths. The program opens the c.mdb
# beside it: it gives the file, which lacks its note counter, a counter of its own.
deep="$place/长的路径"
for level in $(seq 1 8); do
    deep="$deep/a folder with a rather long name, level $level"
done
mkdir -p "$deep"
cp -r "$folder" "$deep/"
deep_folder="$deep/$(basename "$folder")"
sqlite3 "$deep_folder/c.mdb" "INSERT INTO c VALUES ('深处', '一条'); DROP TABLE c_count"
opens_beside_itself() {
    local notes_there counted=""
    notes_there="$(sqlite3 "$deep_folder/c.mdb" 'SELECT count(*) FROM c')"
    "${packaged[@]}" "$deep_folder/Project1.exe" < /dev/null > /dev/null 2>&1 &
    local program=$!
    for _ in $(seq 1 30); do
        counted="$(sqlite3 "$deep_folder/c.mdb" 'SELECT n FROM c_count' 2> /dev/null)" || true
        [ "$counted" = "$notes_there" ] && break
        sleep 1
    done
    kill "$program" 2> /dev/null || true
    wait "$program" 2> /dev/null || true
    [ "$counted" = "$notes_there" ]
}
check "from a folder past 260 characters ($(windows_path "$deep_folder" | wc -m)), the program opens the c.mdb beside it" \
    opens_beside_itself

check "newdb.exe makes a notes file under a Chinese name" \
    "${packaged[@]}" "$folder/newdb.exe" "$(windows_path "$place/新的 笔记.mdb")"
check "the file newdb.exe made is an empty notes file" \
    test "$(sqlite3 "$place/新的 笔记.mdb" 'SELECT n FROM c_count')" = 0

# A notes file as SQL, but for the file's stamp, which is drawn anew for every file.
notes_dump() {
    sqlite3 "$1" 'UPDATE c_count SET stamp = NULL' .dump
}

# import-jet.exe against the Linux tool on the same Jet files: the same notes files, to the row,
# Chinese text from a Jet 4 file and from a Jet 3 file in code page 936 among them.
# file|table|options|a text the table must hold
imports=(
    "dates-jet4.mdb|DateTest|--title ShortTextCol --content LongTextCol|Year 9999"
    "northwind-jet3.mdb|Shippers|--title CompanyName --content Phone|United Package"
    "chinese-jet4.mdb|DateTest|--title ShortTextCol --content LongTextCol|火星"
    "chinese-jet3-cp936.mdb|Shippers|--title CompanyName --content Phone --charset CP936|火星移 Express"
)
if [ -f "$folder/import-jet.exe" ]; then
    for entry in "${imports[@]}"; do
        IFS='|' read -r file table options text <<< "$entry"
        fixture="$root/tests/tools/importjet/fixtures/$file"
        name="${file%.mdb}"
        # shellcheck disable=SC2086 # the options are words
        "$NOTES_BUILD/bin/import-jet" "$fixture" "$work/$name-linux.db" --table "$table" $options > /dev/null
        # shellcheck disable=SC2086
        "${packaged[@]}" "$folder/import-jet.exe" "$(windows_path "$fixture")" \
            "$(windows_path "$work/$name-windows.db")" --table "$table" $options > /dev/null 2>&1 || true
        check "import-jet.exe converts $file as the Linux tool does" \
            cmp -s <(notes_dump "$work/$name-linux.db") <(notes_dump "$work/$name-windows.db")
        check "import-jet.exe reads \"$text\" from $file" \
            grep -qF "$text" <(sqlite3 "$work/$name-windows.db" 'SELECT * FROM c')
    done
    # A damaged file: refused with the tool's one message (libmdb's own lines kept from the
    # user), and no target.
    cut="$work/cut.mdb"
    head -c 149484 "$root/tests/tools/importjet/fixtures/dates-jet4.mdb" > "$cut"
    "${packaged[@]}" "$folder/import-jet.exe" "$(windows_path "$cut")" \
        "$(windows_path "$work/cut-target.db")" --table DateTest > /dev/null 2> "$work/cut.err" &&
        echo "import-jet.exe imported a file cut short" > "$work/cut.err"
    check "import-jet.exe refuses a Jet file cut short inside a page" \
        grep -qx 'import-jet：.*cut.mdb 不完整：.*' "$work/cut.err"
    check "import-jet.exe leaves no target for a damaged file" test ! -e "$work/cut-target.db"
    # A target that exists is a file of the user's: refused, and left as it was.
    refuses_existing_target() {
        printf '已有的文件\n' > "$work/existing.db"
        if "${packaged[@]}" "$folder/import-jet.exe" \
            "$(windows_path "$root/tests/tools/importjet/fixtures/dates-jet4.mdb")" \
            "$(windows_path "$work/existing.db")" --table DateTest \
            --title ShortTextCol --content LongTextCol > /dev/null 2>&1; then
            return 1
        fi
        [ "$(cat "$work/existing.db")" = 已有的文件 ]
    }
    check "import-jet.exe refuses a target that exists and leaves it as it was" \
        refuses_existing_target
else
    echo "import-jet.exe is not in the packages (the toolchain has no libmdb): its checks are left out"
fi

# The installer, silent, for the user: installs, keeps c.mdb on a reinstall, leaves it on uninstall.
installed="$WINEPREFIX/drive_c/users/$(whoami)/AppData/Local/Programs/Ruxel备忘录"
check "the installer installs silently for the user" "${packaged[@]}" "$setup_file" /S
check "the installed program is in the user's programs folder" test -f "$installed/Project1.exe"
check "the installer brings an empty c.mdb" \
    test "$(sqlite3 "$installed/c.mdb" 'SELECT count(*) FROM c')" = 0
sqlite3 "$installed/c.mdb" "INSERT INTO c VALUES ('留下', '这条笔记')"
check "installing again upgrades the program" "${packaged[@]}" "$setup_file" /S
check "installing again keeps the notes" \
    test "$(sqlite3 "$installed/c.mdb" 'SELECT "题目" FROM c')" = 留下
check "the uninstaller is listed in the user's apps" \
    "${packaged[@]}" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\RuxelNotes'
"${packaged[@]}" "$installed/Uninstall.exe" /S || true
# The uninstaller copies itself away and runs from there: its end is waited for here.
for _ in $(seq 1 60); do
    [ -f "$installed/Project1.exe" ] || break
    sleep 1
done
check "the uninstaller removes the program" test ! -f "$installed/Project1.exe"
check "the uninstaller leaves the notes" \
    test "$(sqlite3 "$installed/c.mdb" 'SELECT "题目" FROM c')" = 留下

echo "packages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

# The real-display suite: the portable folder under wine on an Xvfb with openbox of its own,
# driven with real X input. It is a program of the Linux build, in that build's own folder.
echo "windows tests: the program under wine on a real display" >&2
wine_x11="$build/wine-x11"
rm -rf "$wine_x11"
NOTES_WINE_X11_PREFIX="$wine_x11" NOTES_WINDOWS_PACKAGE="$build/packages/Ruxel备忘录" \
    "$NOTES_BUILD/bin/wine_display_tests"
WINEPREFIX="$wine_x11" wineserver -k 2> /dev/null || true
