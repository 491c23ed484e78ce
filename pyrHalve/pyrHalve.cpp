// pyrHalve: the next level of an image pyramid. The image is rounded to
// single precision, low-pass filtered with the six-tap binomial kernel
// 1 5 10 10 5 1 and halved in both directions (along each row first, then
// along each column) through single-precision working buffers, so the
// result holds single-precision values widened to double and values beyond
// single's range become infinities. An image with fewer than 11 rows or
// columns is returned as an exact copy.
#if !defined(MAPMEX_VEC_TARGET)  // the module, read once; the vector section is at the end
#include "mapmex.h"
#include "simd.h"
#include "vec_targets.h"
#include "pyrHalve_kernels.h"

#include <cstdint>

namespace mapmex {

// ---- Line rule ---------------------------------------------------------------
// Each output of a line is a weighted mean of the samples under the kernel.
// Equally weighted pairs are added in single precision first; the weighted
// terms are then formed and added in double, in the order written here, and
// the quotient is rounded once to single precision.

static inline float firstOutput(float x0, float x1, float x2, float x3)
{
    const float pair10 = x0 + x1;
    double sum = 10.0 * static_cast<double>(pair10) + 5.0 * static_cast<double>(x2);
    sum = sum + static_cast<double>(x3);
    return static_cast<float>(sum / 26.0);
}

// Window x[2k-2 .. 2k+3] of an interior output.
static inline float interiorOutput(float a, float b, float c, float d, float e, float f)
{
    const float pair5 = b + e;
    const float pair10 = c + d;
    const float pair1 = a + f;
    double sum = 5.0 * static_cast<double>(pair5) + 10.0 * static_cast<double>(pair10);
    sum = sum + static_cast<double>(pair1);
    return static_cast<float>(sum * (1.0 / 32.0));
}

// x[n-5 .. n-1] of an odd line: the last tap of the kernel falls outside.
static inline float lastOutputOdd(float a, float b, float c, float d, float e)
{
    const float pair5 = b + e;
    const float pair10 = c + d;
    double sum = 5.0 * static_cast<double>(pair5) + 10.0 * static_cast<double>(pair10);
    sum = sum + static_cast<double>(a);
    return static_cast<float>(sum / 31.0);
}

// x[n-4 .. n-1] of an even line: the last two taps fall outside.
static inline float lastOutputEven(float a, float b, float c, float d)
{
    const float pair10 = c + d;
    double sum = static_cast<double>(a) + 5.0 * static_cast<double>(b);
    sum = sum + 10.0 * static_cast<double>(pair10);
    return static_cast<float>(sum / 26.0);
}

// Lines of three: centred on the middle sample, no pair formed.
static inline float threeSampleOutput(float x0, float x1, float x2)
{
    double sum = static_cast<double>(x0) + 2.0 * static_cast<double>(x1);
    sum = sum + static_cast<double>(x2);
    return static_cast<float>(sum * 0.25);
}

static inline float twoSampleOutput(float x0, float x1)
{
    return (x0 + x1) * 0.5f;
}

// ---- Plain kernels -----------------------------------------------------------
// The reference for every fast path below.

static void double2floatPlain(const double* src, float* dst, int count)
{
    for (int i = 0; i < count; ++i) {
        dst[i] = static_cast<float>(src[i]);
    }
}

static void float2doublePlain(const float* src, double* dst, int count)
{
    for (int i = 0; i < count; ++i) {
        dst[i] = static_cast<double>(src[i]);
    }
}

// Output column k of the x pass into `out`, rows [first, last). Rows are
// independent lines, so any split of the rows gives the same results. Source
// column j is at src + (j & columnMask) * rows: a mask of -1 reads a whole
// image, a mask of 7 a ring of eight columns.
static void xPassColumnPlain(const float* src, int columnMask, float* out, int width, std::ptrdiff_t rows, int k,
                             int first, int last)
{
    auto column = [&](int j) { return src + (j & columnMask) * rows; };
    const int outputs = width / 2;
    if (width == 2) {
        const float* x0 = column(0);
        const float* x1 = column(1);
        for (int r = first; r < last; ++r) {
            out[r] = twoSampleOutput(x0[r], x1[r]);
        }
    } else if (width == 3) {
        const float* x0 = column(0);
        const float* x1 = column(1);
        const float* x2 = column(2);
        for (int r = first; r < last; ++r) {
            out[r] = threeSampleOutput(x0[r], x1[r], x2[r]);
        }
    } else if (k == 0) {
        const float* x0 = column(0);
        const float* x1 = column(1);
        const float* x2 = column(2);
        const float* x3 = column(3);
        for (int r = first; r < last; ++r) {
            out[r] = firstOutput(x0[r], x1[r], x2[r], x3[r]);
        }
    } else if (k < outputs - 1) {
        const float* a = column(2 * k - 2);
        const float* b = column(2 * k - 1);
        const float* c = column(2 * k);
        const float* d = column(2 * k + 1);
        const float* e = column(2 * k + 2);
        const float* f = column(2 * k + 3);
        for (int r = first; r < last; ++r) {
            out[r] = interiorOutput(a[r], b[r], c[r], d[r], e[r], f[r]);
        }
    } else if (width % 2 == 1) {
        const float* a = column(width - 5);
        const float* b = column(width - 4);
        const float* c = column(width - 3);
        const float* d = column(width - 2);
        const float* e = column(width - 1);
        for (int r = first; r < last; ++r) {
            out[r] = lastOutputOdd(a[r], b[r], c[r], d[r], e[r]);
        }
    } else {
        const float* a = column(width - 4);
        const float* b = column(width - 3);
        const float* c = column(width - 2);
        const float* d = column(width - 1);
        for (int r = first; r < last; ++r) {
            out[r] = lastOutputEven(a[r], b[r], c[r], d[r]);
        }
    }
}

// Outputs [first, last) of one line of the y pass.
static void yPassLinePlain(const float* x, float* y, int n, int first, int last)
{
    const int outputs = n / 2;
    for (int k = first; k < last; ++k) {
        if (n == 2) {
            y[k] = twoSampleOutput(x[0], x[1]);
        } else if (n == 3) {
            y[k] = threeSampleOutput(x[0], x[1], x[2]);
        } else if (k == 0) {
            y[k] = firstOutput(x[0], x[1], x[2], x[3]);
        } else if (k < outputs - 1) {
            const float* w = x + 2 * k - 2;
            y[k] = interiorOutput(w[0], w[1], w[2], w[3], w[4], w[5]);
        } else if (n % 2 == 1) {
            y[k] = lastOutputOdd(x[n - 5], x[n - 4], x[n - 3], x[n - 2], x[n - 1]);
        } else {
            y[k] = lastOutputEven(x[n - 4], x[n - 3], x[n - 2], x[n - 1]);
        }
    }
}

// Rows from `first` on of interior output column k on the plain path:
// source columns 2k+2 and 2k+3 narrowed into their ring slots, then the x
// pass. The vector paths leave their last rows to it.
static void convertAndXPassInteriorPlain(const double* image, float* ring, int columnMask, float* out, int width,
                                         std::ptrdiff_t rows, int k, int first)
{
    const int height = static_cast<int>(rows);
    for (int column = 2 * k + 2; column <= 2 * k + 3; ++column) {
        double2floatPlain(image + column * rows + first, ring + (column & columnMask) * rows + first, height - first);
    }
    xPassColumnPlain(ring, columnMask, out, width, rows, k, first, height);
}

// Each column takes `height` samples and gives height/2 results, written densely.
static void lowPass6yDecYPlain(const float* src, float* dst, int width, int height)
{
    const int outputs = height / 2;
    for (int c = 0; c < width; ++c) {
        yPassLinePlain(src + static_cast<std::ptrdiff_t>(c) * height, dst + static_cast<std::ptrdiff_t>(c) * outputs,
                       height, 0, outputs);
    }
}

#if defined(MAPMEX_VEC_FIRST_TARGET)
// What the fast paths (the vector section at the end of this file, compiled
// once per vector target of this build) share: which rule an output column
// of the x pass takes, and which columns it reads.

enum LineRule { kFirstRule, kInteriorRule, kLastOddRule, kLastEvenRule };

// The window of output column k: the source columns and the rule.
static LineRule xWindow(int width, int k, int* firstColumn)
{
    const int outputs = width / 2;
    if (k == 0) {
        *firstColumn = 0;
        return kFirstRule;
    }
    if (k < outputs - 1) {
        *firstColumn = 2 * k - 2;
        return kInteriorRule;
    }
    if (width % 2 == 1) {
        *firstColumn = width - 5;
        return kLastOddRule;
    }
    *firstColumn = width - 4;
    return kLastEvenRule;
}

// The rule of output column k and the source columns it reads, in line
// order; taps a rule does not use point at a column it does, so every load
// stays inside the image.
static LineRule xWindowColumns(const float* src, int columnMask, int width, std::ptrdiff_t rows, int k,
                               const float* x[6])
{
    int firstColumn = 0;
    const LineRule rule = xWindow(width, k, &firstColumn);
    const int taps = rule == kInteriorRule ? 6 : (rule == kLastOddRule ? 5 : 4);
    for (int t = 0; t < 6; ++t) {
        x[t] = src + ((firstColumn + (t < taps ? t : 0)) & columnMask) * rows;
    }
    return rule;
}

// The columns of interior output column k: the ring slots of the four
// converted before it, 2k-2 .. 2k+1, and for the two it converts, 2k+2 and
// 2k+3, their slots and their place in the image.
static void interiorColumns(const double* image, float* ring, int columnMask, std::ptrdiff_t rows, int k,
                            const float* converted[4], float* fresh[2], const double* source[2])
{
    for (int t = 0; t < 4; ++t) {
        converted[t] = ring + ((2 * k - 2 + t) & columnMask) * rows;
    }
    for (int t = 0; t < 2; ++t) {
        fresh[t] = ring + ((2 * k + 2 + t) & columnMask) * rows;
        source[t] = image + (2 * k + 2 + t) * rows;
    }
}
#endif

}  // namespace mapmex

// The fast paths: the vector section at the end of this file, compiled once
// per vector target of this build.
#define MAPMEX_VEC_SELF "pyrHalve.cpp"
#include "vec_passes_begin.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

namespace mapmex {

// ---- Kernels, on a chosen path or the best this CPU runs -----------------------
// One table per kernel: the plain function, then each vector target's.

// Whole-block forms of the plain column steps, with the vector ones' arguments.
static void xPassColumnWholePlain(const float* src, int columnMask, float* out, int width, int height, int k)
{
    xPassColumnPlain(src, columnMask, out, width, height, k, 0, height);
}

static void convertAndXPassInteriorWholePlain(const double* image, float* ring, int columnMask, float* out, int width,
                                              int height, int k)
{
    convertAndXPassInteriorPlain(image, ring, columnMask, out, width, height, k, 0);
}

// The plain path stores nothing around the caches, so it has nothing to order.
static void finishStreamingPlain() {}

void double2floatOnPath(SimdPath path, const double* src, float* dst, int count)
{
    using Narrow = void (*)(const double*, float*, int);
    static constexpr Narrow kNarrow[kSimdPathCount] = MAPMEX_VEC_TABLE(double2floatPlain, double2floatVector);
    functionForPath(kNarrow, path)(src, dst, count);
}

void float2doubleOnPath(SimdPath path, const float* src, double* dst, int count)
{
    using Widen = void (*)(const float*, double*, int);
    static constexpr Widen kWiden[kSimdPathCount] = MAPMEX_VEC_TABLE(float2doublePlain, float2doubleVector);
    functionForPath(kWiden, path)(src, dst, count);
}

// Widening into a large result, around the caches on the vector paths that
// have streaming stores; the values are those of float2doubleOnPath.
static void float2doubleStreamOnPath(SimdPath path, const float* src, double* dst, int count)
{
    using Widen = void (*)(const float*, double*, int);
    static constexpr Widen kWiden[kSimdPathCount] = MAPMEX_VEC_TABLE(float2doublePlain, float2doubleStreamVector);
    functionForPath(kWiden, path)(src, dst, count);
}

// Streamed stores are ordered with later ones only after a fence.
static void finishStreaming(SimdPath path)
{
    using Finish = void (*)();
    static constexpr Finish kFinish[kSimdPathCount] = MAPMEX_VEC_TABLE(finishStreamingPlain, finishStreamingVector);
    functionForPath(kFinish, path)();
}

// Output column k of the x pass on a path, into `out`.
static void xPassColumnOnPath(SimdPath path, const float* src, int columnMask, float* out, int width, int height,
                              int k)
{
    using Column = void (*)(const float*, int, float*, int, int, int);
    static constexpr Column kColumn[kSimdPathCount] = MAPMEX_VEC_TABLE(xPassColumnWholePlain, xPassColumnVector);
    functionForPath(kColumn, path)(src, columnMask, out, width, height, k);
}

// Source columns 2k+2 and 2k+3 narrowed into the ring, then interior output
// column k of the x pass (1 <= k < width/2 - 1), which is the first to read
// them. The vector paths do both in one loop and fetch the next step's new
// columns, those of them inside the image, ahead.
static void convertAndXPassInteriorOnPath(SimdPath path, const double* image, float* ring, int columnMask,
                                          float* out, int width, int height, int k)
{
    using Interior = void (*)(const double*, float*, int, float*, int, int, int);
    static constexpr Interior kInterior[kSimdPathCount] =
        MAPMEX_VEC_TABLE(convertAndXPassInteriorWholePlain, convertAndXPassInteriorVector);
    functionForPath(kInterior, path)(image, ring, columnMask, out, width, height, k);
}

// One output column at a time, running down the rows, so every access has
// stride 1. Widths 2 and 3 give a single output column.
void lowPass6xDecXOnPath(SimdPath path, const float* src, float* dst, int width, int height)
{
    if (height <= 0) {
        return;
    }
    const int wholeImage = -1;
    for (int k = 0; k < width / 2; ++k) {
        xPassColumnOnPath(path, src, wholeImage, dst + static_cast<std::ptrdiff_t>(k) * height, width, height, k);
    }
}

void lowPass6yDecYOnPath(SimdPath path, const float* src, float* dst, int width, int height)
{
    using Pass = void (*)(const float*, float*, int, int);
    static constexpr Pass kPass[kSimdPathCount] = MAPMEX_VEC_TABLE(lowPass6yDecYPlain, lowPass6yDecYVector);
    functionForPath(kPass, path)(src, dst, width, height);
}

// All the steps of the filtered image in one sweep over the output
// columns: output column k reads source columns 2k-2 .. 2k+3 at most, so
// those are converted just before it, and its x pass, y pass and widening
// follow at once. The scratch blocks serve as small working areas that stay
// in cache: `full` as a ring of eight converted columns (any six consecutive
// columns have distinct slots), `mid` and `half` as one column each. No
// result depends on the order in which outputs are computed, so the result
// is that of the separate passes over whole blocks. M, N >= 4; the blocks
// have the sizes of those passes. Each step is charged its source columns'
// elements before it runs; the sweep ends there when the check says stop.
bool halveImageUnlessStopped(SimdPath path, const double* image, float* full, float* mid, float* half,
                             double* result, int M, int N, StopRequested stop)
{
    StopCheck check{stop, 0, false};
    const int hM = M / 2;
    const int hN = N / 2;
    const std::ptrdiff_t rows = M;
    const int ringColumns = kSweepRingColumns;
    static_assert(kSweepRingColumns >= 6 && (kSweepRingColumns & (kSweepRingColumns - 1)) == 0,
                  "six consecutive columns need distinct slots, found by a mask");
    const int columnMask = N >= ringColumns ? ringColumns - 1 : -1;
    // A result larger than the caches of one core is written around them.
    const bool streamResult = static_cast<uint64_t>(hM) * static_cast<uint64_t>(hN) * sizeof(double) >
                              kStreamedResultBytes;
    int converted = 0;  // source columns already in `full`
    for (int k = 0; k < hN; ++k) {
        const int needed = k == hN - 1 ? N : 2 * k + 4;
        if (stopNow(&check, static_cast<std::int64_t>(needed - converted) * M)) {
            break;
        }
        if (k >= 1 && k < hN - 1) {
            // Interior: the previous step converted up to 2k+2.
            convertAndXPassInteriorOnPath(path, image, full, columnMask, mid, N, M, k);
            converted = needed;
        } else {
            for (; converted < needed; ++converted) {
                double2floatOnPath(path, image + converted * rows, full + (converted & columnMask) * rows, M);
            }
            xPassColumnOnPath(path, full, columnMask, mid, N, M, k);
        }
        lowPass6yDecYOnPath(path, mid, half, 1, M);
        if (streamResult) {
            float2doubleStreamOnPath(path, half, result + static_cast<std::ptrdiff_t>(k) * hM, hM);
        } else {
            float2doubleOnPath(path, half, result + static_cast<std::ptrdiff_t>(k) * hM, hM);
        }
    }
    if (streamResult) {
        finishStreaming(path);
    }
    return !check.stopped;
}

void halveImageOnPath(SimdPath path, const double* image, float* full, float* mid, float* half, double* result,
                      int M, int N)
{
    halveImageUnlessStopped(path, image, full, mid, half, result, M, N, nullptr);
}

void double2float(const double* src, float* dst, int count)
{
    double2floatOnPath(bestSimdPath(), src, dst, count);
}

void float2double(const float* src, double* dst, int count)
{
    float2doubleOnPath(bestSimdPath(), src, dst, count);
}

void lowPass6xDecX(const float* src, float* dst, int width, int height)
{
    lowPass6xDecXOnPath(bestSimdPath(), src, dst, width, height);
}

void lowPass6yDecY(const float* src, float* dst, int width, int height)
{
    lowPass6yDecYOnPath(bestSimdPath(), src, dst, width, height);
}

// ---- Gateway ---------------------------------------------------------------

// Images with 10 or fewer rows or columns are copied unchanged.
static constexpr int kSmallestFilteredSide = 11;

}  // namespace mapmex

using namespace mapmex;

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    static const char kName[] = "pyrHalve";
    if (!checkOutputCount(nlhs, 1, kName, "B") || !checkInputCount(nrhs, 1, kName, "B = pyrHalve(A)") ||
        !checkRealDouble(prhs[0], 1, "image", kName) ||
        !checkMatrix(prhs[0], 1, "image", kName, "B(:, :, @) = pyrHalve(A(:, :, @))")) {
        return;
    }
    const mxArray* image = prhs[0];
    // checkRealDouble has bounded both counts by 2147483647.
    const int N = static_cast<int>(mxGetN(image));
    const int M = static_cast<int>(mxGetM(image));
    const double* source = mxGetPr(image);
    const bool filtered = N >= kSmallestFilteredSide && M >= kSmallestFilteredSide;
    const int hM = filtered ? M / 2 : M;
    const int hN = filtered ? N / 2 : N;

    // Every byte count in 64 bits: M*N*sizeof(float) passes 4 GiB below the
    // 2^31 elements a 32-bit index reaches, and a 32-bit size_t would wrap.
    const uint64_t elements = static_cast<uint64_t>(M) * static_cast<uint64_t>(N);
    const uint64_t resultElements = static_cast<uint64_t>(hM) * static_cast<uint64_t>(hN);
    const uint64_t scratchBytes = filtered ? (elements + static_cast<uint64_t>(M) * static_cast<uint64_t>(hN) +
                                              resultElements) * sizeof(float)
                                           : 0;
    if (!fitsAddressSpace(elements, sizeof(double)) || !fitsAddressSpace(scratchBytes, 1)) {
        refuseCall(kName, "tooLarge",
                   "input 1 (image) is %dx%d; its %llu elements and their working blocks need more bytes than this "
                   "process addresses",
                   M, N, static_cast<unsigned long long>(elements));
        return;
    }
    warnExtraInputs(nrhs, 1, kName, "B = pyrHalve(A)");

    // Near 2^31 elements (16 GiB) a call takes seconds: Ctrl-C stops it
    // within about a second, and the unfinished result is freed.
    if (!filtered) {
        plhs[0] = newResult(M, N);
        StopCheck check{mapmexInterruptRequested, 0, false};
        if (!copyUnlessStopped(source, mxGetPr(plhs[0]), static_cast<std::int64_t>(elements), &check)) {
            mxDestroyArray(plhs[0]);
            plhs[0] = nullptr;
            refuseCall(kName, "interrupted", "stopped by Ctrl-C before the %dx%d copy was complete; no result", M, N);
        }
        return;
    }

    const std::size_t fullBytes = static_cast<std::size_t>(elements * sizeof(float));
    const std::size_t midBytes = static_cast<std::size_t>(static_cast<uint64_t>(M) * static_cast<uint64_t>(hN) *
                                                          sizeof(float));
    const std::size_t halfBytes = static_cast<std::size_t>(resultElements * sizeof(float));
    // The scratch blocks are taken before the result: with the result taken
    // first, Octave 7.3 and 11.3 took about 4 MiB of fresh pages at every
    // call for a 2048x2048 image (1,100 page faults against 200, 10-11 ms
    // against 5.5).
    float* full = static_cast<float*>(mxMalloc(fullBytes));
    float* mid = static_cast<float*>(mxMalloc(midBytes));
    float* half = static_cast<float*>(mxMalloc(halfBytes));
    plhs[0] = newResult(hM, hN);

    // Convert, x pass, y pass, widen: in one sweep.
    const bool complete = halveImageUnlessStopped(bestSimdPath(), source, full, mid, half, mxGetPr(plhs[0]), M, N,
                                                  mapmexInterruptRequested);

    mxFree(full);
    mxFree(mid);
    mxFree(half);
    if (!complete) {
        mxDestroyArray(plhs[0]);
        plhs[0] = nullptr;
        refuseCall(kName, "interrupted", "stopped by Ctrl-C before the %dx%d result was complete; no result", hM, hN);
    }
}
#else  // MAPMEX_VEC_TARGET

// ---- Fast paths: read once per vector target, in its namespace ---------------
// Many outputs at once, one per lane: every lane forms its pairs in single
// precision and its weighted sum in double in exactly the order of the rule
// functions of the plain path, so each result has the plain path's bits.
// A vector of floats holds Lanes samples, and its Lanes terms are summed in
// one vector of doubles. Lanes past the end of a partial vector read as zero
// and are not stored.

#include "vec_pass_begin.h"

static inline VecD weighted(double weight, VecD term)
{
    return mul(set1(weight), term);
}

static inline VecF firstLanes(VecF x0, VecF x1, VecF x2, VecF x3)
{
    const VecD pair10 = toDouble(addF(x0, x1));
    const VecD sum = add(add(weighted(10.0, pair10), weighted(5.0, toDouble(x2))), toDouble(x3));
    return toFloat(div(sum, set1(26.0)));
}

static inline VecF interiorLanes(VecF a, VecF b, VecF c, VecF d, VecF e, VecF f)
{
    const VecD pair5 = toDouble(addF(b, e));
    const VecD pair10 = toDouble(addF(c, d));
    const VecD pair1 = toDouble(addF(a, f));
    const VecD sum = add(add(weighted(5.0, pair5), weighted(10.0, pair10)), pair1);
    return toFloat(mul(sum, set1(1.0 / 32.0)));
}

static inline VecF lastOddLanes(VecF a, VecF b, VecF c, VecF d, VecF e)
{
    const VecD pair5 = toDouble(addF(b, e));
    const VecD pair10 = toDouble(addF(c, d));
    const VecD sum = add(add(weighted(5.0, pair5), weighted(10.0, pair10)), toDouble(a));
    return toFloat(div(sum, set1(31.0)));
}

static inline VecF lastEvenLanes(VecF a, VecF b, VecF c, VecF d)
{
    const VecD pair10 = toDouble(addF(c, d));
    const VecD sum = add(add(toDouble(a), weighted(5.0, toDouble(b))), weighted(10.0, pair10));
    return toFloat(div(sum, set1(26.0)));
}

// The rule's outputs for Lanes lines; x[0 ..] are its samples in line order
// (those past the rule's taps unused).
template <LineRule kRule>
static inline VecF ruleLanes(const VecF x[6])
{
    if constexpr (kRule == kFirstRule) {
        return firstLanes(x[0], x[1], x[2], x[3]);
    } else if constexpr (kRule == kInteriorRule) {
        return interiorLanes(x[0], x[1], x[2], x[3], x[4], x[5]);
    } else if constexpr (kRule == kLastOddRule) {
        return lastOddLanes(x[0], x[1], x[2], x[3], x[4]);
    } else {
        return lastEvenLanes(x[0], x[1], x[2], x[3]);
    }
}

// Rows handled per step of the column loops: at least one cache line of
// doubles, so that the interior step fetches each line ahead once.
constexpr int kRowStep = Lanes >= 8 ? Lanes : 8;

static void double2floatVector(const double* src, float* dst, int count)
{
    int i = 0;
    for (; i + 2 * Lanes <= count; i += 2 * Lanes) {
        storeF2(dst + i, toFloat(load(src + i)), toFloat(load(src + i + Lanes)));
    }
    for (; i < count; i += Lanes) {
        storeNF(dst + i, toFloat(loadN(src + i, count - i)), count - i);
    }
}

static void float2doubleVector(const float* src, double* dst, int count)
{
    int i = 0;
    for (; i + 2 * Lanes <= count; i += 2 * Lanes) {
        store(dst + i, toDouble(loadF(src + i)));
        store(dst + i + Lanes, toDouble(loadF(src + i + Lanes)));
    }
    for (; i < count; i += Lanes) {
        storeN(dst + i, toDouble(loadNF(src + i, count - i)), count - i);
    }
}

// The same widening with stores that bypass the caches, for a result too
// large to stay in them: the lines are not read before they are written. The
// doubles before the first aligned one, and a partial vector at the end, take
// ordinary stores. A target without streaming stores stores normally.
static void float2doubleStreamVector(const float* src, double* dst, int count)
{
    if constexpr (!kHasStreamingStores) {
        float2doubleVector(src, dst, count);
    } else {
        int i = 0;
        while (i < count && reinterpret_cast<std::uintptr_t>(dst + i) % kStreamAlignment != 0) {
            ++i;
        }
        if (i > 0) {
            storeN(dst, toDouble(loadNF(src, i)), i);
        }
        for (; count - i >= Lanes; i += Lanes) {
            stream(dst + i, toDouble(loadF(src + i)));
        }
        if (i < count) {
            storeN(dst + i, toDouble(loadNF(src + i, count - i)), count - i);
        }
    }
}

static void finishStreamingVector()
{
    streamFence();
}

// Rows of one output column of the x pass, kRowStep at a time, then a vector
// at a time, the last one partial.
template <LineRule kRule>
static void xPassRows(const float* const x[6], float* out, int height)
{
    int r = 0;
    for (; r + kRowStep <= height; r += kRowStep) {
        for (int v = 0; v < kRowStep; v += Lanes) {
            const VecF samples[6] = {loadF(x[0] + r + v), loadF(x[1] + r + v), loadF(x[2] + r + v),
                                     loadF(x[3] + r + v), loadF(x[4] + r + v), loadF(x[5] + r + v)};
            storeF(out + r + v, ruleLanes<kRule>(samples));
        }
    }
    for (; r < height; r += Lanes) {
        const std::ptrdiff_t n = height - r;
        const VecF samples[6] = {loadNF(x[0] + r, n), loadNF(x[1] + r, n), loadNF(x[2] + r, n),
                                 loadNF(x[3] + r, n), loadNF(x[4] + r, n), loadNF(x[5] + r, n)};
        storeNF(out + r, ruleLanes<kRule>(samples), n);
    }
}

// Output column k of the x pass; widths 2 and 3 take the plain path.
static void xPassColumnVector(const float* src, int columnMask, float* out, int width, int height, int k)
{
    if (width < 4) {
        xPassColumnPlain(src, columnMask, out, width, height, k, 0, height);
        return;
    }
    const float* x[6];
    switch (xWindowColumns(src, columnMask, width, height, k, x)) {
    case kFirstRule: xPassRows<kFirstRule>(x, out, height); break;
    case kInteriorRule: xPassRows<kInteriorRule>(x, out, height); break;
    case kLastOddRule: xPassRows<kLastOddRule>(x, out, height); break;
    default: xPassRows<kLastEvenRule>(x, out, height); break;
    }
}

// Rows [r, r + count) of the interior step, count <= Lanes: source columns
// 2k+2 and 2k+3 narrowed, stored into their ring slots and used at once.
static inline void convertAndInteriorLanes(const float* const x[4], float* const fresh[2],
                                           const double* const source[2], float* out, int r, std::ptrdiff_t count)
{
    const bool whole = count >= Lanes;
    const VecF e = toFloat(whole ? load(source[0] + r) : loadN(source[0] + r, count));
    const VecF f = toFloat(whole ? load(source[1] + r) : loadN(source[1] + r, count));
    if (whole) {
        storeF(fresh[0] + r, e);
        storeF(fresh[1] + r, f);
        storeF(out + r, interiorLanes(loadF(x[0] + r), loadF(x[1] + r), loadF(x[2] + r), loadF(x[3] + r), e, f));
    } else {
        storeNF(fresh[0] + r, e, count);
        storeNF(fresh[1] + r, f, count);
        storeNF(out + r,
                interiorLanes(loadNF(x[0] + r, count), loadNF(x[1] + r, count), loadNF(x[2] + r, count),
                              loadNF(x[3] + r, count), e, f),
                count);
    }
}

// Interior output column k of the x pass together with the narrowing of
// source columns 2k+2 and 2k+3, the two it is the first to read. The same
// rows of the next step's new columns (those of them inside the image) are
// fetched into the cache meanwhile, a line per step, so that reading the
// image overlaps the arithmetic.
static void convertAndXPassInteriorVector(const double* image, float* ring, int columnMask, float* out, int width,
                                          int height, int k)
{
    const std::ptrdiff_t rows = height;
    const double* ahead4 = image + (2 * k + 4 < width ? 2 * k + 4 : 2 * k + 2) * rows;
    const double* ahead5 = image + (2 * k + 5 < width ? 2 * k + 5 : 2 * k + 3) * rows;
    const float* x[4];
    float* fresh[2];
    const double* source[2];
    interiorColumns(image, ring, columnMask, rows, k, x, fresh, source);
    int r = 0;
    for (; r + kRowStep <= height; r += kRowStep) {
        __builtin_prefetch(ahead4 + r, 0, 1);  // for reading, into the outer caches
        __builtin_prefetch(ahead5 + r, 0, 1);
        for (int v = 0; v < kRowStep; v += Lanes) {
            convertAndInteriorLanes(x, fresh, source, out, r + v, Lanes);
        }
    }
    for (; r < height; r += Lanes) {
        convertAndInteriorLanes(x, fresh, source, out, r, height - r);
    }
}

// Each column: the first output and the last few by the plain line rule, the
// interior ones Lanes at a time from the even and odd samples of their
// windows.
static void lowPass6yDecYVector(const float* src, float* dst, int width, int height)
{
    const int outputs = height / 2;
    for (int c = 0; c < width; ++c) {
        const float* x = src + static_cast<std::ptrdiff_t>(c) * height;
        float* y = dst + static_cast<std::ptrdiff_t>(c) * outputs;
        if (height < 6) {
            yPassLinePlain(x, y, height, 0, outputs);
            continue;
        }
        yPassLinePlain(x, y, height, 0, 1);
        // Interior outputs k .. k+Lanes-1 read x[2k-2 .. 2k+2*Lanes+1]: all
        // inside the line while k + Lanes - 1 <= outputs - 2.
        int k = 1;
        for (; k + Lanes - 1 <= outputs - 2; k += Lanes) {
            VecF a, b, c2, d, e, f;
            loadEvenOddF(x + 2 * k - 2, &a, &b);
            loadEvenOddF(x + 2 * k, &c2, &d);
            loadEvenOddF(x + 2 * k + 2, &e, &f);
            storeF(y + k, interiorLanes(a, b, c2, d, e, f));
        }
        yPassLinePlain(x, y, height, k, outputs);
    }
}

#include "vec_pass_end.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

#endif  // MAPMEX_VEC_TARGET
