// sumToOne: every column of a matrix divided by its own sum. Asked for an
// output (B = sumToOne(A)), it returns the scaled copy and leaves A as it
// was; called as a statement, it overwrites A's own data and returns nothing.
#if !defined(MAPMEX_VEC_TARGET)  // the module, read once; the vector section is at the end
#include "mapmex.h"
#include "simd.h"
#include "vec_targets.h"
#include "sumToOne_kernels.h"

#include <cstddef>
#include <cstring>

namespace mapmex {

// ---- Kernel ----------------------------------------------------------------

// The end of the piece of a tall column that starts at row r0, without
// overflow near the 32-bit limit.
static inline int rowsAfter(int r0, int M)
{
    return M - r0 > kSumRowsPerCheck ? r0 + kSumRowsPerCheck : M;
}

// The sum of a column is taken in row order from 0.0 before any of its
// elements changes, and each element is divided by it: a reciprocal
// multiplied in would round differently. The columns are charged to `check`
// (both passes) before they are scaled: a block of columns of at most
// kSumRowsPerCheck elements at a time, or a tall column's pieces of that
// many rows, each pass on its own; the sum still runs in row order, piece
// after piece.
static void scaleColumnPlain(double* column, int M)
{
    double sum = 0.0;
    for (int r = 0; r < M; ++r) {
        sum = sum + column[r];
    }
    for (int r = 0; r < M; ++r) {
        column[r] = column[r] / sum;
    }
}

static void scaleTallColumnPlain(double* column, int M, StopCheck* check)
{
    double sum = 0.0;
    for (int r0 = 0; r0 < M; r0 = rowsAfter(r0, M)) {
        const int end = rowsAfter(r0, M);
        if (stopNow(check, end - r0)) {
            return;
        }
        for (int r = r0; r < end; ++r) {
            sum = sum + column[r];
        }
    }
    for (int r0 = 0; r0 < M; r0 = rowsAfter(r0, M)) {
        const int end = rowsAfter(r0, M);
        if (stopNow(check, end - r0)) {
            return;
        }
        for (int r = r0; r < end; ++r) {
            column[r] = column[r] / sum;
        }
    }
}

static void scaleToUnitSumPlain(double* data, int M, int N, StopCheck* check)
{
    if (M <= 0) {
        return;
    }
    if (M > kSumRowsPerCheck) {
        for (int c = 0; c < N && !check->stopped; ++c) {
            scaleTallColumnPlain(data + static_cast<std::ptrdiff_t>(c) * M, M, check);
        }
        return;
    }
    const int columnsPerCheck = kSumRowsPerCheck / M;
    for (int c0 = 0; c0 < N;) {
        const int columns = N - c0 < columnsPerCheck ? N - c0 : columnsPerCheck;
        if (stopNow(check, 2 * static_cast<std::int64_t>(columns) * M)) {
            return;
        }
        for (int c = c0; c < c0 + columns; ++c) {
            scaleColumnPlain(data + static_cast<std::ptrdiff_t>(c) * M, M);
        }
        c0 += columns;
    }
}

#if defined(MAPMEX_VEC_FIRST_TARGET)
// Column, within its group, of lane i of vector k of a group whose columns
// have M rows and which starts a whole number of vectors into the data.
static constexpr int laneColumn(int M, int width, int k, int i)
{
    return (width * k + i) / M;
}
#endif

}  // namespace mapmex

// The fast paths: the vector section at the end of this file, compiled once
// per vector target of this build.
#define MAPMEX_VEC_SELF "sumToOne.cpp"
#include "vec_passes_begin.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

namespace mapmex {

// ---- Kernel, on a chosen path or the best this CPU runs ------------------------

bool scaleToUnitSumUnlessStopped(SimdPath path, double* data, int M, int N, StopCheck* check)
{
    if (M <= 0 || N <= 0) {
        return !check->stopped;
    }
    using Scale = void (*)(double*, int, int, StopCheck*);
    static constexpr Scale kScale[kSimdPathCount] = MAPMEX_VEC_TABLE(scaleToUnitSumPlain, scaleToUnitSumVector);
    functionForPath(kScale, path)(data, M, N, check);
    return !check->stopped;
}

void scaleToUnitSumOnPath(SimdPath path, double* data, int M, int N)
{
    StopCheck never{nullptr, 0, false};
    scaleToUnitSumUnlessStopped(path, data, M, N, &never);
}

void scaleToUnitSum(double* data, int M, int N)
{
    scaleToUnitSumOnPath(bestSimdPath(), data, M, N);
}

}  // namespace mapmex

using namespace mapmex;

// Columns of M rows that make a block of about 256 KiB, a multiple of 8 (the
// widest vector's lanes, one column each) and at least 8.
static int scaledBlockColumns(int M)
{
    const int columns = M > 0 ? 32768 / M : 8;
    return columns < 8 ? 8 : columns - columns % 8;
}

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
    warnExtraInputs(nrhs, 1, kName, "B = sumToOne(A)");
    if (nlhs == 0) {
        // In place: MEX updates write through the input's own data pointer,
        // so every variable sharing that data sees the change. Stopping half
        // way would leave A half scaled, so this form runs to its end
        // whatever the user presses.
        scaleToUnitSum(mxGetPr(matrix), M, N);
        return;
    }
    // The value forms: A stays. A huge A can take seconds: Ctrl-C stops the
    // call within about a second, and the unfinished result is freed.
    StopCheck check{mapmexInterruptRequested, 0, false};
    const SimdPath path = bestSimdPath();
    if (mxGetNumberOfDimensions(matrix) == 2) {
        // A matrix: a new matrix takes a copy of a block of its columns at a
        // time, scaled while the block is still in cache. Every column is
        // scaled on its own, so the blocks give the bits of one call over
        // the whole matrix.
        plhs[0] = newResult(M, N);
        double* result = mxGetPr(plhs[0]);
        const double* source = mxGetPr(matrix);
        const int columnsPerBlock = scaledBlockColumns(M);
        // An empty matrix may have no data to copy from.
        for (int first = 0; M > 0 && first < N && !check.stopped; first += columnsPerBlock) {
            const int columns = N - first < columnsPerBlock ? N - first : columnsPerBlock;
            const std::size_t at = static_cast<std::size_t>(first) * static_cast<std::size_t>(M);
            std::memcpy(result + at, source + at,
                        static_cast<std::size_t>(columns) * static_cast<std::size_t>(M) * sizeof(double));
            scaleToUnitSumUnlessStopped(path, result + at, M, columns, &check);
        }
    } else {
        // An N-D array: a copy, with A's dimensions, is scaled.
        plhs[0] = newResultCopy(matrix);
        scaleToUnitSumUnlessStopped(path, mxGetPr(plhs[0]), M, N, &check);
    }
    if (check.stopped) {
        mxDestroyArray(plhs[0]);
        plhs[0] = nullptr;
        refuseCall(kName, "interrupted",
                   "stopped by Ctrl-C before the %dx%d result was complete; no result, and A unchanged", M, N);
    }
}

#else  // MAPMEX_VEC_TARGET

// ---- Fast paths: read once per vector target, in its namespace ---------------

#include "vec_pass_begin.h"

// A column sum is one chain of additions in row order, so it cannot be split
// down the column, and as a scalar chain it is bound by the latency of one
// addition per element. The fast paths instead sum a group of adjacent
// columns at once, one vector lane per column: each step loads a few rows of
// every column of the group, moves them in registers so that row i of every
// column sits in one vector, and adds those vectors to the lanes one row after
// another, which is the plain path's chain in every lane. A group of Lanes
// columns runs its chains in the time of one. (A gather per row would do the
// same, but gathers are far slower than these shuffles.)
//
// The group's columns lie one after another in memory, so the divisions then
// run over the group as one contiguous block with every vector full: each
// lane takes as divisor the sum of the column its element belongs to. A
// group is summed completely before any of its elements changes, and it holds
// only its own columns. A division stays a true division on every path.

// Rows r .. r+rows-1 (rows <= Lanes) of the group's columns, moved by a
// transpose into one vector per row and added to the lanes in row order.
// Columns past the group are never read.
template <bool kFullRows>
static inline VecD addRows(VecD sums, const double* block, std::ptrdiff_t M, int r, int rows, int columns)
{
    // Zeroed first although the loop sets every lane: g++ 16 cannot see that
    // and warns that the transpose may read an unset vector.
    VecD x[Lanes] = {};
    for (int j = 0; j < Lanes; ++j) {
        const double* from = block + j * M + r;
        x[j] = j >= columns ? zero() : kFullRows ? load(from) : loadN(from, rows);
    }
    transpose(x);
    for (int i = 0; i < (kFullRows ? Lanes : rows); ++i) {
        sums = add(sums, x[i]);
    }
    return sums;
}

// The sums of the group's columns, one per lane (lanes past the group are 0).
// The rows are charged to `check` kSumRowsPerCheck at a time before they are
// added (the sums stay one chain in row order); when it says stop, the sums
// are unfinished and the caller stops too.
template <bool kPieces = true>
static inline VecD columnSums(const double* block, int M, int columns, StopCheck* check)
{
    VecD sums = zero();
    int r = 0;
    if constexpr (!kPieces) {
        (void)check;
        for (; r + Lanes <= M; r += Lanes) {
            sums = addRows<true>(sums, block, M, r, Lanes, columns);
        }
        if (r < M) {
            sums = addRows<false>(sums, block, M, r, M - r, columns);
        }
        return sums;
    }
    for (int r0 = 0; r0 < M; r0 = rowsAfter(r0, M)) {
        const int end = rowsAfter(r0, M);
        if (stopNow(check, static_cast<std::int64_t>(end - r0) * columns)) {
            return sums;
        }
        for (; r + Lanes <= end; r += Lanes) {
            sums = addRows<true>(sums, block, M, r, Lanes, columns);
        }
    }
    if (r < M) {
        sums = addRows<false>(sums, block, M, r, M - r, columns);
    }
    return sums;
}

// Divides a group of columns of M >= Lanes rows. Element e of the group lies
// in column e / M at row e % M; each lane carries both, and a step of Lanes
// elements crosses at most one column end. Lanes past the group's last
// column are never stored.
template <bool kPieces = true>
static inline void divideGroup(double* block, int M, int columns, VecD sums, StopCheck* check)
{
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(M) * columns;
    const VecL rowsPerColumn = set1L(M);
    const VecL lastRow = set1L(M - 1);
    const VecL step = set1L(Lanes);
    int64_t firstRows[Lanes];
    int firstColumns[Lanes];
    for (int i = 0; i < Lanes; ++i) {
        firstRows[i] = i;
        firstColumns[i] = 0;
    }
    VecL row = loadL(firstRows);
    IndexD column = indexes(firstColumns);
    // The elements are charged to `check` kSumRowsPerCheck at a time before
    // they are divided.
    const std::ptrdiff_t piece = kPieces ? kSumRowsPerCheck : count;
    std::ptrdiff_t e = 0;
    for (std::ptrdiff_t e0 = 0; e0 < count; e0 += piece) {
        const std::ptrdiff_t end = count - e0 <= piece ? count : e0 + piece;
        if (kPieces && stopNow(check, end - e0)) {
            return;
        }
        for (; e + Lanes <= end; e += Lanes) {
            store(block + e, div(load(block + e), lookup(sums, column)));
            row = addL(row, step);
            const MaskD crossed = gtL(row, lastRow);
            row = maskedSubL(crossed, row, rowsPerColumn);
            column = indexesPlusOne(column, crossed);
        }
    }
    if (e < count) {
        storeN(block + e, div(loadN(block + e, count - e), lookup(sums, column)), count - e);
    }
}

// Divides each column of a group of columns of M < Lanes rows on its own: for
// the one group at the end that has fewer than Lanes columns.
static void divideColumns(double* block, int M, int columns, VecD sums)
{
    double sum[Lanes];
    store(sum, sums);
    for (int j = 0; j < columns; ++j) {
        double* column = block + j * M;
        storeN(column, div(loadN(column, M), set1(sum[j])), M);
    }
}

// Columns of M = kM < Lanes rows: a group of Lanes columns is kM vectors, and
// the lanes of vector k always belong to the same columns of their group.
//
// With at most 4 such vectors, row r of the group's columns (element
// j*kM + r to lane j) is picked from them by two-vector lookups, one per
// pair of vectors, fewer moves than a transpose of short rows.
template <int kM>
static void scaleShortColumns(double* data, int N, StopCheck* check)
{
    constexpr bool kPicksRows = kM <= 4;
    constexpr int kPairs = (kM + 1) / 2;
    IndexD columnOf[kM];
    IndexD rowFrom[kM][kPairs];
    MaskD fromEarlierPairs[kM][kPairs];
    for (int k = 0; k < kM; ++k) {
        int lanes[Lanes];
        for (int i = 0; i < Lanes; ++i) {
            lanes[i] = laneColumn(kM, Lanes, k, i);
        }
        columnOf[k] = indexes(lanes);
    }
    for (int r = 0; r < kM; ++r) {
        for (int q = 0; q < kPairs; ++q) {
            int lanes[Lanes];
            int firstInPair = Lanes;
            for (int j = 0; j < Lanes; ++j) {
                const int inPair = j * kM + r - 2 * Lanes * q;
                const bool inside = inPair >= 0 && inPair < 2 * Lanes;
                lanes[j] = inside ? inPair : 0;
                firstInPair = inside && j < firstInPair ? j : firstInPair;
            }
            rowFrom[r][q] = indexes(lanes);
            fromEarlierPairs[r][q] = firstN(firstInPair);
        }
    }
    // Groups are charged to `check` (both passes) a run of kGroupsPerCheck
    // at a time.
    constexpr int kGroupsPerCheck = kSumRowsPerCheck / (kM * Lanes);
    int c = 0;
    while (c + Lanes <= N) {
        const int groupsLeft = (N - c) / Lanes;
        const int groups = groupsLeft < kGroupsPerCheck ? groupsLeft : kGroupsPerCheck;
        if (stopNow(check, 2 * static_cast<std::int64_t>(groups) * kM * Lanes)) {
            return;
        }
        for (const int chunkEnd = c + groups * Lanes; c < chunkEnd; c += Lanes) {
            double* block = data + static_cast<std::ptrdiff_t>(c) * kM;
            VecD sums = zero();
            if constexpr (kPicksRows) {
                VecD v[2 * kPairs];
                for (int k = 0; k < 2 * kPairs; ++k) {
                    v[k] = k < kM ? load(block + Lanes * k) : zero();
                }
                for (int r = 0; r < kM; ++r) {
                    VecD row = lookup2(v[0], v[1], rowFrom[r][0]);
                    for (int q = 1; q < kPairs; ++q) {
                        row = select(fromEarlierPairs[r][q], row, lookup2(v[2 * q], v[2 * q + 1], rowFrom[r][q]));
                    }
                    sums = add(sums, row);
                }
            } else {
                sums = addRows<false>(sums, block, kM, 0, kM, Lanes);
            }
            for (int k = 0; k < kM; ++k) {
                store(block + Lanes * k, div(load(block + Lanes * k), lookup(sums, columnOf[k])));
            }
        }
    }
    if (c < N) {
        double* block = data + static_cast<std::ptrdiff_t>(c) * kM;
        const VecD sums = columnSums(block, kM, N - c, check);
        if (!check->stopped) {
            divideColumns(block, kM, N - c, sums);
        }
    }
}

template <int kM>
static bool scaledShortColumns(double* data, int M, int N, StopCheck* check)
{
    if constexpr (kM < Lanes) {
        if (M == kM) {
            scaleShortColumns<kM>(data, N, check);
            return true;
        }
        return scaledShortColumns<kM + 1>(data, M, N, check);
    } else {
        (void)data;
        (void)M;
        (void)N;
        (void)check;
        return false;
    }
}

static void scaleToUnitSumVector(double* data, int M, int N, StopCheck* check)
{
    if (scaledShortColumns<1>(data, M, N, check)) {
        return;
    }
    if (M > kSumRowsPerCheck) {
        // Tall columns: each group charged piece by piece as it goes.
        for (int c = 0; c < N; c += Lanes) {
            const int columns = N - c < Lanes ? N - c : Lanes;
            double* block = data + static_cast<std::ptrdiff_t>(c) * M;
            const VecD sums = columnSums(block, M, columns, check);
            if (check->stopped) {
                return;
            }
            divideGroup(block, M, columns, sums, check);
            if (check->stopped) {
                return;
            }
        }
        return;
    }
    // Other groups are charged after they are scaled.
    std::int64_t pending = 0;
    for (int c = 0; c < N; c += Lanes) {
        const int columns = N - c < Lanes ? N - c : Lanes;
        double* block = data + static_cast<std::ptrdiff_t>(c) * M;
        divideGroup<false>(block, M, columns, columnSums<false>(block, M, columns, check), check);
        if (stopNowBatched(check, &pending, 2 * static_cast<std::int64_t>(M) * columns)) {
            return;
        }
    }
    // What is left is charged too, so that a caller scaling block by block
    // is asked as often as one call would be.
    stopNow(check, pending);
}

#include "vec_pass_end.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

#endif  // MAPMEX_VEC_TARGET
