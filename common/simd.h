// Run-time choice of a kernel's fast path. Each fast path is compiled for its
// instruction set by the vector layer's target pragmas (vec_targets.h), so
// the module itself runs on any x86-64 or aarch64 (and builds, plain path
// only, everywhere else); the path is picked per call from the CPU's
// features, with no state of our own.
//
// Every fast path must give the same bits as the plain path it sits beside:
// it may compute more results at once, never change the order in which one
// result is accumulated.
//
// The environment variable MAPMEX_SIMD (plain, avx2, avx512, neon), read at
// each call, caps the path at the one it names (in any case), so a user can
// compare the paths of one machine; a value this build does not know takes
// the widest.
#ifndef MAPMEX_SIMD_H
#define MAPMEX_SIMD_H

#include "fp_exact.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define MAPMEX_X86_SIMD 1
#include <immintrin.h>
#endif

#if defined(__aarch64__) && (defined(__GNUC__) || defined(__clang__))
// NEON is part of every aarch64 CPU: its path needs no attribute and no check.
#define MAPMEX_NEON_SIMD 1
#include <arm_neon.h>
#endif

#include "simd_targets.h"

#if defined(_WIN32)
// The process environment itself: a module's C runtime may keep a copy of its
// own that the host's setenv does not reach.
extern "C" __declspec(dllimport) unsigned long __stdcall GetEnvironmentVariableA(const char* name, char* buffer,
                                                                                  unsigned long size);
#endif

namespace mapmex {

// The paths of this build, narrowest first: the plain path, then one per row
// of simd_targets.h that the build reaches, in the rows' order. A SimdPath is
// also the path's column in a MAPMEX_VEC_TABLE (vec_targets.h).
#define MAPMEX_VEC_ENUMERATOR(unused, T) MAPMEX_VEC_PATH(T),
enum SimdPath {
    kPlainPath = 0,  // portable C++, the reference every other path must equal
#if defined(MAPMEX_VEC_FIRST_TARGET)
    MAPMEX_VEC_EACH(MAPMEX_VEC_ENUMERATOR, ~)
#endif
};

inline constexpr SimdPath kCompiledPaths[] = {
    kPlainPath,
#if defined(MAPMEX_VEC_FIRST_TARGET)
    MAPMEX_VEC_EACH(MAPMEX_VEC_ENUMERATOR, ~)
#endif
};
#undef MAPMEX_VEC_ENUMERATOR
inline constexpr int kCompiledPathCount = static_cast<int>(sizeof kCompiledPaths / sizeof kCompiledPaths[0]);

// The MAPMEX_SIMD value of each path, by SimdPath.
#define MAPMEX_VEC_NAME_STRING(unused, T) MAPMEX_VEC_STR(MAPMEX_VEC_NAME(T)),
inline constexpr const char* kSimdPathNames[] = {
    "plain",
#if defined(MAPMEX_VEC_FIRST_TARGET)
    MAPMEX_VEC_EACH(MAPMEX_VEC_NAME_STRING, ~)
#endif
};
#undef MAPMEX_VEC_NAME_STRING

// The rows read right: each path sits at its own place in kCompiledPaths,
// and no two targets share an id (MAPMEX_VEC_TARGET_IS compares ids) or a
// MAPMEX_SIMD name.
#define MAPMEX_VEC_ID_ENTRY(unused, T) MAPMEX_VEC_ID(T),
inline constexpr int kSimdTargetIds[] = {
    0,
#if defined(MAPMEX_VEC_FIRST_TARGET)
    MAPMEX_VEC_EACH(MAPMEX_VEC_ID_ENTRY, ~)
#endif
};
#undef MAPMEX_VEC_ID_ENTRY

constexpr bool simdNamesEqual(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

constexpr bool simdTargetRowsAgree()
{
    for (int i = 0; i < kCompiledPathCount; ++i) {
        if (static_cast<int>(kCompiledPaths[i]) != i) {
            return false;
        }
        for (int j = 0; j < i; ++j) {
            if (kSimdTargetIds[i] == kSimdTargetIds[j] || simdNamesEqual(kSimdPathNames[i], kSimdPathNames[j])) {
                return false;
            }
        }
    }
    return true;
}
static_assert(sizeof kSimdPathNames / sizeof kSimdPathNames[0] == kCompiledPathCount &&
                  sizeof kSimdTargetIds / sizeof kSimdTargetIds[0] == kCompiledPathCount,
              "one name and one id per path");
static_assert(simdTargetRowsAgree(), "simd_targets.h: each SimdPath in its place, ids and names unique");

static inline const char* simdPathName(SimdPath path)
{
    const int index = static_cast<int>(path);
    return index > 0 && index < kCompiledPathCount ? kSimdPathNames[index] : "plain";
}

// True when this build has the path and this CPU runs it.
#define MAPMEX_VEC_SUPPORT_CASE(unused, T) \
    case MAPMEX_VEC_PATH(T):               \
        return MAPMEX_VEC_CHECK(T);
static inline bool simdPathSupported(SimdPath path)
{
    switch (path) {
    case kPlainPath: return true;
#if defined(MAPMEX_VEC_FIRST_TARGET)
        MAPMEX_VEC_EACH(MAPMEX_VEC_SUPPORT_CASE, ~)
#endif
    default: return false;
    }
}
#undef MAPMEX_VEC_SUPPORT_CASE

// True when a MAPMEX_SIMD value names the path `name`, in any case: "AVX2"
// and "Avx2" name avx2.
static inline bool simdNameMatches(const char* value, const char* name)
{
    for (; *value != '\0' && *name != '\0'; ++value, ++name) {
        const char lower = *value >= 'A' && *value <= 'Z' ? static_cast<char>(*value - 'A' + 'a') : *value;
        if (lower != *name) {
            return false;
        }
    }
    return *value == *name;
}

// The position in kCompiledPaths of the path MAPMEX_SIMD names, or the last
// one when it is unset or names no path of this build.
static inline int simdCapIndex()
{
    char value[16] = "";
#if defined(_WIN32)
    const unsigned long length = GetEnvironmentVariableA("MAPMEX_SIMD", value, sizeof value);
    if (length == 0 || length >= sizeof value) {
        return kCompiledPathCount - 1;
    }
#else
    const char* set = std::getenv("MAPMEX_SIMD");
    if (set == nullptr || std::strlen(set) >= sizeof value) {
        return kCompiledPathCount - 1;
    }
    std::strcpy(value, set);
#endif
    for (int i = 0; i < kCompiledPathCount; ++i) {
        if (simdNameMatches(value, simdPathName(kCompiledPaths[i]))) {
            return i;
        }
    }
    return kCompiledPathCount - 1;
}

// The widest path this CPU runs, at most the one MAPMEX_SIMD names.
static inline SimdPath bestSimdPath()
{
    for (int i = simdCapIndex(); i > 0; --i) {
        if (simdPathSupported(kCompiledPaths[i])) {
            return kCompiledPaths[i];
        }
    }
    return kPlainPath;
}

}  // namespace mapmex

#endif
