# Linux on 64-bit ARM with Debian's cross compiler (g++-aarch64-linux-gnu);
# ctest and test discovery run the binaries under qemu user emulation, with
# the target's libraries from /usr/aarch64-linux-gnu.
#
#   cmake -S . -B build/cross-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(MAPMEX_TARGET_ROOT /usr/aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Headers and libraries of the target only; build tools of the host.
set(CMAKE_FIND_ROOT_PATH ${MAPMEX_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config would otherwise report the host's libraries.
set(ENV{PKG_CONFIG_LIBDIR} ${MAPMEX_TARGET_ROOT}/lib/pkgconfig)

find_program(MAPMEX_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MAPMEX_QEMU_AARCH64} -L ${MAPMEX_TARGET_ROOT})
