// binSpread: each value shared equally among the bins its table row lists,
// and the B bin totals returned as a column. Row k of the table (column
// stride K, the values' row count) holds, from its second column, the bin
// count and then the bins as offsets from 0.
#if !defined(MAPMEX_VEC_TARGET)  // the module, read once; the vector section is at the end
#include "mapmex.h"
#include "simd.h"
#include "vec_targets.h"
#include "binSpread_kernels.h"
#if defined(MAPMEX_STANDALONE)
#include "binSpread_seams.h"  // the tests' declarations, checked against the definitions below
#endif

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace mapmex {

// ---- Kernel ----------------------------------------------------------------

// The first `count` items after `first` that one question covers.
static inline int pieceAfter(int first, int count)
{
    return count - first < kWorkPerStopCheck ? count - first : static_cast<int>(kWorkPerStopCheck);
}

// Bins start at +0.0 whatever the buffer held. Cleared kWorkPerStopCheck at
// a time, each piece charged to `check` first; false when it said stop.
static bool clearBins(double* result, int B, StopCheck* check)
{
    for (int b0 = 0; b0 < B; b0 += pieceAfter(b0, B)) {
        const int end = b0 + pieceAfter(b0, B);
        if (stopNow(check, end - b0)) {
            return false;
        }
        for (int b = b0; b < end; ++b) {
            result[b] = 0.0;
        }
    }
    return true;
}

// Value k's share, formed once by dividing by its truncated count c, added
// to its bins in ascending bin order.
static inline void spreadValue(const double* values, std::ptrdiff_t stride, const double* table, int k, int c,
                               double* result)
{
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

// The same for a value of more bins than one question covers: its bins in
// pieces, each charged to `check` before it is added, the additions in the
// same order. False when the check said stop.
static bool spreadLongValue(const double* values, std::ptrdiff_t stride, const double* table, int k, int c,
                            double* result, StopCheck* check)
{
    const double share = values[k] / static_cast<double>(c);
    const double* bins = table + 2 * stride + k;
    for (int j0 = 0; j0 < c; j0 += pieceAfter(j0, c)) {
        const int end = j0 + pieceAfter(j0, c);
        if (stopNow(check, end - j0)) {
            return false;
        }
        for (int j = j0; j < end; ++j) {
            const int b = truncToInt32(bins[j * stride]);
            result[b] = result[b] + share;
        }
    }
    return true;
}

// Values first .. K - 1, each charged to `check` (a unit, and one per bin)
// after it is added, through the local count `pending`; false when the check
// said stop.
static bool spreadValuesFrom(int first, const double* values, int K, const double* table, double* result,
                             StopCheck* check, std::int64_t* pending)
{
    std::int64_t work = *pending;  // a local, kept in a register
    for (int k = first; k < K; ++k) {
        const int c = truncToInt32(table[static_cast<std::ptrdiff_t>(K) + k]);
        if (c > kWorkPerStopCheck) {
            if (!spreadLongValue(values, K, table, k, c, result, check)) {
                return false;
            }
            continue;
        }
        spreadValue(values, K, table, k, c, result);
        if (stopNowBatched(check, &work, c > 0 ? 1 + static_cast<std::int64_t>(c) : 1)) {
            return false;
        }
    }
    *pending = work;
    return true;
}

// Values in ascending order; with the ascending bins of each value that
// fixes the rounding of every total.
static void spreadToBinsPlain(const double* values, int K, const double* table, int B, double* result,
                              StopCheck* check)
{
    if (!clearBins(result, B, check)) {
        return;
    }
    std::int64_t pending = 0;
    spreadValuesFrom(0, values, K, table, result, check, &pending);
}

// ---- Table check, the part the fast checks share ---------------------------------

// A bin count that truncates to a 32-bit integer: finite and inside
// (-2^31 - 1, 2^31). Others would become -2147483648, a count below 1, and
// their value would vanish from the totals; they are refused instead.
static inline bool countTruncates(double count)
{
    return count > -2147483649.0 && count < 2147483648.0;
}

#if defined(MAPMEX_VEC_FIRST_TARGET)
// The fast checks only find out whether the whole table is fine, so that a
// valid table is read once in vectors; any fault sends the call to the scan
// of the gateway, which finds the first one and reports it.

// The scan's verdict on value k, for the values after the last block; its
// bins are charged to `check` (false, unsettled, when it said stop).
static bool valueIsFine(const double* entries, int K, int B, long long has, int k, StopCheck* check)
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
        if (j % kWorkPerStopCheck == 0 && stopNow(check, pieceAfter(j, c))) {
            return false;
        }
        const int b = truncToInt32(entries[(2LL + j) * K + k]);
        if (b < 0 || b >= B) {
            return false;
        }
    }
    return true;
}

// The fast paths' sizes (see the kernel header).
static constexpr int kBlock = kSpreadBlockValues;  // values per block, whole vectors on every target
static constexpr int kRun = kSpreadRunValues;     // values per run, a multiple of kBlock
static constexpr int kVectorBins = kSpreadVectorBins;
static_assert(kRun % kBlock == 0, "a run is whole blocks");
static_assert(kVectorBins >= 4, "the uniform runs of 1 to 4 bins read only vector-truncated bins");

// A hint that the data of a later run will be read soon: the loads of the
// table then overlap the additions instead of waiting after each run. The
// address is formed as an integer, as it may lie past the end of the table,
// which a prefetch, never faulting, does not mind.
static constexpr std::uintptr_t kPrefetchBytes = 2048;

static inline void prefetchAhead(const double* at)
{
    __builtin_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(at) + kPrefetchBytes), 0, 3);
}
#endif

}  // namespace mapmex

// The fast paths and fast checks: the vector section at the end of this
// file, compiled once per vector target of this build.
#define MAPMEX_VEC_SELF "binSpread.cpp"
#include "vec_passes_begin.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

namespace mapmex {

// ---- Kernel and fast check, on a chosen path or the best this CPU runs ----------

bool spreadToBinsUnlessStopped(SimdPath path, const double* values, int K, const double* table, int B,
                               double* result, StopCheck* check)
{
    using Spread = void (*)(const double*, int, const double*, int, double*, StopCheck*);
    static constexpr Spread kSpread[kSimdPathCount] = MAPMEX_VEC_TABLE(spreadToBinsPlain, spreadToBinsVector);
    if (!check->stopped) {
        functionForPath(kSpread, path)(values, K, table, B, result, check);
    }
    return !check->stopped;
}

void spreadToBinsOnPath(SimdPath path, const double* values, int K, const double* table, int B, double* result)
{
    StopCheck never{nullptr, 0, false};
    spreadToBinsUnlessStopped(path, values, K, table, B, result, &never);
}

void spreadToBins(const double* values, int K, const double* table, int B, double* result)
{
    spreadToBinsOnPath(bestSimdPath(), values, K, table, B, result);
}

// True when the path's fast check clears the table (entries, has elements);
// false when it finds a doubt, and always on the plain path, which has none.
// A stop leaves it false, with check->stopped set.
static bool tableIsFineOnPath(SimdPath path, const double* entries, int K, int B, long long has, StopCheck* check)
{
    using Check = bool (*)(const double*, int, int, long long, StopCheck*);
    static constexpr Check kFine[kSimdPathCount] = MAPMEX_VEC_TABLE(nullptr, tableIsFineVector);
    const Check fine = functionForPath(kFine, path);
    return fine != nullptr && fine(entries, K, B, has, check);
}

// ---- Gateway ---------------------------------------------------------------

static constexpr char kName[] = "binSpread";

// Every table entry the kernel reads must exist, every bin count must
// truncate, and every bin must address one of the B results. The scan goes value by value, its count and then its
// bins in order, and refuses at the first fault. Positions in messages are
// counted from 1, as the caller indexes the table; index arithmetic is 64-bit.
// Each value and its bins are charged to `check` as they are read; a stop
// returns false with nothing refused.
static bool checkTablePlain(const mxArray* table, int K, int B, StopCheck* check)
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
    std::int64_t pending = 0;  // work charged but not yet asked about, as stopNowBatched keeps it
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
        if (stopNowBatched(check, &pending, c > 0 ? 1 + static_cast<std::int64_t>(c) : 1)) {
            return false;
        }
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
            // A value of more bins than one question covers asks as it goes.
            if (c > kWorkPerStopCheck && j % kWorkPerStopCheck == 0 && stopNow(check, pieceAfter(j, c))) {
                return false;
            }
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

// The check on a path: a fast path that clears the table settles it; else the
// scan decides, and refuses with the first fault.
// A stop (check->stopped) returns false with nothing refused.
static bool checkTableUnlessStopped(SimdPath path, const mxArray* table, int K, int B, StopCheck* check)
{
    if (tableIsFineOnPath(path, mxGetPr(table), K, B, static_cast<long long>(mxGetNumberOfElements(table)), check)) {
        return true;
    }
    return !check->stopped && checkTablePlain(table, K, B, check);
}

bool checkTableOnPath(SimdPath path, const mxArray* table, int K, int B)
{
    StopCheck never{nullptr, 0, false};
    return checkTableUnlessStopped(path, table, K, B, &never);
}

// The values are read one per row, and the table column by column with a
// stride of that row count. A table of several columns with another row
// count is read across its rows; a row of values is read as one value. Say
// which, once, and how to pass what was meant.
static void warnShapes(const mxArray* valuesArray, const mxArray* table, int K)
{
    if (K < 1) {
        return;
    }
    const std::size_t valueRows = mxGetM(valuesArray);
    const std::size_t valueCount = mxGetNumberOfElements(valuesArray);
    const std::size_t tableRows = mxGetM(table);
    const std::size_t tableCols = mxGetN(table);
    const bool rowOfValues = valueRows == 1 && valueCount > 1;
    if (tableCols > 1 && tableRows != static_cast<std::size_t>(K)) {
        if (rowOfValues && tableRows == valueCount) {
            warnCall(kName, "tableRowsNotValues",
                     "input 2 (spread table) has %zu rows, but input 1 (values) is a 1x%zu row, read as 1 value (a "
                     "value per row), so the table is read as 1 row per column; pass the values as a column, "
                     "values(:)",
                     tableRows, valueCount);
        } else if (tableRows > static_cast<std::size_t>(K)) {
            warnCall(kName, "tableRowsNotValues",
                     "input 2 (spread table) has %zu rows, but input 1 (values) has %d, so the table is read as %d "
                     "row%s per column, not by its rows; pass a row per value, table(1:%d, :)",
                     tableRows, K, K, pluralS(K), K);
        } else {
            warnCall(kName, "tableRowsNotValues",
                     "input 2 (spread table) has %zu row%s, but input 1 (values) has %d, so the table is read as %d "
                     "rows per column, not by its rows; pass a table with a row per value",
                     tableRows, pluralS(static_cast<long long>(tableRows)), K, K);
        }
    } else if (rowOfValues) {
        warnCall(kName, "rowOfValues",
                 "input 1 (values) is a 1x%zu row; values are read one per row, so only the first is read; pass "
                 "them as a column, values(:), with a table row for each",
                 valueCount);
    }
}

// The whole call on one path, so each path's call can be timed and tested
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
    // A huge table takes seconds to check and to spread: Ctrl-C stops the
    // call within about a second, in either part, and an unfinished result
    // is freed.
    StopCheck check{mapmexInterruptRequested, 0, false};
    if (K >= 1 && !checkTableUnlessStopped(path, table, K, B, &check)) {
        if (check.stopped) {
            refuseCall(kName, "interrupted", "stopped by Ctrl-C while the table was checked; no result");
        }
        return;
    }
    warnExtraInputs(nrhs, 3, kName, "totals = binSpread(values, table, B)");
    warnShapes(valuesArray, table, K);
    plhs[0] = newResult(B, 1);
    if (!spreadToBinsUnlessStopped(path, mxGetPr(valuesArray), K, mxGetPr(table), B, mxGetPr(plhs[0]), &check)) {
        mxDestroyArray(plhs[0]);
        plhs[0] = nullptr;
        refuseCall(kName, "interrupted", "stopped by Ctrl-C before the %d totals were complete; no result", B);
    }
}

}  // namespace mapmex

using namespace mapmex;

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    binSpreadOnPath(bestSimdPath(), nlhs, plhs, nrhs, prhs);
}

#else  // MAPMEX_VEC_TARGET

// ---- Fast paths: read once per vector target, in its namespace ---------------

#include "vec_pass_begin.h"

// The fast paths take the values a run at a time. First the run's counts are
// truncated, its shares divided and its first bins truncated in vectors, each
// lane the same truncation or correctly rounded division as the plain path;
// then the shares are added one at a time in the plain order. Between a
// vector store to the run's arrays and the scalar reload of its lanes lies a
// whole run of work, so the reload never waits on a store it cannot forward.
// Bins past the first kVectorBins of a value are truncated as they are added.
static_assert(kBlock % Lanes == 0, "a block is whole vectors");

// A run's shares added value by value, each to its bins in order. counts[i]
// is the truncated count of value i of the run, bins[j][i] its truncated bin
// j for j below kVectorBins; binColumns points at the run's first bins.
// The bins past the first kVectorBins are counted into *lateBins, which is
// charged to `check` once it reaches kWorkPerStopCheck; a value of more of
// them than one question covers is charged piece by piece as they are
// added, in the same order. False when the check said stop.
static inline bool addRun(int n, const int32_t* counts, const double* shares, const int32_t (*bins)[kRun],
                          const double* binColumns, std::ptrdiff_t stride, double* result, StopCheck* check,
                          std::int64_t* lateBins)
{
    for (int i = 0; i < n; ++i) {
        const int c = counts[i];
        const double share = shares[i];
        const int early = c < kVectorBins ? c : kVectorBins;
        for (int j = 0; j < early; ++j) {
            const int b = bins[j][i];
            result[b] = result[b] + share;
        }
        if (static_cast<std::int64_t>(c) - kVectorBins > kWorkPerStopCheck) {
            for (int j0 = kVectorBins; j0 < c; j0 += pieceAfter(j0, c)) {
                const int end = j0 + pieceAfter(j0, c);
                if (stopNow(check, end - j0)) {
                    return false;
                }
                for (int j = j0; j < end; ++j) {
                    const int b = truncToInt32(binColumns[j * stride + i]);
                    result[b] = result[b] + share;
                }
            }
            continue;
        }
        for (int j = kVectorBins; j < c; ++j) {
            const int b = truncToInt32(binColumns[j * stride + i]);
            result[b] = result[b] + share;
        }
        if (c > kVectorBins) {
            // Values of many bins ask within the run, not only after it.
            *lateBins += c - kVectorBins;
            if (*lateBins >= kWorkPerStopCheck) {
                if (stopNow(check, *lateBins)) {
                    return false;
                }
                *lateBins = 0;
            }
        }
    }
    return true;
}

// The same for a run whose values all have C bins, C at most kVectorBins:
// the common tables, written out without a branch per value.
template <int C>
static inline void addUniformRun(int n, const double* shares, const int32_t (*bins)[kRun], double* result)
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
static inline bool addAnyRun(int n, int least, int most, const int32_t* counts, const double* shares,
                             const int32_t (*bins)[kRun], const double* binColumns, std::ptrdiff_t stride,
                             double* result, StopCheck* check, std::int64_t* lateBins)
{
    if (least == most) {
        switch (most) {
        case 1: addUniformRun<1>(n, shares, bins, result); return true;
        case 2: addUniformRun<2>(n, shares, bins, result); return true;
        case 3: addUniformRun<3>(n, shares, bins, result); return true;
        case 4: addUniformRun<4>(n, shares, bins, result); return true;
        default: break;
        }
    }
    return addRun(n, counts, shares, bins, binColumns, stride, result, check, lateBins);
}

// Each run is charged its values and their bins after they are added,
// through the local count `pending`; a value of millions of bins as addRun
// adds them.
static void spreadToBinsVector(const double* values, int K, const double* table, int B, double* result,
                               StopCheck* check)
{
    if (!clearBins(result, B, check)) {
        return;
    }
    const std::ptrdiff_t stride = K;
    alignas(64) int32_t counts[kRun];
    alignas(64) double shares[kRun];
    alignas(64) int32_t bins[kVectorBins][kRun];
    const VecI none = set1I(0);
    const VecD one = set1(1.0);
    std::int64_t pending = 0;  // work charged but not yet asked about, as stopNowBatched keeps it
    int k = 0;
    while (K - k >= kBlock) {
        const int n = K - k < kRun ? (K - k) / kBlock * kBlock : kRun;
        const double* countColumn = table + stride + k;
        const double* binColumns = table + 2 * stride + k;
        VecI least = set1I(INT32_MAX);
        VecI most = set1I(INT32_MIN);
        for (int i = 0; i < n; i += Lanes) {
            prefetchAhead(countColumn + i);
            prefetchAhead(values + k + i);
            const VecI c = truncToI32(load(countColumn + i));
            const MaskD adds = gtI(c, none);
            // Lanes that add nothing divide 1 by 1, so they raise no flag that
            // the plain path, which divides nothing there, would not.
            store(shares + i, div(select(adds, load(values + k + i), one), select(adds, toDouble(c), one)));
            storeI(counts + i, c);
            least = minI(least, c);
            most = maxI(most, c);
        }
        const int runLeast = smallestI(least);
        const int runMost = largestI(most);
        const int early = runMost < kVectorBins ? runMost : kVectorBins;
        for (int j = 0; j < early; ++j) {
            const double* entries = binColumns + j * stride;
            if (j < runLeast) {  // every value of the run reads this column
                for (int i = 0; i < n; i += Lanes) {
                    prefetchAhead(entries + i);
                    storeI(bins[j] + i, truncToI32(load(entries + i)));
                }
                continue;
            }
            // Only entries the plain path reads are touched; the others may
            // lie past the end of the table.
            const VecI column = set1I(j);
            for (int i = 0; i < n; i += Lanes) {
                prefetchAhead(entries + i);
                const MaskD reads = gtI(loadI(counts + i), column);
                storeI(bins[j] + i, truncToI32(loadMasked(entries + i, reads)));
            }
        }
        std::int64_t lateBins = 0;
        if (!addAnyRun(n, runLeast, runMost, counts, shares, bins, binColumns, stride, result, check, &lateBins) ||
            stopNowBatched(check, &pending, static_cast<std::int64_t>(n) * (1 + (early > 0 ? early : 0)) + lateBins)) {
            return;
        }
        k += n;
    }
    spreadValuesFrom(k, values, K, table, result, check, &pending);
}

// The fast check reads the table a block of values at a time: the counts,
// then each bin column for the lanes whose count reaches it, which bounds the
// work by the scan's. Vector truncation gives -2147483648 for NaN, infinities
// and values out of range, as truncToInt32 does, so no lane counts or bins
// differently; a count lane holding -2147483648 sends the table to the scan,
// which refuses a count that does not truncate (and accepts the rare one that
// truly is -2^31). The bins are judged once, after the blocks, by their
// smallest and largest (a faulty table, refused anyway, costs one more pass):
// lanes a count does not reach read as bin 0, inside once B >= 1, and with
// B = 0 any bin read at all fails the table, as it should.
//
// Each block is charged its values before it is read and its bin columns
// kWorkPerStopCheck / kBlock at a time; a stop returns false with
// check->stopped set.
static bool tableIsFineVector(const double* entries, int K, int B, long long has, StopCheck* check)
{
    constexpr int kColumnsPerCheck = static_cast<int>(kWorkPerStopCheck / kBlock);
    if (has < 2LL * K) {
        return false;
    }
    constexpr int kVectors = kBlock / Lanes;
    const std::ptrdiff_t stride = K;
    const double* countColumn = entries + stride;
    const double* binColumns = entries + 2 * stride;
    VecI lowest = set1I(0);
    VecI highest = set1I(0);
    bool readsBins = false;  // lowest and highest hold bins that were read
    int k = 0;
    std::int64_t pending = 0;  // work charged but not yet asked about, as stopNowBatched keeps it
    for (; k + kBlock <= K; k += kBlock) {
        if (stopNowBatched(check, &pending, kBlock)) {
            return false;
        }
        VecI c[kVectors];
        VecI least = set1I(INT32_MAX);
        VecI most = set1I(INT32_MIN);
        for (int v = 0; v < kVectors; ++v) {
            c[v] = truncToI32(load(countColumn + k + v * Lanes));
            least = minI(least, c[v]);
            most = maxI(most, c[v]);
        }
        const int blockLeast = smallestI(least);
        if (blockLeast == INT32_MIN) {
            return false;
        }
        const int blockMost = largestI(most);
        if (blockMost <= 0) {
            continue;
        }
        // Every lane's last entry lies before this bound, so one comparison
        // clears the whole block (a full K-row table always passes it).
        if (has < (1LL + blockMost) * K + k + kBlock) {
            return false;
        }
        readsBins = true;
        // A block of more bin columns than one question covers asks as it
        // goes; the others are charged after.
        for (int j = 0; j < blockMost; ++j) {
            if (blockMost > kColumnsPerCheck && j % kColumnsPerCheck == 0 &&
                stopNow(check, static_cast<std::int64_t>(kBlock) *
                                   (blockMost - j < kColumnsPerCheck ? blockMost - j : kColumnsPerCheck))) {
                return false;
            }
            const double* column = binColumns + j * stride + k;
            if (j < blockLeast) {  // every lane reads this column
                for (int v = 0; v < kVectors; ++v) {
                    const VecI bins = truncToI32(load(column + v * Lanes));
                    lowest = minI(lowest, bins);
                    highest = maxI(highest, bins);
                }
                continue;
            }
            const VecI reached = set1I(j);
            for (int v = 0; v < kVectors; ++v) {
                const VecI bins = truncToI32(loadMasked(column + v * Lanes, gtI(c[v], reached)));
                lowest = minI(lowest, bins);
                highest = maxI(highest, bins);
            }
        }
        if (blockMost <= kColumnsPerCheck &&
            stopNowBatched(check, &pending, static_cast<std::int64_t>(kBlock) * blockMost)) {
            return false;
        }
    }
    if (readsBins && (smallestI(lowest) < 0 || largestI(highest) >= B)) {
        return false;
    }
    for (; k < K; ++k) {
        if (!valueIsFine(entries, K, B, has, k, check)) {
            return false;
        }
    }
    return true;
}

#include "vec_pass_end.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

#endif  // MAPMEX_VEC_TARGET
