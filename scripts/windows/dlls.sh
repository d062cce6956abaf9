#!/usr/bin/env bash
# The DLLs Windows programs need, read from their import tables rather than kept by hand.
# Sourced by build.sh (to gather them beside the programs) and test.sh (to check a folder).
#
#   windows_dll_imports FILE          the DLL names FILE imports, one a line
#   windows_gather_dlls FOLDER DIR... copies into FOLDER, from the first DIR holding each, every
#                                     DLL that a program or DLL in FOLDER needs, again for what
#                                     those need; a DLL no DIR holds is the system's own
#   windows_missing_dlls FOLDER SYSDIR  the DLLs a file in FOLDER imports that neither FOLDER
#                                     nor SYSDIR (Windows' system32, as wine lays it out) holds

windows_dll_imports() {
    x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'
}

# Every .exe and .dll in the folder and its plugin folders.
windows_binaries() {
    find "$1" -type f \( -iname '*.exe' -o -iname '*.dll' \)
}

# The file named (any letter case) in one of the folders.
windows_find_dll() {
    local name="$1"
    shift
    local folder found
    for folder in "$@"; do
        found="$(find "$folder" -maxdepth 1 -iname "$name" -print -quit 2>/dev/null)"
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
    done
    return 1
}

windows_gather_dlls() {
    local folder="$1"
    shift
    local changed=1 binary name source
    while [ "$changed" -eq 1 ]; do
        changed=0
        while IFS= read -r binary; do
            while IFS= read -r name; do
                [ -n "$(find "$folder" -maxdepth 1 -iname "$name" -print -quit)" ] && continue
                if source="$(windows_find_dll "$name" "$@")"; then
                    cp "$source" "$folder/"
                    changed=1
                fi
            done < <(windows_dll_imports "$binary")
        done < <(windows_binaries "$folder")
    done
}

windows_missing_dlls() {
    local folder="$1" system="$2" binary name
    while IFS= read -r binary; do
        while IFS= read -r name; do
            case "$name" in
                api-ms-win-* | ext-ms-win-*) continue ;;
            esac
            windows_find_dll "$name" "$folder" "$system" > /dev/null ||
                echo "${binary#"$folder"/} needs $name"
        done < <(windows_dll_imports "$binary")
    done < <(windows_binaries "$folder") | sort -u
}
