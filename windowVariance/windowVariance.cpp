// windowVariance: the population variance of each element's square
// neighbourhood. The window of side 2h + 1, h = fix(w) / 2 truncated (so
// w = 2 and w = 3 both give 3x3), is centred on the element and clipped to
// the image; every window is summed afresh, and the result is the variance
// itself, no square root and no clamping (rounding can leave a tiny
// negative value).
#if !defined(MAPMEX_VEC_TARGET)  // the module, read once; the vector section is at the end
#include "mapmex.h"
#include "simd.h"
#include "vec_targets.h"
#include "windowVariance_kernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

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
// Rows firstRow .. lastRow of the window column x, top to bottom, added to
// the sums.
static inline void addWindowColumn(const double* x, int firstRow, int lastRow, double* s1, double* s2, double* k)
{
    for (int row = firstRow; row <= lastRow; ++row) {
        const double v = x[row];
        *s1 = *s1 + v;
        *s2 = *s2 + v * v;
        *k = *k + 1.0;
    }
}

static inline double varianceOfWindow(const double* input, std::ptrdiff_t rows, int firstColumn, int lastColumn,
                                      int firstRow, int lastRow)
{
    double s1 = 0.0;
    double s2 = 0.0;
    double k = 0.0;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        addWindowColumn(input + column * rows, firstRow, lastRow, &s1, &s2, &k);
    }
    // The element itself is always in the window, so k >= 1 here.
    return varianceFromSums(s1, s2, k);
}

// The window rows an element away from the borders has, at most M.
static inline std::int64_t windowRowsAtMost(int M, int h)
{
    const std::int64_t side = 2 * static_cast<std::int64_t>(h) + 1;
    return side < M ? side : M;
}

// Rows a check covers on the plain path.
static const int kPlainRowsPerCheck = 256;

// Output columns 0 .. columns - 1 (of N), for M, N > 0 and h >= 0. Only the
// in-image part of each window is scanned; the positions outside would be
// skipped anyway, so the values and their order are the same as for a scan
// of the whole square.
static void localVariancePlain(const double* input, double* output, int M, int N, int h, int columns,
                               StopCheck* check)
{
    const std::ptrdiff_t rows = M;
    const std::int64_t windowRows = windowRowsAtMost(M, h);
    for (int c = 0; c < columns; ++c) {
        const int firstColumn = windowStart(c, h);
        const int lastColumn = windowEnd(c, h, N);
        for (int r0 = 0; r0 < M; r0 = M - r0 > kPlainRowsPerCheck ? r0 + kPlainRowsPerCheck : M) {
            const int end = M - r0 > kPlainRowsPerCheck ? r0 + kPlainRowsPerCheck : M;
            if (stopNow(check, static_cast<std::int64_t>(end - r0) * windowRows * (lastColumn - firstColumn + 1))) {
                return;
            }
            for (int r = r0; r < end; ++r) {
                output[r + c * rows] =
                    varianceOfWindow(input, rows, firstColumn, lastColumn, windowStart(r, h), windowEnd(r, h, M));
            }
        }
    }
}

// h >= M - 1: every window holds whole columns, so all the elements of an
// output column have one window, and output columns with the same clipped
// column range have the same window too. Each distinct window is summed once,
// exactly as the plain scan sums it for any of its elements, and its value
// copied to them all. The fast paths give the plain bits, so this serves
// every path.
static void localVarianceWholeColumns(const double* input, double* output, int M, int N, int h, StopCheck* check)
{
    const std::ptrdiff_t rows = M;
    int summedFirst = -1;
    int summedLast = -1;
    double value = 0.0;
    for (int c = 0; c < N; ++c) {
        const int firstColumn = windowStart(c, h);
        const int lastColumn = windowEnd(c, h, N);
        if (firstColumn != summedFirst || lastColumn != summedLast) {
            // One window may be the whole image: checked column by column.
            double s1 = 0.0;
            double s2 = 0.0;
            double k = 0.0;
            for (int column = firstColumn; column <= lastColumn; ++column) {
                if (stopNow(check, M)) {
                    return;
                }
                addWindowColumn(input + column * rows, 0, M - 1, &s1, &s2, &k);
            }
            value = varianceFromSums(s1, s2, k);
            summedFirst = firstColumn;
            summedLast = lastColumn;
        }
        double* out = output + c * rows;
        for (int r = 0; r < M; ++r) {
            out[r] = value;
        }
    }
}

#if defined(MAPMEX_VEC_FIRST_TARGET)
// ---- Shared by the fast paths ---------------------------------------------------

// Per-lane window row count for a border block; lanes past the block get
// 1.0 so that their (unstored) quotients stay harmless.
static inline void borderRowCounts(double* windowRows, int lanes, int r, int count, int M, int h)
{
    for (int i = 0; i < lanes; ++i) {
        windowRows[i] = 1.0;
        if (i < count) {
            const int row = r + i;
            windowRows[i] = static_cast<double>(windowEnd(row, h, M) - windowStart(row, h) + 1);
        }
    }
}

// The first row of the block after the one at r, without overflow near the
// 32-bit limit.
static inline int nextBlock(int r, int lanes, int M)
{
    return M - r > lanes ? r + lanes : M;
}
#endif

}  // namespace mapmex

// The fast paths: the vector section at the end of this file, compiled once
// per vector target of this build.
#define MAPMEX_VEC_SELF "windowVariance.cpp"
#include "vec_passes_begin.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

namespace mapmex {

// ---- Kernel, on a chosen path or the best this CPU runs --------------------------

bool localVarianceUnlessStopped(SimdPath path, const double* input, double* output, int M, int N, int h,
                                StopRequested stop)
{
    if (M <= 0 || N <= 0) {
        return true;
    }
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(M) * N;
    StopCheck check{stop, 0, false};
    if (h < 0) {
        // An empty window: K is 0 for every element.
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            output[i] = 0.0;
        }
        return true;
    }
    if (h >= M - 1) {
        localVarianceWholeColumns(input, output, M, N, h, &check);
        return !check.stopped;
    }
    // h >= N - 1: every window holds whole rows of the image, so every output
    // column has the windows of column 0; column 0 alone is computed, on the
    // path, and copied.
    const int columns = h >= N - 1 ? 1 : N;
    using Variance = void (*)(const double*, double*, int, int, int, int, StopCheck*);
    static constexpr Variance kVariance[kSimdPathCount] = MAPMEX_VEC_TABLE(localVariancePlain, localVarianceVector);
    functionForPath(kVariance, path)(input, output, M, N, h, columns, &check);
    if (check.stopped) {
        return false;
    }
    const std::ptrdiff_t rows = M;
    for (int c = columns; c < N; ++c) {
        std::memcpy(output + c * rows, output, static_cast<std::size_t>(M) * sizeof(double));
    }
    return true;
}

void localVarianceOnPath(SimdPath path, const double* input, double* output, int M, int N, int h)
{
    localVarianceUnlessStopped(path, input, output, M, N, h, nullptr);
}

void localVariance(const double* input, double* output, int M, int N, int h)
{
    localVarianceUnlessStopped(bestSimdPath(), input, output, M, N, h, nullptr);
}

}  // namespace mapmex

using namespace mapmex;

// ---- Gateway ---------------------------------------------------------------

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    static const char kName[] = "windowVariance";
    if (!checkOutputCount(nlhs, 1, kName, "V") || !checkInputCount(nrhs, 2, kName, "V = windowVariance(A, w)") ||
        !checkRealDouble(prhs[0], 1, "image", kName) ||
        !checkMatrix(prhs[0], 1, "image", kName, "V(:, :, @) = windowVariance(A(:, :, @), w)") ||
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
    // widths 4 and 5 both give h = 2. A width that does not truncate to a
    // 32-bit integer (NaN, infinite, or beyond the range) is refused: it would
    // read as the most negative integer and give an all-zero map, which looks
    // like a flat image. Finite widths of -2 and below keep that map.
    const double width = mxGetPr(prhs[1])[0];
    if (!(width > -2147483649.0 && width < 2147483648.0)) {
        refuseCall(kName, "badSize",
                   "input 2 (width) is %s; a width must be finite and truncate to a 32-bit integer (-2147483648 to "
                   "2147483647)",
                   numberText(width, width > -1e15 && width < 1e15).text);
        return;
    }
    const int h = truncToInt32(width) / 2;
    warnExtraInputs(nrhs, 2, kName, "V = windowVariance(A, w)");

    plhs[0] = newResult(M, N);
    // A wide window can take minutes: Ctrl-C stops the call within about a
    // second, with no output (the partial map is freed first) and A as it was.
    if (!localVarianceUnlessStopped(bestSimdPath(), input, mxGetPr(plhs[0]), M, N, h, mapmexInterruptRequested)) {
        mxDestroyArray(plhs[0]);
        plhs[0] = nullptr;
        refuseCall(kName, "interrupted", "stopped by Ctrl-C before the %dx%d map was complete; no result", M, N);
    }
}

#else  // MAPMEX_VEC_TARGET

// ---- Fast paths: read once per vector target, in its namespace ---------------

#include "vec_pass_begin.h"

// The lanes of a vector hold consecutive rows of one output column. They share
// the window's columns, so one load serves every lane, and each lane still
// keeps its own S1 and S2, added in exactly the order of the plain scan.
//
// Away from the top and bottom border (rows h .. M-1-h) every lane's window
// has all 2h + 1 rows, and step j of a window column gives lane i the row
// r + i - h + j: one unaligned load per step. A group of vectors (the
// target's kVarianceGroupVectors*) runs side by side, over a few adjacent
// output columns at once: one input column lies in the windows of up to 2h + 1
// output columns, so each value loaded and squared is added to every output
// column of the block whose window holds it. Each output column's sums still
// take the window columns left to right and each top to bottom; only the
// chains of different outputs interleave, and they are independent, so the
// many chains also hide the latency of each addition.
//
// In the border rows the lanes' clipped row ranges differ. There, step l gives
// every lane the same row l, and each lane adds it only when l lies in its own
// range; each range is contiguous, so every lane still adds exactly its own
// values top to bottom.
//
// K is not accumulated: the plain path counts it in steps of 1.0, which is
// exact for any window a 32-bit index reaches, so it equals the product of the
// window's in-image column and row counts.

#define MAPMEX_VARIANCE_INLINE inline __attribute__((always_inline))
#define MAPMEX_VARIANCE_LAMBDA __attribute__((always_inline))

// The row block of this target's vector width (windowVariance_kernels.h).
static_assert(Lanes == kVarianceLanesAvx2 || Lanes == kVarianceLanesAvx512 || Lanes == kVarianceLanesNeon,
              "a row block for this vector width in windowVariance_kernels.h");
constexpr int kSingleVectors = Lanes == kVarianceLanesAvx2     ? kVarianceSinglesAvx2
                               : Lanes == kVarianceLanesAvx512 ? kVarianceSinglesAvx512
                                                               : kVarianceSinglesNeon;
constexpr int kBlockColumns = Lanes == kVarianceLanesAvx2     ? kVarianceColumnsAvx2
                              : Lanes == kVarianceLanesAvx512 ? kVarianceColumnsAvx512
                                                              : kVarianceColumnsNeon;
constexpr int kNarrowColumns = kVarianceColumnsNarrow < kBlockColumns ? kVarianceColumnsNarrow : kBlockColumns;
constexpr int kGroupVectors = Lanes == kVarianceLanesAvx2     ? kVarianceGroupVectorsAvx2
                              : Lanes == kVarianceLanesAvx512 ? kVarianceGroupVectorsAvx512
                                                              : kVarianceGroupVectorsNeon;

#if MAPMEX_VEC_TARGET_IS(Avx512) || MAPMEX_VEC_TARGET_IS(Avx2)
// The x86 targets are compiled with the multiply-add unit (AVX2 with FMA,
// simd_targets.h): some of the sums are formed as v * 1.0 + s there instead
// of on the adder. The product is exact and the sum is rounded once, so the
// result has the bits of the addition, and the adders share the load with
// the multiply-add pipes, which also form the squares. A step of a block of
// kColumns x kRows vectors has 2 * kColumns * kRows sums and kRows squares:
// the first half of what is left after the squares (S1 before S2, by row
// vector then by column) goes to the multiply-add pipes, so that both kinds
// of pipe take about as many operations.
static constexpr bool sumOnMultiplier(int columns, int rows, bool square, int row, int column)
{
    const int onMultiplier = (2 * columns * rows - rows) / 2;
    return (square ? columns * rows : 0) + row * columns + column < onMultiplier;
}

template <bool kOnMultiplier>
static MAPMEX_VARIANCE_INLINE VecD accumulate(VecD s, VecD v, VecD one)
{
    if constexpr (kOnMultiplier) {
#if MAPMEX_VEC_TARGET_IS(Avx512)
        return _mm512_fmadd_pd(v, one, s);
#else
        return _mm256_fmadd_pd(v, one, s);
#endif
    } else {
        (void)one;
        return add(s, v);
    }
}

// 1.0, read through a volatile so that the compiler cannot fold v * 1.0 + s
// back into an addition.
static inline VecD unitForMultiplier()
{
    volatile double unit = 1.0;
    return set1(unit);
}
#else
static constexpr bool sumOnMultiplier(int, int, bool, int, int) { return false; }

template <bool kOnMultiplier>
static MAPMEX_VARIANCE_INLINE VecD accumulate(VecD s, VecD v, VecD one)
{
    (void)one;
    return add(s, v);
}

static inline VecD unitForMultiplier() { return set1(1.0); }
#endif

// body(std::integral_constant<int, n>) for n = 0 .. kCount - 1. The sums are
// indexed by constants only, so the compiler keeps every one of them in a
// register; an index it must compute would leave the arrays in memory, loaded
// and stored around every window column.
template <typename Body, int... N>
static MAPMEX_VARIANCE_INLINE void forEachIndex(const Body& body, std::integer_sequence<int, N...>)
{
    (body(std::integral_constant<int, N>{}), ...);
}

template <int kCount, typename Body>
static MAPMEX_VARIANCE_INLINE void forEachIndex(const Body& body)
{
    forEachIndex(body, std::make_integer_sequence<int, kCount>());
}

static MAPMEX_VARIANCE_INLINE VecD finish(VecD s1, VecD s2, VecD k)
{
    const VecD m = div(s1, k);
    VecD p = mul(k, m);
    p = mul(p, m);
    return div(sub(s2, p), k);
}

// Where an unclipped block's variances go as soon as each output column's
// sums are complete (rows r .. of the block's columns, out holding the
// first, `rows` apart, column q's K k[q]), so that the divisions of one
// column run beside the sums of the next; nullptr: the caller finishes the
// block. On AVX-512 that was 2-11% faster at widths 3 and 5, on AVX2 (half
// the registers for the sums of the rest of the block) 4-7% slower.
struct FinishTo {
    double* out;
    std::ptrdiff_t rows;
    int r;
    const double* k;
};
constexpr bool kFinishEachColumn = Lanes == kVarianceLanesAvx512;

template <int kQ, int kColumns, int kRows>
static MAPMEX_VARIANCE_INLINE void finishColumn(const FinishTo* to, VecD (&s1)[kColumns][kRows],
                                                VecD (&s2)[kColumns][kRows])
{
    if (to == nullptr) {
        return;
    }
    const VecD k = set1(to->k[kQ]);
    forEachIndex<kRows>([&](auto i) MAPMEX_VARIANCE_LAMBDA {
        store(to->out + kQ * to->rows + to->r + decltype(i)::value * Lanes, finish(s1[kQ][i], s2[kQ][i], k));
    });
}

// Where the rows of a step come from. Away from the borders every lane's row
// is in the image: a plain load. In a border block a lane whose row r + i -
// h + j lies outside the image reads 0 instead (its memory is never
// touched). A sum starts at +0 and so is never -0 (x + y is -0 only for
// two -0), and s + 0 is s exactly for every other s, NaN and infinities
// included: a lane adding 0 keeps the bits of the plain scan, which skips
// those rows.
struct AllRows {
};

struct RowsInImage {
    VecL row;     // each lane's row for the current step
    VecL above;   // -1
    VecL below;   // M
    VecL step;    // 1
};

static MAPMEX_VARIANCE_INLINE VecD loadRows(const AllRows&, const double* x, int) { return load(x); }

static MAPMEX_VARIANCE_INLINE VecD loadRows(const RowsInImage& rows, const double* x, int rowOffset)
{
    const VecL row = addL(rows.row, set1L(rowOffset));
    return loadMasked(x, andMask(gtL(row, rows.above), gtL(rows.below, row)));
}

static MAPMEX_VARIANCE_INLINE void nextStep(AllRows*) {}

static MAPMEX_VARIANCE_INLINE void nextStep(RowsInImage* rows) { rows->row = addL(rows->row, rows->step); }

// One step down a window column at x, for row vector kRow: its value and
// square go to output columns kFirst + Q of the block.
template <int kColumns, int kRows, int kFirst, int kRow, typename Rows, int... Q>
static MAPMEX_VARIANCE_INLINE void addRowVector(const double* x, const Rows& source, VecD (&s1)[kColumns][kRows],
                                                VecD (&s2)[kColumns][kRows], VecD one,
                                                std::integer_sequence<int, Q...>)
{
    const VecD v = loadRows(source, x + kRow * Lanes, kRow * Lanes);
    const VecD square = mul(v, v);
    // The squares are added first: GCC then keeps v in a register rather
    // than loading it again for each use.
    ((s2[kFirst + Q][kRow] = accumulate<sumOnMultiplier(kColumns, kRows, true, kRow, kFirst + Q)>(
          s2[kFirst + Q][kRow], square, one)),
     ...);
    ((s1[kFirst + Q][kRow] =
          accumulate<sumOnMultiplier(kColumns, kRows, false, kRow, kFirst + Q)>(s1[kFirst + Q][kRow], v, one)),
     ...);
}

// The sums of output columns kFirst .. kLast of the block over steps
// 0 .. span - 1 of one window column at x (x at the row of step 0), for
// kRows vectors of rows: each value and its square go to every one of those
// columns, step by step down the column.
template <int kColumns, int kRows, int kFirst, int kLast, typename Rows, int... R>
static MAPMEX_VARIANCE_INLINE void addWindowColumn(const double* x, std::int64_t span, Rows source,
                                                   VecD (&s1)[kColumns][kRows], VecD (&s2)[kColumns][kRows],
                                                   VecD one, std::integer_sequence<int, R...>)
{
    for (std::int64_t j = 0; j < span; ++j) {
        (addRowVector<kColumns, kRows, kFirst, R>(x + j, source, s1, s2, one,
                                                  std::make_integer_sequence<int, kLast - kFirst + 1>()),
         ...);
        nextStep(&source);
    }
}

// The window column at x goes to output columns first .. last of the block:
// the call for that range, picked among all ranges of kColumns columns.
template <int kColumns, int kRows, typename Rows, int kFirst = 0, int kLast = 0>
static MAPMEX_VARIANCE_INLINE void addToColumns(int first, int last, const double* x, std::int64_t span,
                                                const Rows& source,
                                                VecD (&s1)[kColumns][kRows], VecD (&s2)[kColumns][kRows], VecD one)
{
    if constexpr (kFirst >= kColumns) {
        (void)first, (void)last, (void)x, (void)span, (void)source, (void)s1, (void)s2, (void)one;
    } else if constexpr (kLast >= kColumns) {
        addToColumns<kColumns, kRows, Rows, kFirst + 1, kFirst + 1>(first, last, x, span, source, s1, s2, one);
    } else {
        if (first == kFirst && last == kLast) {
            addWindowColumn<kColumns, kRows, kFirst, kLast>(x, span, source, s1, s2, one,
                                                            std::make_integer_sequence<int, kRows>());
            return;
        }
        addToColumns<kColumns, kRows, Rows, kFirst, kLast + 1>(first, last, x, span, source, s1, s2, one);
    }
}

// The first kColumns - 1 input columns of an unclipped block (x at the
// first, `rows` apart): column kT goes to output columns 0 .. kT. With
// kChecks each is charged to `check` first (columnWork per output column);
// false when the check said stop.
template <int kColumns, int kRows, bool kChecks, typename Rows, int kT = 0>
static MAPMEX_VARIANCE_INLINE bool rampUp(const double* x, std::ptrdiff_t rows, std::int64_t span, const Rows& source,
                                          std::int64_t columnWork,
                                          VecD (&s1)[kColumns][kRows], VecD (&s2)[kColumns][kRows], VecD one,
                                          StopCheck* check)
{
    if constexpr (kT >= kColumns - 1) {
        (void)x, (void)rows, (void)span, (void)source, (void)columnWork, (void)s1, (void)s2, (void)one, (void)check;
        return true;
    } else {
        if constexpr (kChecks) {
            if (stopNow(check, columnWork * (kT + 1))) {
                return false;
            }
        }
        addWindowColumn<kColumns, kRows, 0, kT>(x + kT * rows, span, source, s1, s2, one,
                                                std::make_integer_sequence<int, kRows>());
        return rampUp<kColumns, kRows, kChecks, Rows, kT + 1>(x, rows, span, source, columnWork, s1, s2, one, check);
    }
}

// The last kColumns - 1 input columns of an unclipped block (x at the first
// of them): the kT-th goes to output columns kT .. kColumns - 1, and
// completes output column kT, finished then unless `to` is nullptr.
template <int kColumns, int kRows, bool kChecks, typename Rows, int kT = 1>
static MAPMEX_VARIANCE_INLINE bool rampDown(const double* x, std::ptrdiff_t rows, std::int64_t span, const Rows& source,
                                          std::int64_t columnWork,
                                            VecD (&s1)[kColumns][kRows], VecD (&s2)[kColumns][kRows], VecD one,
                                            StopCheck* check, const FinishTo* to)
{
    if constexpr (kT >= kColumns) {
        (void)x, (void)rows, (void)span, (void)source, (void)columnWork, (void)s1, (void)s2, (void)one, (void)check;
        (void)to;
        return true;
    } else {
        if constexpr (kChecks) {
            if (stopNow(check, columnWork * (kColumns - kT))) {
                return false;
            }
        }
        addWindowColumn<kColumns, kRows, kT, kColumns - 1>(x + (kT - 1) * rows, span, source, s1, s2, one,
                                                           std::make_integer_sequence<int, kRows>());
        finishColumn<kT>(to, s1, s2);
        return rampDown<kColumns, kRows, kChecks, Rows, kT + 1>(x, rows, span, source, columnWork, s1, s2, one,
                                                               check, to);
    }
}

template <int kColumns, int kRows>
static MAPMEX_VARIANCE_INLINE void zeroSums(VecD (&s1)[kColumns][kRows], VecD (&s2)[kColumns][kRows])
{
    forEachIndex<kColumns * kRows>([&](auto n) MAPMEX_VARIANCE_LAMBDA {
        s1[n / kRows][n % kRows] = zero();
        s2[n / kRows][n % kRows] = zero();
    });
}

// The block's variances from its sums, all its columns at the block's end.
template <int kColumns, int kRows>
static MAPMEX_VARIANCE_INLINE void storeFinished(const FinishTo& to, VecD (&s1)[kColumns][kRows],
                                                 VecD (&s2)[kColumns][kRows])
{
    forEachIndex<kColumns>(
        [&](auto q) MAPMEX_VARIANCE_LAMBDA { finishColumn<decltype(q)::value>(&to, s1, s2); });
}

// Whether no window of the block is clipped by the image's sides: input
// column t of the block's 2h + kColumns then goes to output columns
// max(0, t - 2h) .. min(t, kColumns - 1), in three runs of known ranges.
template <int kColumns>
static MAPMEX_VARIANCE_INLINE bool unclippedColumns(const int* firstColumn, const int* lastColumn, int h)
{
    return lastColumn[0] - firstColumn[0] == 2 * h && lastColumn[kColumns - 1] - firstColumn[kColumns - 1] == 2 * h &&
           2 * h >= kColumns - 1;
}

// The sums of the block's kColumns output columns over their window columns
// (column q's are firstColumn[q] .. lastColumn[q]), for kRows vectors of
// rows and steps 0 .. span - 1 down each window column, step 0 at row
// `offset` of the column, the rows read as `source` says. kUnclipped says
// what unclippedColumns gives for the block; such a block finishes its
// columns into `to` as they complete, unless it is nullptr. With kChecks
// each window column is charged to `check` before it is added; false when
// the check said stop.
template <int kColumns, int kRows, bool kChecks, bool kUnclipped, typename Rows>
static MAPMEX_VARIANCE_INLINE bool sumColumns(const double* input, std::ptrdiff_t rows, const int* firstColumn,
                                              const int* lastColumn, int h, std::int64_t offset, std::int64_t span,
                                              const Rows& source, VecD (&s1)[kColumns][kRows],
                                              VecD (&s2)[kColumns][kRows], StopCheck* check,
                                              const FinishTo* to)
{
    const VecD one = unitForMultiplier();
    const std::int64_t columnWork = span * (kRows * Lanes);
    if constexpr (kUnclipped) {
        // The three runs: no search between columns, so the sums stay in
        // registers.
        const double* x = input + firstColumn[0] * rows + offset;
        if (!rampUp<kColumns, kRows, kChecks>(x, rows, span, source, columnWork, s1, s2, one, check)) {
            return false;
        }
        for (int t = kColumns - 1; t <= 2 * h; ++t) {
            if constexpr (kChecks) {
                if (stopNow(check, columnWork * kColumns)) {
                    return false;
                }
            }
            addWindowColumn<kColumns, kRows, 0, kColumns - 1>(x + t * rows, span, source, s1, s2, one,
                                                              std::make_integer_sequence<int, kRows>());
        }
        finishColumn<0>(to, s1, s2);
        return rampDown<kColumns, kRows, kChecks>(x + (2 * h + 1) * rows, rows, span, source, columnWork, s1, s2,
                                                  one, check, to);
    } else {
        (void)to;
        // The window columns of consecutive output columns are overlapping or
        // adjacent ranges, both ends rising: the columns taking input column
        // `column` are a range too.
        int first = 0;
        int last = 0;
        for (int column = firstColumn[0]; column <= lastColumn[kColumns - 1]; ++column) {
            while (lastColumn[first] < column) {
                ++first;
            }
            while (last + 1 < kColumns && firstColumn[last + 1] <= column) {
                ++last;
            }
            if constexpr (kChecks) {
                if (stopNow(check, columnWork * (last - first + 1))) {
                    return false;
                }
            }
            addToColumns<kColumns, kRows>(first, last, input + column * rows + offset, span, source, s1, s2, one);
        }
        return true;
    }
}

// Interior rows r .. r + kRows * Lanes - 1 of the block's kColumns output
// columns (out holds the first, `rows` apart); column q's window columns are
// firstColumn[q] .. lastColumn[q] and its K is k[q]; kUnclipped as
// unclippedColumns says. Each road is a function of its own, so that the
// search between columns, which keeps the sums in memory, costs the
// unclipped blocks nothing. With kChecks each window column is charged to
// `check` before it is added; false when the check said stop (the block's
// columns then partly stored, or not at all).
template <int kColumns, int kRows, bool kChecks, bool kUnclipped>
static __attribute__((noinline)) bool interiorRowsOf(const double* input, double* out, std::ptrdiff_t rows,
                                                     const int* firstColumn, const int* lastColumn, int r, int h,
                                                     const double* k, StopCheck* check)
{
    VecD s1[kColumns][kRows];
    VecD s2[kColumns][kRows];
    zeroSums(s1, s2);
    constexpr bool kEachColumn = kFinishEachColumn && kUnclipped;
    const FinishTo to{out, rows, r, k};
    if (!sumColumns<kColumns, kRows, kChecks, kUnclipped>(input, rows, firstColumn, lastColumn, h, r - h, 2 * h + 1,
                                                          AllRows{}, s1, s2, check, kEachColumn ? &to : nullptr)) {
        return false;
    }
    if constexpr (!kEachColumn) {
        storeFinished(to, s1, s2);
    }
    return true;
}

template <int kColumns, int kRows, bool kChecks>
static MAPMEX_VARIANCE_INLINE bool interiorRows(const double* input, double* out, std::ptrdiff_t rows,
                                                const int* firstColumn, const int* lastColumn, int r, int h,
                                                const double* k, StopCheck* check)
{
    if (unclippedColumns<kColumns>(firstColumn, lastColumn, h)) {
        return interiorRowsOf<kColumns, kRows, kChecks, true>(input, out, rows, firstColumn, lastColumn, r, h, k,
                                                              check);
    }
    return interiorRowsOf<kColumns, kRows, kChecks, false>(input, out, rows, firstColumn, lastColumn, r, h, k, check);
}

// Rows r .. r + count - 1 of the block's kColumns output columns (out holds
// the first, M apart), any clipping; count <= Lanes. As interiorRows, but
// each lane reads only the rows in the image (the others as 0, RowsInImage),
// and only the steps in which some stored lane has a row in the image are
// taken. With kChecks each window column is charged to `check` before it is
// added; false, with nothing stored, when the check said stop.
template <int kColumns, bool kChecks>
static bool borderRows(const double* input, double* out, int M, const int* firstColumn, const int* lastColumn, int r,
                       int count, int h, StopCheck* check)
{
    const std::ptrdiff_t rows = M;
    // Step j gives lane i the row r + i - h + j, for 0 <= j <= 2h. In 64 bits,
    // since h may be huge.
    const std::int64_t lowest = static_cast<std::int64_t>(r) - h;
    std::int64_t firstStep = -lowest - (count - 1);
    std::int64_t lastStep = static_cast<std::int64_t>(M) - 1 - lowest;
    firstStep = firstStep < 0 ? 0 : firstStep;
    lastStep = lastStep > 2 * static_cast<std::int64_t>(h) ? 2 * static_cast<std::int64_t>(h) : lastStep;
    std::int64_t laneNumbers[Lanes];
    for (int i = 0; i < Lanes; ++i) {
        laneNumbers[i] = lowest + firstStep + i;
    }
    const RowsInImage source{loadL(laneNumbers), set1L(-1), set1L(M), set1L(1)};
    VecD s1[kColumns][1];
    VecD s2[kColumns][1];
    zeroSums(s1, s2);
    // Step 0 at the row of lane 0 at the first step: above the image in a
    // top block.
    const bool summed =
        unclippedColumns<kColumns>(firstColumn, lastColumn, h)
            ? sumColumns<kColumns, 1, kChecks, true>(input, rows, firstColumn, lastColumn, h, lowest + firstStep,
                                                     lastStep - firstStep + 1, source, s1, s2, check, nullptr)
            : sumColumns<kColumns, 1, kChecks, false>(input, rows, firstColumn, lastColumn, h, lowest + firstStep,
                                                      lastStep - firstStep + 1, source, s1, s2, check, nullptr);
    if (!summed) {
        return false;
    }
    // K of each lane is its window's row count times its column's column
    // count: a product of small integers, exact, as the plain path's count.
    double windowRows[Lanes];
    borderRowCounts(windowRows, Lanes, r, count, M, h);
    const VecD rowCounts = load(windowRows);
    for (int q = 0; q < kColumns; ++q) {
        const VecD k = mul(rowCounts, set1(static_cast<double>(lastColumn[q] - firstColumn[q] + 1)));
        storeN(out + q * rows + r, finish(s1[q][0], s2[q][0], k), count);
    }
    return true;
}

// Output columns c .. c + kColumns - 1, each column's rows in blocks: border
// rows through borderRows, interior rows a group (kRowVectors vectors) or a
// single vector at a time. What the groups leave over takes up to
// kSingleVectors singles, or else one more group; a last block that would
// run past the interior is moved back to end with it, and the rows it
// repeats get the same values again. With kRowChecks each block of rows is
// charged to `check` before it runs; false when the check said stop.
template <int kColumns, bool kRowChecks>
static bool columnRows(const double* input, double* output, int M, int N, int h, int c, StopCheck* check)
{
    const std::ptrdiff_t rows = M;
    constexpr int kRowVectors = kColumns == 1 ? kVarianceGroupVectorsOneColumn : kGroupVectors;
    const int groupRows = kRowVectors * Lanes;
    double* out = output + c * rows;
    int firstColumn[kColumns];
    int lastColumn[kColumns];
    double k[kColumns];
    for (int q = 0; q < kColumns; ++q) {
        firstColumn[q] = windowStart(c + q, h);
        lastColumn[q] = windowEnd(c + q, h, N);
    }
    // Rows [top, bottom) have unclipped windows.
    const std::int64_t top = h;
    const std::int64_t bottom = static_cast<std::int64_t>(M) - h;
    if (bottom - top < Lanes) {
        for (int r = 0; r < M; r = nextBlock(r, Lanes, M)) {
            if (!borderRows<kColumns, kRowChecks>(input, out, M, firstColumn, lastColumn, r,
                                                  M - r < Lanes ? M - r : Lanes, h, check)) {
                return false;
            }
        }
        return true;
    }
    const int first = static_cast<int>(top);
    const int end = static_cast<int>(bottom);
    for (int r = 0; r < first; r += Lanes) {
        if (!borderRows<kColumns, kRowChecks>(input, out, M, firstColumn, lastColumn, r,
                                              first - r < Lanes ? first - r : Lanes, h, check)) {
            return false;
        }
    }
    for (int q = 0; q < kColumns; ++q) {
        k[q] = static_cast<double>(lastColumn[q] - firstColumn[q] + 1) * static_cast<double>(2 * h + 1);
    }
    int r = first;
    for (; end - r >= groupRows; r += groupRows) {
        if (!interiorRows<kColumns, kRowVectors, kRowChecks>(input, out, rows, firstColumn, lastColumn, r, h, k,
                                                               check)) {
            return false;
        }
    }
    if (r < end && end - r > kSingleVectors * Lanes && end - first >= groupRows) {
        if (!interiorRows<kColumns, kRowVectors, kRowChecks>(input, out, rows, firstColumn, lastColumn,
                                                               end - groupRows, h, k, check)) {
            return false;
        }
    } else if (r < end) {
        for (; end - r >= Lanes; r += Lanes) {
            if (!interiorRows<kColumns, 1, kRowChecks>(input, out, rows, firstColumn, lastColumn, r, h, k,
                                                       check)) {
                return false;
            }
        }
        if (r < end) {
            if (!interiorRows<kColumns, 1, kRowChecks>(input, out, rows, firstColumn, lastColumn, end - Lanes, h,
                                                       k, check)) {
                return false;
            }
        }
    }
    for (r = end; r < M; r = nextBlock(r, Lanes, M)) {
        if (!borderRows<kColumns, kRowChecks>(input, out, M, firstColumn, lastColumn, r,
                                              M - r < Lanes ? M - r : Lanes, h, check)) {
            return false;
        }
    }
    return true;
}

// Output columns c .. c + kColumns - 1: a block whose whole work is below
// what a check covers is charged once, before it runs, and runs without
// checks; a larger one is charged as it goes, window column by window column.
template <int kColumns>
static bool columnBlock(const double* input, double* output, int M, int N, int h, int c, StopCheck* check)
{
    const std::int64_t columnWork =
        static_cast<std::int64_t>(M) * windowRowsAtMost(M, h) * (windowEnd(c, h, N) - windowStart(c, h) + 1);
    const std::int64_t blockWork = kColumns * columnWork;
    if (blockWork > kVarianceWorkPerCheck) {
        return columnRows<kColumns, true>(input, output, M, N, h, c, check);
    }
    if (stopNow(check, blockWork)) {
        return false;
    }
    return columnRows<kColumns, false>(input, output, M, N, h, c, check);
}

// Output columns 0 .. columns - 1 (of N): blocks of kBlockColumns (of
// kNarrowColumns for a window side 2h + 1 below kBlockColumns), then the
// columns left over one at a time; below kVarianceBlockMinHalfWidth every
// column on its own.
static void localVarianceVector(const double* input, double* output, int M, int N, int h, int columns,
                                StopCheck* check)
{
    int c = 0;
    if (h >= kVarianceBlockMinHalfWidth && 2 * static_cast<std::int64_t>(h) + 1 < kBlockColumns) {
        for (; columns - c >= kNarrowColumns; c += kNarrowColumns) {
            if (!columnBlock<kNarrowColumns>(input, output, M, N, h, c, check)) {
                return;
            }
        }
    } else if (h >= kVarianceBlockMinHalfWidth) {
        for (; columns - c >= kBlockColumns; c += kBlockColumns) {
            if (!columnBlock<kBlockColumns>(input, output, M, N, h, c, check)) {
                return;
            }
        }
    }
    for (; c < columns; ++c) {
        if (!columnBlock<1>(input, output, M, N, h, c, check)) {
            return;
        }
    }
}

#undef MAPMEX_VARIANCE_INLINE
#undef MAPMEX_VARIANCE_LAMBDA

#include "vec_pass_end.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

#endif  // MAPMEX_VEC_TARGET
