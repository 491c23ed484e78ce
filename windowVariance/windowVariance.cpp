// windowVariance: the population variance of each element's square
// neighbourhood. The window of side 2h + 1 is centred on the element and
// clipped to the image; the result is the variance itself, no square root.
#include "mapmex.h"
#include "simd.h"
#include "windowVariance_kernels.h"

#include <cstddef>
#include <cstdint>

namespace mapmex {

// ---- Kernel ------------------------------------------------------------------

// First and last in-image index of the window [centre - h, centre + h] along a
// side of `count` samples, for 0 <= centre < count and h >= 0. Neither bound
// is formed as centre + h or centre - h when that would leave the side, so no
// expression overflows however large h is.
static inline int windowStart(int centre, int h)
{
    return h >= centre ? 0 : centre - h;
}

static inline int windowEnd(int centre, int h, int count)
{
    return h >= count - 1 - centre ? count - 1 : centre + h;
}

// One-pass variance from the window's sums, in this order; a tiny negative
// result from rounding is kept as it is.
static inline double varianceFromSums(double s1, double s2, double k)
{
    const double m = s1 / k;
    double p = k * m;
    p = p * m;
    return (s2 - p) / k;
}

// The variance of one element's window, given its in-image column and row
// ranges. The window is summed afresh, its columns left to right and each
// column top to bottom: the memory order of the buffer, which fixes the
// rounding of the sums.
static inline double varianceOfWindow(const double* input, std::ptrdiff_t rows, int firstColumn, int lastColumn,
                                      int firstRow, int lastRow)
{
    double s1 = 0.0;
    double s2 = 0.0;
    double k = 0.0;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const double* x = input + column * rows;
        for (int row = firstRow; row <= lastRow; ++row) {
            const double v = x[row];
            s1 = s1 + v;
            s2 = s2 + v * v;
            k = k + 1.0;
        }
    }
    // The element itself is always in the window, so k >= 1 here.
    return varianceFromSums(s1, s2, k);
}

// Only the in-image part of each window is scanned; the positions outside
// would be skipped anyway, so the values and their order are the same as for
// a scan of the whole square.
static void localVariancePlain(const double* input, double* output, int M, int N, int h)
{
    if (M <= 0 || N <= 0) {
        return;
    }
    const std::ptrdiff_t rows = M;
    const std::ptrdiff_t count = rows * N;
    if (h < 0) {
        // An empty window: K is 0 for every element.
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            output[i] = 0.0;
        }
        return;
    }
    for (int c = 0; c < N; ++c) {
        const int firstColumn = windowStart(c, h);
        const int lastColumn = windowEnd(c, h, N);
        for (int r = 0; r < M; ++r) {
            output[r + c * rows] =
                varianceOfWindow(input, rows, firstColumn, lastColumn, windowStart(r, h), windowEnd(r, h, M));
        }
    }
}

// ---- Fast paths ---------------------------------------------------------------
// The lanes of a vector hold consecutive rows of one output column. They share
// the window's columns, so one load serves every lane, and each lane still
// keeps its own S1 and S2, added in exactly the order of the plain scan.
//
// Away from the top and bottom border (rows h .. M-1-h) every lane's window
// has all 2h + 1 rows, and step j of a window column gives lane i the row
// r + i - h + j: one unaligned load per step. Four vectors run side by side
// so that their eight independent addition chains hide the latency of each
// add.
//
// In the border rows the lanes' clipped row ranges differ. There, step l gives
// every lane the same row l, and each lane adds it only when l lies in its own
// range; each range is contiguous, so every lane still adds exactly its own
// values top to bottom.
//
// K is not accumulated: the plain path counts it in steps of 1.0, which is
// exact for any window a 32-bit index reaches, so it equals the product of the
// window's in-image column and row counts.

#if defined(MAPMEX_X86_SIMD)

// The run of interior rows from r that the function covers, in one output
// column, with K for all of them.
typedef void (*InteriorRows)(const double* input, double* output, std::ptrdiff_t rows, int firstColumn,
                             int lastColumn, int r, int h, double k);
// Rows r .. r + count - 1 of one output column, any clipping; count <= lanes.
typedef void (*BorderRows)(const double* input, double* output, int M, int firstColumn, int lastColumn, int r,
                           int count, int h);

// The lanes i in [low, high] of a vector of `lanes` lanes, as a bit mask.
static inline unsigned laneRange(std::int64_t low, std::int64_t high, int lanes)
{
    if (low < 0) {
        low = 0;
    }
    if (high > lanes - 1) {
        high = lanes - 1;
    }
    if (low > high) {
        return 0u;
    }
    return ((2u << high) - 1u) & ~((1u << low) - 1u);
}

// The window rows that some lane of the border block r .. r + count - 1 sees,
// in 64 bits since h may be huge.
static inline void borderSpan(int r, int count, int h, int M, std::int64_t* first, std::int64_t* last)
{
    const std::int64_t low = static_cast<std::int64_t>(r) - h;
    const std::int64_t high = static_cast<std::int64_t>(r) + count - 1 + h;
    *first = low < 0 ? 0 : low;
    *last = high > M - 1 ? M - 1 : high;
}

// Per-lane K for a border block; lanes past the block get 1.0 so that their
// (unstored) quotients stay harmless.
static inline void borderCounts(double* k, int lanes, int r, int count, int M, int h, int windowColumns)
{
    for (int i = 0; i < lanes; ++i) {
        k[i] = 1.0;
        if (i < count) {
            const int row = r + i;
            const int windowRows = windowEnd(row, h, M) - windowStart(row, h) + 1;
            k[i] = static_cast<double>(windowColumns) * static_cast<double>(windowRows);
        }
    }
}

// The first row of the block after the one at r, without overflow near the
// 32-bit limit.
static inline int nextBlock(int r, int lanes, int M)
{
    return M - r > lanes ? r + lanes : M;
}

// Every output column: border rows through `border`, interior rows through
// `group` (4 vectors at once) and `single` (one vector, whose two addition
// chains leave the adder idle between steps). What the groups leave over
// takes up to `maxSingles` singles, or else one more group; a last block that
// would run past the interior is moved back to end with it, and the rows it
// repeats get the same values again.
static void localVarianceVector(const double* input, double* output, int M, int N, int h, int lanes,
                                int maxSingles, InteriorRows group, InteriorRows single, BorderRows border)
{
    const std::ptrdiff_t rows = M;
    const int groupRows = kVarianceGroupVectors * lanes;
    // Rows [top, bottom) have unclipped windows.
    const std::int64_t top = h;
    const std::int64_t bottom = static_cast<std::int64_t>(M) - h;
    for (int c = 0; c < N; ++c) {
        const int firstColumn = windowStart(c, h);
        const int lastColumn = windowEnd(c, h, N);
        double* out = output + c * rows;
        if (bottom - top < lanes) {
            for (int r = 0; r < M; r = nextBlock(r, lanes, M)) {
                border(input, out, M, firstColumn, lastColumn, r, M - r < lanes ? M - r : lanes, h);
            }
            continue;
        }
        const int first = static_cast<int>(top);
        const int end = static_cast<int>(bottom);
        for (int r = 0; r < first; r += lanes) {
            border(input, out, M, firstColumn, lastColumn, r, first - r < lanes ? first - r : lanes, h);
        }
        const double k = static_cast<double>(lastColumn - firstColumn + 1) * static_cast<double>(2 * h + 1);
        int r = first;
        for (; end - r >= groupRows; r += groupRows) {
            group(input, out, rows, firstColumn, lastColumn, r, h, k);
        }
        if (r < end && end - r > maxSingles * lanes && end - first >= groupRows) {
            group(input, out, rows, firstColumn, lastColumn, end - groupRows, h, k);
        } else if (r < end) {
            for (; end - r >= lanes; r += lanes) {
                single(input, out, rows, firstColumn, lastColumn, r, h, k);
            }
            if (r < end) {
                single(input, out, rows, firstColumn, lastColumn, end - lanes, h, k);
            }
        }
        for (r = end; r < M; r = nextBlock(r, lanes, M)) {
            border(input, out, M, firstColumn, lastColumn, r, M - r < lanes ? M - r : lanes, h);
        }
    }
}

// AVX2: four rows per vector.

static_assert(kVarianceLanesAvx2 == 4 && kVarianceLanesAvx512 == 8 && kVarianceGroupVectors == 4,
              "the register widths, and the group functions' four vectors");

MAPMEX_TARGET_AVX2 static inline __m256d finishAvx2(__m256d s1, __m256d s2, __m256d k)
{
    const __m256d m = _mm256_div_pd(s1, k);
    __m256d p = _mm256_mul_pd(k, m);
    p = _mm256_mul_pd(p, m);
    return _mm256_div_pd(_mm256_sub_pd(s2, p), k);
}

// One step of a window column for the four rows at x: each lane adds its own
// value and square. Written without arrays so that every accumulator stays
// in a register at any optimisation level, and with the square first, which
// keeps GCC from loading the same vector twice.
MAPMEX_TARGET_AVX2 static inline void addStepAvx2(const double* x, __m256d& s1, __m256d& s2)
{
    const __m256d v = _mm256_loadu_pd(x);
    const __m256d square = _mm256_mul_pd(v, v);
    s2 = _mm256_add_pd(s2, square);
    s1 = _mm256_add_pd(s1, v);
}

// Interior rows r .. r + 15.
MAPMEX_TARGET_AVX2 static void interiorRowsAvx2x4(const double* input, double* output, std::ptrdiff_t rows,
                                                  int firstColumn, int lastColumn, int r, int h, double k)
{
    __m256d a1 = _mm256_setzero_pd(), a2 = _mm256_setzero_pd();
    __m256d b1 = _mm256_setzero_pd(), b2 = _mm256_setzero_pd();
    __m256d c1 = _mm256_setzero_pd(), c2 = _mm256_setzero_pd();
    __m256d d1 = _mm256_setzero_pd(), d2 = _mm256_setzero_pd();
    const int span = 2 * h + 1;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const double* x = input + column * rows + (r - h);
        for (int j = 0; j < span; ++j) {
            addStepAvx2(x + j, a1, a2);
            addStepAvx2(x + j + 4, b1, b2);
            addStepAvx2(x + j + 8, c1, c2);
            addStepAvx2(x + j + 12, d1, d2);
        }
    }
    const __m256d kv = _mm256_set1_pd(k);
    _mm256_storeu_pd(output + r, finishAvx2(a1, a2, kv));
    _mm256_storeu_pd(output + r + 4, finishAvx2(b1, b2, kv));
    _mm256_storeu_pd(output + r + 8, finishAvx2(c1, c2, kv));
    _mm256_storeu_pd(output + r + 12, finishAvx2(d1, d2, kv));
}

// Interior rows r .. r + 3.
MAPMEX_TARGET_AVX2 static void interiorRowsAvx2(const double* input, double* output, std::ptrdiff_t rows,
                                                int firstColumn, int lastColumn, int r, int h, double k)
{
    __m256d a1 = _mm256_setzero_pd(), a2 = _mm256_setzero_pd();
    const int span = 2 * h + 1;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const double* x = input + column * rows + (r - h);
        for (int j = 0; j < span; ++j) {
            addStepAvx2(x + j, a1, a2);
        }
    }
    _mm256_storeu_pd(output + r, finishAvx2(a1, a2, _mm256_set1_pd(k)));
}

// The lanes named by the low four bits, as a vector mask.
MAPMEX_TARGET_AVX2 static inline __m256i laneMaskAvx2(unsigned bits)
{
    const __m256i select = _mm256_setr_epi64x(1, 2, 4, 8);
    return _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(bits), select), select);
}

MAPMEX_TARGET_AVX2 static void borderRowsAvx2(const double* input, double* output, int M, int firstColumn,
                                              int lastColumn, int r, int count, int h)
{
    const std::ptrdiff_t rows = M;
    std::int64_t first, last;
    borderSpan(r, count, h, M, &first, &last);
    const unsigned valid = laneRange(0, count - 1, 4);
    __m256d s1 = _mm256_setzero_pd();
    __m256d s2 = _mm256_setzero_pd();
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const double* x = input + column * rows;
        for (std::int64_t l = first; l <= last; ++l) {
            const std::int64_t d = l - r;
            const __m256d take = _mm256_castsi256_pd(laneMaskAvx2(laneRange(d - h, d + h, 4) & valid));
            const __m256d v = _mm256_broadcast_sd(x + l);
            const __m256d square = _mm256_mul_pd(v, v);
            s2 = _mm256_blendv_pd(s2, _mm256_add_pd(s2, square), take);
            s1 = _mm256_blendv_pd(s1, _mm256_add_pd(s1, v), take);
        }
    }
    double k[4];
    borderCounts(k, 4, r, count, M, h, lastColumn - firstColumn + 1);
    _mm256_maskstore_pd(output + r, laneMaskAvx2(valid), finishAvx2(s1, s2, _mm256_loadu_pd(k)));
}

MAPMEX_TARGET_AVX2 static void localVarianceAvx2(const double* input, double* output, int M, int N, int h)
{
    localVarianceVector(input, output, M, N, h, kVarianceLanesAvx2, kVarianceSinglesAvx2, interiorRowsAvx2x4,
                        interiorRowsAvx2, borderRowsAvx2);
}

// AVX-512: eight rows per vector.

MAPMEX_TARGET_AVX512 static inline __m512d finishAvx512(__m512d s1, __m512d s2, __m512d k)
{
    const __m512d m = _mm512_div_pd(s1, k);
    __m512d p = _mm512_mul_pd(k, m);
    p = _mm512_mul_pd(p, m);
    return _mm512_div_pd(_mm512_sub_pd(s2, p), k);
}

MAPMEX_TARGET_AVX512 static inline void addStepAvx512(const double* x, __m512d& s1, __m512d& s2)
{
    const __m512d v = _mm512_loadu_pd(x);
    const __m512d square = _mm512_mul_pd(v, v);
    s2 = _mm512_add_pd(s2, square);
    s1 = _mm512_add_pd(s1, v);
}

// The same step with S1's addition formed as v * 1.0 + S1 on the
// multiply-add unit. The product is exact and the sum is rounded once, so
// the result has the bits of the addition; on CPUs whose adders are the
// bottleneck this moves part of the additions to the multiply-add unit.
MAPMEX_TARGET_AVX512 static inline void addStepOnFmaAvx512(const double* x, __m512d one, __m512d& s1, __m512d& s2)
{
    const __m512d v = _mm512_loadu_pd(x);
    const __m512d square = _mm512_mul_pd(v, v);
    s2 = _mm512_add_pd(s2, square);
    s1 = _mm512_fmadd_pd(v, one, s1);
}

// Interior rows r .. r + 31.
MAPMEX_TARGET_AVX512 static void interiorRowsAvx512x4(const double* input, double* output, std::ptrdiff_t rows,
                                                      int firstColumn, int lastColumn, int r, int h, double k)
{
    __m512d a1 = _mm512_setzero_pd(), a2 = _mm512_setzero_pd();
    __m512d b1 = _mm512_setzero_pd(), b2 = _mm512_setzero_pd();
    __m512d c1 = _mm512_setzero_pd(), c2 = _mm512_setzero_pd();
    __m512d d1 = _mm512_setzero_pd(), d2 = _mm512_setzero_pd();
    const int span = 2 * h + 1;
    // Read through a volatile so that the compiler cannot fold v * 1.0 + s
    // back into an addition.
    volatile double unit = 1.0;
    const __m512d one = _mm512_set1_pd(unit);
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const double* x = input + column * rows + (r - h);
        for (int j = 0; j < span; ++j) {
            addStepAvx512(x + j, a1, a2);
            addStepOnFmaAvx512(x + j + 8, one, b1, b2);
            addStepAvx512(x + j + 16, c1, c2);
            addStepOnFmaAvx512(x + j + 24, one, d1, d2);
        }
    }
    const __m512d kv = _mm512_set1_pd(k);
    _mm512_storeu_pd(output + r, finishAvx512(a1, a2, kv));
    _mm512_storeu_pd(output + r + 8, finishAvx512(b1, b2, kv));
    _mm512_storeu_pd(output + r + 16, finishAvx512(c1, c2, kv));
    _mm512_storeu_pd(output + r + 24, finishAvx512(d1, d2, kv));
}

// Interior rows r .. r + 7.
MAPMEX_TARGET_AVX512 static void interiorRowsAvx512(const double* input, double* output, std::ptrdiff_t rows,
                                                    int firstColumn, int lastColumn, int r, int h, double k)
{
    __m512d a1 = _mm512_setzero_pd(), a2 = _mm512_setzero_pd();
    const int span = 2 * h + 1;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const double* x = input + column * rows + (r - h);
        for (int j = 0; j < span; ++j) {
            addStepAvx512(x + j, a1, a2);
        }
    }
    _mm512_storeu_pd(output + r, finishAvx512(a1, a2, _mm512_set1_pd(k)));
}

MAPMEX_TARGET_AVX512 static void borderRowsAvx512(const double* input, double* output, int M, int firstColumn,
                                                  int lastColumn, int r, int count, int h)
{
    const std::ptrdiff_t rows = M;
    std::int64_t first, last;
    borderSpan(r, count, h, M, &first, &last);
    const __mmask8 valid = static_cast<__mmask8>(laneRange(0, count - 1, 8));
    __m512d s1 = _mm512_setzero_pd();
    __m512d s2 = _mm512_setzero_pd();
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const double* x = input + column * rows;
        for (std::int64_t l = first; l <= last; ++l) {
            const std::int64_t d = l - r;
            const __mmask8 take = static_cast<__mmask8>(laneRange(d - h, d + h, 8)) & valid;
            const __m512d v = _mm512_set1_pd(x[l]);
            const __m512d square = _mm512_mul_pd(v, v);
            s2 = _mm512_mask_add_pd(s2, take, s2, square);
            s1 = _mm512_mask_add_pd(s1, take, s1, v);
        }
    }
    double k[8];
    borderCounts(k, 8, r, count, M, h, lastColumn - firstColumn + 1);
    _mm512_mask_storeu_pd(output + r, valid, finishAvx512(s1, s2, _mm512_loadu_pd(k)));
}

MAPMEX_TARGET_AVX512 static void localVarianceAvx512(const double* input, double* output, int M, int N, int h)
{
    localVarianceVector(input, output, M, N, h, kVarianceLanesAvx512, kVarianceSinglesAvx512, interiorRowsAvx512x4,
                        interiorRowsAvx512, borderRowsAvx512);
}

#endif  // MAPMEX_X86_SIMD

// ---- Kernel, on a chosen path or the best this CPU runs --------------------------

void localVarianceOnPath(SimdPath path, const double* input, double* output, int M, int N, int h)
{
#if defined(MAPMEX_X86_SIMD)
    // An empty window (h < 0) is a fill with zeros: the plain path does it.
    if (M > 0 && N > 0 && h >= 0) {
        if (path == kAvx512Path) {
            localVarianceAvx512(input, output, M, N, h);
            return;
        }
        if (path == kAvx2Path) {
            localVarianceAvx2(input, output, M, N, h);
            return;
        }
    }
#endif
    (void)path;
    localVariancePlain(input, output, M, N, h);
}

void localVariance(const double* input, double* output, int M, int N, int h)
{
    localVarianceOnPath(bestSimdPath(), input, output, M, N, h);
}

}  // namespace mapmex

using namespace mapmex;

// ---- Gateway ---------------------------------------------------------------

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    static const char kName[] = "windowVariance";
    if (!checkOutputCount(nlhs, 1, kName, "V") || !checkInputCount(nrhs, 2, kName, "V = windowVariance(A, w)") ||
        !checkRealDouble(prhs[0], 1, "image", kName) ||
        !checkMatrix(prhs[0], 1, "image", kName, "V(:, :, p) = windowVariance(A(:, :, p), w)") ||
        !checkScalarParameter(prhs[1], 2, "width", kName)) {
        return;
    }
    const mxArray* image = prhs[0];
    const double* input = mxGetPr(image);
    // checkRealDouble has bounded both counts by 2147483647 and their product
    // by 2147483647, so M*N*sizeof(double) is the size of an existing input.
    const int N = static_cast<int>(mxGetN(image));
    const int M = static_cast<int>(mxGetM(image));

    // The fraction is dropped first, then the integer is halved toward zero:
    // widths 4 and 5 both give h = 2. A NaN width, or one beyond the 32-bit
    // range, truncates to the most negative integer and so gives an all-zero map.
    const int h = truncToInt32(mxGetPr(prhs[1])[0]) / 2;

    plhs[0] = mxCreateDoubleMatrix_700(M, N, mxREAL);
    localVariance(input, mxGetPr(plhs[0]), M, N, h);
}
