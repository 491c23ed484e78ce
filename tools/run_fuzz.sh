#!/usr/bin/env bash
# Runs every gateway fuzzer of a fuzz build for a set time, several at once,
# each from its seed corpus, and prints the executions per gateway.
#
#   tools/run_fuzz.sh <fuzz build folder> <seconds per gateway> [parallel]
set -euo pipefail
build=$1
seconds=$2
parallel=${3:-$(nproc 2>/dev/null || echo 2)}
modules=$(cat "$build/fuzz_modules.txt" | tr ';' ' ')
logs="$build/fuzz-logs"
mkdir -p "$logs"

run_one() {
  local fn=$1
  local corpus="$build/corpus/$fn"
  mkdir -p "$corpus" "$build/findings/$fn"
  "$build/write_seeds" "$fn" "$corpus" >/dev/null
  # One job per gateway; -rss_limit_mb leaves room for the largest inputs.
  if "$build/${fn}_fuzz" "$corpus" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=4096 \
       -print_final_stats=1 -artifact_prefix="$build/findings/$fn/" >"$logs/$fn.log" 2>&1; then
    echo "ok" >"$logs/$fn.status"
  else
    echo "FAILED" >"$logs/$fn.status"
  fi
}

running=0
for fn in $modules; do
  run_one "$fn" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=0
printf '%-16s %14s %8s  %s\n' gateway executions seconds result
for fn in $modules; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$fn.log" | tail -n 1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$logs/$fn.log" | tail -n 1)
  status=$(cat "$logs/$fn.status")
  printf '%-16s %14s %8s  %s\n' "$fn" "${runs:-?}" "${took:-?}" "$status"
  if [ "$status" != ok ]; then
    failed=$((failed + 1))
    echo "---- $fn: the end of its log ($logs/$fn.log); inputs in $build/findings/$fn/"
    tail -n 40 "$logs/$fn.log"
  fi
done
echo "fuzz: $((${#modules} > 0 ? $(echo $modules | wc -w) : 0)) gateways, $failed with findings"
[ "$failed" -eq 0 ]
