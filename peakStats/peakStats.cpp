// peakStats: the mean, count and sum of a map's interior local maxima at or
// above a threshold. A peak is not smaller than any of its four edge
// neighbours; border elements are never peaks but serve as neighbours.
#include "mapmex.h"
#include "simd.h"
#include "peakStats_kernels.h"

#include <cstddef>
#include <cstdint>

namespace mapmex {

// ---- Kernels -----------------------------------------------------------------

// The element at column x, row y of a column-major matrix with `height` rows.
// No bounds are checked. The column offset is formed in pointer width so that
// it stays exact for every map a 32-bit index reaches.
double getVal(const double* data, int x, int y, int width, int height)
{
    (void)width;
    return data[y + static_cast<std::ptrdiff_t>(x) * height];
}

// Scans the interior row by row, each row left to right: a strided walk over
// the column-major buffer, and the order in which the peak values are added.
// Every comparison is written as "not smaller", v >= other, so a tie still
// qualifies and any NaN, in v, a neighbour or the threshold, fails it.
static void getLocalMaximaPlain(const double* map, double threshold, int* count, double* sum, int width, int height)
{
    *sum = 0.0;
    *count = 0;
    if (height <= 2 || width <= 2) {
        return;
    }
    for (int y = 1; y <= height - 2; ++y) {
        for (int x = 1; x <= width - 2; ++x) {
            const double v = getVal(map, x, y, width, height);
            if (v >= threshold && v >= getVal(map, x - 1, y, width, height) &&
                v >= getVal(map, x + 1, y, width, height) && v >= getVal(map, x, y + 1, width, height) &&
                v >= getVal(map, x, y - 1, width, height)) {
                *sum = *sum + v;
                *count = *count + 1;
            }
        }
    }
}

// ---- Fast paths ---------------------------------------------------------------
// The map is taken in bands of 16 interior rows. Within a band the peaks are
// found in memory order, column after column: a vector of rows is compared
// with the threshold, with the same rows one column left and right, and with
// itself shifted one row up and down. Which elements are peaks does not depend
// on the order of the tests.
//
// The sum must still be taken row by row, each row left to right. So while a
// band's values are at hand, each row's peak values are appended to that
// row's list, in column order; the band's rows are then added from their
// lists, top to bottom, exactly in the order of the plain scan. A row whose
// list fills up (a map with dense peaks) takes the rest of its columns by the
// plain test, still in order.
//
// A band reads only a few lines of each column: the next columns of the band
// and the same columns of the next band are fetched ahead, since the hardware
// prefetchers follow neither.

#if defined(MAPMEX_X86_SIMD)

// Rows per band: two vectors of doubles with AVX-512, four with AVX2.
static const int kBandRows = kPeakBandRows;
// Values one row's list holds (the lists take 56 KiB of stack), and the slack
// behind them that lets eight values be written at once at the end of a list.
static const int kListCapacity = kPeakListCapacity;
static const int kListStride = kListCapacity + 8;

// The plain test at column x, row y, for the columns a full list leaves over.
static inline bool isPeak(const double* map, double threshold, int x, int y, int width, int height)
{
    const double v = getVal(map, x, y, width, height);
    return v >= threshold && v >= getVal(map, x - 1, y, width, height) &&
           v >= getVal(map, x + 1, y, width, height) && v >= getVal(map, x, y + 1, width, height) &&
           v >= getVal(map, x, y - 1, width, height);
}

// Tests rows y0 .. y0 + band - 1 of `columns` (at most 8) consecutive columns,
// the first at `centre` (its row y0), and appends the peak values of each row
// i whose bit is set in `open` to lists[i], moving filled[i] on.
typedef void (*BandGroup)(const double* centre, std::ptrdiff_t rows, int band, int columns, double threshold,
                          unsigned open, double (*lists)[kListStride], int* filled);

// Shared by both paths and inlined into each, so that it is compiled for the
// path's instruction set and calls its group test directly.
__attribute__((always_inline)) static inline void peaksInBands(const double* map, double threshold, int* count,
                                                               double* sum, int width, int height,
                                                               BandGroup bandGroup)
{
    const std::ptrdiff_t rows = height;
    double lists[kBandRows][kListStride];
    int filled[kBandRows];
    int fullFrom[kBandRows];  // first column a full list no longer holds
    double total = 0.0;
    int peaks = 0;
    for (int y0 = 1; y0 <= height - 2; y0 += kBandRows) {
        const int band = height - 1 - y0 < kBandRows ? height - 1 - y0 : kBandRows;
        // The rows the next band reads beyond those this band reads.
        const int nextFirst = y0 + band + 1;
        const int nextLast = height - 1 - nextFirst < kBandRows ? height - 1 : nextFirst + kBandRows;
        for (int i = 0; i < kBandRows; ++i) {
            filled[i] = 0;
            fullFrom[i] = width - 1;
        }
        unsigned open = (1u << band) - 1u;  // rows whose lists still take values
        int unchecked = 0;  // groups that cannot fill any open list
        for (int x0 = 1; x0 <= width - 2; x0 += 8) {
            if (--unchecked < 0) {
                // A group adds at most 8 values to a list: look again only
                // when the fullest open list could have come near its end.
                int fullest = 0;
                for (int i = 0; i < band; ++i) {
                    if (((open >> i) & 1u) != 0 && filled[i] > kListCapacity - 8) {
                        open &= ~(1u << i);
                        fullFrom[i] = x0;
                    } else if (((open >> i) & 1u) != 0 && filled[i] > fullest) {
                        fullest = filled[i];
                    }
                }
                unchecked = (kListCapacity - 8 - fullest) / 8;
            }
            const int columns = width - 1 - x0 < 8 ? width - 1 - x0 : 8;
            const double* column = map + x0 * rows;
            // Rows y0 - 1 .. y0 + band of the next group's columns ...
            const int ahead = width - 1 - (x0 + 8) < 8 ? width - 1 - (x0 + 8) : 8;
            for (int j = 0; j < ahead; ++j) {
                const double* next = column + (8 + j) * rows;
                for (int y = y0 - 1; y < y0 + band; y += 8) {
                    _mm_prefetch(reinterpret_cast<const char*>(next + y), _MM_HINT_T0);
                }
                _mm_prefetch(reinterpret_cast<const char*>(next + y0 + band), _MM_HINT_T0);
            }
            // ... and the next band's rows of these columns, for later.
            if (nextFirst <= nextLast) {
                for (int j = 0; j < columns; ++j) {
                    const double* below = column + j * rows;
                    for (int y = nextFirst; y < nextLast; y += 8) {
                        _mm_prefetch(reinterpret_cast<const char*>(below + y), _MM_HINT_T2);
                    }
                    _mm_prefetch(reinterpret_cast<const char*>(below + nextLast), _MM_HINT_T2);
                }
            }
            bandGroup(column + y0, rows, band, columns, threshold, open, lists, filled);
        }
        for (int i = 0; i < band; ++i) {
            const double* list = lists[i];
            for (int k = 0; k < filled[i]; ++k) {
                total = total + list[k];
            }
            peaks += filled[i];
            const int y = y0 + i;
            for (int x = fullFrom[i]; x <= width - 2; ++x) {
                if (isPeak(map, threshold, x, y, width, height)) {
                    total = total + getVal(map, x, y, width, height);
                    ++peaks;
                }
            }
        }
    }
    *sum = total;
    *count = peaks;
}

// AVX2: the band's rows as four vectors of four.

// The peaks among the four rows at p (bit i for row i), whose values go to
// values[0 .. 4); lanes past the band are neither read nor peaks.
MAPMEX_TARGET_AVX2 static inline unsigned fourPeaksAvx2(const double* p, std::ptrdiff_t rows, __m256i lanes,
                                                         __m256d t, double* values)
{
    const __m256d v = _mm256_maskload_pd(p, lanes);
    __m256d peak = _mm256_and_pd(_mm256_castsi256_pd(lanes), _mm256_cmp_pd(v, t, _CMP_GE_OQ));
    peak = _mm256_and_pd(peak, _mm256_cmp_pd(v, _mm256_maskload_pd(p - rows, lanes), _CMP_GE_OQ));
    peak = _mm256_and_pd(peak, _mm256_cmp_pd(v, _mm256_maskload_pd(p + rows, lanes), _CMP_GE_OQ));
    peak = _mm256_and_pd(peak, _mm256_cmp_pd(v, _mm256_maskload_pd(p + 1, lanes), _CMP_GE_OQ));
    peak = _mm256_and_pd(peak, _mm256_cmp_pd(v, _mm256_maskload_pd(p - 1, lanes), _CMP_GE_OQ));
    _mm256_storeu_pd(values, v);
    return static_cast<unsigned>(_mm256_movemask_pd(peak));
}

// Without a compress instruction, every row's value is written to its list
// and only a peak moves the list on.
MAPMEX_TARGET_AVX2 static void bandGroupAvx2(const double* centre, std::ptrdiff_t rows, int band, int columns,
                                             double threshold, unsigned open, double (*lists)[kListStride],
                                             int* filled)
{
    const __m256i index = _mm256_setr_epi64x(0, 1, 2, 3);
    __m256i lanes[kBandRows / 4];
    for (int q = 0; q < kBandRows / 4; ++q) {
        lanes[q] = _mm256_cmpgt_epi64(_mm256_set1_epi64x(band - 4 * q), index);
    }
    const __m256d t = _mm256_set1_pd(threshold);
    // Unrolled, so that the list positions stay in registers.
    int f[kBandRows];
#pragma GCC unroll 16
    for (int i = 0; i < kBandRows; ++i) {
        f[i] = filled[i];
    }
    double v[kBandRows];
    for (int j = 0; j < columns; ++j) {
        const double* p = centre + j * rows;
        unsigned take = 0;
#pragma GCC unroll 4
        for (int q = 0; q < kBandRows / 4; ++q) {
            take |= fourPeaksAvx2(p + 4 * q, rows, lanes[q], t, v + 4 * q) << (4 * q);
        }
        take &= open;
#pragma GCC unroll 16
        for (int i = 0; i < kBandRows; ++i) {
            lists[i][f[i]] = v[i];
            f[i] += static_cast<int>((take >> i) & 1u);
        }
    }
#pragma GCC unroll 16
    for (int i = 0; i < kBandRows; ++i) {
        filled[i] = f[i];
    }
}

MAPMEX_TARGET_AVX2 static void getLocalMaximaAvx2(const double* map, double threshold, int* count, double* sum,
                                                  int width, int height)
{
    peaksInBands(map, threshold, count, sum, width, height, bandGroupAvx2);
}

// AVX-512: the band's rows as two vectors of eight.

// Bit j of byte i becomes bit i of byte j.
static inline std::uint64_t transposeBits8x8(std::uint64_t x)
{
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    return x ^ t ^ (t << 28);
}

// The peaks among the eight rows at p (bit i for row i); lanes past the band
// are neither read nor peaks.
MAPMEX_TARGET_AVX512 static inline __mmask8 eightPeaksAvx512(const double* p, std::ptrdiff_t rows, __mmask8 lanes,
                                                            __m512d t, __m512d* values)
{
    const __m512d v = _mm512_maskz_loadu_pd(lanes, p);
    __mmask8 peak = _mm512_mask_cmp_pd_mask(lanes, v, t, _CMP_GE_OQ);
    peak = _mm512_mask_cmp_pd_mask(peak, v, _mm512_maskz_loadu_pd(lanes, p - rows), _CMP_GE_OQ);
    peak = _mm512_mask_cmp_pd_mask(peak, v, _mm512_maskz_loadu_pd(lanes, p + rows), _CMP_GE_OQ);
    peak = _mm512_mask_cmp_pd_mask(peak, v, _mm512_maskz_loadu_pd(lanes, p + 1), _CMP_GE_OQ);
    peak = _mm512_mask_cmp_pd_mask(peak, v, _mm512_maskz_loadu_pd(lanes, p - 1), _CMP_GE_OQ);
    *values = v;
    return peak;
}

// Lanes of a and b picked by the index vector (8 + i names lane i of b).
MAPMEX_TARGET_AVX512 static inline __m512d pickAvx512(__m512d a, __m512d b, long long i0, long long i1,
                                                      long long i2, long long i3, long long i4, long long i5,
                                                      long long i6, long long i7)
{
    return _mm512_permutex2var_pd(a, _mm512_setr_epi64(i0, i1, i2, i3, i4, i5, i6, i7), b);
}

// Eight columns of eight rows (c[j] is column j) become eight rows of eight
// columns; each row's peaks (byte i of rowBits) are then packed to the front
// of its vector and appended to its list in one store, the slack behind the
// list taking the rest.
MAPMEX_TARGET_AVX512 static inline void appendRowsAvx512(const __m512d* c, std::uint64_t rowBits, int band,
                                                         unsigned open, double (*lists)[kListStride],
                                                         int* filled)
{
    // Pairs of columns, then pairs of pairs, then halves.
    const __m512d a0 = pickAvx512(c[0], c[1], 0, 8, 2, 10, 4, 12, 6, 14);
    const __m512d a1 = pickAvx512(c[0], c[1], 1, 9, 3, 11, 5, 13, 7, 15);
    const __m512d a2 = pickAvx512(c[2], c[3], 0, 8, 2, 10, 4, 12, 6, 14);
    const __m512d a3 = pickAvx512(c[2], c[3], 1, 9, 3, 11, 5, 13, 7, 15);
    const __m512d a4 = pickAvx512(c[4], c[5], 0, 8, 2, 10, 4, 12, 6, 14);
    const __m512d a5 = pickAvx512(c[4], c[5], 1, 9, 3, 11, 5, 13, 7, 15);
    const __m512d a6 = pickAvx512(c[6], c[7], 0, 8, 2, 10, 4, 12, 6, 14);
    const __m512d a7 = pickAvx512(c[6], c[7], 1, 9, 3, 11, 5, 13, 7, 15);
    const __m512d b0 = pickAvx512(a0, a2, 0, 1, 8, 9, 4, 5, 12, 13);
    const __m512d b1 = pickAvx512(a0, a2, 2, 3, 10, 11, 6, 7, 14, 15);
    const __m512d b2 = pickAvx512(a1, a3, 0, 1, 8, 9, 4, 5, 12, 13);
    const __m512d b3 = pickAvx512(a1, a3, 2, 3, 10, 11, 6, 7, 14, 15);
    const __m512d b4 = pickAvx512(a4, a6, 0, 1, 8, 9, 4, 5, 12, 13);
    const __m512d b5 = pickAvx512(a4, a6, 2, 3, 10, 11, 6, 7, 14, 15);
    const __m512d b6 = pickAvx512(a5, a7, 0, 1, 8, 9, 4, 5, 12, 13);
    const __m512d b7 = pickAvx512(a5, a7, 2, 3, 10, 11, 6, 7, 14, 15);
    __m512d r[8];
    r[0] = pickAvx512(b0, b4, 0, 1, 2, 3, 8, 9, 10, 11);
    r[4] = pickAvx512(b0, b4, 4, 5, 6, 7, 12, 13, 14, 15);
    r[2] = pickAvx512(b1, b5, 0, 1, 2, 3, 8, 9, 10, 11);
    r[6] = pickAvx512(b1, b5, 4, 5, 6, 7, 12, 13, 14, 15);
    r[1] = pickAvx512(b2, b6, 0, 1, 2, 3, 8, 9, 10, 11);
    r[5] = pickAvx512(b2, b6, 4, 5, 6, 7, 12, 13, 14, 15);
    r[3] = pickAvx512(b3, b7, 0, 1, 2, 3, 8, 9, 10, 11);
    r[7] = pickAvx512(b3, b7, 4, 5, 6, 7, 12, 13, 14, 15);
    for (int i = 0; i < band; ++i) {
        const unsigned take = ((open >> i) & 1u) != 0 ? static_cast<unsigned>(rowBits >> (8 * i)) & 0xFFu : 0u;
        _mm512_storeu_pd(lists[i] + filled[i], _mm512_maskz_compress_pd(static_cast<__mmask8>(take), r[i]));
        filled[i] += __builtin_popcount(take);
    }
}

// Both vectors of rows, column after column, as memory runs; then each
// vector's eight columns become rows and go to the lists.
MAPMEX_TARGET_AVX512 static void bandGroupAvx512(const double* centre, std::ptrdiff_t rows, int band, int columns,
                                                 double threshold, unsigned open, double (*lists)[kListStride],
                                                 int* filled)
{
    static_assert(kBandRows == 16, "two vectors of eight rows");
    const __m512d t = _mm512_set1_pd(threshold);
    const int upper = band < 8 ? band : 8;
    const int lower = band - upper;
    const __mmask8 upperLanes = static_cast<__mmask8>((1u << upper) - 1u);
    const __mmask8 lowerLanes = static_cast<__mmask8>((1u << lower) - 1u);
    // Unrolled, so that the columns stay in registers.
    __m512d c0[8], c1[8];
    std::uint64_t bits0 = 0, bits1 = 0;  // byte j: the peaks of column j
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
        c1[j] = _mm512_setzero_pd();
        if (j < columns) {
            const double* p = centre + j * rows;
            bits0 |= static_cast<std::uint64_t>(eightPeaksAvx512(p, rows, upperLanes, t, &c0[j])) << (8 * j);
            if (lower > 0) {
                bits1 |= static_cast<std::uint64_t>(eightPeaksAvx512(p + 8, rows, lowerLanes, t, &c1[j]))
                         << (8 * j);
            }
        } else {
            c0[j] = _mm512_setzero_pd();
            c1[j] = _mm512_setzero_pd();
        }
    }
    appendRowsAvx512(c0, transposeBits8x8(bits0), upper, open, lists, filled);
    if (lower > 0) {
        appendRowsAvx512(c1, transposeBits8x8(bits1), lower, open >> 8, lists + 8, filled + 8);
    }
}

MAPMEX_TARGET_AVX512 static void getLocalMaximaAvx512(const double* map, double threshold, int* count,
                                                      double* sum, int width, int height)
{
    peaksInBands(map, threshold, count, sum, width, height, bandGroupAvx512);
}

#endif  // MAPMEX_X86_SIMD

// ---- Kernel, on a chosen path or the best this CPU runs --------------------------

void getLocalMaximaOnPath(SimdPath path, const double* map, double threshold, int* count, double* sum, int width,
                          int height)
{
#if defined(MAPMEX_X86_SIMD)
    if (height > 2 && width > 2) {
        if (path == kAvx512Path) {
            getLocalMaximaAvx512(map, threshold, count, sum, width, height);
            return;
        }
        if (path == kAvx2Path) {
            getLocalMaximaAvx2(map, threshold, count, sum, width, height);
            return;
        }
    }
#endif
    (void)path;
    getLocalMaximaPlain(map, threshold, count, sum, width, height);
}

void getLocalMaxima(const double* map, double threshold, int* count, double* sum, int width, int height)
{
    getLocalMaximaOnPath(bestSimdPath(), map, threshold, count, sum, width, height);
}

}  // namespace mapmex

using namespace mapmex;

// ---- Gateway ---------------------------------------------------------------

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    static const char kName[] = "peakStats";
    if (!checkOutputCount(nlhs, 3, kName, "mean, count, sum") ||
        !checkInputCount(nrhs, 2, kName, "[mean, count, sum] = peakStats(A, t)") ||
        !checkRealDouble(prhs[0], 1, "map", kName) ||
        !checkMatrix(prhs[0], 1, "map", kName, "[m(p), n(p), s(p)] = peakStats(A(:, :, p), t)") ||
        !checkScalarParameter(prhs[1], 2, "threshold", kName)) {
        return;
    }
    const mxArray* map = prhs[0];
    const double* data = mxGetPr(map);
    const double threshold = mxGetPr(prhs[1])[0];
    const int M = static_cast<int>(mxGetM(map));
    const int N = static_cast<int>(mxGetN(map));

    int count = 0;
    double sum = 0.0;
    getLocalMaxima(data, threshold, &count, &sum, N, M);

    // The rule tests the sum, not the count: a sum above 0 means at least
    // one peak, so the divisor is never 0, and negative peaks give mean 0.
    double mean = 0.0;
    if (sum > 0) {
        mean = sum / static_cast<double>(count);
    }

    // Only the slots the host supplies are filled; results without one are
    // not created.
    const double results[3] = {mean, static_cast<double>(count), sum};
    const int outputs = nlhs < 1 ? 1 : nlhs;
    for (int i = 0; i < outputs; ++i) {
        plhs[i] = mxCreateDoubleMatrix_700(1, 1, mxREAL);
        mxGetPr(plhs[i])[0] = results[i];
    }
}
