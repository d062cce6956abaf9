# Run by `cmake --install`: an empty notes file beside the installed program, made by the
# installed newdb, only when there is none. An existing c.mdb holds the user's notes and is
# never replaced, so installing again is safe.
# In: NOTES_PROGRAM_DIR, the program folder under the prefix.
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${NOTES_PROGRAM_DIR}")
set(notes "${folder}/c.mdb")
if(EXISTS "${notes}" OR IS_SYMLINK "${notes}")
    message(STATUS "Kept the notes file: ${notes}")
    return()
endif()
execute_process(COMMAND "${folder}/newdb" "${notes}"
    RESULT_VARIABLE result ERROR_VARIABLE failure)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Cannot make the empty notes file ${notes}: ${result} ${failure}")
endif()
message(STATUS "Made an empty notes file: ${notes}")
