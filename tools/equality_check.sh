#!/usr/bin/env bash
# The same bits on every path and every machine: runs equality_dump (every
# gateway on fixed inputs) once per vector path this CPU has, and once per
# path of each cross build under its emulator, and compares every dump with
# the native plain path's, bit for bit (equality_compare).
#
#   tools/equality_check.sh NATIVE_BUILD_DIR [CROSS_BUILD_DIR...]
#
# The target of a cross build is told by its directory's name: *aarch64*
# runs under qemu-aarch64, *mingw* under wine64 (in the build's own wine
# prefix), *i686* natively or, where the kernel runs no 32-bit programs,
# under qemu-i386; any other directory is taken for another native build
# (clang++ beside g++, other flags) and run as it is. Each build needs the
# target equality_dump built, the first also equality_compare. Exits 1 on any
# difference or failed run.
set -u

if [ $# -lt 1 ]; then
    echo "usage: $0 NATIVE_BUILD_DIR [CROSS_BUILD_DIR...]" >&2
    exit 2
fi
native=$1
shift
compare=$native/equality_compare
for program in "$native/equality_dump" "$compare"; do
    if [ ! -x "$program" ]; then
        echo "equality: $program is missing; build the targets equality_dump and equality_compare" >&2
        exit 2
    fi
done

dumps=$(mktemp -d "${TMPDIR:-/tmp}/mapmex-equality.XXXXXX")
trap 'rm -rf "$dumps"' EXIT
reference=$dumps/reference.dump

runs=0
outputs=0
differences=0
failures=0

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

# dump LABEL PATH FILE RUNNER... PROGRAM: one run on one path; returns its status.
dump() {
    local label=$1 path=$2 file=$3
    shift 3
    local start status log=${file%.dump}
    start=$(now)
    # In a subshell whose own messages ("Aborted") are dropped: the report says it.
    (MAPMEX_SIMD=$path "$@" "$file" >"$log.out" 2>"$log.err"; exit $?) 2>/dev/null
    status=$?
    elapsed=$(seconds "$start" "$(now)")
    if [ $status -ne 0 ]; then
        # The program names each case on stderr before it runs it.
        local last
        last=$(grep -E '^(pyrHalve|windowVariance|peakStats|pairLinks|sumToOne|stackFlatten|binSpread|gridReshape) ' \
               "$log.err" | tail -n 1)
        echo "$label: the program failed (status $status) in case ${last:-none}: $(grep -v '^$' "$log.err" | tail -n 1)"
        failures=$((failures + 1))
        return 1
    fi
    local taken
    taken=$(head -c 4096 "$file" | sed -n '2s/^path //p' | tr -d '\r')
    if [ "$taken" != "$path" ]; then
        echo "$label: asked for path $path, the calls took ${taken:-none}"
        failures=$((failures + 1))
        return 1
    fi
    return 0
}

# check LABEL FILE: compares a dump with the reference and adds up the counts.
check() {
    local label=$1 file=$2 summary result=${2%.dump}.compare
    "$compare" "$reference" "$file" "$label" >"$result"
    grep -v ': [0-9]* outputs compared' "$result"
    summary=$(grep ': [0-9]* outputs compared' "$result")
    if [ -z "$summary" ]; then
        echo "$label: the comparison failed"
        failures=$((failures + 1))
        return
    fi
    echo "$summary ($elapsed s)"
    local n d
    n=$(echo "$summary" | sed 's/.*: \([0-9]*\) outputs compared, \([0-9]*\) differences.*/\1/')
    d=$(echo "$summary" | sed 's/.*: \([0-9]*\) outputs compared, \([0-9]*\) differences.*/\2/')
    runs=$((runs + 1))
    outputs=$((outputs + n))
    differences=$((differences + d))
}

# paths RUNNER... PROGRAM: the paths that build has and that CPU runs.
paths() {
    "$@" --paths 2>/dev/null | tr -d '\r'
}

# The reference: the native plain path.
if ! dump native/plain plain "$reference" "$native/equality_dump"; then
    echo "equality: no reference dump"
    exit 1
fi
echo "native/plain: reference, $(grep -ac '^case ' "$reference") cases ($elapsed s)"
for path in $(paths "$native/equality_dump"); do
    [ "$path" = plain ] && continue
    file=$dumps/native-$path.dump
    if dump "native/$path" "$path" "$file" "$native/equality_dump"; then
        check "native/$path" "$file"
    fi
done

for dir in "$@"; do
    name=$(basename "$dir")
    runner=()
    program=$dir/equality_dump
    case $name in
    *aarch64*)
        runner=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
        ;;
    *mingw*)
        program=$dir/equality_dump.exe
        runner=(env "WINEPREFIX=$(cd "$dir" && pwd)/wineprefix" WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml="
                /usr/lib/wine/wine64)
        ;;
    *i686*)
        if ! "$program" --paths >/dev/null 2>&1; then
            runner=(qemu-i386 -L /usr/i686-linux-gnu)
        fi
        ;;
    *)
        # Another native build (another compiler, other flags): run as it is.
        ;;
    esac
    if [ ! -f "$program" ]; then
        echo "$name: $program is missing; build the target equality_dump"
        failures=$((failures + 1))
        continue
    fi
    found=$(paths "${runner[@]}" "$program")
    if [ -z "$found" ]; then
        echo "$name: the program does not start under ${runner[*]:-the native kernel}"
        failures=$((failures + 1))
        continue
    fi
    for path in $found; do
        file=$dumps/$name-$path.dump
        if dump "$name/$path" "$path" "$file" "${runner[@]}" "$program"; then
            check "$name/$path" "$file"
        fi
    done
done

echo "equality: $outputs outputs compared across $runs runs, $differences differences"
if [ $failures -ne 0 ]; then
    echo "equality: $failures runs failed"
fi
[ $differences -eq 0 ] && [ $failures -eq 0 ]
