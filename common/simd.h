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
// each call, caps the path at the one it names, so a user can compare the
// paths of one machine; a value this build does not know takes the widest.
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

#if defined(_WIN32)
// The process environment itself: a module's C runtime may keep a copy of its
// own that the host's setenv does not reach.
extern "C" __declspec(dllimport) unsigned long __stdcall GetEnvironmentVariableA(const char* name, char* buffer,
                                                                                  unsigned long size);
#endif

namespace mapmex {

enum SimdPath {
    kPlainPath = 0,   // portable C++, the reference every other path must equal
    kAvx2Path = 1,    // 256-bit vectors
    kAvx512Path = 2,  // 512-bit vectors
    kNeonPath = 3,    // 128-bit vectors on aarch64
};

// The paths this build has code for, narrowest first.
#if defined(MAPMEX_X86_SIMD)
inline constexpr SimdPath kCompiledPaths[] = {kPlainPath, kAvx2Path, kAvx512Path};
#elif defined(MAPMEX_NEON_SIMD)
inline constexpr SimdPath kCompiledPaths[] = {kPlainPath, kNeonPath};
#else
inline constexpr SimdPath kCompiledPaths[] = {kPlainPath};
#endif
inline constexpr int kCompiledPathCount = static_cast<int>(sizeof kCompiledPaths / sizeof kCompiledPaths[0]);

static inline const char* simdPathName(SimdPath path)
{
    switch (path) {
    case kAvx2Path: return "avx2";
    case kAvx512Path: return "avx512";
    case kNeonPath: return "neon";
    default: return "plain";
    }
}

// True when this build has the path and this CPU runs it.
static inline bool simdPathSupported(SimdPath path)
{
#if defined(MAPMEX_X86_SIMD)
    switch (path) {
    case kPlainPath: return true;
    case kAvx2Path: return __builtin_cpu_supports("avx2");
    case kAvx512Path:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    default: return false;
    }
#elif defined(MAPMEX_NEON_SIMD)
    return path == kPlainPath || path == kNeonPath;
#else
    return path == kPlainPath;
#endif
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
        if (std::strcmp(value, simdPathName(kCompiledPaths[i])) == 0) {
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
