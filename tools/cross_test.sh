#!/usr/bin/env bash
# Builds the standalone host and every C++ test for other targets and runs the
# tests there, so that the same bits on every machine is checked, not assumed:
#
#   aarch64   Linux on 64-bit ARM, under qemu-aarch64; also a second build,
#             aarch64-fastcontract, compiled with -ffp-contract=fast after the
#             project's flags: the sources must keep contraction off by
#             themselves, so its tests pass too
#   mingw64   Windows x64 (MinGW-w64), under wine64
#   i686      Linux on 32-bit x86 (SSE2 arithmetic), natively where the
#             kernel runs 32-bit programs, else under qemu-i386
#
#   tools/cross_test.sh [--equality-only] [aarch64|mingw64|i686]...   (none: all three)
#
# Build directories: build/cross-<target>. Prints one line per build,
# "<target>: N tests, N passed, N failed, N skipped" (a skipped test is neither
# passed nor failed), then each skipped test with its reason, and fails when
# any build or test does.
# Then the equality check (tools/equality_check.sh) over the native build
# (build/gcc, or MAPMEX_NATIVE_BUILD; build/clang too where it is built) and
# the cross builds of this run; it fails, never skips, when one is missing.
# --equality-only builds only the program the equality check runs in each
# cross build, runs no tests, then the check (make equality).
# Needs the packages of `tools/ensure_deps.sh cross`.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
all_targets=(aarch64 mingw64 i686)
equality_only=0
if [ "${1:-}" = --equality-only ]; then
  equality_only=1
  shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

toolchain_of() {
  case "$1" in
    aarch64) echo cmake/toolchains/aarch64-linux-gnu.cmake ;;
    mingw64) echo cmake/toolchains/mingw-w64-x86_64.cmake ;;
    i686) echo cmake/toolchains/i686-linux-gnu.cmake ;;
    *) echo "usage: $0 [aarch64|mingw64|i686]..." >&2; exit 2 ;;
  esac
}
for target in "${targets[@]}"; do toolchain_of "$target" >/dev/null; done

mkdir -p build
summary=()
skips=()
failed=0

# configure_and_build <dir> <toolchain> [cmake arguments...]
configure_and_build() {
  local dir=$1 toolchain=$2
  shift 2
  if ! cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DMAPMEX_OCTAVE=OFF "$@" > "$dir.configure.log" 2>&1; then
    cat "$dir.configure.log" >&2
    return 1
  fi
  local build_targets=()
  [ "$equality_only" -eq 0 ] || build_targets=(--target equality_dump)
  if ! cmake --build "$dir" -j "$jobs" "${build_targets[@]}" > "$dir.build.log" 2>&1; then
    grep -E -B2 -A8 'error|Error' "$dir.build.log" | head -n 80 >&2
    echo "$dir: build failed; the whole log is $dir.build.log" >&2
    return 1
  fi
  # A cross build shows what only its compiler finds.
  if grep -q 'warning:' "$dir.build.log"; then
    echo "$dir: compiler warnings:"
    grep 'warning:' "$dir.build.log" | sort -u
  fi
}

# A fresh wine prefix is made once before the tests, not by several of them
# starting at the same moment.
start_wine() {
  local dir=$1
  local wine prefix
  wine=$(sed -n 's/^MAPMEX_WINE64:[A-Z]*=//p' "$dir/CMakeCache.txt")
  prefix=$(sed -n 's/^MAPMEX_WINEPREFIX:[A-Z]*=//p' "$dir/CMakeCache.txt")
  WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i > "$dir.wineboot.log" 2>&1
}

stop_wine() {
  local dir=$1
  local wine prefix
  wine=$(sed -n 's/^MAPMEX_WINE64:[A-Z]*=//p' "$dir/CMakeCache.txt")
  prefix=$(sed -n 's/^MAPMEX_WINEPREFIX:[A-Z]*=//p' "$dir/CMakeCache.txt")
  WINEPREFIX=$prefix "$(dirname "$wine")/wineserver" -k > /dev/null 2>&1 || true
}

# run_tests <name> <dir>: ctest, then the summary line from its last lines
# ("97% tests passed, 2 tests failed out of 117").
run_tests() {
  local name=$1 dir=$2
  local status=0
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" > "$dir.ctest.log" 2>&1 || status=$?
  local line total failures skipped
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$dir.ctest.log" | tail -n 1 || true)
  if [ -z "$line" ]; then
    tail -n 40 "$dir.ctest.log" >&2
    summary+=("$name: no tests ran (see $dir.ctest.log)")
    failed=1
    return
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<< "$line")
  failures=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<< "$line")
  # A skipped test (GTEST_SKIP) is neither passed nor failed: ctest lists it
  # under "did not run", though its "N% tests passed" counts it as passed.
  local reasons
  reasons=$(bash tools/skipped_tests.sh --list "$dir")
  skipped=0
  [ -z "$reasons" ] || skipped=$(wc -l <<< "$reasons")
  summary+=("$name: $total tests, $((total - failures - skipped)) passed, $failures failed, $skipped skipped")
  if [ "$skipped" -gt 0 ]; then
    skips+=("$(sed "s/^/  $name: /" <<< "$reasons")")
  fi
  if [ "$status" -ne 0 ] || [ "$failures" -ne 0 ] || [ "$total" -eq 0 ]; then
    sed -n '/^The following tests FAILED:/,$p' "$dir.ctest.log" >&2
    echo "$name: the failures' output is in $dir.ctest.log" >&2
    failed=1
  fi
}

equality_builds=()
for target in "${targets[@]}"; do
  dir=build/cross-$target
  equality_builds+=("$dir")
  [ "$target" != aarch64 ] || equality_builds+=(build/cross-aarch64-fastcontract)
  echo "== $target ($dir)"
  if ! configure_and_build "$dir" "$(toolchain_of "$target")"; then
    summary+=("$target: build failed")
    failed=1
    continue
  fi
  if [ "$equality_only" -eq 1 ]; then
    # The equality check runs each build's program; the wine prefix is made now.
    [ "$target" != mingw64 ] || start_wine "$dir"
    if [ "$target" = aarch64 ] && ! configure_and_build build/cross-aarch64-fastcontract \
         "$(toolchain_of aarch64)" -DMAPMEX_LATE_CXX_FLAGS=-ffp-contract=fast; then
      summary+=("aarch64-fastcontract: build failed")
      failed=1
    fi
    summary+=("$target: equality program built")
    continue
  fi
  if [ "$target" = mingw64 ]; then
    start_wine "$dir"
    run_tests "$target" "$dir"
    stop_wine "$dir"
  else
    run_tests "$target" "$dir"
  fi

  if [ "$target" = aarch64 ]; then
    dir=build/cross-aarch64-fastcontract
    echo "== aarch64-fastcontract ($dir)"
    if configure_and_build "$dir" "$(toolchain_of aarch64)" -DMAPMEX_LATE_CXX_FLAGS=-ffp-contract=fast; then
      run_tests aarch64-fastcontract "$dir"
    else
      summary+=("aarch64-fastcontract: build failed")
      failed=1
    fi
  fi

  if [ "$target" = i686 ]; then
    # A bare compile of each module, with none of the project's flags: the
    # sources themselves must keep the arithmetic off the x87 unit.
    x87=0
    for source in */*_kernels.h; do
      fn=$(basename "$(dirname "$source")")
      object="$dir/bare-$fn.o"
      i686-linux-gnu-g++ -std=c++17 -O2 -DMAPMEX_STANDALONE -Icommon -Itests/host -I"$fn" -c "$fn/$fn.cpp" -o "$object"
      n=$(i686-linux-gnu-objdump -d "$object" | grep -cE '\sf(add|sub|mul|div)[a-z]*\s' || true)
      if [ "$n" -ne 0 ]; then
        echo "i686: $fn compiled without flags has $n x87 arithmetic instructions" >&2
        x87=1
      fi
    done
    if [ "$x87" -eq 0 ]; then
      summary+=("i686 bare compile: no x87 arithmetic in any module")
    else
      summary+=("i686 bare compile: x87 arithmetic FOUND")
      failed=1
    fi
  fi
done

# ---- Equality check: every gateway's outputs on fixed inputs, compared -------
# across the native build and the cross builds of this run
# (tools/equality_check.sh). The native build is make's build/gcc
# (MAPMEX_NATIVE_BUILD names another); a missing one fails the check.
native=${MAPMEX_NATIVE_BUILD:-build/gcc}
# The other compiler's native build, when make test has made it, runs too:
# its code must give the same bits as well.
other_native=()
[ -x build/clang/equality_dump ] && other_native+=(build/clang)
echo "== equality check"
if [ ! -x "$native/equality_dump" ] || [ ! -x "$native/equality_compare" ]; then
  echo "equality check: no native $native/equality_dump and equality_compare; run \`make check\`" \
       "first (it builds $native), or \`make equality\`, which builds every build the check needs" >&2
  summary+=("equality check: FAILED, no native build in $native")
  failed=1
elif bash tools/equality_check.sh "$native" "${other_native[@]}" "${equality_builds[@]}"; then
  summary+=("equality check: passed (${native}${other_native[*]:+ ${other_native[*]}} ${equality_builds[*]})")
else
  summary+=("equality check: FAILED")
  failed=1
fi
case " ${targets[*]} " in
  *" mingw64 "*) [ ! -f build/cross-mingw64/CMakeCache.txt ] || stop_wine build/cross-mingw64 ;;
esac
# ---- end of equality check

printf '%s\n' "${summary[@]}"
echo "(a skipped test did not run: neither passed nor failed here; ctest's \"N% tests passed\" counts it as passed)"
if [ ${#skips[@]} -gt 0 ]; then
  echo "skipped, and why:"
  printf '%s\n' "${skips[@]}"
fi
exit "$failed"
