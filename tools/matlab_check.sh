#!/usr/bin/env bash
# The MATLAB build check, as far as it runs without MATLAB: every module built
# against a mex.h written from MATLAB's documented interface (tests/matlab/),
#
#   1. compiled with g++ and clang++ as MATLAB's mex would (MATLAB_MEX_FILE),
#      with every warning an error, -Wconversion included;
#   2. built for Windows x64 as <fn>.mexw64 with MinGW-w64, linked with
#      --no-undefined against stand-in libmx.dll and libmex.dll, exporting
#      mexFunction alone, importing nothing but those and the C runtime, and
#      holding no aligned 256/512-bit memory move (the Win64 stack is only
#      16-byte aligned);
#   3. loaded under wine by a small host that runs each help example on every
#      vector path, bit for bit, and one refused call whose error unwinds from
#      libmex.dll through the module to the host;
#   4. linked for Linux as <fn>.mexa64 exporting only mexFunction@@MEX, and
#      run natively by the same host against stand-in libmx.so and libmex.so.
#
# Installs nothing: it needs g++, clang++, g++-mingw-w64-x86-64 (posix
# threads) and wine64. Works in build/matlab-check/. Quiet unless a check
# fails; the last line is "matlab-check: N passed, N failed", and the exit
# status is 1 on any failure.
#
#   tools/matlab_check.sh [-v]
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="$root/build/matlab-check"
verbose=0
[ "${1:-}" = "-v" ] && verbose=1

# The modules of modules.txt with kernels (a host-only one has no help example here).
mapfile -t modules < <(sed -n '/host-only/d; s/^\([A-Za-z][A-Za-z0-9_]*\).*/\1/p' "$root/modules.txt")
mingw=x86_64-w64-mingw32-g++-posix
mingw_objdump=x86_64-w64-mingw32-objdump
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
here="$root/tests/matlab"

# The project's flags (compiler_flags.txt; its x86 ones are x86-64's own
# defaults, and the native compilers may be for another CPU), and every
# warning an error.
flag() { sed -n "s/^$1[[:space:]]*=//p" "$root/compiler_flags.txt"; }
read -r -a strict <<<"$(flag MAPMEX_STD_FLAGS) $(flag MAPMEX_OPT_FLAGS) $(flag MAPMEX_WARNING_FLAGS) $(flag MAPMEX_FP_FLAGS)"
strict+=(-Wconversion -Werror)
module_flags=("${strict[@]}" -DMATLAB_MEX_FILE -I "$here" -I "$root/common")
# Static runtime: each DLL and the host carry their own copy of libgcc and
# libstdc++, so wine needs no MinGW DLLs beside them.
win_link=(-static -static-libgcc -static-libstdc++ -Wl,--no-undefined)
win_asm=(-Wa,-muse-unaligned-vector-move)

passed=0
failed=0
pass() {
  passed=$((passed + 1))
  [ $verbose -eq 1 ] && echo "  ok    $1"
  return 0
}
fail() {  # fail <what> [log file]
  failed=$((failed + 1))
  echo "  FAIL  $1"
  if [ -n "${2:-}" ] && [ -s "$2" ]; then
    sed 's/^/        /' "$2" | head -n 40
  fi
  return 0
}

# Runs "$@" in the background, at most $slots at a time; its output goes to
# $logs/<id>.log and its exit status to $logs/<id>.rc.
slots=$(nproc 2>/dev/null || echo 2)
start() {  # start <id> <command...>
  local id=$1
  shift
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do
    wait -n
  done
  ( "$@" >"$logs/$id.log" 2>&1; echo $? >"$logs/$id.rc" ) &
}
# Passes when the job exited 0 and, with "quiet", printed nothing at all.
judge() {  # judge <id> <what> [quiet]
  local id=$1 what=$2 rc
  rc=$(cat "$logs/$id.rc" 2>/dev/null || echo 1)
  if [ "$rc" -ne 0 ]; then
    fail "$what" "$logs/$id.log"
  elif [ "${3:-}" = quiet ] && [ -s "$logs/$id.log" ]; then
    fail "$what (printed diagnostics)" "$logs/$id.log"
  else
    pass "$what"
  fi
}
step() {
  echo "matlab-check: $1"
}

missing=()
for tool in g++ gcc clang++ objdump nm "$mingw" "$mingw_objdump" "$wine"; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "matlab-check: missing ${missing[*]} (Debian packages g++, clang, g++-mingw-w64-x86-64, wine64)" >&2
  echo "matlab-check: 0 passed, 1 failed"
  exit 1
fi

rm -rf "$out/linux" "$out/win" "$out/jobs"
mkdir -p "$out/linux" "$out/win" "$out/jobs"
logs="$out/jobs"
lin="$out/linux"
win="$out/win"

# ---- 1. Compile check ----------------------------------------------------------
step "1. modules compiled with g++ and clang++ against tests/matlab/mex.h (${strict[*]} -DMATLAB_MEX_FILE)"
for m in "${modules[@]}"; do
  # The g++ objects are position independent so step 4 links them as they are.
  start "gcc-$m" g++ "${module_flags[@]}" -fPIC -c "$root/$m/$m.cpp" -o "$lin/$m.o"
  start "clang-$m" clang++ "${module_flags[@]}" -c "$root/$m/$m.cpp" -o "$logs/$m.clang.o"
done
# The header itself is C, as MATLAB's is.
printf '#include "mex.h"\n' >"$logs/header.c"
start header-c gcc -std=c99 -pedantic -Wall -Wextra -Wconversion -Werror -I "$here" -fsyntax-only "$logs/header.c"

# Windows stand-ins and host, meanwhile.
win_flags=("${strict[@]}" -I "$here" -I "$root/common" "${win_asm[@]}")
start libmx-dll "$mingw" "${win_flags[@]}" -shared "$here/stub_libmx.cpp" -o "$win/libmx.dll" \
  -Wl,--out-implib,"$win/libmx.dll.a" "${win_link[@]}"
start libmex-dll "$mingw" "${win_flags[@]}" -shared "$here/stub_libmex.cpp" -o "$win/libmex.dll" \
  -Wl,--out-implib,"$win/libmex.dll.a" "${win_link[@]}"
wait
for m in "${modules[@]}"; do
  judge "gcc-$m" "g++ $m/$m.cpp" quiet
  judge "clang-$m" "clang++ $m/$m.cpp" quiet
done
judge header-c "tests/matlab/mex.h as C99" quiet

# ---- 2. Windows x64 modules --------------------------------------------------
step "2. <fn>.mexw64 built with $mingw (--no-undefined against libmx.dll, libmex.dll; ${win_asm[*]})"
judge libmx-dll "stand-in libmx.dll" quiet
judge libmex-dll "stand-in libmex.dll" quiet
start host-exe "$mingw" "${win_flags[@]}" "$here/help_host.cpp" -o "$win/help_host.exe" \
  "$win/libmx.dll.a" "$win/libmex.dll.a" "${win_link[@]}"
for m in "${modules[@]}"; do
  start "win-$m" "$mingw" "${module_flags[@]}" "${win_asm[@]}" -shared "$root/$m/$m.cpp" -o "$win/$m.mexw64" \
    "$win/libmx.dll.a" "$win/libmex.dll.a" "${win_link[@]}"
done
wait
judge host-exe "help_host.exe" quiet
for m in "${modules[@]}"; do
  judge "win-$m" "$m.mexw64 built, no warning" quiet
  dll="$win/$m.mexw64"
  [ -f "$dll" ] || continue
  "$mingw_objdump" -p "$dll" >"$logs/$m.pe.txt" 2>&1
  # Rows of the name table begin "[   0]"; binutils 2.44 and later put a column
  # header line ("Ordinal Hint Name") above them, which is no export.
  exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {t = 1; next} t && NF == 0 {t = 0}
      t && /^[[:space:]]*\[ *[0-9]+\]/ {print $NF}' \
    "$logs/$m.pe.txt" | tr '\n' ' ')
  if [ "$exports" = "mexFunction " ]; then
    pass "$m.mexw64 exports mexFunction alone"
  else
    fail "$m.mexw64 exports: ${exports:-nothing}"
  fi
  imports=$(awk '/DLL Name:/ {print $3}' "$logs/$m.pe.txt" | sort | tr '\n' ' ')
  extra=$(echo "$imports" | tr ' ' '\n' | grep -viE '^(KERNEL32\.dll|msvcrt\.dll|libmx\.dll|libmex\.dll)?$' | tr '\n' ' ')
  if [ -z "$extra" ] && echo "$imports" | grep -q 'libmx.dll'; then
    pass "$m.mexw64 imports only $imports"
  else
    fail "$m.mexw64 imports $imports"
  fi
  "$mingw_objdump" -d --no-show-raw-insn "$dll" >"$logs/$m.asm.txt" 2>&1
  aligned=$(grep -E 'vmov(ap[sd]|dqa(32|64)?)[[:space:]]' "$logs/$m.asm.txt" | grep -E '%[yz]mm' | grep -F '(' || true)
  if [ -z "$aligned" ]; then
    pass "$m.mexw64 has no aligned ymm/zmm memory move"
  else
    echo "$aligned" >"$logs/$m.aligned.txt"
    fail "$m.mexw64 has aligned ymm/zmm memory moves" "$logs/$m.aligned.txt"
  fi
done

# ---- 3. Under wine -----------------------------------------------------------
step "3. help_host.exe under wine: each help example bit for bit on every MAPMEX_SIMD path of the build (kCompiledPaths), one refusal per module"
export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine_ok=1
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # One-time prefix; mscoree and mshtml off, so no Mono or Gecko prompt.
  # The registry files appear once the prefix's wineserver has exited.
  timeout 120 "$wine" wineboot --init >"$logs/wineboot.log" 2>&1
  timeout 60 "$wineserver" -w >>"$logs/wineboot.log" 2>&1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    fail "wine prefix $WINEPREFIX" "$logs/wineboot.log"
    wine_ok=0
  fi
fi
run_host() {  # run_host <label> <log> <command...>: adds the host's own count
  local label=$1 log=$2 rc summary
  shift 2
  timeout 120 "$@" >"$log.raw" 2>&1
  rc=$?
  tr -d '\r' <"$log.raw" >"$log"  # a Windows host ends its lines with CR LF
  summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1)
  if [ -z "$summary" ]; then
    fail "$label did not finish (exit status $rc)" "$log"
    return
  fi
  local p f
  p=${summary%% passed*}
  f=${summary#*, }
  f=${f%% failed*}
  passed=$((passed + p))
  failed=$((failed + f))
  if [ "$rc" -ne 0 ] || [ "$f" -ne 0 ]; then
    grep -v -E '^(ok |[0-9]+ passed)' "$log" | sed 's/^/        /' | head -n 60
    [ "$f" -eq 0 ] && fail "$label exit status $rc"
  fi
  [ $verbose -eq 1 ] && sed 's/^/  /' "$log"
  return 0
}
if [ $wine_ok -eq 1 ] && [ -f "$win/help_host.exe" ]; then
  # The modules load by full path; libmx.dll and libmex.dll sit beside the exe.
  # One run per module, so that a module which crashes the host hides no other.
  for m in "${modules[@]}"; do
    run_host "help_host.exe $m under wine" "$logs/wine-$m.log" "$wine" "$win/help_host.exe" "Z:$win" "Z:$root" -v "$m"
  done
  "$wineserver" -k >/dev/null 2>&1 || true
elif [ $wine_ok -eq 1 ]; then
  fail "help_host.exe missing: not run under wine"
fi

# ---- 4. Linux MEX files --------------------------------------------------------
step "4. <fn>.mexa64 linked with the MEX version script, run natively with stand-in libmx.so, libmex.so"
lin_flags=("${strict[@]}" -I "$here" -I "$root/common")
start libmx-so g++ "${lin_flags[@]}" -fPIC -shared "$here/stub_libmx.cpp" -o "$lin/libmx.so"
start libmex-so g++ "${lin_flags[@]}" -fPIC -shared "$here/stub_libmex.cpp" -o "$lin/libmex.so"
for m in "${modules[@]}"; do
  [ -f "$lin/$m.o" ] || continue
  start "so-$m" g++ -shared "$lin/$m.o" -o "$lin/$m.mexa64" -Wl,--version-script="$here/mexFunction.map"
done
wait
judge libmx-so "stand-in libmx.so" quiet
judge libmex-so "stand-in libmex.so" quiet
start host-linux g++ "${lin_flags[@]}" "$here/help_host.cpp" -o "$lin/help_host" -L "$lin" \
  -Wl,--no-as-needed -lmx -lmex -Wl,--as-needed -ldl -Wl,-rpath,'$ORIGIN'
for m in "${modules[@]}"; do
  so="$lin/$m.mexa64"
  if [ ! -f "$so" ]; then
    fail "$m.mexa64 not built" "$logs/so-$m.log"
    continue
  fi
  judge "so-$m" "$m.mexa64 linked" quiet
  # Defined dynamic symbols, less the ABS entry that names the version itself.
  defined=$(nm -D --defined-only "$so" | awk '$2 != "A" {print $3}' | tr '\n' ' ')
  versioned=$(objdump -T "$so" | awk '$NF == "mexFunction" && $(NF-1) == "MEX" && $0 !~ /\*UND\*/' | wc -l)
  if [ "$defined" = "mexFunction@@MEX " ] && [ "$versioned" -eq 1 ]; then
    pass "$m.mexa64 defines only mexFunction@@MEX"
  else
    fail "$m.mexa64 defines: ${defined:-nothing}"
  fi
done
wait
judge host-linux "help_host (Linux)" quiet
if [ -f "$lin/help_host" ]; then
  for m in "${modules[@]}"; do
    run_host "help_host $m (Linux)" "$logs/linux-$m.log" "$lin/help_host" "$lin" "$root" -v "$m"
  done
fi

echo "matlab-check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
