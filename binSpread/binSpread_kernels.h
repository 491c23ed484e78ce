// The bin spreading kernel over raw column-major buffers.
// No host types: a caller outside any MEX host can use them as they are.
#ifndef MAPMEX_BIN_SPREAD_KERNELS_H
#define MAPMEX_BIN_SPREAD_KERNELS_H

#include "simd.h"
#include "stop_check.h"

namespace mapmex {

// result (B values) receives every value's equal shares at its bins; table
// is K rows by 2 + bins: a column left unread, the bin counts, then the bins
// as offsets from 0.
void spreadToBins(const double* values, int K, const double* table, int B, double* result);
void spreadToBinsOnPath(SimdPath path, const double* values, int K, const double* table, int B, double* result);
// As spreadToBinsOnPath, charging `check` about one unit per value and per
// bin added (and per total cleared) and asking it between pieces of work;
// the check may carry the work of the table check before. Returns false
// when it stopped, or had stopped before: the totals are then partly
// written. Totals not stopped have the bits of spreadToBinsOnPath.
bool spreadToBinsUnlessStopped(SimdPath path, const double* values, int K, const double* table, int B,
                               double* result, StopCheck* check);

// The fast paths' sizes. They take the values a run of kSpreadRunValues at a
// time (a multiple of kSpreadBlockValues; the shorter last run is cut to a
// whole number of blocks, and fewer than kSpreadBlockValues values left go
// value by value); the first kSpreadVectorBins bins of each value are
// truncated in vectors, and a run whose values all have the same count, at
// most kSpreadVectorBins, is added without a branch per value.
inline constexpr int kSpreadBlockValues = 8;
inline constexpr int kSpreadRunValues = 128;
inline constexpr int kSpreadVectorBins = 4;

}  // namespace mapmex

#endif
