// The vector layer: per target one header with the few operations the
// kernels use, under the same names and types in the target's namespace
// (mapmex::avx2, mapmex::avx512, mapmex::neon):
//
//   Lanes, kHasStreamingStores, kStreamAlignment   width and store facts
//   VecD VecF VecI VecL             Lanes doubles, floats, int32, int64
//   MaskD, IndexD                   a lane mask; lane indexes for lookup()
//   zero() set1(x)                  constants, broadcast
//   load store loadN storeN         full and partial (first `count` lanes;
//                                   the others read as 0, are not written,
//                                   and their memory is never touched)
//   loadF storeF loadNF storeNF     the same for floats, and for int32:
//   loadI storeI loadNI storeNI
//   loadEvenOddF                    2 * Lanes floats split into the even and
//                                   the odd ones
//   storeF2(p, low, high)           2 * Lanes floats stored, low then high, as
//                                   one full-width store where there is one
//   stream streamFence              streaming store (aligned to
//                                   kStreamAlignment) and the fence after
//   add sub mul div abs             IEEE 754 per lane, rounded as the scalar
//                                   operation; abs clears the sign bit
//   addF                            the same for floats, in single precision
//   eq lt le isNaN andMask firstN   ordered compares (false with a NaN)
//   set1L loadL storeL addL subL    int64 counters beside the doubles, with
//   maskedSubL gtL selectL          a compare that gives a MaskD
//   select(mask, yes, no)           bits copied from one side
//   maskBits(mask)                  bit i set where lane i of the mask is
//   maskedLe(mask, a, b)            le(a, b) where the mask is set, else false
//   set1I minI maxI                 int32 lanes (counts, offsets), with
//   smallestI largestI gtI          the smallest and largest lane, and a
//   loadMasked                      compare that gives a MaskD; a load of
//                                   the lanes a mask sets, as loadN
//   toFloat toDouble truncToI32     conversions as the scalar ones; a double
//                                   to int32 gives INT32_MIN for NaN, Inf and
//                                   out of range, as truncToInt32
//   indexes lookup lookup2          lane moves: a lookup by lane index in one
//   indexesPlusOne transpose        vector or in two, stepping the indexes of
//                                   some lanes, and the Lanes x Lanes transpose
//
// No operation fuses a multiplication with an addition.
//
// A kernel's vector code is written once over these names, in a section of
// its module that the module includes once per target of this build, inside
// that target's namespace and target attribute:
//
//   #if !defined(MAPMEX_VEC_TARGET)      // the module itself, read once
//   ...plain path...
//   #if defined(MAPMEX_VEC_FIRST_TARGET)
//   #define MAPMEX_VEC_TARGET MAPMEX_VEC_FIRST_TARGET
//   #include "fn.cpp"                    // the vector section, every target
//   #endif
//   ...one table per kernel: MAPMEX_VEC_TABLE(plainFn, vectorFn)...
//   #else                                // the vector section
//   #include "vec_pass_begin.h"
//   ...vector code...
//   #include "vec_pass_end.h"            // moves on to the next target
//   #if defined(MAPMEX_VEC_TARGET)
//   #include "fn.cpp"
//   #endif
//   #endif
//
// A module includes itself by its own name, which resolves beside it, so one
// `mex fn.cpp` still builds it. A new target is one more layer header, its
// number in vec_pass_begin.h, vec_target_close.h and vec_pass_end.h, its
// SimdPath in simd.h, and its column in MAPMEX_VEC_TABLE below.
#ifndef MAPMEX_VEC_TARGETS_H
#define MAPMEX_VEC_TARGETS_H

#include "simd.h"

#if defined(MAPMEX_X86_SIMD)
#include "vec_avx2.h"
#include "vec_avx512.h"
// Targets by number: 1 AVX2, 2 AVX-512, 3 NEON.
#define MAPMEX_VEC_FIRST_TARGET 1
#define MAPMEX_VEC_TABLE(plain, vector) {plain, ::mapmex::avx2::vector, ::mapmex::avx512::vector, nullptr}
#elif defined(MAPMEX_NEON_SIMD)
#include "vec_neon.h"
#define MAPMEX_VEC_FIRST_TARGET 3
#define MAPMEX_VEC_TABLE(plain, vector) {plain, nullptr, nullptr, ::mapmex::neon::vector}
#else
#define MAPMEX_VEC_TABLE(plain, vector) {plain, nullptr, nullptr, nullptr}
#endif

namespace mapmex {

// Entries of a MAPMEX_VEC_TABLE, indexed by SimdPath.
inline constexpr int kSimdPathCount = 4;

// The function of `table` for `path`; the plain one (entry 0) where this
// build has no code for the path.
template <typename Function>
static inline Function functionForPath(const Function (&table)[kSimdPathCount], SimdPath path)
{
    const int index = static_cast<int>(path);
    if (index > 0 && index < kSimdPathCount && table[index] != nullptr) {
        return table[index];
    }
    return table[0];
}

}  // namespace mapmex

#endif
