#!/usr/bin/env bash
# Builds the Octave package build/dist/mapmex-<version>.tar.gz from the tree:
# the module sources and the shared headers in src/, the help files in help/
# (post_install.m puts them beside the installed modules), each followed by
# its function's in-Octave tests, so that `test <fn>` and `pkg test mapmex`
# run them against the installed modules.
#
#   tools/make_dist.sh [modules...]   (default: every module of modules.txt present)
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(mapmex VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# Every module of modules.txt, host-only ones (mapmexInfo) included.
all_modules=$(sed -n 's/^\([A-Za-z][A-Za-z0-9_]*\).*/\1/p' modules.txt)
modules=${*:-$all_modules}
stage=build/dist/stage
top="$stage/mapmex-$version"

# One version everywhere a user sees it.
for shown in "mapmexInfo/mapmexInfo.cpp:kVersion = \"$version\"" "Contents.m:% Version $version " \
             "NEWS:mapmex $version"; do
  if ! grep -qF "${shown#*:}" "${shown%%:*}"; then
    echo "make_dist: ${shown%%:*} does not show version $version (from CMakeLists.txt)" >&2
    exit 1
  fi
done
if [ "$(head -n 1 NEWS)" != "mapmex $version" ]; then
  echo "make_dist: NEWS does not begin with version $version" >&2
  exit 1
fi

rm -rf "$stage"
mkdir -p "$top/src" "$top/help" "$top/inst" build/dist

# A helper file of tests/octave as %!function blocks: the tests of an
# installed help file cannot reach the tree's helpers.
as_test_functions() {
  awk '
    /^function / { inside = 1; print "%!" $0; next }
    inside && /^end[ \t]*$/ { inside = 0; print "%!endfunction"; next }
    inside { print "%! " $0 }
  ' "$1"
}

# The help file as installed: the help text and the function body, then the
# tests of tests/octave/<fn>*_test.m (the same files CTest runs) with the
# helpers they call.
help_with_tests() {
  local fn=$1 helper name
  local tests=(tests/octave/"$fn"*_test.m)
  cat "$fn/$fn.m"
  [ -e "${tests[0]}" ] || return 0
  printf '\n%% The tests below are those of tests/octave/%s*_test.m: test %s\n' "$fn" "$fn"
  printf '%% runs them against the module this file sits beside.\n\n'
  # The helpers the tests call, and those these call in turn.
  local callers=("${tests[@]}") used=() grew=1
  while [ $grew = 1 ]; do
    grew=0
    for helper in tests/octave/*.m; do
      name=$(basename "$helper" .m)
      case $name in *_test | run_* | check_*) continue ;; esac
      case " ${used[*]} " in *" $helper "*) continue ;; esac
      if grep -qw "$name" "${callers[@]}"; then
        used+=("$helper")
        callers+=("$helper")
        grew=1
      fi
    done
  done
  for helper in "${used[@]}"; do
    as_test_functions "$helper"
    echo
  done
  for t in "${tests[@]}"; do
    cat "$t"
    echo
  done
}

index_lines=""
for fn in $modules; do
  [ -f "$fn/$fn.cpp" ] || continue
  cp "$fn/$fn.cpp" "$top/src/"
  [ ! -f "$fn/${fn}_kernels.h" ] || cp "$fn/${fn}_kernels.h" "$top/src/"
  help_with_tests "$fn" >"$top/help/$fn.m"
  index_lines+=" $fn"
done
# Every header a module includes (the standalone host, in tests/host, is not one).
cp common/*.h "$top/src/"
cp packaging/octave/Makefile.src "$top/src/Makefile"
cp compiler_flags.txt "$top/src/"
cp packaging/octave/post_install.m "$top/"
cp LICENSE "$top/COPYING"
cp NEWS "$top/NEWS"
# On the path with the package: help mapmex and the folder's contents list.
cp mapmex.m Contents.m "$top/inst/"
# The batch runner and its default pipeline, with their own tests.
cp mapmexBatch/mapmexBatch.m mapmexBatch/mapmexBatchPipeline.m "$top/inst/"

cat >"$top/DESCRIPTION" <<DESC
Name: mapmex
Version: $version
Date: $(date -u +%Y-%m-%d)
Author: The mapmex developers
Maintainer: The mapmex developers
Title: Fast bit-exact image-map functions
Description: Eight small numeric functions for image-map pipelines, compiled
 as MEX modules: the next pyramid level, windowed variance, peak statistics,
 pairwise link weights, unit-sum column scaling, stack flattening, bin
 spreading and grid reshaping. Every result is defined to the bit and is the
 same on every machine; calls outside a function's contract are refused.
Categories: Image processing
Depends: octave (>= 7.0.0)
License: MIT
DESC

{
  echo "mapmex >> Fast bit-exact image-map functions"
  echo "Image-map functions"
  for fn in $index_lines; do echo " $fn"; done
  echo " mapmex"
  echo " mapmexBatch"
  echo " mapmexBatchPipeline"
} >"$top/INDEX"

tarball="build/dist/mapmex-$version.tar.gz"
tar -C "$stage" -czf "$tarball" "mapmex-$version"
rm -rf "$stage"
echo "$tarball"
