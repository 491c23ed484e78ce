#!/usr/bin/env bash
# The same bits on every path and every machine: runs equality_dump (every
# gateway on fixed inputs) once per vector path this CPU has, and once per
# path of each cross build under its emulator, and compares every dump with
# the native plain path's, bit for bit (equality_compare). Each build runs
# the paths it was compiled with, as its program lists them (equality_dump
# --paths), so a new vector target needs no edit here; a compiled path the
# CPU lacks is named as not run.
#
#   tools/equality_check.sh NATIVE_BUILD_DIR [CROSS_BUILD_DIR...]
#
# The target of a cross build is told by its directory's name: *aarch64*
# runs under qemu-aarch64, *mingw* under wine64 (in the build's own wine
# prefix), *i686* natively or, where the kernel runs no 32-bit programs,
# under qemu-i386; any other directory is taken for another native build
# (clang++ beside g++, other flags) and run as it is. Each build needs the
# target equality_dump built, the first also equality_compare (`make
# equality` builds them all and runs this). Nothing is skipped: a missing
# build, program or emulator, a run that fails, or a check that compares
# nothing fails it. Exits 1 on any difference or failure, 2 on bad usage.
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
        echo "equality: $program is missing: build it with" \
             "\`cmake --build $native --target equality_dump equality_compare\`" \
             "(in a build of every module; \`make equality\` builds all it needs)" >&2
        echo "equality: FAILED, nothing compared" >&2
        exit 1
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
        last=$(sed -n 's/^case //p' "$log.err" | tail -n 1)
        local said
        said=$(grep -v -e '^$' -e '^case ' "$log.err" | tail -n 1)
        echo "$label: the program failed (status $status) in case ${last:-none}${said:+: $said}"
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

# paths OPTION RUNNER... PROGRAM: the paths that build has (--compiled-paths)
# or that build has and that CPU runs (--paths).
paths() {
    local option=$1
    shift
    "$@" "$option" 2>/dev/null | tr -d '\r'
}

# note_unrun LABEL RUNNER... PROGRAM: the paths compiled that this CPU cannot run.
note_unrun() {
    local label=$1 path
    shift
    local runnable
    runnable=" $(paths --paths "$@" | tr '\n' ' ') "
    for path in $(paths --compiled-paths "$@"); do
        case $runnable in
        *" $path "*) ;;
        *) echo "$label/$path: compiled, not run: this CPU lacks it" ;;
        esac
    done
}

# The reference: the native plain path.
if ! dump native/plain plain "$reference" "$native/equality_dump"; then
    echo "equality: FAILED, no reference dump from $native"
    exit 1
fi
echo "native/plain: reference, $(grep -ac '^case ' "$reference") cases ($elapsed s)"
note_unrun native "$native/equality_dump"
for path in $(paths --paths "$native/equality_dump"); do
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
    emulator=""
    case $name in
    *aarch64*)
        runner=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
        emulator=qemu-aarch64
        ;;
    *mingw*)
        program=$dir/equality_dump.exe
        runner=(env "WINEPREFIX=$(cd "$dir" 2>/dev/null && pwd)/wineprefix" WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml="
                /usr/lib/wine/wine64)
        emulator=/usr/lib/wine/wine64
        ;;
    *i686*)
        # In a subshell whose own messages ("Segmentation fault") are dropped.
        if ! ("$program" --paths >/dev/null 2>&1) 2>/dev/null; then
            runner=(qemu-i386 -L /usr/i686-linux-gnu)
            emulator=qemu-i386
        fi
        ;;
    *)
        # Another native build (another compiler, other flags): run as it is.
        ;;
    esac
    if [ ! -f "$program" ]; then
        echo "$name: FAILED, $program is missing: build it with \`cmake --build $dir --target equality_dump\`" \
             "in a configured build (tools/cross_test.sh makes the build/cross-* ones; \`make equality\` all of them)"
        failures=$((failures + 1))
        continue
    fi
    if [ -n "$emulator" ] && ! command -v "$emulator" >/dev/null 2>&1; then
        echo "$name: FAILED, $emulator is not installed (\`bash tools/ensure_deps.sh cross\` installs it)"
        failures=$((failures + 1))
        continue
    fi
    found=$(paths --paths "${runner[@]}" "$program")
    if [ -z "$found" ]; then
        echo "$name: FAILED, the program does not start under ${runner[*]:-the native kernel}"
        failures=$((failures + 1))
        continue
    fi
    note_unrun "$name" "${runner[@]}" "$program"
    for path in $found; do
        file=$dumps/$name-$path.dump
        if dump "$name/$path" "$path" "$file" "${runner[@]}" "$program"; then
            check "$name/$path" "$file"
        fi
    done
done

echo "equality: $outputs outputs compared across $runs runs, $differences differences"
if [ $runs -eq 0 ]; then
    echo "equality: FAILED, no run was compared with the reference (this CPU has no vector path" \
         "and no other build was given)"
    failures=$((failures + 1))
fi
if [ $failures -ne 0 ]; then
    echo "equality: FAILED, $failures builds or runs failed (above)"
fi
[ $differences -eq 0 ] && [ $failures -eq 0 ]
