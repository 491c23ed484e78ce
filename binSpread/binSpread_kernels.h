// The bin spreading kernel over raw column-major buffers.
// No host types: a caller outside any MEX host can use them as they are.
#ifndef MAPMEX_BIN_SPREAD_KERNELS_H
#define MAPMEX_BIN_SPREAD_KERNELS_H

#include "simd.h"

namespace mapmex {

// result (B values) receives every value's equal shares at its bins; table
// is K rows by 2 + bins: a column left unread, the bin counts, then the bins
// as offsets from 0.
void spreadToBins(const double* values, int K, const double* table, int B, double* result);
void spreadToBinsOnPath(SimdPath path, const double* values, int K, const double* table, int B, double* result);

}  // namespace mapmex

#endif
