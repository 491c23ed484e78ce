#!/usr/bin/env bash
# Makes sure the tools a make target needs are installed. As root (or with
# password-less sudo) it installs what is missing with apt-get; otherwise it
# stops and prints the exact command to run.
#
#   tools/ensure_deps.sh build|test|check|demo|bench|fuzz|dist|cross
set -euo pipefail

need=()
want() {  # want "<shell test>" <debian package>
  if ! bash -c "$1" >/dev/null 2>&1; then
    need+=("$2")
  fi
}

case "${1:-build}" in
  build)
    want "command -v cmake" cmake
    want "command -v g++" g++
    want "test -e /usr/include/gtest/gtest.h" libgtest-dev
    ;;
  test)
    want "command -v cmake" cmake
    want "command -v g++" g++
    want "command -v clang++" clang
    want "test -e /usr/include/gtest/gtest.h" libgtest-dev
    want "test -e /usr/include/mpfr.h" libmpfr-dev
    want "command -v octave-cli" octave
    want "command -v mkoctfile" octave-dev
    want "ls -d /usr/share/octave/packages/parallel-*" octave-parallel
    # The clang sanitizer build needs clang's runtime libraries and headers.
    want "ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.asan*.a" libclang-rt-dev
    # The batch runner's job-array test starts a one-node SLURM on localhost.
    want "command -v slurmctld && command -v slurmd && command -v sbatch" slurm-wlm
    want "command -v munged" munge
    want "command -v ss" iproute2
    want "command -v pgrep" procps
    # The path choice on an emulated CPU without AVX-512 (tools/cpu_cap_check.sh).
    want "command -v qemu-x86_64" qemu-user
    ;;
  dist)
    # make_dist.sh only packs sources: pkg install compiles them later.
    want "command -v tar" tar
    want "command -v gzip" gzip
    want "command -v awk" gawk
    ;;
  demo)
    want "command -v cmake" cmake
    want "command -v g++" g++
    want "command -v octave-cli" octave
    want "command -v mkoctfile" octave-dev
    ;;
  check)
    # make check: the g++ build and its C++ and Octave tests, the batch test included.
    want "command -v cmake" cmake
    want "command -v g++" g++
    want "test -e /usr/include/gtest/gtest.h" libgtest-dev
    want "test -e /usr/include/mpfr.h" libmpfr-dev
    want "command -v octave-cli" octave
    want "command -v mkoctfile" octave-dev
    want "ls -d /usr/share/octave/packages/parallel-*" octave-parallel
    ;;
  fuzz)
    want "command -v cmake" cmake
    want "command -v clang++" clang
    want "ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" libclang-rt-dev
    ;;
  bench)
    want "command -v cmake" cmake
    want "command -v g++" g++
    want "test -e /usr/include/benchmark/benchmark.h" libbenchmark-dev
    want "command -v python3" python3
    want "command -v octave-cli" octave
    want "command -v mkoctfile" octave-dev
    ;;
  cross)
    # Cross compilers and the emulators that run their tests (tools/cross_test.sh).
    # Not gcc-multilib: installing it removes the aarch64 cross compiler.
    want "command -v cmake" cmake
    want "command -v aarch64-linux-gnu-g++" g++-aarch64-linux-gnu
    want "command -v qemu-aarch64 && command -v qemu-i386" qemu-user
    want "command -v x86_64-w64-mingw32-g++-posix" g++-mingw-w64-x86-64
    want "test -x /usr/lib/wine/wine64 || command -v wine64" wine64
    want "command -v i686-linux-gnu-g++" g++-i686-linux-gnu
    # The 32-bit C library, so the kernel runs the i686 tests without qemu.
    want "test -e /lib/ld-linux.so.2" libc6-i386
    want "test -e /usr/src/googletest/CMakeLists.txt" googletest
    ;;
  *)
    echo "usage: $0 build|test|check|demo|bench|fuzz|dist|cross" >&2
    exit 2
    ;;
esac

[ ${#need[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true >/dev/null 2>&1; then
  sudo=(sudo -n)
else
  echo "mapmex needs these Debian packages: ${need[*]}" >&2
  echo "Install them, then run make again:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${need[*]}" >&2
  exit 1
fi

echo "Installing ${need[*]} with apt-get ..."
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
if ! { "${sudo[@]}" apt-get update -qq && "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "apt-get failed; see above. To install by hand: sudo apt-get install -y ${need[*]}" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"
