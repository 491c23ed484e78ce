// peakStats: the mean, count and sum of a map's interior local maxima at or
// above a threshold. A peak is not smaller than any of its four edge
// neighbours, so every interior element of a plateau counts; border
// elements are never peaks but serve as neighbours. The mean is 0 unless
// the sum is above 0.
#if !defined(MAPMEX_VEC_TARGET)  // the module, read once; the vector section is at the end
#include "mapmex.h"
#include "simd.h"
#include "vec_targets.h"
#include "peakStats_kernels.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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

// Whether to stop: a kernel charges the elements it is about to test and
// asks the caller's function once every kPeakWorkPerCheck of them.
static inline bool stopNowPeaks(StopCheck* check, std::int64_t work)
{
    return stopNowEvery(check, work, kPeakWorkPerCheck);
}

// Columns of one row that the plain scans test between two charges: a map
// of 3 rows can have hundreds of millions of columns.
static const int kPlainColumnsPerCheck = 1 << 16;

// The last column of the run of columns from x0 a charge covers.
static inline int checkedRunEnd(int x0, int lastColumn)
{
    return lastColumn - x0 < kPlainColumnsPerCheck ? lastColumn : x0 + kPlainColumnsPerCheck - 1;
}

// Scans the interior row by row, each row left to right: a strided walk over
// the column-major buffer, and the order in which the peak values are added.
// Every comparison is written as "not smaller", v >= other, so a tie still
// qualifies and any NaN, in v, a neighbour or the threshold, fails it.
static void getLocalMaximaPlain(const double* map, double threshold, int* count, double* sum, int width, int height,
                                StopCheck* check)
{
    *sum = 0.0;
    *count = 0;
    if (height <= 2 || width <= 2) {
        return;
    }
    for (int y = 1; y <= height - 2; ++y) {
        for (int x0 = 1; x0 <= width - 2; x0 = checkedRunEnd(x0, width - 2) + 1) {
            const int end = checkedRunEnd(x0, width - 2);
            if (stopNowPeaks(check, end - x0 + 1)) {
                return;
            }
            for (int x = x0; x <= end; ++x) {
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
}

// The plain test at column x, row y: the places pass, and on the fast paths
// the columns a full list leaves over.
static inline bool isPeak(const double* map, double threshold, int x, int y, int width, int height)
{
    const double v = getVal(map, x, y, width, height);
    return v >= threshold && v >= getVal(map, x - 1, y, width, height) &&
           v >= getVal(map, x + 1, y, width, height) && v >= getVal(map, x, y + 1, width, height) &&
           v >= getVal(map, x, y - 1, width, height);
}

// The linear index of column x, row y, counted from 1.
static inline double placeOf(int x, int y, int height)
{
    return static_cast<double>(y + static_cast<std::ptrdiff_t>(x) * height + 1);
}

// The places, in the plain scan's order.
static int getPeakPlacesPlain(const double* map, double threshold, double* places, int capacity, int width,
                              int height, StopCheck* check)
{
    int peaks = 0;
    if (height <= 2 || width <= 2) {
        return 0;
    }
    for (int y = 1; y <= height - 2; ++y) {
        for (int x0 = 1; x0 <= width - 2; x0 = checkedRunEnd(x0, width - 2) + 1) {
            const int end = checkedRunEnd(x0, width - 2);
            if (stopNowPeaks(check, end - x0 + 1)) {
                return peaks;
            }
            for (int x = x0; x <= end; ++x) {
                if (isPeak(map, threshold, x, y, width, height)) {
                    if (peaks < capacity) {
                        places[peaks] = placeOf(x, y, height);
                    }
                    ++peaks;
                }
            }
        }
    }
    return peaks;
}

#if defined(MAPMEX_VEC_FIRST_TARGET)

// ---- Fast paths: what every target shares -------------------------------------
// The map is taken in bands of interior rows (kPeakBandRows), each band in
// groups of 8 columns, each group a strip of 16 rows at a time. Within a
// strip the peaks are found in memory order, column after column: a vector
// of rows is compared with the threshold, with the same rows one column left
// and right, and with itself shifted one row up and down. Which elements are
// peaks does not depend on the order of the tests.
//
// The sum must still be taken row by row, each row left to right. So while a
// band's values are at hand, each row's peak values are appended to that
// row's list, in column order; the band's rows are then added from their
// lists, top to bottom, exactly in the order of the plain scan, a share of
// them after each group of the next band, so that this chain of dependent
// additions overlaps the next band's tests. The lists are as long as the
// map's interior rows, up to 16384 values (on the heap; on the stack, 440,
// for narrow maps or when the heap has no room); a row whose list fills up
// takes the rest of its columns by the plain test, still in order.
//
// A band reads only a few lines of each column: the next columns of the band
// and the same columns of the next band are fetched ahead, since the hardware
// prefetchers follow neither. The first band is shortened so that the row
// above each later one starts a 64-byte line.

// Rows per strip, a whole number of vectors on every target: a group's
// columns are tested a strip at a time.
static const int kStripRows = kPeakStripRows;
// Columns per group: a group adds at most this many values to a list.
static const int kGroupColumns = 8;
// Values one row's list on the stack holds (two bands' lists take 112 KiB),
// and the slack behind every list that lets a group's values be written at
// once at its end, and that lets a row whose list is full go on writing into it.
static const int kListCapacity = kPeakListCapacity;
static const int kListStride = kListCapacity + kGroupColumns;

// A band's rows' lists: row i's at first + i * stride.
struct RowLists {
    double* first;
    std::ptrdiff_t stride;
};

static inline double* rowList(RowLists lists, int i)
{
    return lists.first + i * lists.stride;
}

static inline RowLists rowsFrom(RowLists lists, int i)
{
    return RowLists{lists.first + i * lists.stride, lists.stride};
}

#endif

}  // namespace mapmex

// The fast paths: the vector section at the end of this file, compiled once
// per vector target of this build.
#define MAPMEX_VEC_SELF "peakStats.cpp"
#include "vec_passes_begin.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

namespace mapmex {

// ---- Kernel, on a chosen path or the best this CPU runs --------------------------

bool getLocalMaximaUnlessStopped(SimdPath path, const double* map, double threshold, int* count, double* sum,
                                 int width, int height, StopRequested stop)
{
    using Scan = void (*)(const double*, double, int*, double*, int, int, StopCheck*);
    static constexpr Scan kScan[kSimdPathCount] = MAPMEX_VEC_TABLE(getLocalMaximaPlain, getLocalMaximaVector);
    // A map without an interior is the plain path's: it reads nothing.
    const SimdPath chosen = height > 2 && width > 2 ? path : kPlainPath;
    StopCheck check{stop, 0, false};
    functionForPath(kScan, chosen)(map, threshold, count, sum, width, height, &check);
    if (check.stopped) {
        *count = 0;
        *sum = 0.0;
        return false;
    }
    return true;
}

void getLocalMaximaOnPath(SimdPath path, const double* map, double threshold, int* count, double* sum, int width,
                          int height)
{
    getLocalMaximaUnlessStopped(path, map, threshold, count, sum, width, height, nullptr);
}

void getLocalMaxima(const double* map, double threshold, int* count, double* sum, int width, int height)
{
    getLocalMaximaOnPath(bestSimdPath(), map, threshold, count, sum, width, height);
}

bool getPeakPlacesUnlessStopped(SimdPath path, const double* map, double threshold, double* places, int capacity,
                                int width, int height, int* peaks, StopRequested stop)
{
    using Places = int (*)(const double*, double, double*, int, int, int, StopCheck*);
    static constexpr Places kPlaces[kSimdPathCount] = MAPMEX_VEC_TABLE(getPeakPlacesPlain, getPeakPlacesVector);
    const SimdPath chosen = height > 2 && width > 2 ? path : kPlainPath;
    StopCheck check{stop, 0, false};
    const int found =
        functionForPath(kPlaces, chosen)(map, threshold, places, capacity < 0 ? 0 : capacity, width, height, &check);
    *peaks = check.stopped ? 0 : found;
    return !check.stopped;
}

int getPeakPlacesOnPath(SimdPath path, const double* map, double threshold, double* places, int capacity, int width,
                        int height)
{
    int peaks = 0;
    getPeakPlacesUnlessStopped(path, map, threshold, places, capacity, width, height, &peaks, nullptr);
    return peaks;
}

int getPeakPlaces(const double* map, double threshold, double* places, int capacity, int width, int height)
{
    return getPeakPlacesOnPath(bestSimdPath(), map, threshold, places, capacity, width, height);
}

}  // namespace mapmex

using namespace mapmex;

// ---- Gateway ---------------------------------------------------------------

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    static const char kName[] = "peakStats";
    if (!checkOutputCount(nlhs, 4, kName, "mean, count, sum, idx") ||
        !checkInputCount(nrhs, 2, kName, "[mean, count, sum] = peakStats(A, t)") ||
        !checkRealDouble(prhs[0], 1, "map", kName) ||
        !checkMatrix(prhs[0], 1, "map", kName, "[m(@), n(@), s(@)] = peakStats(A(:, :, @), t)") ||
        !checkScalarParameter(prhs[1], 2, "threshold", kName)) {
        return;
    }
    const mxArray* map = prhs[0];
    const double* data = mxGetPr(map);
    const double threshold = mxGetPr(prhs[1])[0];
    const int M = static_cast<int>(mxGetM(map));
    const int N = static_cast<int>(mxGetN(map));
    warnExtraInputs(nrhs, 2, kName, "[mean, count, sum] = peakStats(A, t)");

    // A huge map can take seconds, more on the plain path: Ctrl-C stops the
    // call within about a second, with no output and the map as it was.
    int count = 0;
    double sum = 0.0;
    if (!getLocalMaximaUnlessStopped(bestSimdPath(), data, threshold, &count, &sum, N, M, mapmexInterruptRequested)) {
        refuseCall(kName, "interrupted", "stopped by Ctrl-C before the %dx%d map was scanned; no result", M, N);
        return;
    }
    // The places, asked for: a second pass, now that the count is known,
    // writes them straight into the column it sizes; it is made before the
    // other results exist, so that a stop has only this one to drop.
    const int outputs = nlhs < 1 ? 1 : nlhs;
    if (outputs >= 4) {
        plhs[3] = newResult(count, 1);
        int placed = 0;
        if (!getPeakPlacesUnlessStopped(bestSimdPath(), data, threshold, mxGetPr(plhs[3]), count, N, M, &placed,
                                        mapmexInterruptRequested)) {
            mxDestroyArray(plhs[3]);
            plhs[3] = nullptr;
            refuseCall(kName, "interrupted", "stopped by Ctrl-C before the %dx%d map's peaks were placed; no result",
                       M, N);
            return;
        }
    }

    // The rule tests the sum, not the count: a sum above 0 means at least
    // one peak, so the divisor is never 0, and negative peaks give mean 0.
    double mean = 0.0;
    if (sum > 0) {
        mean = sum / static_cast<double>(count);
    }

    // Only the slots the host supplies are filled; results without one are
    // not created.
    const double results[3] = {mean, static_cast<double>(count), sum};
    for (int i = 0; i < outputs && i < 3; ++i) {
        plhs[i] = newResult(1, 1);
        mxGetPr(plhs[i])[0] = results[i];
    }
}

#else  // MAPMEX_VEC_TARGET

// ---- Fast paths: read once per vector target, in its namespace ---------------

#include "vec_pass_begin.h"

// Rows per band (at most 64: a band's rows are bits of one word), a whole
// number of strips; a target of its own may take another height.
#if MAPMEX_VEC_TARGET_IS(Avx512)
static const int kBandRows = kPeakBandRowsAvx512;
#else
static const int kBandRows = kPeakBandRows;
#endif
static_assert(kBandRows % kStripRows == 0 && kBandRows <= 64, "a band is whole strips, its rows one word's bits");

// Which of the rows at p that `lanes` sets (the first ones, at most a
// vector's worth) are peaks, and their values. Lanes outside the mask are
// neither read nor peaks, and their values are 0.
static inline MaskD peaksAt(const double* p, std::ptrdiff_t rows, MaskD lanes, VecD t, VecD* values)
{
    const VecD v = loadMasked(p, lanes);
    // le(x, v) is v >= x: false with a NaN on either side. Each test is made
    // under the last one's result, which AVX-512 does in the compare itself.
    MaskD peak = maskedLe(lanes, t, v);
    peak = maskedLe(peak, loadMasked(p - rows, lanes), v);
    peak = maskedLe(peak, loadMasked(p + rows, lanes), v);
    peak = maskedLe(peak, loadMasked(p + 1, lanes), v);
    peak = maskedLe(peak, loadMasked(p - 1, lanes), v);
    *values = v;
    return peak;
}

#if MAPMEX_VEC_TARGET_IS(Avx512)

// AVX-512 alone has a compress store, which writes the picked lanes of a
// vector packed together: a group's eight columns of each vector of rows are
// transposed into rows, and each row's peaks go to its list in one store.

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

// c[j] holds column j of `band` rows; each row's peaks (byte i of the
// transposed bits) are appended to its list, the slack behind the list
// taking the rest of the store.
static inline void appendRows(VecD* c, std::uint64_t columnBits, int band, unsigned open,
                              RowLists lists, int* filled)
{
    static_assert(Lanes == kGroupColumns, "a group is one square of lanes");
    transpose(c);
    const std::uint64_t rowBits = transposeBits8x8(columnBits);
    for (int i = 0; i < band; ++i) {
        const unsigned take = ((open >> i) & 1u) != 0 ? static_cast<unsigned>(rowBits >> (8 * i)) & 0xFFu : 0u;
        _mm512_storeu_pd(rowList(lists, i) + filled[i], _mm512_maskz_compress_pd(static_cast<__mmask8>(take), c[i]));
        filled[i] += __builtin_popcount(take);
    }
}

// As appendRows, for places: every row of the group lists the same columns,
// `columns` (x0 .. x0 + 7), of which each row takes its peaks'.
static inline void appendColumns(VecD columns, std::uint64_t columnBits, int band, unsigned open,
                                 RowLists lists, int* filled)
{
    const std::uint64_t rowBits = transposeBits8x8(columnBits);
    for (int i = 0; i < band; ++i) {
        const unsigned take = ((open >> i) & 1u) != 0 ? static_cast<unsigned>(rowBits >> (8 * i)) & 0xFFu : 0u;
        _mm512_storeu_pd(rowList(lists, i) + filled[i],
                         _mm512_maskz_compress_pd(static_cast<__mmask8>(take), columns));
        filled[i] += __builtin_popcount(take);
    }
}

// The rows one down and seven down from row y of a column whose rows
// y .. y + 15 are v0, v1: lanes shifted across the pair (the zero-masked
// form with every lane kept, which GCC does not warn about).
static inline VecD rowsFromOneDown(VecD v0, VecD v1)
{
    return _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(0xFF, _mm512_castpd_si512(v1), _mm512_castpd_si512(v0), 1));
}

static inline VecD rowsFromSevenDown(VecD v0, VecD v1)
{
    return _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(0xFF, _mm512_castpd_si512(v1), _mm512_castpd_si512(v0), 7));
}

// Appends the peaks of a group's two vectors of rows per column (c0, c1;
// bits0, bits1 their peaks, byte j for column j) to the rows' lists: their
// values, or with kPlaces their columns, x0 + j.
template <bool kPlaces>
static inline void appendGroup(VecD* c0, VecD* c1, std::uint64_t bits0, std::uint64_t bits1, int upper, int lower,
                               int x0, unsigned open, RowLists lists, int* filled)
{
    if constexpr (kPlaces) {
        double groupColumns[Lanes];
        for (int j = 0; j < Lanes; ++j) {
            groupColumns[j] = static_cast<double>(x0 + j);
        }
        const VecD columnNumbers = load(groupColumns);
        appendColumns(columnNumbers, bits0, upper, open, lists, filled);
        if (lower > 0) {
            appendColumns(columnNumbers, bits1, lower, open >> Lanes, rowsFrom(lists, Lanes), filled + Lanes);
        }
    } else {
        (void)x0;
        appendRows(c0, bits0, upper, open, lists, filled);
        if (lower > 0) {
            appendRows(c1, bits1, lower, open >> Lanes, rowsFrom(lists, Lanes), filled + Lanes);
        }
    }
}

// A whole strip of a whole group, the common case: each column's two
// vectors of rows are loaded once and serve as its centre, as the right
// neighbour of the column before and as the left neighbour of the column
// after; the rows one up and one down come from them by a lane shift, but
// for the strip's first row's upper neighbour and its last row's lower one,
// loaded apart: four loads a column for its 16 rows, not ten.
template <bool kPlaces>
static void wholeGroup(const double* centre, std::ptrdiff_t rows, int x0, double threshold, unsigned open,
                       RowLists lists, int* filled)
{
    static_assert(kStripRows == 2 * Lanes && kGroupColumns == Lanes, "two vectors of rows, a square of columns");
    const VecD t = set1(threshold);
    VecD left0 = load(centre - rows), left1 = load(centre - rows + Lanes);
    VecD mid0 = load(centre), mid1 = load(centre + Lanes);
    VecD c0[Lanes], c1[Lanes];
    std::uint64_t bits0 = 0, bits1 = 0;  // byte j: the peaks of column j
#pragma GCC unroll 8
    for (int j = 0; j < Lanes; ++j) {
        const double* p = centre + j * rows;
        const VecD right0 = load(p + rows), right1 = load(p + rows + Lanes);
        MaskD peak0 = maskedLe(0xFF, t, mid0);
        peak0 = maskedLe(peak0, left0, mid0);
        peak0 = maskedLe(peak0, right0, mid0);
        peak0 = maskedLe(peak0, load(p - 1), mid0);
        peak0 = maskedLe(peak0, rowsFromOneDown(mid0, mid1), mid0);
        MaskD peak1 = maskedLe(0xFF, t, mid1);
        peak1 = maskedLe(peak1, left1, mid1);
        peak1 = maskedLe(peak1, right1, mid1);
        peak1 = maskedLe(peak1, rowsFromSevenDown(mid0, mid1), mid1);
        peak1 = maskedLe(peak1, load(p + Lanes + 1), mid1);
        bits0 |= static_cast<std::uint64_t>(maskBits(peak0)) << (8 * j);
        bits1 |= static_cast<std::uint64_t>(maskBits(peak1)) << (8 * j);
        c0[j] = mid0;
        c1[j] = mid1;
        left0 = mid0;
        left1 = mid1;
        mid0 = right0;
        mid1 = right1;
    }
    appendGroup<kPlaces>(c0, c1, bits0, bits1, Lanes, Lanes, x0, open, lists, filled);
}

// Tests rows y0 .. y0 + band - 1 of `columns` (at most a group) consecutive
// columns, the first (column x0) at `centre` (its row y0), and appends to
// lists[i], for each row i whose bit is set in `open`, its peaks' values, or
// with kPlaces their columns, moving filled[i] on.
template <bool kPlaces>
static void bandGroup(const double* centre, std::ptrdiff_t rows, int band, int columns, int x0, double threshold,
                      unsigned open, RowLists lists, int* filled)
{
    static_assert(kStripRows == 2 * Lanes, "two vectors of rows");
    if (band == kStripRows && columns == kGroupColumns) {
        wholeGroup<kPlaces>(centre, rows, x0, threshold, open, lists, filled);
        return;
    }
    const VecD t = set1(threshold);
    const int upper = band < Lanes ? band : Lanes;
    const int lower = band - upper;
    const MaskD upperLanes = firstN(upper), lowerLanes = firstN(lower);
    // Unrolled, so that the columns stay in registers.
    VecD c0[Lanes], c1[Lanes];
    std::uint64_t bits0 = 0, bits1 = 0;  // byte j: the peaks of column j
#pragma GCC unroll 8
    for (int j = 0; j < Lanes; ++j) {
        c1[j] = zero();
        if (j < columns) {
            const double* p = centre + j * rows;
            const unsigned upperPeaks = maskBits(peaksAt(p, rows, upperLanes, t, &c0[j]));
            bits0 |= static_cast<std::uint64_t>(upperPeaks) << (8 * j);
            if (lower > 0) {
                const unsigned lowerPeaks = maskBits(peaksAt(p + Lanes, rows, lowerLanes, t, &c1[j]));
                bits1 |= static_cast<std::uint64_t>(lowerPeaks) << (8 * j);
            }
        } else {
            c0[j] = zero();
            c1[j] = zero();
        }
    }
    appendGroup<kPlaces>(c0, c1, bits0, bits1, upper, lower, x0, open, lists, filled);
}

#else

// Tests rows y0 .. y0 + band - 1 of `columns` (at most a group) consecutive
// columns, the first (column x0) at `centre` (its row y0), and appends to
// lists[i], for each row i whose bit is set in `open`, its peaks' values, or
// with kPlaces their columns, moving filled[i] on. Without a compress store,
// every row's entry is written to its list and only a peak moves the list on.
template <bool kPlaces>
static void bandGroup(const double* centre, std::ptrdiff_t rows, int band, int columns, int x0, double threshold,
                      unsigned open, RowLists lists, int* filled)
{
    constexpr int kVectors = kStripRows / Lanes;
    static_assert(kVectors * Lanes == kStripRows, "a band is whole vectors");
    MaskD lanes[kVectors];  // the band's rows in each vector
    for (int q = 0; q < kVectors; ++q) {
        lanes[q] = firstN(band - Lanes * q);
    }
    const VecD t = set1(threshold);
    // Unrolled, so that the list positions stay in registers.
    int f[kStripRows];
#pragma GCC unroll 16
    for (int i = 0; i < kStripRows; ++i) {
        f[i] = filled[i];
    }
    double v[kStripRows];
    for (int j = 0; j < columns; ++j) {
        const double* p = centre + j * rows;
        unsigned take = 0;
#pragma GCC unroll 16
        for (int q = 0; q < kVectors; ++q) {
            VecD values;
            take |= maskBits(peaksAt(p + Lanes * q, rows, lanes[q], t, &values)) << (Lanes * q);
            store(v + Lanes * q, values);
        }
        take &= open;
        if constexpr (kPlaces) {
            const double column = static_cast<double>(x0 + j);
#pragma GCC unroll 16
            for (int i = 0; i < kStripRows; ++i) {
                rowList(lists, i)[f[i]] = column;
                f[i] += static_cast<int>((take >> i) & 1u);
            }
        } else {
            (void)x0;
#pragma GCC unroll 16
            for (int i = 0; i < kStripRows; ++i) {
                rowList(lists, i)[f[i]] = v[i];
                f[i] += static_cast<int>((take >> i) & 1u);
            }
        }
    }
#pragma GCC unroll 16
    for (int i = 0; i < kStripRows; ++i) {
        filled[i] = f[i];
    }
}

#endif

// The rows of the band from row y0: kBandRows, fewer at the end, and for the
// first band fewer where that makes the row above every later band start a
// 64-byte line. A band then reads the fewest lines of each column: its rows
// and the two beside them, kBandRows + 2 = 18, are three lines, where they
// would be four were the band's first row to start one (measured: the AVX2
// path 10-15% slower that way, the AVX-512 path the same).
static inline int bandRowsFrom(const double* map, int y0, int height)
{
    int rows = kBandRows;
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(map + y0 - 1);
    if (y0 == 1 && address % sizeof(double) == 0 && address % 64 != 0) {
        rows = static_cast<int>((64 - address % 64) / sizeof(double)) + kBandRows - 8;
    }
    return height - 1 - y0 < rows ? height - 1 - y0 : rows;
}

// A band's lists: each row's peak values (with kPlaces their columns) in
// column order, and where a full list left its row to the plain test.
struct BandLists {
    RowLists values;
    int filled[kBandRows];
    int fullFrom[kBandRows];  // first column a full list no longer holds
    int y0, band;
};

// How far the ordered pass over a scanned band has come: row `row` of its
// lists, value `next` (lists nullptr: no band waits).
struct PendingBand {
    const BandLists* lists;
    int row, next;
};

// What the ordered pass adds to: the sum, or up to `capacity` places.
struct OrderedTotal {
    double sum;
    int peaks;
    double* places;
    int capacity;
};

// Row i of a band past its full list: its columns from fullFrom by the
// plain test, in order. False when the check said stop.
template <bool kPlaces>
static bool addRowRest(const BandLists& b, int i, const double* map, double threshold, int width, int height,
                       OrderedTotal* into, StopCheck* check)
{
    const int y = b.y0 + i;
    for (int x0 = b.fullFrom[i]; x0 <= width - 2; x0 = checkedRunEnd(x0, width - 2) + 1) {
        const int end = checkedRunEnd(x0, width - 2);
        if (stopNowPeaks(check, end - x0 + 1)) {
            return false;
        }
        for (int x = x0; x <= end; ++x) {
            if (isPeak(map, threshold, x, y, width, height)) {
                if constexpr (kPlaces) {
                    if (into->peaks < into->capacity) {
                        into->places[into->peaks] = placeOf(x, y, height);
                    }
                } else {
                    into->sum = into->sum + getVal(map, x, y, width, height);
                }
                ++into->peaks;
            }
        }
    }
    return true;
}

// Takes up to `budget` more values of the waiting band, in the plain scan's
// order: row by row, each row's list and then the rest of a full row. False
// when the check said stop.
template <bool kPlaces>
static bool addPending(PendingBand* pending, int budget, const double* map, double threshold, int width, int height,
                       OrderedTotal* into, StopCheck* check)
{
    const BandLists* b = pending->lists;
    while (pending->row < b->band && budget > 0) {
        const int i = pending->row;
        const int n = b->filled[i];
        const int end = n - pending->next < budget ? n : pending->next + budget;
        const double* list = rowList(b->values, i);
        if constexpr (kPlaces) {
            const int y = b->y0 + i;
            for (int k = pending->next; k < end; ++k) {
                if (into->peaks + (k - pending->next) < into->capacity) {
                    into->places[into->peaks + (k - pending->next)] = placeOf(static_cast<int>(list[k]), y, height);
                }
            }
        } else {
            double sum = into->sum;
            for (int k = pending->next; k < end; ++k) {
                sum = sum + list[k];
            }
            into->sum = sum;
        }
        into->peaks += end - pending->next;
        budget -= end - pending->next;
        pending->next = end;
        if (end == n) {
            if (!addRowRest<kPlaces>(*b, i, map, threshold, width, height, into, check)) {
                return false;
            }
            ++pending->row;
            pending->next = 0;
        }
    }
    return true;
}

// The band walk (height and width above 2): the count and the sum of the
// peaks, or with kPlaces the count and up to `capacity` places. The lists
// of a scanned band are added while the next band is scanned, a share after
// each group of columns, so that the chain of ordered additions runs beside
// the tests instead of after them; a band's last values are taken before the
// next band's first.
template <bool kPlaces>
static void bandWalkWith(double* listSpace, int listCapacity, const double* map, double threshold, int* count,
                         double* sum, double* places, int capacity, int width, int height, StopCheck* check)
{
    const std::ptrdiff_t rows = height;
    const std::ptrdiff_t stride = listCapacity + kGroupColumns;
    BandLists bands[2];
    bands[0].values = RowLists{listSpace, stride};
    bands[1].values = RowLists{listSpace + kBandRows * stride, stride};
    int scanning = 0;
    PendingBand pending{nullptr, 0, 0};
    OrderedTotal into{0.0, 0, places, capacity};
    const int groups = (width - 2 + kGroupColumns - 1) / kGroupColumns;
    for (int y0 = 1, band = bandRowsFrom(map, 1, height); y0 <= height - 2;
         y0 += band, band = bandRowsFrom(map, y0, height)) {
        BandLists& b = bands[scanning];
        b.y0 = y0;
        b.band = band;
        for (int i = 0; i < kBandRows; ++i) {
            b.filled[i] = 0;
            b.fullFrom[i] = width - 1;
        }
        // The waiting band's values, spread over this band's groups.
        int share = 0;
        if (pending.lists != nullptr) {
            int waiting = 0;
            for (int i = 0; i < pending.lists->band; ++i) {
                waiting += pending.lists->filled[i];
            }
            share = waiting / groups + 1;
        }
        // The rows the next band reads beyond those this band reads.
        const int nextFirst = y0 + band + 1;
        const int nextLast = height - 1 - nextFirst < kBandRows ? height - 1 : nextFirst + kBandRows;
        // Rows whose lists still take values.
        std::uint64_t open = band == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << band) - 1u;
        int unchecked = 0;  // groups that cannot fill any open list
        for (int x0 = 1; x0 <= width - 2; x0 += kGroupColumns) {
            if (--unchecked < 0) {
                // Look again only when the fullest open list could have come
                // within a group of its end.
                int fullest = 0;
                for (int i = 0; i < band; ++i) {
                    if (((open >> i) & 1u) != 0 && b.filled[i] > listCapacity - kGroupColumns) {
                        open &= ~(std::uint64_t{1} << i);
                        b.fullFrom[i] = x0;
                    } else if (((open >> i) & 1u) != 0 && b.filled[i] > fullest) {
                        fullest = b.filled[i];
                    }
                }
                unchecked = (listCapacity - kGroupColumns - fullest) / kGroupColumns;
                if (open == 0) {
                    break;  // every row's list is full: the rest goes by the plain test
                }
            }
            const int columns = width - 1 - x0 < kGroupColumns ? width - 1 - x0 : kGroupColumns;
            if (stopNowPeaks(check, static_cast<std::int64_t>(band) * columns)) {
                *sum = 0.0;
                *count = 0;
                return;
            }
            const double* column = map + x0 * rows;
            // Rows y0 - 1 .. y0 + band of the next group's columns (one fetch
            // a 64-byte line) ...
            const int nextX0 = x0 + kGroupColumns;
            const int ahead = width - 1 - nextX0 < kGroupColumns ? width - 1 - nextX0 : kGroupColumns;
            for (int j = 0; j < ahead; ++j) {
                const double* next = column + (kGroupColumns + j) * rows;
                for (int y = y0 - 1; y < y0 + band; y += 8) {
                    __builtin_prefetch(next + y, 0, 3);
                }
                __builtin_prefetch(next + y0 + band, 0, 3);
            }
            // ... and the next band's rows of these columns, for later.
            if (nextFirst <= nextLast) {
                for (int j = 0; j < columns; ++j) {
                    const double* below = column + j * rows;
                    for (int y = nextFirst; y < nextLast; y += 8) {
                        __builtin_prefetch(below + y, 0, 1);
                    }
                    __builtin_prefetch(below + nextLast, 0, 1);
                }
            }
            for (int s0 = 0; s0 < band; s0 += kStripRows) {
                const int strip = band - s0 < kStripRows ? band - s0 : kStripRows;
                bandGroup<kPlaces>(column + y0 + s0, rows, strip, columns, x0, threshold,
                                   static_cast<unsigned>(open >> s0) & ((1u << kStripRows) - 1u),
                                   rowsFrom(b.values, s0), b.filled + s0);
            }
            if (pending.lists != nullptr &&
                !addPending<kPlaces>(&pending, share, map, threshold, width, height, &into, check)) {
                *sum = 0.0;
                *count = 0;
                return;
            }
        }
        if (pending.lists != nullptr &&
            !addPending<kPlaces>(&pending, 2147483647, map, threshold, width, height, &into, check)) {
            *sum = 0.0;
            *count = 0;
            return;
        }
        pending = PendingBand{&b, 0, 0};
        scanning ^= 1;
    }
    if (pending.lists != nullptr &&
        !addPending<kPlaces>(&pending, 2147483647, map, threshold, width, height, &into, check)) {
        *sum = 0.0;
        *count = 0;
        return;
    }
    *sum = into.sum;
    *count = into.peaks;
}

// The band walk with lists for two bands: on the stack, kListCapacity values
// a row; for a map whose rows could hold more peaks, lists as long as its
// rows (at most kPeakListCapacityMost) from the heap where it has room, so
// that wide maps are not left to the plain test.
template <bool kPlaces>
static void bandWalk(const double* map, double threshold, int* count, double* sum, double* places, int capacity,
                     int width, int height, StopCheck* check)
{
    double stackLists[2 * kBandRows * kListStride];
    const int wanted = width - 2 < kPeakListCapacityMost ? width - 2 : kPeakListCapacityMost;
    double* heapLists = nullptr;
    if (wanted > kListCapacity) {
        const std::size_t values =
            2 * static_cast<std::size_t>(kBandRows) * static_cast<std::size_t>(wanted + kGroupColumns);
        heapLists = static_cast<double*>(std::malloc(values * sizeof(double)));
    }
    if (heapLists != nullptr) {
        bandWalkWith<kPlaces>(heapLists, wanted, map, threshold, count, sum, places, capacity, width, height, check);
        std::free(heapLists);
    } else {
        bandWalkWith<kPlaces>(stackLists, kListCapacity, map, threshold, count, sum, places, capacity, width, height,
                              check);
    }
}

static void getLocalMaximaVector(const double* map, double threshold, int* count, double* sum, int width,
                                 int height, StopCheck* check)
{
    bandWalk<false>(map, threshold, count, sum, nullptr, 0, width, height, check);
}

static int getPeakPlacesVector(const double* map, double threshold, double* places, int capacity, int width,
                               int height, StopCheck* check)
{
    int count = 0;
    double unused = 0.0;
    bandWalk<true>(map, threshold, &count, &unused, places, capacity, width, height, check);
    return count;
}

#include "vec_pass_end.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

#endif  // MAPMEX_VEC_TARGET
