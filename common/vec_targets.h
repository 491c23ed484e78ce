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
//   #define MAPMEX_VEC_SELF "fn.cpp"     // the file to read once per target
//   #include "vec_passes_begin.h"        // names the first target
//   #if defined(MAPMEX_VEC_TARGET)
//   #include MAPMEX_VEC_SELF
//   #endif
//   ...one table per kernel: MAPMEX_VEC_TABLE(plainFn, vectorFn)...
//   #else                                // the vector section
//   #include "vec_pass_begin.h"
//   ...vector code; #if MAPMEX_VEC_TARGET_IS(Avx512) where a target has
//   an instruction the others lack...
//   #include "vec_pass_end.h"            // moves on to the next target
//   #if defined(MAPMEX_VEC_TARGET)
//   #include MAPMEX_VEC_SELF
//   #endif
//   #endif
//
// A module includes itself by the name it gives once, which resolves beside
// it, so one `mex fn.cpp` still builds it. The targets, their order, their
// attributes and CPU checks are the rows of simd_targets.h; a new target is a
// row there (and a layer header, where no existing one fits).
#if !defined(MAPMEX_VEC_TARGET)
#ifndef MAPMEX_VEC_TARGETS_H
#define MAPMEX_VEC_TARGETS_H

#include "simd.h"

#include <cstddef>
#include <cstdint>

// Each target's vector layer, in its namespace: this file, once per target.
#define MAPMEX_VEC_SELF "vec_targets.h"
#include "vec_passes_begin.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

// One function per path, indexed by SimdPath: `plain`, then `vector` from
// each target's namespace, in the order of kCompiledPaths.
#define MAPMEX_VEC_TABLE_ENTRY(vector, T) ::mapmex::MAPMEX_VEC_NAME(T)::vector,
#if defined(MAPMEX_VEC_FIRST_TARGET)
#define MAPMEX_VEC_TABLE(plain, vector) {plain, MAPMEX_VEC_EACH(MAPMEX_VEC_TABLE_ENTRY, vector)}
#else
#define MAPMEX_VEC_TABLE(plain, vector) {plain}
#endif

namespace mapmex {

// Entries of a MAPMEX_VEC_TABLE.
inline constexpr int kSimdPathCount = kCompiledPathCount;

// The columns of a table are the SimdPaths: the table of each target's own
// SimdPath (kPath, set in its namespace below) is 0, 1, 2, ...
inline constexpr SimdPath kTablePaths[kSimdPathCount] = MAPMEX_VEC_TABLE(kPlainPath, kPath);
constexpr bool tableColumnsArePaths()
{
    for (int i = 0; i < kSimdPathCount; ++i) {
        if (static_cast<int>(kTablePaths[i]) != i) {
            return false;
        }
    }
    return true;
}
static_assert(tableColumnsArePaths(), "MAPMEX_VEC_TABLE's columns in the order of SimdPath");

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

#endif  // MAPMEX_VEC_TARGETS_H
#else   // MAPMEX_VEC_TARGET: one target's vector layer

#include "vec_pass_begin.h"
// This target's SimdPath, its name in kCompiledPaths and its column in a
// MAPMEX_VEC_TABLE.
inline constexpr SimdPath kPath = MAPMEX_VEC_PATH(MAPMEX_VEC_TARGET);
static_assert(simdNamesEqual(kSimdPathNames[kPath], MAPMEX_VEC_STR(MAPMEX_VEC_NAME(MAPMEX_VEC_TARGET))),
              "the target's SimdPath names it");
#include MAPMEX_VEC_LAYER(MAPMEX_VEC_TARGET)
#include "vec_pass_end.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

#endif  // MAPMEX_VEC_TARGET
