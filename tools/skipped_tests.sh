#!/usr/bin/env bash
# Prints the tests that the last ctest run in a build folder skipped, each with
# the reason it gave (GTEST_SKIP() << "..."). ctest names them only, under "The
# following tests did not run", and its "N% tests passed" line counts them as
# passed; here a skipped test is neither passed nor failed.
#
#   tools/skipped_tests.sh <build folder>          a heading and one line per test
#   tools/skipped_tests.sh --list <build folder>   "<test>: <reason>" lines only
#
# Prints nothing when no test was skipped (or no run is recorded).
set -euo pipefail
list_only=0
if [ "${1:-}" = --list ]; then
  list_only=1
  shift
fi
dir=${1:?usage: tools/skipped_tests.sh [--list] <build folder>}
log=$dir/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0

# One record per test, from "N/M Testing: <name>" to the next; a skipped one
# has ctest's skip note, and GoogleTest's "<file>:<line>: Skipped" line
# followed by the reason, up to "[  SKIPPED ]".
skipped=$(awk '
  function finish() {
    if (name != "" && skip) print name ": " (reason != "" ? reason : "(no reason given)")
    name = ""; skip = 0; reason = ""; in_reason = 0
  }
  /^[0-9]+\/[0-9]+ Testing: / { finish(); name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); next }
  name == "" { next }
  /^\[  SKIPPED \]/ { in_reason = 0 }
  in_reason && NF { reason = reason (reason != "" ? " " : "") $0; next }
  /: Skipped$/ { in_reason = 1; next }
  /^Skip regular expression found in output|SKIP_RETURN_CODE|^Test Skipped/ { skip = 1 }
  END { finish() }
' "$log" | LC_ALL=C sort)
[ -n "$skipped" ] || exit 0
if [ "$list_only" -eq 1 ]; then
  printf '%s\n' "$skipped"
  exit 0
fi
count=$(printf '%s\n' "$skipped" | wc -l)
echo "$dir: $count test$([ "$count" -eq 1 ] || echo s) skipped (did not run: neither passed nor failed):"
printf '%s\n' "$skipped" | sed 's/^/  /'
