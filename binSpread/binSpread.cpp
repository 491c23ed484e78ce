// binSpread: each value shared equally among the bins its table row lists,
// and the B bin totals returned. Row k of the table (column stride K) holds,
// from its second column, the bin count and then the bins as offsets from 0.
#include "mapmex.h"

#include <cmath>
#include <cstddef>

// ---- Kernel ----------------------------------------------------------------

// Bins start at +0.0 whatever the buffer held. Each value's share is formed
// once, by dividing by its truncated count, and added to its bins in ascending
// value and bin order; that order fixes the rounding of every total.
void spreadToBins(const double* values, int K, const double* table, int B, double* result)
{
    for (int b = 0; b < B; ++b) {
        result[b] = 0.0;
    }
    const std::ptrdiff_t stride = K;
    for (int k = 0; k < K; ++k) {
        const int c = truncToInt32(table[stride + k]);
        if (c <= 0) {
            continue;
        }
        const double share = values[k] / static_cast<double>(c);
        const double* bins = table + 2 * stride + k;
        for (int j = 0; j < c; ++j) {
            const int b = truncToInt32(bins[j * stride]);
            result[b] = result[b] + share;
        }
    }
}

// ---- Gateway ---------------------------------------------------------------

static constexpr char kName[] = "binSpread";

// Every table entry the kernel reads must exist and every bin must address
// one of the B results. Positions in messages are counted from 1, as the
// caller indexes the table; index arithmetic is 64-bit.
static bool checkTable(const mxArray* table, int K, int B)
{
    const std::size_t tableHas = mxGetNumberOfElements(table);
    const long long has = static_cast<long long>(tableHas);
    const long long countColumnNeeds = 2LL * K;
    if (has < countColumnNeeds) {
        refuseCall(kName, "tooFewElements",
                   "input 2 (spread table) has %zu elements; the bin counts of %d values in column 2 need %lld",
                   tableHas, K, countColumnNeeds);
        return false;
    }
    const double* entries = mxGetPr(table);
    for (int k = 0; k < K; ++k) {
        const int c = truncToInt32(entries[static_cast<std::ptrdiff_t>(K) + k]);
        if (c <= 0) {
            continue;
        }
        const long long lastColumn = 2LL + c;  // counted from 1
        const long long needs = (lastColumn - 1) * K + k + 1;
        if (has < needs) {
            refuseCall(kName, "tooFewElements",
                       "input 2 (spread table) has %zu elements; value %d lists bins up to column %lld (counted from "
                       "1), which needs %lld",
                       tableHas, k + 1, lastColumn, needs);
            return false;
        }
        for (int j = 0; j < c; ++j) {
            const double entry = entries[(2LL + j) * K + k];
            const int b = truncToInt32(entry);
            if (b < 0 || b >= B) {
                if (B == 0) {
                    refuseCall(kName, "outOfRange",
                               "input 2 (spread table) entry (%d, %d), counted from 1, is bin %d of value %d and holds "
                               "%g; input 3 asks for no bins, so no bin exists",
                               k + 1, j + 3, j + 1, k + 1, entry);
                } else {
                    refuseCall(kName, "outOfRange",
                               "input 2 (spread table) entry (%d, %d), counted from 1, is bin %d of value %d and holds "
                               "%g; bins are offsets from 0 to %d",
                               k + 1, j + 3, j + 1, k + 1, entry, B - 1);
                }
                return false;
            }
        }
    }
    return true;
}

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)nlhs;
    if (!checkInputCount(nrhs, 3, kName, "totals = binSpread(values, table, B)") ||
        !checkRealDouble(prhs[0], 1, "values", kName) || !checkRealDouble(prhs[1], 2, "spread table", kName) ||
        !checkScalarParameter(prhs[2], 3, "bin count", kName)) {
        return;
    }
    const mxArray* valuesArray = prhs[0];
    const mxArray* table = prhs[1];
    const double binCount = mxGetPr(prhs[2])[0];
    if (std::isfinite(binCount) && binCount >= 2147483648.0) {
        refuseCall(kName, "tooLarge", "input 3 (bin count) is %.17g; at most 2147483647 bins are supported",
                   binCount);
        return;
    }
    const int B = truncToInt32(binCount);
    if (B < 0) {
        refuseCall(kName, "badSize", "input 3 (bin count) is %g; expected a finite count, not negative", binCount);
        return;
    }
    // Only the low 32 bits of the row count are used, as a signed int.
    const int K = static_cast<int>(static_cast<uint32_t>(mxGetM(valuesArray)));
    const std::size_t valuesHas = mxGetNumberOfElements(valuesArray);
    if (K >= 1 && valuesHas < static_cast<std::size_t>(K)) {
        refuseCall(kName, "tooFewElements", "input 1 (values) has %d rows but %zu elements; %d values are read", K,
                   valuesHas, K);
        return;
    }
    if (K >= 1 && !checkTable(table, K, B)) {
        return;
    }
    plhs[0] = mxCreateDoubleMatrix_700(B, 1, mxREAL);
    spreadToBins(mxGetPr(valuesArray), K, mxGetPr(table), B, mxGetPr(plhs[0]));
}
