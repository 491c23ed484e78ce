// stackFlatten: the valid part of each map of a padded stack, gathered into
// one new column vector. Every slot of the stack is shaped like the first
// map; a size table gives each map's true rows and columns (its first two
// columns).
#if !defined(MAPMEX_VEC_TARGET)  // the module, read once; the vector section is at the end
#include "mapmex.h"
#include "simd.h"
#include "vec_targets.h"
#include "stackFlatten_kernels.h"

#include <cmath>
#include <cstring>

namespace mapmex {

// ---- Kernels ---------------------------------------------------------------

// Length of the result: each map counts its size product, truncated after the
// multiplication, so fractional sizes may count more than is copied.
int packedLength(const double* sizes, int K)
{
    int N = 0;
    for (int k = 0; k < K; ++k) {
        N += truncToInt32(sizes[k] * sizes[K + k]);
    }
    return N;
}

// Copies the top-left trunc(rows_k) x trunc(cols_k) block of every slot, map
// after map, column after column. The factors are truncated before they are
// multiplied; slots advance by R*C whether or not the map is empty.
static void packMapsPlain(const double* stack, const double* sizes, int K, double* result, StopCheck* check)
{
    if (K < 1) {
        return;
    }
    const int R = truncToInt32(sizes[0]);
    const int C = truncToInt32(sizes[K]);
    const std::ptrdiff_t S = static_cast<std::ptrdiff_t>(R) * C;
    const double* slot = stack;
    double* out = result;
    std::int64_t pending = 0;  // work charged but not yet asked about, as stopNowBatched keeps it
    for (int k = 0; k < K; ++k, slot += S) {
        const int r = truncToInt32(sizes[k]);
        const int c = truncToInt32(sizes[K + k]);
        if (r <= 0 || c <= 0) {
            continue;
        }
        const std::int64_t mapElements = static_cast<std::int64_t>(r) * c;
        if (mapElements > kWorkPerStopCheck) {
            // A map larger than one question covers asks as it goes.
            for (int j = 0; j < c; ++j) {
                if (!copyUnlessStopped(slot + static_cast<std::ptrdiff_t>(j) * R, out, r, check)) {
                    return;
                }
                out += r;
            }
            continue;
        }
        if (stopNowBatched(check, &pending, mapElements)) {
            return;
        }
        const std::size_t columnBytes = static_cast<std::size_t>(r) * sizeof(double);
        for (int j = 0; j < c; ++j) {
            std::memcpy(out, slot + static_cast<std::ptrdiff_t>(j) * R, columnBytes);
            out += r;
        }
    }
}

#if defined(MAPMEX_VEC_FIRST_TARGET)

// The fast paths copy the same elements to the same places as the plain
// path; they only split the copying up differently. The result is written in
// order, so a map as tall as its slot (its columns follow each other in the
// stack) is one run, and so are consecutive maps that fill their slots: a
// long run goes through one memcpy. The columns of a shorter map are separate
// runs; when they are short (a few rows) they are copied with vector loads
// and stores instead of a memcpy call each, whose overhead would dominate.
// Loads and stores move bit patterns as memcpy does; the lanes past a partial
// vector are neither read nor written.

// Short columns per question: a block of them holds at most
// kWorkPerStopCheck elements.
static constexpr int kShortColumnsPerCheck = static_cast<int>(kWorkPerStopCheck / kShortColumn);

// The walk over the maps shared by every fast path; copyShortColumns is the
// path's copy of the columns of a map shorter than its slot. The runs are
// charged to `check` as copyUnlessStopped copies them, the short columns a
// block of about kWorkPerStopCheck elements at a time; the walk ends where
// the check says stop.
static inline void packMapsFast(const double* stack, const double* sizes, int K, double* result,
                                void (*copyShortColumns)(const double*, int, int, int, double*), StopCheck* check)
{
    const int R = truncToInt32(sizes[0]);
    const int C = truncToInt32(sizes[K]);
    const std::ptrdiff_t S = static_cast<std::ptrdiff_t>(R) * C;
    const double* slot = stack;
    double* out = result;
    const double* runFrom = stack;  // maps as tall as their slots, not yet copied; the run ends at out
    std::ptrdiff_t runLength = 0;
    std::int64_t pending = 0;  // work since the last question, as stopNowBatched keeps it
    for (int k = 0; k < K; ++k, slot += S) {
        const int r = truncToInt32(sizes[k]);
        const int c = truncToInt32(sizes[K + k]);
        if (r <= 0 || c <= 0) {
            continue;
        }
        if (r == R) {
            if (slot != runFrom + runLength) {
                if (runLength > 0 && !copyUnlessStopped(runFrom, out - runLength, runLength, check)) {
                    return;
                }
                runFrom = slot;
                runLength = 0;
            }
            const std::ptrdiff_t length = static_cast<std::ptrdiff_t>(r) * c;
            runLength += length;
            out += length;
            continue;
        }
        if (runLength > 0) {
            if (!copyUnlessStopped(runFrom, out - runLength, runLength, check)) {
                return;
            }
            runLength = 0;
        }
        if (r <= kShortColumn) {
            // A block of the map's columns copies just what the whole map
            // would there; its last columns store under masks instead of
            // past its end. Most maps are one block.
            if (c <= kShortColumnsPerCheck) {
                copyShortColumns(slot, R, r, c, out);
                if (stopNowBatched(check, &pending, static_cast<std::int64_t>(r) * c)) {
                    return;
                }
            } else {
                for (int j = 0; j < c;) {
                    const int columns = c - j < kShortColumnsPerCheck ? c - j : kShortColumnsPerCheck;
                    if (stopNow(check, static_cast<std::int64_t>(columns) * r)) {
                        return;
                    }
                    copyShortColumns(slot + static_cast<std::ptrdiff_t>(j) * R, R, r, columns,
                                     out + static_cast<std::ptrdiff_t>(j) * r);
                    j += columns;
                }
            }
        } else {
            for (int j = 0; j < c; ++j) {
                if (!copyUnlessStopped(slot + static_cast<std::ptrdiff_t>(j) * R,
                                       out + static_cast<std::ptrdiff_t>(j) * r, r, check)) {
                    return;
                }
            }
        }
        out += static_cast<std::ptrdiff_t>(r) * c;
    }
    if (runLength > 0) {
        copyUnlessStopped(runFrom, out - runLength, runLength, check);
    }
}
#endif

}  // namespace mapmex

// The fast paths: the vector section at the end of this file, compiled once
// per vector target of this build.
#define MAPMEX_VEC_SELF "stackFlatten.cpp"
#include "vec_passes_begin.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

namespace mapmex {

// ---- Kernels, on a chosen path or the best this CPU runs -----------------------

bool packMapsUnlessStopped(SimdPath path, const double* stack, const double* sizes, int K, double* result,
                           StopRequested stop)
{
    if (K < 1) {
        return true;
    }
    using Pack = void (*)(const double*, const double*, int, double*, StopCheck*);
    static constexpr Pack kPack[kSimdPathCount] = MAPMEX_VEC_TABLE(packMapsPlain, packMapsVector);
    StopCheck check{stop, 0, false};
    functionForPath(kPack, path)(stack, sizes, K, result, &check);
    return !check.stopped;
}

void packMapsOnPath(SimdPath path, const double* stack, const double* sizes, int K, double* result)
{
    packMapsUnlessStopped(path, stack, sizes, K, result, nullptr);
}

void packMaps(const double* stack, const double* sizes, int K, double* result)
{
    packMapsOnPath(bestSimdPath(), stack, sizes, K, result);
}

// ---- Gateway ---------------------------------------------------------------

static constexpr char kName[] = "stackFlatten";
static constexpr long long kMaxIndex = 2147483647;

// A size must be finite and not negative (a negative one would make the
// length smaller than the copy) and below 2^31 to become a 32-bit count.
static bool checkSize(double value, int row, int column)
{
    if (!(value >= 0.0) || std::isinf(value)) {
        refuseCall(kName, "badSize",
                   "input 2 (size table) entry (%d, %d), counted from 1, is %s; sizes must be finite and not negative",
                   row + 1, column + 1, numberText(value).text);
        return false;
    }
    if (value >= 2147483648.0) {
        refuseCall(kName, "tooLarge",
                   "input 2 (size table) entry (%d, %d), counted from 1, is %s; sizes must be below 2147483648",
                   row + 1, column + 1, numberText(value, true).text);
        return false;
    }
    return true;
}

// Everything packMaps and packedLength rely on, checked before the result
// exists; all index arithmetic in 64 bits.
static bool checkTableAndStack(const mxArray* stack, const mxArray* table, int K)
{
    const double* sizes = mxGetPr(table);
    const long long tableNeeds = 2LL * K;
    const std::size_t tableHas = mxGetNumberOfElements(table);
    if (static_cast<long long>(tableHas) < tableNeeds) {
        refuseCall(kName, "tooFewElements",
                   "input 2 (size table) has %zu element%s; its %d row%s need%s two columns, %lld elements", tableHas,
                   pluralS(static_cast<long long>(tableHas)), K, pluralS(K), K == 1 ? "s" : "", tableNeeds);
        return false;
    }
    for (int k = 0; k < K; ++k) {
        if (!checkSize(sizes[k], k, 0) || !checkSize(sizes[K + k], k, 1)) {
            return false;
        }
    }
    const int R = truncToInt32(sizes[0]);
    const int C = truncToInt32(sizes[K]);
    long long total = 0;
    for (int k = 0; k < K; ++k) {
        const int r = truncToInt32(sizes[k]);
        const int c = truncToInt32(sizes[K + k]);
        if (r > R || c > C) {
            refuseCall(kName, "mapExceedsSlot",
                       "input 2 (size table) row %d, counted from 1, gives a %d-by-%d map; it must fit the %d-by-%d "
                       "slot set by row 1",
                       k + 1, r, c, R, C);
            return false;
        }
        const double product = sizes[k] * sizes[K + k];
        if (product >= 2147483648.0) {  // its truncation would not fit
            refuseCall(kName, "tooLarge",
                       "input 2 (size table) row %d, counted from 1, gives %s elements; at most 2147483647 are "
                       "supported",
                       k + 1, numberText(product, true).text);
            return false;
        }
        total += truncToInt32(product);
    }
    if (total > kMaxIndex) {
        refuseCall(kName, "tooLarge",
                   "input 2 (size table) gives %lld result elements in all; at most 2147483647 are supported", total);
        return false;
    }
    // On a 32-bit host the bytes of fewer elements already pass what exists.
    if (!fitsAddressSpace(static_cast<uint64_t>(total), sizeof(double))) {
        refuseCall(kName, "tooLarge",
                   "input 2 (size table) gives %lld result elements in all; their bytes pass what this process "
                   "addresses",
                   total);
        return false;
    }
    const long long slotElements = static_cast<long long>(R) * C;
    const long long stackNeeds = slotElements * K;
    if (stackNeeds > kMaxIndex) {
        refuseCall(kName, "tooLarge",
                   "input 2 (size table) sets %d slots of %lld elements, %lld in all; at most 2147483647 are supported",
                   K, slotElements, stackNeeds);
        return false;
    }
    const std::size_t stackHas = mxGetNumberOfElements(stack);
    if (static_cast<long long>(stackHas) < stackNeeds) {
        refuseCall(kName, "tooFewElements",
                   "input 1 (stack) has %zu element%s; %d slot%s of %lld element%s need%s %lld", stackHas,
                   pluralS(static_cast<long long>(stackHas)), K, pluralS(K), slotElements, pluralS(slotElements),
                   K == 1 ? "s" : "", stackNeeds);
        return false;
    }
    return true;
}

// Slots are shaped like map 1 and follow one another in the stack's
// elements, whatever its dimensions. A stack with pages whose size is not the
// slot's is read across its pages, not page by page: say so, and how to
// read page k as map k.
static void warnPagesNotSlots(const mxArray* stack, const double* sizes, int K)
{
    if (mxGetNumberOfDimensions(stack) < 3) {
        return;
    }
    const mwSize* dims = mxGetDimensions(stack);
    const int R = truncToInt32(sizes[0]);
    const int C = truncToInt32(sizes[K]);
    if (R == 0 || C == 0) {  // every map is empty: nothing is read
        return;
    }
    const unsigned long long pageRows = static_cast<unsigned long long>(dims[0]);
    const unsigned long long pageCols = static_cast<unsigned long long>(dims[1]);
    if (pageRows == static_cast<unsigned long long>(R) && pageCols == static_cast<unsigned long long>(C)) {
        return;
    }
    if (pageRows >= static_cast<unsigned long long>(R) && pageCols >= static_cast<unsigned long long>(C)) {
        warnCall(kName, "pagesNotSlots",
                 "input 1 (stack) has %llux%llu pages, but its slots are shaped like map 1, %d-by-%d, and are read "
                 "one after another from its elements, not page by page; to read page k as map k, pass "
                 "stack(1:%d, 1:%d, :)",
                 pageRows, pageCols, R, C, R, C);
    } else {
        warnCall(kName, "pagesNotSlots",
                 "input 1 (stack) has %llux%llu pages, but its slots are shaped like map 1, %d-by-%d, and are read "
                 "one after another from its elements, not page by page; to read page k as map k, pass a stack of "
                 "%d-by-%d pages",
                 pageRows, pageCols, R, C, R, C);
    }
}

}  // namespace mapmex

using namespace mapmex;

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (!checkOutputCount(nlhs, 1, kName, "v") || !checkInputCount(nrhs, 2, kName, "v = stackFlatten(stack, sizes)") ||
        !checkRealDouble(prhs[0], 1, "stack", kName) || !checkRealDouble(prhs[1], 2, "size table", kName)) {
        return;
    }
    const mxArray* stack = prhs[0];
    const mxArray* table = prhs[1];
    // Only the low 32 bits of the row count are used, as a signed int.
    const int K = static_cast<int>(static_cast<uint32_t>(mxGetM(table)));
    if (K < 1) {
        warnExtraInputs(nrhs, 2, kName, "v = stackFlatten(stack, sizes)");
        plhs[0] = newResult(0, 1);
        return;
    }
    if (!checkTableAndStack(stack, table, K)) {
        return;
    }
    const double* sizes = mxGetPr(table);
    warnExtraInputs(nrhs, 2, kName, "v = stackFlatten(stack, sizes)");
    warnPagesNotSlots(stack, sizes, K);
    const int N = packedLength(sizes, K);
    plhs[0] = newResult(N, 1);
    // Near 2^31 elements (16 GiB) the copy takes seconds: Ctrl-C stops the
    // call within about a second, and the unfinished result is freed.
    if (!packMapsUnlessStopped(bestSimdPath(), mxGetPr(stack), sizes, K, mxGetPr(plhs[0]), mapmexInterruptRequested)) {
        mxDestroyArray(plhs[0]);
        plhs[0] = nullptr;
        refuseCall(kName, "interrupted", "stopped by Ctrl-C before the %d values were complete; no result", N);
    }
}

#else  // MAPMEX_VEC_TARGET

// ---- Fast paths: read once per vector target, in its namespace ---------------

#include "vec_pass_begin.h"

// The columns of a map of r <= kShortColumn rows, whole vectors and then one
// partial vector each. The partial vector is read under its mask but stored
// whole while the map's own output still extends past it: the extra lanes
// land on the next columns' places, which are written afterwards, and an
// unmasked store costs less than a masked one. Only the map's last few
// columns store the partial vector under its mask.
static inline __attribute__((always_inline)) void copyShortColumns(const double* slot, int R, int r, int c,
                                                                  double* out)
{
    const int tail = r % Lanes;
    const int whole = r - tail;
    // Columns j < wideColumns have at least Lanes elements of the map's
    // output from their partial vector on: (c - j) * r - whole >= Lanes.
    const int wideColumns = c + 1 - (Lanes + whole + r - 1) / r;
    for (int j = 0; j < c; ++j, out += r) {
        const double* from = slot + static_cast<std::ptrdiff_t>(j) * R;
        int i = 0;
        for (; i < whole; i += Lanes) {
            store(out + i, load(from + i));
        }
        if (i < r) {
            if (j < wideColumns) {
                store(out + i, loadN(from + i, tail));
            } else {
                storeN(out + i, loadN(from + i, tail), tail);
            }
        }
    }
}

static void packMapsVector(const double* stack, const double* sizes, int K, double* result, StopCheck* check)
{
    packMapsFast(stack, sizes, K, result, copyShortColumns, check);
}

#include "vec_pass_end.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

#endif  // MAPMEX_VEC_TARGET
