// binSpread: each value shared equally among the bins its table row lists,
// and the B bin totals returned. Row k of the table (column stride K) holds,
// from its second column, the bin count and then the bins as offsets from 0.
#include "mapmex.h"
#include "simd.h"
#include "binSpread_kernels.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace mapmex {

// ---- Kernel ----------------------------------------------------------------

// Bins start at +0.0 whatever the buffer held.
static void clearBins(double* result, int B)
{
    for (int b = 0; b < B; ++b) {
        result[b] = 0.0;
    }
}

// Value k's share, formed once by dividing by its truncated count, added to
// its bins in ascending bin order.
static inline void spreadValue(const double* values, std::ptrdiff_t stride, const double* table, int k,
                               double* result)
{
    const int c = truncToInt32(table[stride + k]);
    if (c <= 0) {
        return;
    }
    const double share = values[k] / static_cast<double>(c);
    const double* bins = table + 2 * stride + k;
    for (int j = 0; j < c; ++j) {
        const int b = truncToInt32(bins[j * stride]);
        result[b] = result[b] + share;
    }
}

// Values in ascending order; with the ascending bins of each value that
// fixes the rounding of every total.
static void spreadToBinsPlain(const double* values, int K, const double* table, int B, double* result)
{
    clearBins(result, B);
    for (int k = 0; k < K; ++k) {
        spreadValue(values, K, table, k, result);
    }
}

#if defined(MAPMEX_X86_SIMD)
// The fast paths take the values a run at a time. First the run's counts are
// truncated, its shares divided and its first bins truncated in vectors, each
// lane the same truncation or correctly rounded division as the plain path;
// then the shares are added one at a time in the plain order. Between a
// vector store to the run's arrays and the scalar reload of its lanes lies a
// whole run of work, so the reload never waits on a store it cannot forward.
// Bins past the first kVectorBins of a value are truncated as they are added.
static constexpr int kBlock = kSpreadBlockValues;  // values per vector step
static constexpr int kRun = kSpreadRunValues;     // values per run, a multiple of kBlock
static constexpr int kVectorBins = kSpreadVectorBins;
static_assert(kRun % kBlock == 0, "a run is whole blocks");
static_assert(kVectorBins >= 4, "the uniform runs of 1 to 4 bins read only vector-truncated bins");

// The scalar additions are compiled into each fast path rather than called:
// plain SSE code run after 256- or 512-bit work, with the upper register
// halves still in use, would make each scalar load wait on the last result.
#define MAPMEX_INTO_PATH inline __attribute__((always_inline))

// A run's shares added value by value, each to its bins in order. counts[i]
// is the truncated count of value i of the run, bins[j][i] its truncated bin
// j for j below kVectorBins; binColumns points at the run's first bins.
static MAPMEX_INTO_PATH void addRun(int n, const int* counts, const double* shares, const int (*bins)[kRun],
                                    const double* binColumns, std::ptrdiff_t stride, double* result)
{
    for (int i = 0; i < n; ++i) {
        const int c = counts[i];
        const double share = shares[i];
        const int early = c < kVectorBins ? c : kVectorBins;
        for (int j = 0; j < early; ++j) {
            const int b = bins[j][i];
            result[b] = result[b] + share;
        }
        for (int j = kVectorBins; j < c; ++j) {
            const int b = truncToInt32(binColumns[j * stride + i]);
            result[b] = result[b] + share;
        }
    }
}

// The same for a run whose values all have C bins, C at most kVectorBins:
// the common tables, written out without a branch per value.
template <int C>
static MAPMEX_INTO_PATH void addUniformRun(int n, const double* shares, const int (*bins)[kRun], double* result)
{
#pragma GCC unroll 4
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < C; ++j) {
            const int b = bins[j][i];
            result[b] = result[b] + shares[i];
        }
    }
}

// least and most are the smallest and largest count of the run.
static MAPMEX_INTO_PATH void addAnyRun(int n, int least, int most, const int* counts, const double* shares,
                                       const int (*bins)[kRun], const double* binColumns, std::ptrdiff_t stride,
                                       double* result)
{
    if (least == most) {
        switch (most) {
        case 1: addUniformRun<1>(n, shares, bins, result); return;
        case 2: addUniformRun<2>(n, shares, bins, result); return;
        case 3: addUniformRun<3>(n, shares, bins, result); return;
        case 4: addUniformRun<4>(n, shares, bins, result); return;
        default: break;
        }
    }
    addRun(n, counts, shares, bins, binColumns, stride, result);
}

MAPMEX_TARGET_AVX2 static inline int largestLaneAvx2(__m256i v)
{
    __m128i m = _mm_max_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(m);
}

MAPMEX_TARGET_AVX2 static inline int smallestLaneAvx2(__m256i v)
{
    __m128i m = _mm_min_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    m = _mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(m);
}

// 64-bit lane masks from four 32-bit ones, as maskload and blendv take them.
MAPMEX_TARGET_AVX2 static inline __m256i wideMaskAvx2(__m128i mask)
{
    return _mm256_cvtepi32_epi64(mask);
}

// A hint that the data of a later run will be read soon: the loads of the
// table then overlap the additions instead of waiting after each run. The
// address is formed as an integer, as it may lie past the end of the table,
// which a prefetch, never faulting, does not mind.
static constexpr std::uintptr_t kPrefetchBytes = 2048;

static MAPMEX_INTO_PATH void prefetchAhead(const double* at)
{
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(at) + kPrefetchBytes), _MM_HINT_T0);
}

MAPMEX_TARGET_AVX2 static void spreadToBinsAvx2(const double* values, int K, const double* table, int B,
                                                 double* result)
{
    clearBins(result, B);
    const std::ptrdiff_t stride = K;
    alignas(32) int counts[kRun];
    alignas(32) double shares[kRun];
    alignas(32) int bins[kVectorBins][kRun];
    const __m128i zero = _mm_setzero_si128();
    const __m256d one = _mm256_set1_pd(1.0);
    int k = 0;
    while (K - k >= kBlock) {
        const int n = K - k < kRun ? (K - k) / kBlock * kBlock : kRun;
        const double* countColumn = table + stride + k;
        const double* binColumns = table + 2 * stride + k;
        __m128i least = _mm_set1_epi32(INT32_MAX);
        __m128i most = _mm_set1_epi32(INT32_MIN);
        for (int i = 0; i < n; i += 4) {
            prefetchAhead(countColumn + i);
            prefetchAhead(values + k + i);
            const __m128i c = _mm256_cvttpd_epi32(_mm256_loadu_pd(countColumn + i));
            const __m256d adds = _mm256_castsi256_pd(wideMaskAvx2(_mm_cmpgt_epi32(c, zero)));
            // Lanes that add nothing divide 1 by 1, so they raise no flag that
            // the plain path, which divides nothing there, would not.
            const __m256d dividend = _mm256_blendv_pd(one, _mm256_loadu_pd(values + k + i), adds);
            const __m256d divisor = _mm256_blendv_pd(one, _mm256_cvtepi32_pd(c), adds);
            _mm256_store_pd(shares + i, _mm256_div_pd(dividend, divisor));
            _mm_store_si128(reinterpret_cast<__m128i*>(counts + i), c);
            least = _mm_min_epi32(least, c);
            most = _mm_max_epi32(most, c);
        }
        const int runLeast = smallestLaneAvx2(_mm256_set_m128i(least, least));  // both halves the same
        const int runMost = largestLaneAvx2(_mm256_set_m128i(most, most));
        const int early = runMost < kVectorBins ? runMost : kVectorBins;
        for (int j = 0; j < early; ++j) {
            // Only entries the plain path reads are touched; the others may
            // lie past the end of the table.
            const __m128i column = _mm_set1_epi32(j);
            const double* entries = binColumns + j * stride;
            if (j < runLeast) {  // every value of the run reads this column
                for (int i = 0; i < n; i += 4) {
                    prefetchAhead(entries + i);
                    _mm_store_si128(reinterpret_cast<__m128i*>(bins[j] + i),
                                    _mm256_cvttpd_epi32(_mm256_loadu_pd(entries + i)));
                }
                continue;
            }
            for (int i = 0; i < n; i += 4) {
                prefetchAhead(entries + i);
                const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(counts + i));
                const __m256i reads = wideMaskAvx2(_mm_cmpgt_epi32(c, column));
                _mm_store_si128(reinterpret_cast<__m128i*>(bins[j] + i),
                                _mm256_cvttpd_epi32(_mm256_maskload_pd(entries + i, reads)));
            }
        }
        addAnyRun(n, runLeast, runMost, counts, shares, bins, binColumns, stride, result);
        k += n;
    }
    for (; k < K; ++k) {
        spreadValue(values, stride, table, k, result);
    }
}

MAPMEX_TARGET_AVX512 static inline __m256i truncLanesAvx512(__m512d x)
{
    // The zero-masked form with every lane on is the plain conversion,
    // without the undefined pass-through operand GCC warns about.
    return _mm512_maskz_cvttpd_epi32(0xFF, x);
}

MAPMEX_TARGET_AVX512 static void spreadToBinsAvx512(const double* values, int K, const double* table, int B,
                                                     double* result)
{
    clearBins(result, B);
    const std::ptrdiff_t stride = K;
    alignas(64) int counts[kRun];
    alignas(64) double shares[kRun];
    alignas(64) int bins[kVectorBins][kRun];
    const __m256i zero = _mm256_setzero_si256();
    int k = 0;
    while (K - k >= kBlock) {
        const int n = K - k < kRun ? (K - k) / kBlock * kBlock : kRun;
        const double* countColumn = table + stride + k;
        const double* binColumns = table + 2 * stride + k;
        __m256i least = _mm256_set1_epi32(INT32_MAX);
        __m256i most = _mm256_set1_epi32(INT32_MIN);
        for (int i = 0; i < n; i += kBlock) {
            prefetchAhead(countColumn + i);
            prefetchAhead(values + k + i);
            const __m256i c = truncLanesAvx512(_mm512_loadu_pd(countColumn + i));
            const __mmask8 adds = _mm256_cmpgt_epi32_mask(c, zero);
            // Masked-off lanes divide nothing and raise no flag.
            _mm512_store_pd(shares + i, _mm512_maskz_div_pd(adds, _mm512_maskz_loadu_pd(adds, values + k + i),
                                                            _mm512_maskz_cvtepi32_pd(adds, c)));
            _mm256_store_si256(reinterpret_cast<__m256i*>(counts + i), c);
            least = _mm256_min_epi32(least, c);
            most = _mm256_max_epi32(most, c);
        }
        const int runLeast = smallestLaneAvx2(least);
        const int runMost = largestLaneAvx2(most);
        const int early = runMost < kVectorBins ? runMost : kVectorBins;
        for (int j = 0; j < early; ++j) {
            // Only entries the plain path reads are touched.
            const __m256i column = _mm256_set1_epi32(j);
            const double* entries = binColumns + j * stride;
            if (j < runLeast) {  // every value of the run reads this column
                for (int i = 0; i < n; i += kBlock) {
                    prefetchAhead(entries + i);
                    _mm256_store_si256(reinterpret_cast<__m256i*>(bins[j] + i),
                                       truncLanesAvx512(_mm512_loadu_pd(entries + i)));
                }
                continue;
            }
            for (int i = 0; i < n; i += kBlock) {
                prefetchAhead(entries + i);
                const __m256i c = _mm256_load_si256(reinterpret_cast<const __m256i*>(counts + i));
                const __mmask8 reads = _mm256_cmpgt_epi32_mask(c, column);
                _mm256_store_si256(reinterpret_cast<__m256i*>(bins[j] + i),
                                   truncLanesAvx512(_mm512_maskz_loadu_pd(reads, entries + i)));
            }
        }
        addAnyRun(n, runLeast, runMost, counts, shares, bins, binColumns, stride, result);
        k += n;
    }
    for (; k < K; ++k) {
        spreadValue(values, stride, table, k, result);
    }
}
#endif

void spreadToBinsOnPath(SimdPath path, const double* values, int K, const double* table, int B, double* result)
{
#if defined(MAPMEX_X86_SIMD)
    if (path == kAvx512Path) {
        spreadToBinsAvx512(values, K, table, B, result);
        return;
    }
    if (path == kAvx2Path) {
        spreadToBinsAvx2(values, K, table, B, result);
        return;
    }
#endif
    (void)path;
    spreadToBinsPlain(values, K, table, B, result);
}

void spreadToBins(const double* values, int K, const double* table, int B, double* result)
{
    spreadToBinsOnPath(bestSimdPath(), values, K, table, B, result);
}

// ---- Gateway ---------------------------------------------------------------

static constexpr char kName[] = "binSpread";

// A bin count that truncates to a 32-bit integer: finite and inside
// (-2^31 - 1, 2^31). Others would become -2147483648, a count below 1, and
// their value would vanish from the totals; they are refused instead.
static inline bool countTruncates(double count)
{
    return count > -2147483649.0 && count < 2147483648.0;
}

// Every table entry the kernel reads must exist, every bin count must
// truncate, and every bin must address one of the B results. The scan goes value by value, its count and then its
// bins in order, and refuses at the first fault. Positions in messages are
// counted from 1, as the caller indexes the table; index arithmetic is 64-bit.
static bool checkTablePlain(const mxArray* table, int K, int B)
{
    const std::size_t tableHas = mxGetNumberOfElements(table);
    const long long has = static_cast<long long>(tableHas);
    const long long countColumnNeeds = 2LL * K;
    if (has < countColumnNeeds) {
        refuseCall(kName, "tooFewElements",
                   "input 2 (spread table) has %zu element%s; the bin counts of %d value%s in column 2 need %lld",
                   tableHas, pluralS(static_cast<long long>(tableHas)), K, pluralS(K), countColumnNeeds);
        return false;
    }
    const double* entries = mxGetPr(table);
    for (int k = 0; k < K; ++k) {
        const double count = entries[static_cast<std::ptrdiff_t>(K) + k];
        if (!countTruncates(count)) {
            refuseCall(kName, "badSize",
                       "input 2 (spread table) entry (%d, 2), counted from 1, is the bin count of value %d and holds "
                       "%s; a bin count must be finite and truncate to a 32-bit integer (-2147483648 to 2147483647)",
                       k + 1, k + 1, numberText(count, std::fabs(count) < 1e15).text);
            return false;
        }
        const int c = truncToInt32(count);
        if (c <= 0) {
            continue;
        }
        const long long lastColumn = 2LL + c;  // counted from 1
        const long long needs = (lastColumn - 1) * K + k + 1;
        if (has < needs) {
            refuseCall(kName, "tooFewElements",
                       "input 2 (spread table) has %zu element%s; value %d lists bins up to column %lld (counted "
                       "from 1), which needs %lld",
                       tableHas, pluralS(static_cast<long long>(tableHas)), k + 1, lastColumn, needs);
            return false;
        }
        for (int j = 0; j < c; ++j) {
            const double entry = entries[(2LL + j) * K + k];
            const int b = truncToInt32(entry);
            if (b < 0 || b >= B) {
                if (B == 0) {
                    refuseCall(kName, "outOfRange",
                               "input 2 (spread table) entry (%d, %d), counted from 1, is bin %d of value %d and holds "
                               "%s; input 3 asks for no bins, so no bin exists",
                               k + 1, j + 3, j + 1, k + 1, numberText(entry).text);
                } else {
                    refuseCall(kName, "outOfRange",
                               "input 2 (spread table) entry (%d, %d), counted from 1, is bin %d of value %d and holds "
                               "%s; bins are offsets from 0 to %d",
                               k + 1, j + 3, j + 1, k + 1, numberText(entry).text, B - 1);
                }
                return false;
            }
        }
    }
    return true;
}

#if defined(MAPMEX_X86_SIMD)
// The fast checks only find out whether the whole table is fine, so that a
// valid table is read once in vectors; any fault sends the call to the scan
// above, which finds the first one and reports it. They read the table in
// blocks of values: the counts, then each bin column for the lanes whose
// count reaches it, which bounds the work by the scan's. Vector truncation
// gives -2147483648 for NaN, infinities and values out of range, as
// truncToInt32 does, so no lane counts or bins differently; a count lane
// holding -2147483648 sends the table to the scan, which refuses a count that
// does not truncate (and accepts the rare one that truly is -2^31).

// The scan's verdict on value k, for the values after the last block.
static bool valueIsFine(const double* entries, int K, int B, long long has, int k)
{
    const double count = entries[static_cast<std::ptrdiff_t>(K) + k];
    if (!countTruncates(count)) {
        return false;
    }
    const int c = truncToInt32(count);
    if (c <= 0) {
        return true;
    }
    if (has < (1LL + c) * K + k + 1) {
        return false;
    }
    for (int j = 0; j < c; ++j) {
        const int b = truncToInt32(entries[(2LL + j) * K + k]);
        if (b < 0 || b >= B) {
            return false;
        }
    }
    return true;
}

// Lanes holding a bin outside 0 to last.
MAPMEX_TARGET_AVX2 static inline __m128i outsideAvx2(__m128i bins, __m128i last)
{
    return _mm_or_si128(_mm_cmpgt_epi32(_mm_setzero_si128(), bins), _mm_cmpgt_epi32(bins, last));
}

MAPMEX_TARGET_AVX2 static bool tableIsFineAvx2(const double* entries, int K, int B, long long has)
{
    if (has < 2LL * K) {
        return false;
    }
    const std::ptrdiff_t stride = K;
    const double* countColumn = entries + stride;
    const double* binColumns = entries + 2 * stride;
    const __m128i zero = _mm_setzero_si128();
    const __m128i last = _mm_set1_epi32(B - 1);  // B = 0 gives -1: every bin is out
    int k = 0;
    for (; k + kBlock <= K; k += kBlock) {
        const __m128i low = _mm256_cvttpd_epi32(_mm256_loadu_pd(countColumn + k));
        const __m128i high = _mm256_cvttpd_epi32(_mm256_loadu_pd(countColumn + k + 4));
        const __m128i lowest = _mm_set1_epi32(INT32_MIN);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(low, lowest), _mm_cmpeq_epi32(high, lowest))) != 0) {
            return false;
        }
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi32(low, zero), _mm_cmpgt_epi32(high, zero))) == 0) {
            continue;
        }
        const __m256i c = _mm256_set_m128i(high, low);
        const int least = smallestLaneAvx2(c);
        const int most = largestLaneAvx2(c);
        // Every lane's last entry lies before this bound, so one comparison
        // clears the whole block (a full K-row table always passes it).
        if (has < (1LL + most) * K + k + kBlock) {
            return false;
        }
        for (int j = 0; j < most; ++j) {
            const double* bins = binColumns + j * stride + k;
            __m128i out;
            if (j < least) {  // every lane reads this column
                out = _mm_or_si128(outsideAvx2(_mm256_cvttpd_epi32(_mm256_loadu_pd(bins)), last),
                                   outsideAvx2(_mm256_cvttpd_epi32(_mm256_loadu_pd(bins + 4)), last));
            } else {
                const __m128i column = _mm_set1_epi32(j);
                const __m128i readsLow = _mm_cmpgt_epi32(low, column);
                const __m128i readsHigh = _mm_cmpgt_epi32(high, column);
                const __m128i binsLow = _mm256_cvttpd_epi32(_mm256_maskload_pd(bins, wideMaskAvx2(readsLow)));
                const __m128i binsHigh = _mm256_cvttpd_epi32(_mm256_maskload_pd(bins + 4, wideMaskAvx2(readsHigh)));
                out = _mm_or_si128(_mm_and_si128(outsideAvx2(binsLow, last), readsLow),
                                   _mm_and_si128(outsideAvx2(binsHigh, last), readsHigh));
            }
            if (_mm_movemask_epi8(out) != 0) {
                return false;
            }
        }
    }
    for (; k < K; ++k) {
        if (!valueIsFine(entries, K, B, has, k)) {
            return false;
        }
    }
    return true;
}

MAPMEX_TARGET_AVX512 static bool tableIsFineAvx512(const double* entries, int K, int B, long long has)
{
    if (has < 2LL * K) {
        return false;
    }
    const std::ptrdiff_t stride = K;
    const double* countColumn = entries + stride;
    const double* binColumns = entries + 2 * stride;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i binCount = _mm256_set1_epi32(B);
    int k = 0;
    for (; k + kBlock <= K; k += kBlock) {
        const __m256i c = truncLanesAvx512(_mm512_loadu_pd(countColumn + k));
        if (_mm256_cmpeq_epi32_mask(c, _mm256_set1_epi32(INT32_MIN)) != 0) {
            return false;
        }
        if (_mm256_cmpgt_epi32_mask(c, zero) == 0) {
            continue;
        }
        const int most = largestLaneAvx2(c);
        if (has < (1LL + most) * K + k + kBlock) {
            return false;
        }
        for (int j = 0; j < most; ++j) {
            const __mmask8 reads = _mm256_cmpgt_epi32_mask(c, _mm256_set1_epi32(j));
            const double* column = binColumns + j * stride + k;
            const __m256i bins = truncLanesAvx512(reads == 0xFF ? _mm512_loadu_pd(column)
                                                                : _mm512_maskz_loadu_pd(reads, column));
            // Compared unsigned, a negative bin is as far out as B itself.
            if (_mm256_mask_cmpge_epu32_mask(reads, bins, binCount) != 0) {
                return false;
            }
        }
    }
    for (; k < K; ++k) {
        if (!valueIsFine(entries, K, B, has, k)) {
            return false;
        }
    }
    return true;
}
#endif

// The check on a path: a fast path that clears the table settles it; else the
// scan decides, and refuses with the first fault.
bool checkTableOnPath(SimdPath path, const mxArray* table, int K, int B)
{
#if defined(MAPMEX_X86_SIMD)
    const long long has = static_cast<long long>(mxGetNumberOfElements(table));
    if (path == kAvx512Path && tableIsFineAvx512(mxGetPr(table), K, B, has)) {
        return true;
    }
    if (path == kAvx2Path && tableIsFineAvx2(mxGetPr(table), K, B, has)) {
        return true;
    }
#endif
    (void)path;
    return checkTablePlain(table, K, B);
}

// The whole call on one path, so the road of a call can be timed and tested
// on every path; a host call takes the best one.
void binSpreadOnPath(SimdPath path, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (!checkOutputCount(nlhs, 1, kName, "totals") ||
        !checkInputCount(nrhs, 3, kName, "totals = binSpread(values, table, B)") ||
        !checkRealDouble(prhs[0], 1, "values", kName) || !checkRealDouble(prhs[1], 2, "spread table", kName) ||
        !checkScalarParameter(prhs[2], 3, "bin count", kName)) {
        return;
    }
    const mxArray* valuesArray = prhs[0];
    const mxArray* table = prhs[1];
    const double binCount = mxGetPr(prhs[2])[0];
    if (std::isfinite(binCount) && binCount >= 2147483648.0) {
        refuseCall(kName, "tooLarge", "input 3 (bin count) is %s; at most 2147483647 bins are supported",
                   numberText(binCount, true).text);
        return;
    }
    const int B = truncToInt32(binCount);
    if (B < 0) {
        refuseCall(kName, "badSize", "input 3 (bin count) is %s; expected a finite count, not negative",
                   numberText(binCount).text);
        return;
    }
    if (!fitsAddressSpace(static_cast<uint64_t>(B), sizeof(double))) {
        refuseCall(kName, "tooLarge", "input 3 (bin count) is %d; the totals' bytes pass what this process addresses",
                   B);
        return;
    }
    // Only the low 32 bits of the row count are used, as a signed int.
    const int K = static_cast<int>(static_cast<uint32_t>(mxGetM(valuesArray)));
    const std::size_t valuesHas = mxGetNumberOfElements(valuesArray);
    if (K >= 1 && valuesHas < static_cast<std::size_t>(K)) {
        refuseCall(kName, "tooFewElements", "input 1 (values) has %d row%s but %zu element%s; %d value%s read",
                   K, pluralS(K), valuesHas, pluralS(static_cast<long long>(valuesHas)), K,
                   K == 1 ? " is" : "s are");
        return;
    }
    if (K >= 1 && !checkTableOnPath(path, table, K, B)) {
        return;
    }
    plhs[0] = mxCreateDoubleMatrix_700(B, 1, mxREAL);
    spreadToBinsOnPath(path, mxGetPr(valuesArray), K, mxGetPr(table), B, mxGetPr(plhs[0]));
}

}  // namespace mapmex

using namespace mapmex;

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    binSpreadOnPath(bestSimdPath(), nlhs, plhs, nrhs, prhs);
}
