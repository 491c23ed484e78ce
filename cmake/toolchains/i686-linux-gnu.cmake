# Linux on 32-bit x86 with Debian's cross compiler (g++-i686-linux-gnu).
# The C++ runtime is linked in, so a binary needs only the 32-bit C library
# (package libc6-i386) and a kernel that runs 32-bit programs, as x86-64
# kernels usually do; where either is missing, ctest runs the binaries under
# qemu user emulation with the cross C library from /usr/i686-linux-gnu.
#
#   cmake -S . -B build/cross-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
# The project compiles every 32-bit x86 target with SSE2 arithmetic
# (-msse2 -mfpmath=sse) when the processor is named i386 to i686.
set(CMAKE_SYSTEM_PROCESSOR i686)

set(MAPMEX_TARGET_ROOT /usr/i686-linux-gnu)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")

set(CMAKE_FIND_ROOT_PATH ${MAPMEX_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${MAPMEX_TARGET_ROOT}/lib/pkgconfig)

# The loader the binaries name is itself a 32-bit program: if it starts, they
# run as they are.
if(NOT DEFINED MAPMEX_I686_NATIVE)
  execute_process(COMMAND /lib/ld-linux.so.2 --version
                  RESULT_VARIABLE loader_result OUTPUT_QUIET ERROR_QUIET)
  if(loader_result EQUAL 0)
    set(MAPMEX_I686_NATIVE ON CACHE BOOL "The kernel runs 32-bit x86 binaries (no emulator)")
  else()
    set(MAPMEX_I686_NATIVE OFF CACHE BOOL "The kernel runs 32-bit x86 binaries (no emulator)")
  endif()
endif()
if(NOT MAPMEX_I686_NATIVE)
  find_program(MAPMEX_QEMU_I386 qemu-i386 REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MAPMEX_QEMU_I386} -L ${MAPMEX_TARGET_ROOT})
endif()
