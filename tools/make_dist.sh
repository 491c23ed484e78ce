#!/usr/bin/env bash
# Builds the Octave package build/dist/mapmex-<version>.tar.gz from the tree:
# the module sources and the shared header in src/, the help files in help/
# (post_install.m puts them beside the installed modules).
#
#   tools/make_dist.sh [modules...]   (default: every module present)
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(mapmex VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
all_modules="pyrHalve windowVariance peakStats pairLinks sumToOne stackFlatten binSpread gridReshape"
modules=${*:-$all_modules}
stage=build/dist/stage
top="$stage/mapmex-$version"
rm -rf "$stage"
mkdir -p "$top/src" "$top/help" build/dist

index_lines=""
for fn in $modules; do
  [ -f "$fn/$fn.cpp" ] || continue
  cp "$fn/$fn.cpp" "$fn/${fn}_kernels.h" "$top/src/"
  cp "$fn/$fn.m" "$top/help/"
  index_lines+=" $fn"
done
# Every header a module includes; the standalone host is for tests only.
for header in common/*.h; do
  [ "$header" = common/standalone_mex.h ] || cp "$header" "$top/src/"
done
cp packaging/octave/Makefile.src "$top/src/Makefile"
cp packaging/octave/post_install.m "$top/"
cp LICENSE "$top/COPYING"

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
} >"$top/INDEX"

tarball="build/dist/mapmex-$version.tar.gz"
tar -C "$stage" -czf "$tarball" "mapmex-$version"
rm -rf "$stage"
echo "$tarball"
