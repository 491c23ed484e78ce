// The unit-sum column scaling kernel over a raw column-major buffer.
// No host types: a caller outside any MEX host can use them as they are.
#ifndef MAPMEX_SUM_TO_ONE_KERNELS_H
#define MAPMEX_SUM_TO_ONE_KERNELS_H

#include "simd.h"
#include "stop_check.h"

namespace mapmex {

// Divides each of the N columns of data (M x N) by its sum, in place.
void scaleToUnitSum(double* data, int M, int N);
void scaleToUnitSumOnPath(SimdPath path, double* data, int M, int N);

// As scaleToUnitSumOnPath, charging `check` with about one unit per element
// and pass (a column, or a tall column's kSumRowsPerCheck rows, at a time)
// and asking it between pieces. The check may carry the work of earlier
// calls (a caller scaling a matrix block by block). Returns false when it
// stopped, or had stopped before: the data is then partly scaled. What is
// scaled has the bits of scaleToUnitSumOnPath.
bool scaleToUnitSumUnlessStopped(SimdPath path, double* data, int M, int N, StopCheck* check);
inline constexpr int kSumRowsPerCheck = 1 << 20;

}  // namespace mapmex

#endif
