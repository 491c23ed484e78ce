// pairLinks: the weight of every ordered pair of n nodes under one of four
// rules, from one value per node and one factor per pair, written in place
// into an n-by-n matrix that the caller passes in. Nothing is returned.
#include "mapmex.h"

#include <cmath>
#include <cstddef>

// ---- Kernels ---------------------------------------------------------------

// The magnitude with the sign bit cleared: -0 gives +0, and a NaN loses its sign.
double myabs(double x)
{
    return std::fabs(x);
}

// Every pair (r, c) is visited in linear order k = r + c*n. Each factor is
// read before its weight is stored and never again, so the factors and the
// target may be the same buffer. A rule code other than 1 to 4 writes nothing.
void fillPairLinks(const double* values, int n, const double* factors, double* target, int rule)
{
    if (n <= 0 || rule < 1 || rule > 4) {
        return;
    }
    for (int c = 0; c < n; ++c) {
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
                w[r] = myabs(std::log(values[r] / vc)) * factor;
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

// ---- Gateway ---------------------------------------------------------------

// Refuses a matrix input that holds fewer than the n*n elements the kernel addresses.
static bool checkHoldsPairs(const mxArray* array, int position, const char* role, int n, std::size_t pairs,
                            const char* function)
{
    const std::size_t elements = mxGetNumberOfElements(array);
    if (elements >= pairs) {
        return true;
    }
    refuseCall(function, "tooFewElements", "input %d (%s) has %zu element%s; %d node value%s need %zu", position,
               role, elements, elements == 1 ? "" : "s", n, n == 1 ? "" : "s", pairs);
    return false;
}

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)plhs;
    static const char kName[] = "pairLinks";
    // Everything is checked before the first weight is written, so a refused
    // call leaves the target exactly as it was.
    if (!checkNoOutputs(nlhs, kName, "3 (target)") ||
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
                   "input 1 (node values) has %zu rows but %zu element%s; each row is a node value", rows,
                   valueCount, valueCount == 1 ? "" : "s");
        return;
    }
    // checkRealDouble has bounded the row count by 2147483647.
    const int n = static_cast<int>(rows);
    const std::size_t pairs = rows * rows;
    if (pairs > kMaxAddressableElements) {
        refuseCall(kName, "tooLarge",
                   "input 1 (node values) has %d rows; their %zu pairs exceed the 2147483647 supported", n, pairs);
        return;
    }
    if (!checkHoldsPairs(prhs[1], 2, "factor matrix", n, pairs, kName) ||
        !checkHoldsPairs(prhs[2], 3, "target", n, pairs, kName)) {
        return;
    }

    const int rule = truncToInt32(mxGetPr(prhs[3])[0]);
    // MEX in-place updates write through the input's own data pointer.
    fillPairLinks(mxGetPr(prhs[0]), n, mxGetPr(prhs[1]), mxGetPr(prhs[2]), rule);
}
