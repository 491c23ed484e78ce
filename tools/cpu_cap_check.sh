#!/usr/bin/env bash
# The path switch capped at what the CPU runs, seen on CPUs that lack a path
# this build has: the path-choice test and the equality dump run under
# qemu-x86_64 as a Haswell (AVX2 and FMA, no AVX-512; qemu's own code
# generator runs AVX2 and refuses AVX-512) and as a Haswell without FMA
# (the avx2 path needs FMA too), with MAPMEX_SIMD unset and set to avx512.
# Each emulated CPU must run exactly the paths expected of it (avx2 on the
# Haswell, none but plain without FMA), the path taken must be the widest up
# to the cap that the emulated CPU runs (an instruction it lacks would stop
# the program with SIGILL), and the dump must equal the native plain path's,
# bit for bit. On this machine every path runs, so no other test sees the cap.
#
#   tools/cpu_cap_check.sh [BUILD_DIR]      (default build/gcc)
#
# BUILD_DIR needs common_test, equality_dump and equality_compare built, for
# x86-64. Prints one line per run and fails on any wrong path, difference or
# failed run.
set -uo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/gcc}
# Each emulated CPU and the paths of this build it must run.
cpus=(Haswell Haswell,-fma)
declare -A expected_runs=([Haswell]="plain avx2" [Haswell,-fma]="plain")

if [ "$(uname -m)" != x86_64 ]; then
  echo "cpu cap: not an x86-64 machine; the check runs x86-64 builds only"
  exit 0
fi
for program in common_test equality_dump equality_compare; do
  if [ ! -x "$build/$program" ]; then
    echo "cpu cap: $build/$program is missing; build it first" >&2
    exit 2
  fi
done
if ! command -v qemu-x86_64 >/dev/null; then
  echo "cpu cap: qemu-x86_64 is missing (tools/ensure_deps.sh cross installs qemu-user)" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/mapmex-cpucap.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "cpu cap: $*"; failed=1; }

# The paths of the build that this CPU runs, in the build's order.
has=($("$build/equality_dump" --paths 2>/dev/null))

# The reference: the native plain path.
if ! MAPMEX_SIMD=plain "$build/equality_dump" "$work/plain.dump" 2>"$work/plain.err"; then
  echo "cpu cap: the native plain dump failed: $(tail -n 1 "$work/plain.err")" >&2
  exit 1
fi

# The checks on one emulated CPU.
check_cpu() {
cpu=$1
qemu=(qemu-x86_64 -cpu "$cpu")
# The paths of the build that the emulated CPU runs, in the build's order, as the
# build's own check sees them. The check is worth something only where the
# emulated CPU lacks a path of the build, AVX-512 at least.
runs=($("${qemu[@]}" "$build/equality_dump" --paths 2>/dev/null))
echo "cpu cap: this CPU runs ${has[*]}; ${qemu[*]} runs ${runs[*]}"
if [ ${#runs[@]} -eq 0 ] || [[ " ${runs[*]} " == *" avx512 "* ]] || [[ " ${has[*]} " != *" avx512 "* ]]; then
  echo "cpu cap: this needs a build and a machine with the avx512 path, and a $cpu without it" >&2
  exit 1
fi
if [ "${runs[*]}" != "${expected_runs[$cpu]}" ]; then
  fail "$cpu runs ${runs[*]}, not ${expected_runs[$cpu]}"
fi

# widest CAP: the path a call must take under qemu with MAPMEX_SIMD=CAP (or
# unset): the widest path up to the cap that the emulated CPU runs.
widest() {
  local cap=$1 path taken=plain
  for path in "${has[@]}"; do
    [[ " ${runs[*]} " == *" $path "* ]] && taken=$path
    [ "$path" = "$cap" ] && break
  done
  echo "$taken"
}

for cap in unset avx512; do
  if [ "$cap" = unset ]; then
    env=(env -u MAPMEX_SIMD)
  else
    env=(env MAPMEX_SIMD="$cap")
  fi
  label="$cpu, MAPMEX_SIMD $cap"
  expected=$(widest "$cap")

  ("${env[@]}" "${qemu[@]}" "$build/common_test" --gtest_filter='SimdPathChoice.*' --gtest_brief=1 \
     >"$work/choice-$cpu-$cap.log" 2>&1; exit $?) 2>/dev/null
  status=$?
  if [ $status -eq 0 ] && grep -q '^\[  PASSED  \] 1 test' "$work/choice-$cpu-$cap.log"; then
    echo "$label: path-choice test passed"
  else
    fail "$label: path-choice test failed (status $status):"
    grep -v '^qemu-x86_64: warning' "$work/choice-$cpu-$cap.log" | tail -n 20
  fi

  dump=$work/$cpu-$cap.dump
  # In a subshell whose own message ("Illegal instruction") is dropped: the
  # report says it. The program names each case on stderr before it runs it.
  ("${env[@]}" "${qemu[@]}" "$build/equality_dump" "$dump" 2>"$work/$cpu-$cap.err"; exit $?) 2>/dev/null
  status=$?
  if [ $status -ne 0 ]; then
    last=$(grep -E '^(pyrHalve|windowVariance|peakStats|pairLinks|sumToOne|stackFlatten|binSpread|gridReshape) ' \
           "$work/$cpu-$cap.err" | tail -n 1)
    fail "$label: equality_dump failed (status $status$([ $status -eq 132 ] && echo ', SIGILL')) in case ${last:-none}"
    continue
  fi
  taken=$(sed -n '2s/^path //p' "$dump")
  if [ "$taken" != "$expected" ]; then
    fail "$label: the calls took path ${taken:-none}, not $expected"
  fi
  if ! "$build/equality_compare" "$work/plain.dump" "$dump" "$label" >"$work/$cpu-$cap.compare"; then
    fail "$label: the dump differs from the native plain path's:"
    head -n 20 "$work/$cpu-$cap.compare"
  else
    echo "$(grep ': [0-9]* outputs compared' "$work/$cpu-$cap.compare"), path $taken"
  fi
done

}

for cpu in "${cpus[@]}"; do
  check_cpu "$cpu"
done

[ $failed -eq 0 ] && echo "cpu cap: every path taken was one the emulated CPU runs, bit for bit the plain path's"
exit $failed
