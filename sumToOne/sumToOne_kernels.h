// The unit-sum column scaling kernel over a raw column-major buffer.
// No host types: a caller outside any MEX host can use them as they are.
#ifndef MAPMEX_SUM_TO_ONE_KERNELS_H
#define MAPMEX_SUM_TO_ONE_KERNELS_H

#include "simd.h"

namespace mapmex {

// Divides each of the N columns of data (M x N) by its sum, in place.
void scaleToUnitSum(double* data, int M, int N);
void scaleToUnitSumOnPath(SimdPath path, double* data, int M, int N);

}  // namespace mapmex

#endif
