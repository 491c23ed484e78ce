// sumToOne: every column of a matrix divided, in place, by its own sum.
// Nothing is returned; the input's data is overwritten.
#include "mapmex.h"
#include "simd.h"
#include "sumToOne_kernels.h"

#include <cstddef>

namespace mapmex {

// ---- Kernel ----------------------------------------------------------------

// The sum of a column is taken in row order from 0.0 before any of its
// elements changes, and each element is divided by it: a reciprocal
// multiplied in would round differently.
static void scaleToUnitSumPlain(double* data, int M, int N)
{
    if (M <= 0) {
        return;
    }
    for (int c = 0; c < N; ++c) {
        double* column = data + static_cast<std::ptrdiff_t>(c) * M;
        double sum = 0.0;
        for (int r = 0; r < M; ++r) {
            sum = sum + column[r];
        }
        for (int r = 0; r < M; ++r) {
            column[r] = column[r] / sum;
        }
    }
}

#if defined(MAPMEX_X86_SIMD)

// A column sum is one chain of additions in row order, so it cannot be split
// down the column, and as a scalar chain it is bound by the latency of one
// addition per element. The fast paths instead sum a group of adjacent
// columns at once, one vector lane per column: each step loads a few rows of
// every column of the group, moves them in registers so that row i of every
// column sits in one vector, and adds those vectors to the lanes one row after
// another, which is the plain path's chain in every lane. A group of 4 or 8
// lanes runs its chains in the time of one. (A gather per row would do the
// same, but gathers are far slower than these shuffles.)
//
// The group's columns lie one after another in memory, so the divisions then
// run over the group as one contiguous block with every vector full: each
// lane takes as divisor the sum of the column its element belongs to. A
// group is summed completely before any of its elements changes, and it holds
// only its own columns. A division stays a true division on every path.

// Column, within its group, of lane i of vector k of a group whose columns
// have M rows and which starts a whole number of vectors into the data.
static constexpr int laneColumn(int M, int width, int k, int i)
{
    return (width * k + i) / M;
}

// ---- AVX2: groups of 4 columns -------------------------------------------------

// Rows r .. r+rows-1 (rows <= 4, the lanes of rowMask) of the group's columns,
// added to the lanes in row order. Columns past the group are never read.
MAPMEX_TARGET_AVX2 static inline __m256d addRowsAvx2(__m256d sums, const double* block, std::ptrdiff_t M, int r,
                                                     int rows, __m256i rowMask, int columns)
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d x0 = _mm256_maskload_pd(block + r, rowMask);
    const __m256d x1 = columns > 1 ? _mm256_maskload_pd(block + M + r, rowMask) : zero;
    const __m256d x2 = columns > 2 ? _mm256_maskload_pd(block + 2 * M + r, rowMask) : zero;
    const __m256d x3 = columns > 3 ? _mm256_maskload_pd(block + 3 * M + r, rowMask) : zero;
    const __m256d t0 = _mm256_unpacklo_pd(x0, x1);
    const __m256d t1 = _mm256_unpackhi_pd(x0, x1);
    const __m256d t2 = _mm256_unpacklo_pd(x2, x3);
    const __m256d t3 = _mm256_unpackhi_pd(x2, x3);
    sums = _mm256_add_pd(sums, _mm256_permute2f128_pd(t0, t2, 0x20));  // row r
    if (rows > 1) {
        sums = _mm256_add_pd(sums, _mm256_permute2f128_pd(t1, t3, 0x20));
    }
    if (rows > 2) {
        sums = _mm256_add_pd(sums, _mm256_permute2f128_pd(t0, t2, 0x31));
    }
    if (rows > 3) {
        sums = _mm256_add_pd(sums, _mm256_permute2f128_pd(t1, t3, 0x31));
    }
    return sums;
}

// The sums of the group's columns, one per lane (lanes past the group are 0).
MAPMEX_TARGET_AVX2 static inline __m256d columnSumsAvx2(const double* block, int M, int columns)
{
    __m256d sums = _mm256_setzero_pd();
    int r = 0;
    for (; r + 4 <= M; r += 4) {
        sums = addRowsAvx2(sums, block, M, r, 4, _mm256_set1_epi64x(-1), columns);
    }
    if (r < M) {
        sums = addRowsAvx2(sums, block, M, r, M - r, firstLanesAvx2(M - r), columns);
    }
    return sums;
}

// Divides a group of columns of M >= 4 rows. The divisor of a lane is picked
// from the sums with a float permute, so its column c is carried as the float
// pair (2c, 2c + 1); a step of 4 elements crosses at most one column end.
MAPMEX_TARGET_AVX2 static inline void divideGroupAvx2(double* block, int M, int columns, __m256d sums)
{
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(M) * columns;
    const __m256 sumPairs = _mm256_castpd_ps(sums);
    const __m256i rowsPerColumn = _mm256_set1_epi64x(M);
    const __m256i nextColumn = _mm256_set1_epi32(2);
    const __m256i step = _mm256_set1_epi64x(4);
    __m256i row = _mm256_setr_epi64x(0, 1, 2, 3);
    __m256i pair = _mm256_setr_epi32(0, 1, 0, 1, 0, 1, 0, 1);
    std::ptrdiff_t e = 0;
    for (; e + 4 <= count; e += 4) {
        const __m256d divisor = _mm256_castps_pd(_mm256_permutevar8x32_ps(sumPairs, pair));
        _mm256_storeu_pd(block + e, _mm256_div_pd(_mm256_loadu_pd(block + e), divisor));
        row = _mm256_add_epi64(row, step);
        const __m256i inside = _mm256_cmpgt_epi64(rowsPerColumn, row);
        row = _mm256_sub_epi64(row, _mm256_andnot_si256(inside, rowsPerColumn));
        pair = _mm256_add_epi32(pair, _mm256_andnot_si256(inside, nextColumn));
    }
    if (e < count) {
        const __m256i mask = firstLanesAvx2(count - e);
        const __m256d divisor = _mm256_castps_pd(_mm256_permutevar8x32_ps(sumPairs, pair));
        _mm256_maskstore_pd(block + e, mask, _mm256_div_pd(_mm256_maskload_pd(block + e, mask), divisor));
    }
}

// Divides each column of a group of columns of M < 4 rows on its own: for
// the one group at the end that has fewer than 4 columns.
MAPMEX_TARGET_AVX2 static void divideColumnsAvx2(double* block, int M, int columns, __m256d sums)
{
    double sum[4];
    _mm256_storeu_pd(sum, sums);
    const __m256i mask = firstLanesAvx2(M);
    for (int j = 0; j < columns; ++j) {
        double* column = block + j * M;
        _mm256_maskstore_pd(column, mask, _mm256_div_pd(_mm256_maskload_pd(column, mask), _mm256_set1_pd(sum[j])));
    }
}

// Columns of M = kM < 4 rows: a group of 4 columns is kM vectors, and the
// lanes of vector k always belong to the same columns of their group.
template <int kM>
MAPMEX_TARGET_AVX2 static void scaleShortColumnsAvx2(double* data, int N)
{
    __m256i pairOf[kM];
    for (int k = 0; k < kM; ++k) {
        int lanes[8];
        for (int i = 0; i < 4; ++i) {
            lanes[2 * i] = 2 * laneColumn(kM, 4, k, i);
            lanes[2 * i + 1] = 2 * laneColumn(kM, 4, k, i) + 1;
        }
        pairOf[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
    }
    int c = 0;
    for (; c + 4 <= N; c += 4) {
        double* block = data + static_cast<std::ptrdiff_t>(c) * kM;
        const __m256 sumPairs = _mm256_castpd_ps(columnSumsAvx2(block, kM, 4));
        for (int k = 0; k < kM; ++k) {
            const __m256d divisor = _mm256_castps_pd(_mm256_permutevar8x32_ps(sumPairs, pairOf[k]));
            _mm256_storeu_pd(block + 4 * k, _mm256_div_pd(_mm256_loadu_pd(block + 4 * k), divisor));
        }
    }
    if (c < N) {
        double* block = data + static_cast<std::ptrdiff_t>(c) * kM;
        divideColumnsAvx2(block, kM, N - c, columnSumsAvx2(block, kM, N - c));
    }
}

MAPMEX_TARGET_AVX2 static void scaleToUnitSumAvx2(double* data, int M, int N)
{
    switch (M) {
    case 1: scaleShortColumnsAvx2<1>(data, N); return;
    case 2: scaleShortColumnsAvx2<2>(data, N); return;
    case 3: scaleShortColumnsAvx2<3>(data, N); return;
    default: break;
    }
    for (int c = 0; c < N; c += 4) {
        const int columns = N - c < 4 ? N - c : 4;
        double* block = data + static_cast<std::ptrdiff_t>(c) * M;
        divideGroupAvx2(block, M, columns, columnSumsAvx2(block, M, columns));
    }
}

// ---- AVX-512: groups of 8 columns ----------------------------------------------
// The zero-masking forms of the shuffles below, with every lane kept, are the
// plain instructions; GCC 12 warns about the undefined pass-through of the
// unmasked intrinsics.

static constexpr __mmask8 kAllLanes = 0xFF;

// Rows r .. r+rows-1 of column j of the group, or nothing past the group.
MAPMEX_TARGET_AVX512 static inline __m512d columnRowsAvx512(const double* block, std::ptrdiff_t M, int j, int r,
                                                            __mmask8 rowMask, int columns)
{
    return j < columns ? _mm512_maskz_loadu_pd(rowMask, block + j * M + r) : _mm512_setzero_pd();
}

// Rows r .. r+rows-1 (rows <= 8) of the group's columns, moved by an 8x8
// transpose into one vector per row and added to the lanes in row order.
MAPMEX_TARGET_AVX512 static inline __m512d addRowsAvx512(__m512d sums, const double* block, std::ptrdiff_t M, int r,
                                                         int rows, int columns)
{
    const __mmask8 rowMask = firstLanesAvx512(rows);
    const __m512d x0 = columnRowsAvx512(block, M, 0, r, rowMask, columns);
    const __m512d x1 = columnRowsAvx512(block, M, 1, r, rowMask, columns);
    const __m512d x2 = columnRowsAvx512(block, M, 2, r, rowMask, columns);
    const __m512d x3 = columnRowsAvx512(block, M, 3, r, rowMask, columns);
    const __m512d x4 = columnRowsAvx512(block, M, 4, r, rowMask, columns);
    const __m512d x5 = columnRowsAvx512(block, M, 5, r, rowMask, columns);
    const __m512d x6 = columnRowsAvx512(block, M, 6, r, rowMask, columns);
    const __m512d x7 = columnRowsAvx512(block, M, 7, r, rowMask, columns);
    const __m512d t0 = _mm512_maskz_unpacklo_pd(kAllLanes, x0, x1);
    const __m512d t1 = _mm512_maskz_unpackhi_pd(kAllLanes, x0, x1);
    const __m512d t2 = _mm512_maskz_unpacklo_pd(kAllLanes, x2, x3);
    const __m512d t3 = _mm512_maskz_unpackhi_pd(kAllLanes, x2, x3);
    const __m512d t4 = _mm512_maskz_unpacklo_pd(kAllLanes, x4, x5);
    const __m512d t5 = _mm512_maskz_unpackhi_pd(kAllLanes, x4, x5);
    const __m512d t6 = _mm512_maskz_unpacklo_pd(kAllLanes, x6, x7);
    const __m512d t7 = _mm512_maskz_unpackhi_pd(kAllLanes, x6, x7);
    const __m512d u0 = _mm512_maskz_shuffle_f64x2(kAllLanes, t0, t2, 0x88);  // rows 0, 4 of columns 0 .. 3
    const __m512d u1 = _mm512_maskz_shuffle_f64x2(kAllLanes, t0, t2, 0xDD);  // rows 2, 6
    const __m512d u2 = _mm512_maskz_shuffle_f64x2(kAllLanes, t1, t3, 0x88);  // rows 1, 5
    const __m512d u3 = _mm512_maskz_shuffle_f64x2(kAllLanes, t1, t3, 0xDD);  // rows 3, 7
    const __m512d u4 = _mm512_maskz_shuffle_f64x2(kAllLanes, t4, t6, 0x88);  // the same for columns 4 .. 7
    const __m512d u5 = _mm512_maskz_shuffle_f64x2(kAllLanes, t4, t6, 0xDD);
    const __m512d u6 = _mm512_maskz_shuffle_f64x2(kAllLanes, t5, t7, 0x88);
    const __m512d u7 = _mm512_maskz_shuffle_f64x2(kAllLanes, t5, t7, 0xDD);
    sums = _mm512_add_pd(sums, _mm512_maskz_shuffle_f64x2(kAllLanes, u0, u4, 0x88));  // row r
    if (rows > 1) {
        sums = _mm512_add_pd(sums, _mm512_maskz_shuffle_f64x2(kAllLanes, u2, u6, 0x88));
    }
    if (rows > 2) {
        sums = _mm512_add_pd(sums, _mm512_maskz_shuffle_f64x2(kAllLanes, u1, u5, 0x88));
    }
    if (rows > 3) {
        sums = _mm512_add_pd(sums, _mm512_maskz_shuffle_f64x2(kAllLanes, u3, u7, 0x88));
    }
    if (rows > 4) {
        sums = _mm512_add_pd(sums, _mm512_maskz_shuffle_f64x2(kAllLanes, u0, u4, 0xDD));
    }
    if (rows > 5) {
        sums = _mm512_add_pd(sums, _mm512_maskz_shuffle_f64x2(kAllLanes, u2, u6, 0xDD));
    }
    if (rows > 6) {
        sums = _mm512_add_pd(sums, _mm512_maskz_shuffle_f64x2(kAllLanes, u1, u5, 0xDD));
    }
    if (rows > 7) {
        sums = _mm512_add_pd(sums, _mm512_maskz_shuffle_f64x2(kAllLanes, u3, u7, 0xDD));
    }
    return sums;
}

// The sums of the group's columns, one per lane (lanes past the group are 0).
MAPMEX_TARGET_AVX512 static inline __m512d columnSumsAvx512(const double* block, int M, int columns)
{
    __m512d sums = _mm512_setzero_pd();
    int r = 0;
    for (; r + 8 <= M; r += 8) {
        sums = addRowsAvx512(sums, block, M, r, 8, columns);
    }
    if (r < M) {
        sums = addRowsAvx512(sums, block, M, r, M - r, columns);
    }
    return sums;
}

// Divides a group of columns of M >= 8 rows. Element e of the group lies in
// column e / M at row e % M; each lane carries both, and a step of 8
// elements crosses at most one column end.
MAPMEX_TARGET_AVX512 static inline void divideGroupAvx512(double* block, int M, int columns, __m512d sums)
{
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(M) * columns;
    const __m512i rowsPerColumn = _mm512_set1_epi64(M);
    const __m512i one = _mm512_set1_epi64(1);
    const __m512i step = _mm512_set1_epi64(8);
    __m512i row = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    __m512i column = _mm512_setzero_si512();
    std::ptrdiff_t e = 0;
    for (; e + 8 <= count; e += 8) {
        const __m512d divisor = _mm512_maskz_permutexvar_pd(kAllLanes, column, sums);
        _mm512_storeu_pd(block + e, _mm512_div_pd(_mm512_loadu_pd(block + e), divisor));
        row = _mm512_add_epi64(row, step);
        const __mmask8 crossed = _mm512_cmpge_epi64_mask(row, rowsPerColumn);
        row = _mm512_mask_sub_epi64(row, crossed, row, rowsPerColumn);
        column = _mm512_mask_add_epi64(column, crossed, column, one);
    }
    if (e < count) {
        const __mmask8 mask = firstLanesAvx512(count - e);
        const __m512d divisor = _mm512_maskz_permutexvar_pd(kAllLanes, column, sums);
        _mm512_mask_storeu_pd(block + e, mask, _mm512_div_pd(_mm512_maskz_loadu_pd(mask, block + e), divisor));
    }
}

// Divides each column of a group of columns of M < 8 rows on its own: for
// the one group at the end that has fewer than 8 columns.
MAPMEX_TARGET_AVX512 static void divideColumnsAvx512(double* block, int M, int columns, __m512d sums)
{
    double sum[8];
    _mm512_storeu_pd(sum, sums);
    const __mmask8 mask = firstLanesAvx512(M);
    for (int j = 0; j < columns; ++j) {
        double* column = block + j * M;
        _mm512_mask_storeu_pd(column, mask,
                              _mm512_div_pd(_mm512_maskz_loadu_pd(mask, column), _mm512_set1_pd(sum[j])));
    }
}

// Row kR of the 8 columns of a group of columns of kM <= 4 rows, held in the
// group's vectors v0 .. v3: element j*kM + kR goes to lane j, picked from
// v0, v1 or from v2, v3. Fewer shuffles than a transpose of short rows.
static constexpr long long pickIndex(int kM, int kR, int j, bool high)
{
    return (j * kM + kR < 16) == !high ? (j * kM + kR) % 16 : 0;
}

static constexpr unsigned pickHighMask(int kM, int kR)
{
    unsigned mask = 0;
    for (int j = 0; j < 8; ++j) {
        mask |= j * kM + kR >= 16 ? 1u << j : 0u;
    }
    return mask;
}

template <int kM, int kR>
MAPMEX_TARGET_AVX512 static inline __m512d pickRowAvx512(__m512d v0, __m512d v1, __m512d v2, __m512d v3)
{
    const __m512i low = _mm512_setr_epi64(pickIndex(kM, kR, 0, false), pickIndex(kM, kR, 1, false),
                                          pickIndex(kM, kR, 2, false), pickIndex(kM, kR, 3, false),
                                          pickIndex(kM, kR, 4, false), pickIndex(kM, kR, 5, false),
                                          pickIndex(kM, kR, 6, false), pickIndex(kM, kR, 7, false));
    const __m512d fromLow = _mm512_permutex2var_pd(v0, low, v1);
    constexpr unsigned kHigh = pickHighMask(kM, kR);
    if constexpr (kHigh == 0) {
        (void)v2;
        (void)v3;
        return fromLow;
    } else {
        const __m512i high = _mm512_setr_epi64(pickIndex(kM, kR, 0, true), pickIndex(kM, kR, 1, true),
                                               pickIndex(kM, kR, 2, true), pickIndex(kM, kR, 3, true),
                                               pickIndex(kM, kR, 4, true), pickIndex(kM, kR, 5, true),
                                               pickIndex(kM, kR, 6, true), pickIndex(kM, kR, 7, true));
        return _mm512_mask_blend_pd(static_cast<__mmask8>(kHigh), fromLow, _mm512_permutex2var_pd(v2, high, v3));
    }
}

// The sums of a whole group (8 columns) of columns of kM <= 4 rows.
template <int kM>
MAPMEX_TARGET_AVX512 static inline __m512d shortColumnSumsAvx512(const double* block)
{
    const __m512d zero = _mm512_setzero_pd();
    const __m512d v0 = _mm512_loadu_pd(block);
    const __m512d v1 = kM > 1 ? _mm512_loadu_pd(block + 8) : zero;
    const __m512d v2 = kM > 2 ? _mm512_loadu_pd(block + 16) : zero;
    const __m512d v3 = kM > 3 ? _mm512_loadu_pd(block + 24) : zero;
    __m512d sums = _mm512_add_pd(zero, pickRowAvx512<kM, 0>(v0, v1, v2, v3));
    if constexpr (kM > 1) {
        sums = _mm512_add_pd(sums, pickRowAvx512<kM, 1>(v0, v1, v2, v3));
    }
    if constexpr (kM > 2) {
        sums = _mm512_add_pd(sums, pickRowAvx512<kM, 2>(v0, v1, v2, v3));
    }
    if constexpr (kM > 3) {
        sums = _mm512_add_pd(sums, pickRowAvx512<kM, 3>(v0, v1, v2, v3));
    }
    return sums;
}

// Columns of M = kM < 8 rows: a group of 8 columns is kM vectors, and the
// lanes of vector k always belong to the same columns of their group.
template <int kM>
MAPMEX_TARGET_AVX512 static void scaleShortColumnsAvx512(double* data, int N)
{
    __m512i columnOf[kM];
    for (int k = 0; k < kM; ++k) {
        columnOf[k] = _mm512_setr_epi64(laneColumn(kM, 8, k, 0), laneColumn(kM, 8, k, 1), laneColumn(kM, 8, k, 2),
                                        laneColumn(kM, 8, k, 3), laneColumn(kM, 8, k, 4), laneColumn(kM, 8, k, 5),
                                        laneColumn(kM, 8, k, 6), laneColumn(kM, 8, k, 7));
    }
    int c = 0;
    for (; c + 8 <= N; c += 8) {
        double* block = data + static_cast<std::ptrdiff_t>(c) * kM;
        __m512d sums;
        if constexpr (kM <= 4) {
            sums = shortColumnSumsAvx512<kM>(block);
        } else {
            sums = addRowsAvx512(_mm512_setzero_pd(), block, kM, 0, kM, 8);
        }
        for (int k = 0; k < kM; ++k) {
            const __m512d divisor = _mm512_maskz_permutexvar_pd(kAllLanes, columnOf[k], sums);
            _mm512_storeu_pd(block + 8 * k, _mm512_div_pd(_mm512_loadu_pd(block + 8 * k), divisor));
        }
    }
    if (c < N) {
        double* block = data + static_cast<std::ptrdiff_t>(c) * kM;
        divideColumnsAvx512(block, kM, N - c, columnSumsAvx512(block, kM, N - c));
    }
}

MAPMEX_TARGET_AVX512 static void scaleToUnitSumAvx512(double* data, int M, int N)
{
    switch (M) {
    case 1: scaleShortColumnsAvx512<1>(data, N); return;
    case 2: scaleShortColumnsAvx512<2>(data, N); return;
    case 3: scaleShortColumnsAvx512<3>(data, N); return;
    case 4: scaleShortColumnsAvx512<4>(data, N); return;
    case 5: scaleShortColumnsAvx512<5>(data, N); return;
    case 6: scaleShortColumnsAvx512<6>(data, N); return;
    case 7: scaleShortColumnsAvx512<7>(data, N); return;
    default: break;
    }
    for (int c = 0; c < N; c += 8) {
        const int columns = N - c < 8 ? N - c : 8;
        double* block = data + static_cast<std::ptrdiff_t>(c) * M;
        divideGroupAvx512(block, M, columns, columnSumsAvx512(block, M, columns));
    }
}

#endif  // MAPMEX_X86_SIMD

// ---- Kernel, on a chosen path or the best this CPU runs ------------------------

void scaleToUnitSumOnPath(SimdPath path, double* data, int M, int N)
{
    if (M <= 0 || N <= 0) {
        return;
    }
#if defined(MAPMEX_X86_SIMD)
    if (path == kAvx512Path) {
        scaleToUnitSumAvx512(data, M, N);
        return;
    }
    if (path == kAvx2Path) {
        scaleToUnitSumAvx2(data, M, N);
        return;
    }
#endif
    (void)path;
    scaleToUnitSumPlain(data, M, N);
}

void scaleToUnitSum(double* data, int M, int N)
{
    scaleToUnitSumOnPath(bestSimdPath(), data, M, N);
}

}  // namespace mapmex

using namespace mapmex;

// ---- Gateway ---------------------------------------------------------------

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    static const char kName[] = "sumToOne";
    // All checks come before the first division, so a refused call leaves
    // the matrix as it was.
    if (!checkOutputCount(nlhs, 1, kName, "B, a scaled copy of A") || !checkInputCount(nrhs, 1, kName, "sumToOne(A)") ||
        !checkRealDouble(prhs[0], 1, "matrix", kName)) {
        return;
    }
    const mxArray* matrix = prhs[0];
    // checkRealDouble has bounded both counts, and their product, by
    // 2147483647; an N-D array is read as M x (the product of the rest).
    const int M = static_cast<int>(mxGetM(matrix));
    const int N = static_cast<int>(mxGetN(matrix));
    double* data = nullptr;
    if (nlhs >= 1) {
        // The value form: a copy, with A's dimensions, is scaled; A stays.
        plhs[0] = mxDuplicateArray(matrix);
        data = mxGetPr(plhs[0]);
    } else {
        // In place: MEX updates write through the input's own data pointer,
        // so every variable sharing that data sees the change.
        data = mxGetPr(matrix);
    }
    scaleToUnitSum(data, M, N);
}

