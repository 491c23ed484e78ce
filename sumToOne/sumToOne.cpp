// sumToOne: every column of a matrix divided, in place, by its own sum.
// Nothing is returned; the input's data is overwritten.
#include "mapmex.h"

#include <cstddef>

// ---- Kernel ----------------------------------------------------------------

// The sum of a column is taken in row order from 0.0 before any of its
// elements changes, and each element is divided by it: a reciprocal
// multiplied in would round differently.
void scaleToUnitSum(double* data, int M, int N)
{
    if (M <= 0) {
        return;
    }
    for (int c = 0; c < N; ++c) {
        double* column = data + static_cast<std::ptrdiff_t>(c) * M;
        double sum = 0.0;
        for (int r = 0; r < M; ++r) {
            sum = sum + column[r];
        }
        for (int r = 0; r < M; ++r) {
            column[r] = column[r] / sum;
        }
    }
}

// ---- Gateway ---------------------------------------------------------------

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)plhs;
    static const char kName[] = "sumToOne";
    // All checks come before the first division, so a refused call leaves
    // the matrix as it was.
    if (!checkNoOutputs(nlhs, kName, "1") || !checkInputCount(nrhs, 1, kName, "sumToOne(A)") ||
        !checkRealDouble(prhs[0], 1, "matrix", kName)) {
        return;
    }
    const mxArray* matrix = prhs[0];
    // checkRealDouble has bounded both counts by 2147483647.
    const int M = static_cast<int>(mxGetM(matrix));
    const int N = static_cast<int>(mxGetN(matrix));
    // MEX in-place updates write through the input's own data pointer.
    scaleToUnitSum(mxGetPr(matrix), M, N);
}
