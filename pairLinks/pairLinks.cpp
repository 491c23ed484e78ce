// pairLinks: the weight of every ordered pair of n nodes under one of four
// rules, from one value per node and one factor per pair, into an n-by-n
// target. Asked for an output (W2 = pairLinks(...)), it returns a copy of the
// target with the weights in it and changes no input; called as a statement,
// it writes the weights into the target's own data and returns nothing.
// Rule 3's logarithm is the project's own, correctly rounded (exact_log.h).
#if !defined(MAPMEX_VEC_TARGET)  // the module, read once; the vector section is at the end
#include "mapmex.h"
#include "simd.h"
#include "vec_targets.h"
#include "pairLinks_kernels.h"
#include "exact_log.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace mapmex {

// ---- Kernels ---------------------------------------------------------------

// The magnitude with the sign bit cleared: -0 gives +0, and a NaN loses its sign.
double myabs(double x)
{
    return std::fabs(x);
}

// Every pair (r, c) is visited in linear order k = r + c*n. Each factor is
// read before its weight is stored and never again, so the factors and the
// target may be the same buffer. A rule code other than 1 to 4 writes nothing.
// Each column is charged to `check` before it is written; the fill ends there
// when the check says stop.
static void fillPairLinksPlain(const double* values, int n, const double* factors, double* target, int rule,
                               StopCheck* check)
{
    if (n <= 0 || rule < 1 || rule > 4) {
        return;
    }
    for (int c = 0; c < n; ++c) {
        if (stopNow(check, n)) {
            return;
        }
        const double vc = values[c];
        const std::ptrdiff_t column = static_cast<std::ptrdiff_t>(c) * n;
        const double* f = factors + column;
        double* w = target + column;
        switch (rule) {
        case 1:
            for (int r = 0; r < n; ++r) {
                const double factor = f[r];
                w[r] = factor * values[r];
            }
            break;
        case 2:
            for (int r = 0; r < n; ++r) {
                const double factor = f[r];
                w[r] = myabs(values[r] - vc) * factor;
            }
            break;
        case 3:
            for (int r = 0; r < n; ++r) {
                const double factor = f[r];
                w[r] = myabs(correctlyRoundedLog(values[r] / vc)) * factor;
            }
            break;
        default:
            for (int r = 0; r < n; ++r) {
                const double factor = f[r];
                w[r] = factor / (myabs(values[r] - vc) + 1e-12);
            }
            break;
        }
    }
}

#if defined(MAPMEX_VEC_FIRST_TARGET)
// The fast paths (the vector section at the end of this file, compiled once
// per vector target of this build) stream a target too large to stay in
// cache; these decide where.

static bool streamsTarget(int n)
{
    return static_cast<uint64_t>(n) * static_cast<uint64_t>(n) * sizeof(double) >= kStreamingTargetBytes;
}

// Elements before the first multiple of `alignment` bytes at w (w holds
// doubles, so it is 8-byte aligned), at most n.
static int elementsBeforeAlignment(const double* w, std::size_t alignment, int n)
{
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(w) & (alignment - 1);
    const int head = misalignment == 0 ? 0 : static_cast<int>((alignment - misalignment) / sizeof(double));
    return head < n ? head : n;
}
#endif

}  // namespace mapmex

#define MAPMEX_VEC_SELF "pairLinks.cpp"
#include "vec_passes_begin.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

namespace mapmex {

// ---- Kernel, on a chosen path or the best this CPU runs ------------------------

bool fillPairLinksUnlessStopped(SimdPath path, const double* values, int n, const double* factors, double* target,
                                int rule, StopRequested stop)
{
    if (n <= 0 || rule < 1 || rule > 4) {
        return true;
    }
    using Fill = void (*)(const double*, int, const double*, double*, int, StopCheck*);
    static constexpr Fill kFill[kSimdPathCount] = MAPMEX_VEC_TABLE(fillPairLinksPlain, fillPairLinksVector);
    // Rule 3 needs a logarithm per pair and stays plain on every path.
    const Fill fill = rule == 3 ? fillPairLinksPlain : functionForPath(kFill, path);
    StopCheck check{stop, 0, false};
    fill(values, n, factors, target, rule, &check);
    return !check.stopped;
}

void fillPairLinksOnPath(SimdPath path, const double* values, int n, const double* factors, double* target,
                         int rule)
{
    fillPairLinksUnlessStopped(path, values, n, factors, target, rule, nullptr);
}

void fillPairLinks(const double* values, int n, const double* factors, double* target, int rule)
{
    fillPairLinksOnPath(bestSimdPath(), values, n, factors, target, rule);
}

// ---- Gateway ---------------------------------------------------------------

// Refuses a matrix input that holds fewer than the n*n elements the kernel addresses.
static bool checkHoldsPairs(const mxArray* array, int position, const char* role, int n, uint64_t pairs,
                            const char* function)
{
    const std::size_t elements = mxGetNumberOfElements(array);
    if (static_cast<uint64_t>(elements) >= pairs) {
        return true;
    }
    refuseCall(function, "tooFewElements", "input %d (%s) has %zu element%s; %d node value%s need%s %llu", position,
               role, elements, pluralS(static_cast<long long>(elements)), n, pluralS(n), n == 1 ? "s" : "",
               static_cast<unsigned long long>(pairs));
    return false;
}

// True when the data of the two arrays share a byte. Ranges are formed in 64
// bits from each array's whole data, [pr, pr + elements * 8).
static bool dataOverlap(const mxArray* a, const mxArray* b)
{
    const uint64_t aBytes = static_cast<uint64_t>(mxGetNumberOfElements(a)) * sizeof(double);
    const uint64_t bBytes = static_cast<uint64_t>(mxGetNumberOfElements(b)) * sizeof(double);
    if (aBytes == 0 || bBytes == 0) {
        return false;
    }
    const uint64_t aStart = reinterpret_cast<std::uintptr_t>(mxGetPr(a));
    const uint64_t bStart = reinterpret_cast<std::uintptr_t>(mxGetPr(b));
    return aStart < bStart + bBytes && bStart < aStart + aBytes;
}

// The kernel reads every node value and factor while it writes the target, so
// the target may share no data with them. The one exception is factors and
// target being the very same data: each weight then reads only its own
// element's factor before writing it. An interpreter's slices and reshapes
// can share data without being that (W = X(2:end) beside F = X(1:end-1)).
static bool checkSeparateData(const mxArray* values, const mxArray* factors, const mxArray* target,
                              const char* function)
{
    if (dataOverlap(target, values)) {
        refuseCall(function, "sharedData",
                   "input 3 (target) shares data with input 1 (node values); weights written there would change "
                   "values still to be read");
        return false;
    }
    if (mxGetPr(target) != mxGetPr(factors) && dataOverlap(target, factors)) {
        refuseCall(function, "sharedData",
                   "input 3 (target) overlaps input 2 (factor matrix) without being the same data; weights written "
                   "there would change factors still to be read");
        return false;
    }
    return true;
}

}  // namespace mapmex

using namespace mapmex;

// Node values are read one per row, and the factors and the target as n x n
// matrices in column order, whatever their shape. A row of values gives
// n = 1; another shape of factors or target is read or written across its
// columns. Say the first of these, once, and how to pass what was meant.
static void warnShapes(const mxArray* values, const mxArray* factors, const mxArray* target, int n, bool freshTarget,
                       const char* kName)
{
    const std::size_t valueCount = mxGetNumberOfElements(values);
    const std::size_t side = static_cast<std::size_t>(n);
    if (n == 0) {  // no nodes: nothing is read or written
        return;
    }
    if (mxGetM(values) == 1 && valueCount > 1) {
        warnCall(kName, "rowOfValues",
                 "input 1 (node values) is %s, a row; node values are read one per row, so n = 1 and one weight is "
                 "written; pass them as a column, values(:)",
                 sizeText(values).text);
    } else if (!freshTarget && (mxGetM(target) != side || mxGetN(target) != side)) {
        warnCall(kName, "targetNotSquare",
                 "input 3 (target) is %s, but %d node value%s give%s a %d-by-%d block of weights, written to its "
                 "first %llu elements in column order; pass a %d-by-%d target, or [] to W = pairLinks(values, "
                 "factors, [], rule)",
                 sizeText(target).text, n, pluralS(n), n == 1 ? "s" : "", n, n,
                 static_cast<unsigned long long>(side * side), n, n);
    } else if (mxGetM(factors) != side || mxGetN(factors) != side) {
        warnCall(kName, "factorsNotSquare",
                 "input 2 (factor matrix) is %s, but %d node value%s read%s its first %llu elements as a %d-by-%d "
                 "matrix in column order; pass a %d-by-%d factor matrix",
                 sizeText(factors).text, n, pluralS(n), n == 1 ? "s" : "", static_cast<unsigned long long>(side * side),
                 n, n, n, n);
    }
}

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    static const char kName[] = "pairLinks";
    // Everything is checked before the first weight is written, so a refused
    // call leaves the target exactly as it was.
    if (!checkOutputCount(nlhs, 1, kName, "W, a changed copy of the target") ||
        !checkInputCount(nrhs, 4, kName, "pairLinks(values, factors, target, rule)") ||
        !checkRealDouble(prhs[0], 1, "node values", kName) || !checkRealDouble(prhs[1], 2, "factor matrix", kName) ||
        !checkRealDouble(prhs[2], 3, "target", kName) || !checkScalarParameter(prhs[3], 4, "rule code", kName)) {
        return;
    }

    // n is the row count of the node values. An array with rows but no
    // columns (zeros(5, 0)) has no data to read them from.
    const std::size_t rows = mxGetM(prhs[0]);
    const std::size_t valueCount = mxGetNumberOfElements(prhs[0]);
    if (rows > valueCount) {
        refuseCall(kName, "tooFewElements",
                   "input 1 (node values) has %zu row%s but %zu element%s; each row is a node value", rows,
                   pluralS(static_cast<long long>(rows)), valueCount, pluralS(static_cast<long long>(valueCount)));
        return;
    }
    // checkRealDouble has bounded the row count by 2147483647. The pair count
    // is formed in 64 bits: 65536 rows give 2^32 pairs, 0 in a 32-bit size_t.
    const int n = static_cast<int>(rows);
    const uint64_t pairs = static_cast<uint64_t>(rows) * static_cast<uint64_t>(rows);
    if (pairs > kMaxAddressableElements) {
        refuseCall(kName, "tooLarge",
                   "input 1 (node values) has %d rows; their %llu pairs exceed the 2147483647 supported", n,
                   static_cast<unsigned long long>(pairs));
        return;
    }
    // The value form with an empty target, W = pairLinks(v, F, [], rule),
    // asks for a fresh n x n target of zeros; as a statement there is nothing
    // to write to, and the target is refused.
    const bool freshTarget = nlhs >= 1 && mxGetNumberOfElements(prhs[2]) == 0;
    if (!checkHoldsPairs(prhs[1], 2, "factor matrix", n, pairs, kName) ||
        (!freshTarget && !checkHoldsPairs(prhs[2], 3, "target", n, pairs, kName)) ||
        !checkSeparateData(prhs[0], prhs[1], prhs[2], kName)) {
        return;
    }
    warnExtraInputs(nrhs, 4, kName, "W = pairLinks(values, factors, target, rule)");
    warnShapes(prhs[0], prhs[1], prhs[2], n, freshTarget, kName);

    const int rule = truncToInt32(mxGetPr(prhs[3])[0]);
    if (nlhs >= 1) {
        // The value form: a fresh target (from [] or a copy of the target,
        // whose entries the rule does not write keep their values) takes the
        // weights, and every input stays as it was. A large n can take
        // seconds (rule 3 most): Ctrl-C stops the call within about a
        // second, and the unfinished result is freed.
        plhs[0] = freshTarget ? newResult(n, n) : newResultCopy(prhs[2]);
        if (!fillPairLinksUnlessStopped(bestSimdPath(), mxGetPr(prhs[0]), n, mxGetPr(prhs[1]), mxGetPr(plhs[0]),
                                        rule, mapmexInterruptRequested)) {
            mxDestroyArray(plhs[0]);
            plhs[0] = nullptr;
            refuseCall(kName, "interrupted",
                       "stopped by Ctrl-C before the %dx%d weights were complete; no result, and no input changed", n,
                       n);
        }
        return;
    }
    // In place: MEX updates write through the input's own data pointer, so
    // every variable sharing that data sees the weights. Stopping half way
    // would leave the target half written, so this form runs to its end
    // whatever the user presses.
    fillPairLinks(mxGetPr(prhs[0]), n, mxGetPr(prhs[1]), mxGetPr(prhs[2]), rule);
}

#else  // MAPMEX_VEC_TARGET

// ---- Fast paths: read once per vector target, in its namespace ---------------

#include "vec_pass_begin.h"

// The fast paths compute one column's rows several at a time, each lane with
// the operations of the plain path in the same order (vector add, sub, mul and
// div round like the scalar ones; no fused multiply-add). |x| clears the sign
// bit, which is what fabs does. A vector of factors is loaded before the
// weights of the same rows are stored and later vectors start past them, so
// no factor is read after its element was written: factors and target may
// still be one buffer. Rule 3 needs a logarithm per pair and stays plain.
//
// A target too large to stay in cache is written with streaming stores,
// which go to memory without first reading each line of the target into the
// cache; that read would be a third of the memory traffic. A smaller target
// is stored normally and stays in cache for the caller. (NEON has no
// streaming stores: there every target is stored normally.)

template <int kRule>
static inline VecD pairWeights(VecD f, VecD vr, VecD vc)
{
    switch (kRule) {
    case 1:
        return mul(f, vr);
    case 2:
        return mul(abs(sub(vr, vc)), f);
    default:
        return div(f, add(abs(sub(vr, vc)), set1(1e-12)));
    }
}

// The weights of rows r .. r+count-1 (count < Lanes); other lanes are neither
// read nor written.
template <int kRule>
static inline void pairFew(const double* values, VecD vc, const double* f, double* w, int r, int count)
{
    const VecD f0 = loadN(f + r, count);
    storeN(w + r, pairWeights<kRule>(f0, loadN(values + r, count), vc), count);
}

template <int kRule, bool kStream>
static void pairColumn(const double* values, int n, double vcScalar, const double* f, double* w)
{
    const VecD vc = set1(vcScalar);
    int r = 0;
    if (kStream) {
        r = elementsBeforeAlignment(w, kStreamAlignment, n);
        if (r > 0) {
            pairFew<kRule>(values, vc, f, w, 0, r);
        }
    }
    for (; r + 2 * Lanes <= n; r += 2 * Lanes) {
        const VecD f0 = load(f + r);
        const VecD f1 = load(f + r + Lanes);
        const VecD w0 = pairWeights<kRule>(f0, load(values + r), vc);
        const VecD w1 = pairWeights<kRule>(f1, load(values + r + Lanes), vc);
        if (kStream) {
            stream(w + r, w0);
            stream(w + r + Lanes, w1);
        } else {
            store(w + r, w0);
            store(w + r + Lanes, w1);
        }
    }
    if (r + Lanes <= n) {
        const VecD f0 = load(f + r);
        store(w + r, pairWeights<kRule>(f0, load(values + r), vc));
        r += Lanes;
    }
    if (r < n) {
        pairFew<kRule>(values, vc, f, w, r, n - r);
    }
}

template <bool kStream>
static void pairColumns(const double* values, int n, const double* factors, double* target, int rule,
                        StopCheck* check)
{
    // One loop per rule, so the rule is not tested per vector.
    for (int c = 0; c < n; ++c) {
        if (stopNow(check, n)) {
            return;
        }
        const std::ptrdiff_t column = static_cast<std::ptrdiff_t>(c) * n;
        if (rule == 1) {
            pairColumn<1, kStream>(values, n, values[c], factors + column, target + column);
        } else if (rule == 2) {
            pairColumn<2, kStream>(values, n, values[c], factors + column, target + column);
        } else {
            pairColumn<4, kStream>(values, n, values[c], factors + column, target + column);
        }
    }
}

// Rules 1, 2 and 4; each column is charged to `check` before it is written.
static void fillPairLinksVector(const double* values, int n, const double* factors, double* target, int rule,
                                StopCheck* check)
{
    if constexpr (kHasStreamingStores) {
        if (streamsTarget(n)) {
            pairColumns<true>(values, n, factors, target, rule, check);
            streamFence();  // the streamed weights are ordered before any later store, stopped or not
            return;
        }
    }
    pairColumns<false>(values, n, factors, target, rule, check);
}

#include "vec_pass_end.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

#endif  // MAPMEX_VEC_TARGET
