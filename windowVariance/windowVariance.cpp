// windowVariance: the population variance of each element's square
// neighbourhood. The window of side 2h + 1 is centred on the element and
// clipped to the image; the result is the variance itself, no square root.
#include "mapmex.h"

#include <cstddef>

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

// Every window is summed afresh, its columns left to right and each column
// top to bottom: the memory order of the buffer, which fixes the rounding of
// the sums. Only the in-image part of the window is scanned; the positions
// outside would be skipped anyway, so the values and their order are the
// same as for a scan of the whole square.
void localVariance(const double* input, double* output, int M, int N, int h)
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
            const int firstRow = windowStart(r, h);
            const int lastRow = windowEnd(r, h, M);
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
            // One-pass formula, in this order; a tiny negative result from
            // rounding is kept as it is.
            const double m = s1 / k;
            double p = k * m;
            p = p * m;
            output[r + c * rows] = (s2 - p) / k;
        }
    }
}

// ---- Gateway ---------------------------------------------------------------

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)nlhs;
    static const char kName[] = "windowVariance";
    if (!checkInputCount(nrhs, 2, kName, "V = windowVariance(A, w)") ||
        !checkRealDouble(prhs[0], 1, "image", kName) || !checkScalarParameter(prhs[1], 2, "width", kName)) {
        return;
    }
    const mxArray* image = prhs[0];
    const double* input = mxGetPr(image);
    const int N = static_cast<int>(mxGetN(image));
    const int M = static_cast<int>(mxGetM(image));

    // The fraction is dropped first, then the integer is halved toward zero:
    // widths 4 and 5 both give h = 2. A NaN width, or one beyond the 32-bit
    // range, truncates to the most negative integer and so gives an all-zero map.
    const int h = truncToInt32(mxGetPr(prhs[1])[0]) / 2;

    plhs[0] = mxCreateDoubleMatrix_700(M, N, mxREAL);
    localVariance(input, mxGetPr(plhs[0]), M, N, h);
}
