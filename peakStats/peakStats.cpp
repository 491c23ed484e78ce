// peakStats: the mean, count and sum of a map's interior local maxima at or
// above a threshold. A peak is not smaller than any of its four edge
// neighbours; border elements are never peaks but serve as neighbours.
#include "mapmex.h"

#include <cstddef>

// ---- Kernels -----------------------------------------------------------------

// The element at column x, row y of a column-major matrix with `height` rows.
// No bounds are checked. The column offset is formed in pointer width so that
// it stays exact for every map a 32-bit index reaches.
double getVal(const double* data, int x, int y, int width, int height)
{
    (void)width;
    return data[y + static_cast<std::ptrdiff_t>(x) * height];
}

// Scans the interior row by row, each row left to right: a strided walk over
// the column-major buffer, and the order in which the peak values are added.
// Every comparison is written as "not smaller", v >= other, so a tie still
// qualifies and any NaN, in v, a neighbour or the threshold, fails it.
void getLocalMaxima(const double* map, double threshold, int* count, double* sum, int width, int height)
{
    *sum = 0.0;
    *count = 0;
    if (height <= 2 || width <= 2) {
        return;
    }
    for (int y = 1; y <= height - 2; ++y) {
        for (int x = 1; x <= width - 2; ++x) {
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

// ---- Gateway ---------------------------------------------------------------

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    static const char kName[] = "peakStats";
    if (!checkInputCount(nrhs, 2, kName, "[mean, count, sum] = peakStats(A, t)") ||
        !checkRealDouble(prhs[0], 1, "map", kName) || !checkScalarParameter(prhs[1], 2, "threshold", kName)) {
        return;
    }
    const mxArray* map = prhs[0];
    const double* data = mxGetPr(map);
    const double threshold = mxGetPr(prhs[1])[0];
    const int M = static_cast<int>(mxGetM(map));
    const int N = static_cast<int>(mxGetN(map));

    int count = 0;
    double sum = 0.0;
    getLocalMaxima(data, threshold, &count, &sum, N, M);

    // The rule tests the sum, not the count: a sum above 0 means at least
    // one peak, so the divisor is never 0, and negative peaks give mean 0.
    double mean = 0.0;
    if (sum > 0) {
        mean = sum / static_cast<double>(count);
    }

    // Only the slots the host supplies are filled; results without one are
    // not created.
    const double results[3] = {mean, static_cast<double>(count), sum};
    const int outputs = nlhs < 1 ? 1 : (nlhs > 3 ? 3 : nlhs);
    for (int i = 0; i < outputs; ++i) {
        plhs[i] = mxCreateDoubleMatrix_700(1, 1, mxREAL);
        mxGetPr(plhs[i])[0] = results[i];
    }
}
