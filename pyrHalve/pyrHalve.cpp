// pyrHalve: the next level of an image pyramid. The image is low-pass
// filtered with the six-tap binomial kernel 1 5 10 10 5 1 and halved in both
// directions, through single-precision working buffers; an image with fewer
// than 11 rows or columns is returned as an exact copy.
#include "mapmex.h"
#include "simd.h"
#include "pyrHalve_kernels.h"

#include <cstdint>
#include <cstring>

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

// ---- Fast paths ----------------------------------------------------------------
// Many outputs at once, one per lane: every lane forms its pairs in single
// precision and its weighted sum in double in exactly the order of the rule
// functions above, so each result has the bits of the plain path.

#if defined(MAPMEX_X86_SIMD)

// The two shapes the rules take: ((w0*t0) + (w1*t1)) + t2, and, for the
// last output of an even line, (t0 + (w1*t1)) + (w2*t2).
#define MAPMEX_SUM_AB(SET1, MUL, ADD, t0, w0, t1, w1, t2) ADD(ADD(MUL(SET1(w0), t0), MUL(SET1(w1), t1)), t2)
#define MAPMEX_SUM_EVEN(SET1, MUL, ADD, t0, t1, w1, t2, w2) ADD(ADD(t0, MUL(SET1(w1), t1)), MUL(SET1(w2), t2))

// ---- AVX2: 8 floats, as two vectors of 4 doubles

MAPMEX_TARGET_AVX2 static inline __m256d lowHalfAvx2(__m256 v)
{
    return _mm256_cvtps_pd(_mm256_castps256_ps128(v));
}

MAPMEX_TARGET_AVX2 static inline __m256d highHalfAvx2(__m256 v)
{
    return _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
}

MAPMEX_TARGET_AVX2 static inline __m256 joinAvx2(__m256d low, __m256d high)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(low)), _mm256_cvtpd_ps(high), 1);
}

enum LineRule { kFirstRule, kInteriorRule, kLastOddRule, kLastEvenRule };

// The outputs for 8 lines at once; x0..x5 are the rule's samples in line order
// (x4, x5 unused where the rule has fewer).
MAPMEX_TARGET_AVX2 static inline __m256 ruleAvx2(LineRule rule, __m256 x0, __m256 x1, __m256 x2, __m256 x3,
                                                 __m256 x4, __m256 x5)
{
    __m256d low;
    __m256d high;
    switch (rule) {
    case kFirstRule: {
        const __m256 pair10 = _mm256_add_ps(x0, x1);
        low = MAPMEX_SUM_AB(_mm256_set1_pd, _mm256_mul_pd, _mm256_add_pd, lowHalfAvx2(pair10), 10.0,
                            lowHalfAvx2(x2), 5.0, lowHalfAvx2(x3));
        high = MAPMEX_SUM_AB(_mm256_set1_pd, _mm256_mul_pd, _mm256_add_pd, highHalfAvx2(pair10), 10.0,
                             highHalfAvx2(x2), 5.0, highHalfAvx2(x3));
        low = _mm256_div_pd(low, _mm256_set1_pd(26.0));
        high = _mm256_div_pd(high, _mm256_set1_pd(26.0));
        break;
    }
    case kInteriorRule: {
        const __m256 pair5 = _mm256_add_ps(x1, x4);
        const __m256 pair10 = _mm256_add_ps(x2, x3);
        const __m256 pair1 = _mm256_add_ps(x0, x5);
        low = MAPMEX_SUM_AB(_mm256_set1_pd, _mm256_mul_pd, _mm256_add_pd, lowHalfAvx2(pair5), 5.0,
                            lowHalfAvx2(pair10), 10.0, lowHalfAvx2(pair1));
        high = MAPMEX_SUM_AB(_mm256_set1_pd, _mm256_mul_pd, _mm256_add_pd, highHalfAvx2(pair5), 5.0,
                             highHalfAvx2(pair10), 10.0, highHalfAvx2(pair1));
        low = _mm256_mul_pd(low, _mm256_set1_pd(1.0 / 32.0));
        high = _mm256_mul_pd(high, _mm256_set1_pd(1.0 / 32.0));
        break;
    }
    case kLastOddRule: {
        const __m256 pair5 = _mm256_add_ps(x1, x4);
        const __m256 pair10 = _mm256_add_ps(x2, x3);
        low = MAPMEX_SUM_AB(_mm256_set1_pd, _mm256_mul_pd, _mm256_add_pd, lowHalfAvx2(pair5), 5.0,
                            lowHalfAvx2(pair10), 10.0, lowHalfAvx2(x0));
        high = MAPMEX_SUM_AB(_mm256_set1_pd, _mm256_mul_pd, _mm256_add_pd, highHalfAvx2(pair5), 5.0,
                             highHalfAvx2(pair10), 10.0, highHalfAvx2(x0));
        low = _mm256_div_pd(low, _mm256_set1_pd(31.0));
        high = _mm256_div_pd(high, _mm256_set1_pd(31.0));
        break;
    }
    default: {
        const __m256 pair10 = _mm256_add_ps(x2, x3);
        low = MAPMEX_SUM_EVEN(_mm256_set1_pd, _mm256_mul_pd, _mm256_add_pd, lowHalfAvx2(x0), lowHalfAvx2(x1), 5.0,
                              lowHalfAvx2(pair10), 10.0);
        high = MAPMEX_SUM_EVEN(_mm256_set1_pd, _mm256_mul_pd, _mm256_add_pd, highHalfAvx2(x0), highHalfAvx2(x1),
                               5.0, highHalfAvx2(pair10), 10.0);
        low = _mm256_div_pd(low, _mm256_set1_pd(26.0));
        high = _mm256_div_pd(high, _mm256_set1_pd(26.0));
        break;
    }
    }
    return joinAvx2(low, high);
}

// src[0 .. 7] rounded to single precision.
MAPMEX_TARGET_AVX2 static inline __m256 narrowAvx2(const double* src)
{
    const __m128 low = _mm256_cvtpd_ps(_mm256_loadu_pd(src));
    const __m128 high = _mm256_cvtpd_ps(_mm256_loadu_pd(src + 4));
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

MAPMEX_TARGET_AVX2 static void double2floatAvx2(const double* src, float* dst, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        _mm256_storeu_ps(dst + i, narrowAvx2(src + i));
    }
    double2floatPlain(src + i, dst + i, count - i);
}

MAPMEX_TARGET_AVX2 static void float2doubleAvx2(const float* src, double* dst, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 v = _mm256_loadu_ps(src + i);
        _mm256_storeu_pd(dst + i, lowHalfAvx2(v));
        _mm256_storeu_pd(dst + i + 4, highHalfAvx2(v));
    }
    float2doublePlain(src + i, dst + i, count - i);
}

// The same widening with stores that bypass the caches, for a result too
// large to stay in them: the lines are not read before they are written.
// The first doubles up to a 32-byte boundary take ordinary stores.
MAPMEX_TARGET_AVX2 static void float2doubleStreamAvx2(const float* src, double* dst, int count)
{
    int i = 0;
    for (; i < count && reinterpret_cast<std::uintptr_t>(dst + i) % 32 != 0; ++i) {
        dst[i] = static_cast<double>(src[i]);
    }
    for (; count - i >= 8; i += 8) {
        const __m256 v = _mm256_loadu_ps(src + i);
        _mm256_stream_pd(dst + i, lowHalfAvx2(v));
        _mm256_stream_pd(dst + i + 4, highHalfAvx2(v));
    }
    float2doublePlain(src + i, dst + i, count - i);
}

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

// Output column k of the x pass, 8 rows at a time; width >= 4.
MAPMEX_TARGET_AVX2 static void xPassColumnAvx2(const float* src, int columnMask, float* out, int width,
                                                std::ptrdiff_t rows, int k)
{
    const float* x[6];
    const LineRule rule = xWindowColumns(src, columnMask, width, rows, k, x);
    const int height = static_cast<int>(rows);
    int r = 0;
    for (; r + 8 <= height; r += 8) {
        const __m256 y = ruleAvx2(rule, _mm256_loadu_ps(x[0] + r), _mm256_loadu_ps(x[1] + r),
                                  _mm256_loadu_ps(x[2] + r), _mm256_loadu_ps(x[3] + r), _mm256_loadu_ps(x[4] + r),
                                  _mm256_loadu_ps(x[5] + r));
        _mm256_storeu_ps(out + r, y);
    }
    xPassColumnPlain(src, columnMask, out, width, rows, k, r, height);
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

// Interior output column k of the x pass, 8 rows at a time, together with
// the narrowing of source columns 2k+2 and 2k+3, the two it is the first to
// read: they are loaded from the image, stored into their ring slots and used
// at once. The same rows of the next step's new columns are fetched into the
// cache meanwhile, so that reading the image overlaps the arithmetic.
MAPMEX_TARGET_AVX2 static void convertAndXPassInteriorAvx2(const double* image, float* ring, int columnMask,
                                                           float* out, int width, std::ptrdiff_t rows, int k,
                                                           const double* ahead4, const double* ahead5)
{
    const float* x[4];
    float* fresh[2];
    const double* source[2];
    interiorColumns(image, ring, columnMask, rows, k, x, fresh, source);
    const int height = static_cast<int>(rows);
    int r = 0;
    for (; r + 8 <= height; r += 8) {
        _mm_prefetch(reinterpret_cast<const char*>(ahead4 + r), _MM_HINT_T2);
        _mm_prefetch(reinterpret_cast<const char*>(ahead5 + r), _MM_HINT_T2);
        const __m256 e = narrowAvx2(source[0] + r);
        const __m256 f = narrowAvx2(source[1] + r);
        _mm256_storeu_ps(fresh[0] + r, e);
        _mm256_storeu_ps(fresh[1] + r, f);
        _mm256_storeu_ps(out + r, ruleAvx2(kInteriorRule, _mm256_loadu_ps(x[0] + r), _mm256_loadu_ps(x[1] + r),
                                           _mm256_loadu_ps(x[2] + r), _mm256_loadu_ps(x[3] + r), e, f));
    }
    convertAndXPassInteriorPlain(image, ring, columnMask, out, width, rows, k, r);
}

// Even and odd samples of x[0 .. 15]: the lanes hold x[2j] and x[2j + 1].
MAPMEX_TARGET_AVX2 static inline void deinterleaveAvx2(const float* x, __m256* even, __m256* odd)
{
    const __m256 low = _mm256_loadu_ps(x);
    const __m256 high = _mm256_loadu_ps(x + 8);
    const __m256 e = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 o = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    *even = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(e), _MM_SHUFFLE(3, 1, 2, 0)));
    *odd = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(o), _MM_SHUFFLE(3, 1, 2, 0)));
}

MAPMEX_TARGET_AVX2 static void lowPass6yDecYAvx2(const float* src, float* dst, int width, int height)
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
        // Interior outputs k .. k+7 read x[2k-2 .. 2k+17]: all inside the
        // line while k + 7 <= outputs - 2.
        int k = 1;
        for (; k + 7 <= outputs - 2; k += 8) {
            __m256 a, b, c2, d, e, f;
            deinterleaveAvx2(x + 2 * k - 2, &a, &b);
            deinterleaveAvx2(x + 2 * k, &c2, &d);
            deinterleaveAvx2(x + 2 * k + 2, &e, &f);
            _mm256_storeu_ps(y + k, ruleAvx2(kInteriorRule, a, b, c2, d, e, f));
        }
        yPassLinePlain(x, y, height, k, outputs);
    }
}

// ---- AVX-512: 8 floats, as one vector of 8 doubles
// The zero-masked conversions are the same instructions as the plain ones;
// they keep GCC 12 from warning about the undefined pass-through operand.

MAPMEX_TARGET_AVX512 static inline __m512d widenAvx512(__m256 v)
{
    return _mm512_maskz_cvtps_pd(0xFF, v);
}

MAPMEX_TARGET_AVX512 static inline __m256 narrowAvx512(__m512d v)
{
    return _mm512_maskz_cvtpd_ps(0xFF, v);
}

MAPMEX_TARGET_AVX512 static inline __m256 ruleAvx512(LineRule rule, __m256 x0, __m256 x1, __m256 x2, __m256 x3,
                                                     __m256 x4, __m256 x5)
{
    __m512d sum;
    switch (rule) {
    case kFirstRule: {
        const __m256 pair10 = _mm256_add_ps(x0, x1);
        sum = MAPMEX_SUM_AB(_mm512_set1_pd, _mm512_mul_pd, _mm512_add_pd, widenAvx512(pair10), 10.0,
                            widenAvx512(x2), 5.0, widenAvx512(x3));
        sum = _mm512_div_pd(sum, _mm512_set1_pd(26.0));
        break;
    }
    case kInteriorRule: {
        const __m256 pair5 = _mm256_add_ps(x1, x4);
        const __m256 pair10 = _mm256_add_ps(x2, x3);
        const __m256 pair1 = _mm256_add_ps(x0, x5);
        sum = MAPMEX_SUM_AB(_mm512_set1_pd, _mm512_mul_pd, _mm512_add_pd, widenAvx512(pair5), 5.0,
                            widenAvx512(pair10), 10.0, widenAvx512(pair1));
        sum = _mm512_mul_pd(sum, _mm512_set1_pd(1.0 / 32.0));
        break;
    }
    case kLastOddRule: {
        const __m256 pair5 = _mm256_add_ps(x1, x4);
        const __m256 pair10 = _mm256_add_ps(x2, x3);
        sum = MAPMEX_SUM_AB(_mm512_set1_pd, _mm512_mul_pd, _mm512_add_pd, widenAvx512(pair5), 5.0,
                            widenAvx512(pair10), 10.0, widenAvx512(x0));
        sum = _mm512_div_pd(sum, _mm512_set1_pd(31.0));
        break;
    }
    default: {
        const __m256 pair10 = _mm256_add_ps(x2, x3);
        sum = MAPMEX_SUM_EVEN(_mm512_set1_pd, _mm512_mul_pd, _mm512_add_pd, widenAvx512(x0), widenAvx512(x1), 5.0,
                              widenAvx512(pair10), 10.0);
        sum = _mm512_div_pd(sum, _mm512_set1_pd(26.0));
        break;
    }
    }
    return narrowAvx512(sum);
}

MAPMEX_TARGET_AVX512 static void double2floatAvx512(const double* src, float* dst, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        _mm256_storeu_ps(dst + i, narrowAvx512(_mm512_loadu_pd(src + i)));
        _mm256_storeu_ps(dst + i + 8, narrowAvx512(_mm512_loadu_pd(src + i + 8)));
    }
    double2floatPlain(src + i, dst + i, count - i);
}

MAPMEX_TARGET_AVX512 static void float2doubleAvx512(const float* src, double* dst, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        _mm512_storeu_pd(dst + i, widenAvx512(_mm256_loadu_ps(src + i)));
        _mm512_storeu_pd(dst + i + 8, widenAvx512(_mm256_loadu_ps(src + i + 8)));
    }
    float2doublePlain(src + i, dst + i, count - i);
}

MAPMEX_TARGET_AVX512 static void float2doubleStreamAvx512(const float* src, double* dst, int count)
{
    int i = 0;
    for (; i < count && reinterpret_cast<std::uintptr_t>(dst + i) % 64 != 0; ++i) {
        dst[i] = static_cast<double>(src[i]);
    }
    for (; count - i >= 8; i += 8) {
        _mm512_stream_pd(dst + i, widenAvx512(_mm256_loadu_ps(src + i)));
    }
    float2doublePlain(src + i, dst + i, count - i);
}

// Output column k of the x pass, 8 rows at a time; width >= 4.
MAPMEX_TARGET_AVX512 static void xPassColumnAvx512(const float* src, int columnMask, float* out, int width,
                                                   std::ptrdiff_t rows, int k)
{
    const float* x[6];
    const LineRule rule = xWindowColumns(src, columnMask, width, rows, k, x);
    const int height = static_cast<int>(rows);
    int r = 0;
    for (; r + 8 <= height; r += 8) {
        const __m256 y = ruleAvx512(rule, _mm256_loadu_ps(x[0] + r), _mm256_loadu_ps(x[1] + r),
                                    _mm256_loadu_ps(x[2] + r), _mm256_loadu_ps(x[3] + r), _mm256_loadu_ps(x[4] + r),
                                    _mm256_loadu_ps(x[5] + r));
        _mm256_storeu_ps(out + r, y);
    }
    xPassColumnPlain(src, columnMask, out, width, rows, k, r, height);
}

MAPMEX_TARGET_AVX512 static void convertAndXPassInteriorAvx512(const double* image, float* ring, int columnMask,
                                                               float* out, int width, std::ptrdiff_t rows, int k,
                                                               const double* ahead4, const double* ahead5)
{
    const float* x[4];
    float* fresh[2];
    const double* source[2];
    interiorColumns(image, ring, columnMask, rows, k, x, fresh, source);
    const int height = static_cast<int>(rows);
    int r = 0;
    for (; r + 8 <= height; r += 8) {
        _mm_prefetch(reinterpret_cast<const char*>(ahead4 + r), _MM_HINT_T2);
        _mm_prefetch(reinterpret_cast<const char*>(ahead5 + r), _MM_HINT_T2);
        const __m256 e = narrowAvx512(_mm512_loadu_pd(source[0] + r));
        const __m256 f = narrowAvx512(_mm512_loadu_pd(source[1] + r));
        _mm256_storeu_ps(fresh[0] + r, e);
        _mm256_storeu_ps(fresh[1] + r, f);
        _mm256_storeu_ps(out + r, ruleAvx512(kInteriorRule, _mm256_loadu_ps(x[0] + r), _mm256_loadu_ps(x[1] + r),
                                             _mm256_loadu_ps(x[2] + r), _mm256_loadu_ps(x[3] + r), e, f));
    }
    convertAndXPassInteriorPlain(image, ring, columnMask, out, width, rows, k, r);
}

MAPMEX_TARGET_AVX512 static void lowPass6yDecYAvx512(const float* src, float* dst, int width, int height)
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
        int k = 1;
        for (; k + 7 <= outputs - 2; k += 8) {
            __m256 a, b, c2, d, e, f;
            deinterleaveAvx2(x + 2 * k - 2, &a, &b);
            deinterleaveAvx2(x + 2 * k, &c2, &d);
            deinterleaveAvx2(x + 2 * k + 2, &e, &f);
            _mm256_storeu_ps(y + k, ruleAvx512(kInteriorRule, a, b, c2, d, e, f));
        }
        yPassLinePlain(x, y, height, k, outputs);
    }
}

#undef MAPMEX_SUM_AB
#undef MAPMEX_SUM_EVEN

#endif  // MAPMEX_X86_SIMD

// ---- Kernels, on a chosen path or the best this CPU runs -----------------------

void double2floatOnPath(SimdPath path, const double* src, float* dst, int count)
{
#if defined(MAPMEX_X86_SIMD)
    if (path == kAvx512Path) {
        double2floatAvx512(src, dst, count);
        return;
    }
    if (path == kAvx2Path) {
        double2floatAvx2(src, dst, count);
        return;
    }
#endif
    (void)path;
    double2floatPlain(src, dst, count);
}

void float2doubleOnPath(SimdPath path, const float* src, double* dst, int count)
{
#if defined(MAPMEX_X86_SIMD)
    if (path == kAvx512Path) {
        float2doubleAvx512(src, dst, count);
        return;
    }
    if (path == kAvx2Path) {
        float2doubleAvx2(src, dst, count);
        return;
    }
#endif
    (void)path;
    float2doublePlain(src, dst, count);
}

// Widening into a large result, around the caches on the vector paths; the
// values are those of float2doubleOnPath.
static void float2doubleStreamOnPath(SimdPath path, const float* src, double* dst, int count)
{
#if defined(MAPMEX_X86_SIMD)
    if (path == kAvx512Path) {
        float2doubleStreamAvx512(src, dst, count);
        return;
    }
    if (path == kAvx2Path) {
        float2doubleStreamAvx2(src, dst, count);
        return;
    }
#endif
    float2doubleOnPath(path, src, dst, count);
}

// Streamed stores are ordered with later ones only after a fence.
static void finishStreaming(SimdPath path)
{
#if defined(MAPMEX_X86_SIMD)
    if (path != kPlainPath) {
        _mm_sfence();
    }
#endif
    (void)path;
}

// Output column k of the x pass on a path, into `out`.
static void xPassColumnOnPath(SimdPath path, const float* src, int columnMask, float* out, int width, int height,
                              int k)
{
#if defined(MAPMEX_X86_SIMD)
    if (width >= 4 && path == kAvx512Path) {
        xPassColumnAvx512(src, columnMask, out, width, height, k);
        return;
    }
    if (width >= 4 && path == kAvx2Path) {
        xPassColumnAvx2(src, columnMask, out, width, height, k);
        return;
    }
#endif
    (void)path;
    xPassColumnPlain(src, columnMask, out, width, height, k, 0, height);
}

// Source columns 2k+2 and 2k+3 narrowed into the ring, then interior output
// column k of the x pass (1 <= k < width/2 - 1), which is the first to read
// them. The vector paths do both in one loop and fetch the next step's new
// columns, those of them inside the image, ahead.
static void convertAndXPassInteriorOnPath(SimdPath path, const double* image, float* ring, int columnMask,
                                          float* out, int width, int height, int k)
{
    const std::ptrdiff_t rows = height;
#if defined(MAPMEX_X86_SIMD)
    if (path != kPlainPath) {
        const double* ahead4 = image + (2 * k + 4 < width ? 2 * k + 4 : 2 * k + 2) * rows;
        const double* ahead5 = image + (2 * k + 5 < width ? 2 * k + 5 : 2 * k + 3) * rows;
        if (path == kAvx512Path) {
            convertAndXPassInteriorAvx512(image, ring, columnMask, out, width, rows, k, ahead4, ahead5);
        } else {
            convertAndXPassInteriorAvx2(image, ring, columnMask, out, width, rows, k, ahead4, ahead5);
        }
        return;
    }
#endif
    (void)path;
    convertAndXPassInteriorPlain(image, ring, columnMask, out, width, rows, k, 0);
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
#if defined(MAPMEX_X86_SIMD)
    if (path == kAvx512Path) {
        lowPass6yDecYAvx512(src, dst, width, height);
        return;
    }
    if (path == kAvx2Path) {
        lowPass6yDecYAvx2(src, dst, width, height);
        return;
    }
#endif
    (void)path;
    lowPass6yDecYPlain(src, dst, width, height);
}

// The whole road of the filtered image in one sweep over the output
// columns: output column k reads source columns 2k-2 .. 2k+3 at most, so
// those are converted just before it, and its x pass, y pass and widening
// follow at once. The scratch blocks serve as small working areas that stay
// in cache: `full` as a ring of eight converted columns (any six consecutive
// columns have distinct slots), `mid` and `half` as one column each. No
// result depends on the order in which outputs are computed, so the result
// is that of the separate passes over whole blocks. M, N >= 4; the blocks
// have the sizes of those passes.
void halveImageOnPath(SimdPath path, const double* image, float* full, float* mid, float* half, double* result,
                      int M, int N)
{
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
        !checkMatrix(prhs[0], 1, "image", kName, "B(:, :, p) = pyrHalve(A(:, :, p))")) {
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

    if (!filtered) {
        plhs[0] = mxCreateDoubleMatrix_700(M, N, mxREAL);
        const std::size_t bytes = static_cast<std::size_t>(elements * sizeof(double));
        if (bytes > 0) {
            std::memcpy(mxGetPr(plhs[0]), source, bytes);
        }
        return;
    }

    const std::size_t fullBytes = static_cast<std::size_t>(elements * sizeof(float));
    const std::size_t midBytes = static_cast<std::size_t>(static_cast<uint64_t>(M) * static_cast<uint64_t>(hN) *
                                                          sizeof(float));
    const std::size_t halfBytes = static_cast<std::size_t>(resultElements * sizeof(float));
    // The result is created before the scratch blocks, so that the blocks are
    // the last memory taken and the first released: the host's allocator can
    // then give their space back without moving anything, and the result's
    // memory is reused from call to call instead of being taken afresh.
    plhs[0] = mxCreateDoubleMatrix_700(hM, hN, mxREAL);
    float* full = static_cast<float*>(mxMalloc(fullBytes));
    float* mid = static_cast<float*>(mxMalloc(midBytes));
    float* half = static_cast<float*>(mxMalloc(halfBytes));

    // Convert, x pass, y pass, widen: in one sweep.
    halveImageOnPath(bestSimdPath(), source, full, mid, half, mxGetPr(plhs[0]), M, N);

    mxFree(full);
    mxFree(mid);
    mxFree(half);
}
