// pyrHalve: the next level of an image pyramid. The image is low-pass
// filtered with the six-tap binomial kernel 1 5 10 10 5 1 and halved in both
// directions, through single-precision working buffers; an image with fewer
// than 11 rows or columns is returned as an exact copy.
#include "mapmex.h"

#include <cstring>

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

// ---- Kernels ---------------------------------------------------------------

void double2float(const double* src, float* dst, int count)
{
    for (int i = 0; i < count; ++i) {
        dst[i] = static_cast<float>(src[i]);
    }
}

void float2double(const float* src, double* dst, int count)
{
    for (int i = 0; i < count; ++i) {
        dst[i] = static_cast<double>(src[i]);
    }
}

// Filters every row and keeps one output per pair of columns. One output
// column at a time, running down the rows, so every access has stride 1.
void lowPass6xDecX(const float* src, float* dst, int width, int height)
{
    if (height <= 0) {
        return;
    }
    const std::ptrdiff_t rows = height;
    const int outputs = width / 2;
    auto column = [&](int j) { return src + j * rows; };

    if (width == 2 || width == 3) {
        const float* x0 = column(0);
        const float* x1 = column(1);
        if (width == 2) {
            for (int r = 0; r < height; ++r) {
                dst[r] = twoSampleOutput(x0[r], x1[r]);
            }
        } else {
            const float* x2 = column(2);
            for (int r = 0; r < height; ++r) {
                dst[r] = threeSampleOutput(x0[r], x1[r], x2[r]);
            }
        }
        return;
    }

    {
        const float* x0 = column(0);
        const float* x1 = column(1);
        const float* x2 = column(2);
        const float* x3 = column(3);
        for (int r = 0; r < height; ++r) {
            dst[r] = firstOutput(x0[r], x1[r], x2[r], x3[r]);
        }
    }
    for (int k = 1; k <= outputs - 2; ++k) {
        const float* a = column(2 * k - 2);
        const float* b = column(2 * k - 1);
        const float* c = column(2 * k);
        const float* d = column(2 * k + 1);
        const float* e = column(2 * k + 2);
        const float* f = column(2 * k + 3);
        float* out = dst + k * rows;
        for (int r = 0; r < height; ++r) {
            out[r] = interiorOutput(a[r], b[r], c[r], d[r], e[r], f[r]);
        }
    }
    float* out = dst + (outputs - 1) * rows;
    if (width % 2 == 1) {
        const float* a = column(width - 5);
        const float* b = column(width - 4);
        const float* c = column(width - 3);
        const float* d = column(width - 2);
        const float* e = column(width - 1);
        for (int r = 0; r < height; ++r) {
            out[r] = lastOutputOdd(a[r], b[r], c[r], d[r], e[r]);
        }
    } else {
        const float* a = column(width - 4);
        const float* b = column(width - 3);
        const float* c = column(width - 2);
        const float* d = column(width - 1);
        for (int r = 0; r < height; ++r) {
            out[r] = lastOutputEven(a[r], b[r], c[r], d[r]);
        }
    }
}

// Filters every column and keeps one output per pair of rows. Each column
// takes `height` samples and gives height/2 results, written densely.
void lowPass6yDecY(const float* src, float* dst, int width, int height)
{
    const int outputs = height / 2;
    for (int c = 0; c < width; ++c) {
        const float* x = src + static_cast<std::ptrdiff_t>(c) * height;
        float* y = dst + static_cast<std::ptrdiff_t>(c) * outputs;
        if (height == 2) {
            y[0] = twoSampleOutput(x[0], x[1]);
            continue;
        }
        if (height == 3) {
            y[0] = threeSampleOutput(x[0], x[1], x[2]);
            continue;
        }
        y[0] = firstOutput(x[0], x[1], x[2], x[3]);
        for (int k = 1; k <= outputs - 2; ++k) {
            const float* w = x + 2 * k - 2;
            y[k] = interiorOutput(w[0], w[1], w[2], w[3], w[4], w[5]);
        }
        const int n = height;
        if (n % 2 == 1) {
            y[outputs - 1] = lastOutputOdd(x[n - 5], x[n - 4], x[n - 3], x[n - 2], x[n - 1]);
        } else {
            y[outputs - 1] = lastOutputEven(x[n - 4], x[n - 3], x[n - 2], x[n - 1]);
        }
    }
}

// ---- Gateway ---------------------------------------------------------------

// Images with 10 or fewer rows or columns are copied unchanged.
static constexpr int kSmallestFilteredSide = 11;

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)nlhs;
    static const char kName[] = "pyrHalve";
    if (!checkInputCount(nrhs, 1, kName, "B = pyrHalve(A)") || !checkRealDouble(prhs[0], 1, "image", kName)) {
        return;
    }
    const mxArray* image = prhs[0];
    const int N = static_cast<int>(mxGetN(image));
    const int M = static_cast<int>(mxGetM(image));
    const double* source = mxGetPr(image);

    if (N < kSmallestFilteredSide || M < kSmallestFilteredSide) {
        plhs[0] = mxCreateDoubleMatrix_700(M, N, mxREAL);
        const std::size_t bytes = static_cast<std::size_t>(M) * static_cast<std::size_t>(N) * sizeof(double);
        if (bytes > 0) {
            std::memcpy(mxGetPr(plhs[0]), source, bytes);
        }
        return;
    }

    const int hM = M / 2;
    const int hN = N / 2;
    const std::size_t m = static_cast<std::size_t>(M);
    const std::size_t hm = static_cast<std::size_t>(hM);
    const std::size_t hn = static_cast<std::size_t>(hN);
    float* full = static_cast<float*>(mxMalloc(m * static_cast<std::size_t>(N) * sizeof(float)));
    float* mid = static_cast<float*>(mxMalloc(m * hn * sizeof(float)));
    float* half = static_cast<float*>(mxMalloc(hm * hn * sizeof(float)));

    double2float(source, full, M * N);
    lowPass6xDecX(full, mid, N, M);
    lowPass6yDecY(mid, half, hN, M);

    plhs[0] = mxCreateDoubleMatrix_700(hM, hN, mxREAL);
    float2double(half, mxGetPr(plhs[0]), hM * hN);

    mxFree(full);
    mxFree(mid);
    mxFree(half);
}
