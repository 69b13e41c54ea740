# Cross-builds for 64-bit Windows on Debian with mingw-w64 (packages mingw-w64 and
# g++-mingw-w64-x86-64-posix), and runs what it builds under Wine:
#
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
#
# The posix-thread compiler, because the toolbox uses std::thread; linked statically, so the
# programs need only the DLLs every Windows has (KERNEL32, USER32, GDI32, msvcrt).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# Libraries and headers for Windows only, from the mingw sysroot and the build folder's own
# cross-built ones (see tools/windows/build-deps.sh); build tools from the system.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests run through Wine's 64-bit loader, which Debian keeps off the PATH.
find_program(ELASTRACK_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ELASTRACK_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ELASTRACK_WINE64})
endif()
