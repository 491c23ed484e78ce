# Windows x64 with MinGW-w64 (g++-mingw-w64-x86-64, its posix thread model);
# ctest and test discovery run the .exe files under wine64 in a wine prefix of
# the build's own, with wine's debug channels and its Mono and Gecko
# installers off, so nothing prints or opens a window.
#
#   cmake -S . -B build/cross-mingw64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MAPMEX_TARGET_ROOT /usr/x86_64-w64-mingw32)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# GCC on Win64 may spill 256- and 512-bit registers with aligned moves to a
# stack that is only 16-byte aligned; unaligned moves cost nothing there.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
# The C++ runtime and winpthread linked in, so each .exe runs on its own.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH ${MAPMEX_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${MAPMEX_TARGET_ROOT}/lib/pkgconfig)

# Debian installs the 64-bit loader outside PATH.
find_program(MAPMEX_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(MAPMEX_WINE64 NAMES wine64 REQUIRED)
find_program(MAPMEX_ENV env REQUIRED)
set(MAPMEX_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "The wine prefix the tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${MAPMEX_ENV} "WINEPREFIX=${MAPMEX_WINEPREFIX}" WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=" ${MAPMEX_WINE64})
