# Run by `cmake --install`: the desktop entry, written now because it names the installed
# program by its full path, which depends on the prefix installed into. DESTDIR only stages
# the files: the entry names the path the program will have once they are in place.
# In: NOTES_PROGRAM_DIR (the program folder under the prefix), NOTES_DESKTOP_TEMPLATE,
# NOTES_DESKTOP_NAME (the entry's and the icon's file name).

# A path as one quoted argument of Exec: inside the quotes " ` $ and \ take a backslash, % is
# doubled, and then every backslash is doubled once more, as in any string value.
function(exec_argument path result)
    set(text "${path}")
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "`" "\\`" text "${text}")
    string(REPLACE "$" "\\$" text "${text}")
    string(REPLACE "%" "%%" text "${text}")
    string(REPLACE "\\" "\\\\" text "\"${text}\"")
    set(${result} "${text}" PARENT_SCOPE)
endfunction()

set(program "${CMAKE_INSTALL_PREFIX}/${NOTES_PROGRAM_DIR}/Project1")
if(program MATCHES "[\n\r\t]")
    message(FATAL_ERROR "A desktop entry cannot name a program under the prefix "
        "\"${CMAKE_INSTALL_PREFIX}\": it holds a line break or a tab")
endif()
exec_argument("${program}" NOTES_EXEC)
string(REPLACE "\\" "\\\\" NOTES_TRY_EXEC "${program}")
set(NOTES_ICON "${NOTES_DESKTOP_NAME}")

set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/${NOTES_DESKTOP_NAME}.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${NOTES_DESKTOP_TEMPLATE}" "${entry}" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
