// Run-time choice of a kernel's fast path. Each fast path is compiled for its
// instruction set with a per-function target attribute, so the module itself
// runs on any x86-64 (and builds, plain path only, everywhere else); the path
// is picked per call from the CPU's features, with no state of our own.
//
// Every fast path must give the same bits as the plain path it sits beside:
// it may compute more results at once, never change the order in which one
// result is accumulated.
#ifndef MAPMEX_SIMD_H
#define MAPMEX_SIMD_H

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define MAPMEX_X86_SIMD 1
#include <immintrin.h>
#define MAPMEX_TARGET_AVX2 __attribute__((target("avx2")))
#define MAPMEX_TARGET_AVX512 __attribute__((target("avx512f,avx512dq,avx512bw,avx512vl")))

#include <cstddef>

// Lane masks for vectors of doubles: the first `count` lanes (all when count
// reaches the width), for loads and stores of a partial vector at a tail.
MAPMEX_TARGET_AVX2 static inline __m256i firstLanesAvx2(std::ptrdiff_t count)
{
    return _mm256_cmpgt_epi64(_mm256_set1_epi64x(count), _mm256_setr_epi64x(0, 1, 2, 3));
}

MAPMEX_TARGET_AVX512 static inline __mmask8 firstLanesAvx512(std::ptrdiff_t count)
{
    return count >= 8 ? static_cast<__mmask8>(0xFF) : static_cast<__mmask8>((1u << static_cast<unsigned>(count)) - 1u);
}
#endif

enum SimdPath {
    kPlainPath = 0,   // portable C++, the reference every other path must equal
    kAvx2Path = 1,    // 256-bit vectors
    kAvx512Path = 2,  // 512-bit vectors
};

static inline const char* simdPathName(SimdPath path)
{
    switch (path) {
    case kAvx2Path: return "avx2";
    case kAvx512Path: return "avx512";
    default: return "plain";
    }
}

// True when this CPU (and this build) can run the path.
static inline bool simdPathSupported(SimdPath path)
{
#if defined(MAPMEX_X86_SIMD)
    switch (path) {
    case kPlainPath: return true;
    case kAvx2Path: return __builtin_cpu_supports("avx2");
    case kAvx512Path:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    }
    return false;
#else
    return path == kPlainPath;
#endif
}

// The widest path this CPU runs.
static inline SimdPath bestSimdPath()
{
    if (simdPathSupported(kAvx512Path)) {
        return kAvx512Path;
    }
    if (simdPathSupported(kAvx2Path)) {
        return kAvx2Path;
    }
    return kPlainPath;
}

#endif
