# Windows x86_64 with Debian's MinGW-w64 cross compilers (POSIX threads model), against the
# libraries scripts/windows/toolchain.sh builds into one folder: NOTES_WINDOWS_TOOLCHAIN, given
# as a cache variable or in the environment. Programs built here run under wine
# (scripts/windows/wine-run), tests and build-time tools included.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NOTES_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NOTES_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NOTES_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${NOTES_MINGW_TRIPLE}-windres)

if(NOT NOTES_WINDOWS_TOOLCHAIN AND DEFINED ENV{NOTES_WINDOWS_TOOLCHAIN})
    set(NOTES_WINDOWS_TOOLCHAIN "$ENV{NOTES_WINDOWS_TOOLCHAIN}")
endif()
if(NOT NOTES_WINDOWS_TOOLCHAIN)
    message(FATAL_ERROR "NOTES_WINDOWS_TOOLCHAIN names no folder: run scripts/windows/toolchain.sh, "
                        "and give the folder it prints")
endif()
set(NOTES_WINDOWS_TOOLCHAIN "${NOTES_WINDOWS_TOOLCHAIN}" CACHE PATH "Libraries built for Windows")
# The compiler checks run in projects of their own, which see this file again.
set(ENV{NOTES_WINDOWS_TOOLCHAIN} "${NOTES_WINDOWS_TOOLCHAIN}")

set(CMAKE_FIND_ROOT_PATH
    /usr/${NOTES_MINGW_TRIPLE}
    ${NOTES_WINDOWS_TOOLCHAIN}/qt6
    ${NOTES_WINDOWS_TOOLCHAIN}/sqlite3
    ${NOTES_WINDOWS_TOOLCHAIN}/gtest
    ${NOTES_WINDOWS_TOOLCHAIN}/mdbtools)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the Windows libraries, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${NOTES_WINDOWS_TOOLCHAIN}/mdbtools/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# A cross-built Qt takes the host's moc, rcc and uic of the same version.
set(QT_HOST_PATH /usr CACHE PATH "The host's Qt, for moc, rcc and uic")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "The host Qt's CMake packages")

get_filename_component(NOTES_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${NOTES_SOURCE_ROOT}/scripts/windows/wine-run --toolchain ${NOTES_WINDOWS_TOOLCHAIN})
