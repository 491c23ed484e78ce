// The windowed variance kernel over raw column-major buffers.
// No host types: a caller outside any MEX host can use them as they are.
#ifndef MAPMEX_WINDOW_VARIANCE_KERNELS_H
#define MAPMEX_WINDOW_VARIANCE_KERNELS_H

#include "simd.h"

namespace mapmex {

// output (M x N) holds the population variance of each element's
// (2h+1)-square window of input, clipped to the image.
void localVariance(const double* input, double* output, int M, int N, int h);
void localVarianceOnPath(SimdPath path, const double* input, double* output, int M, int N, int h);

}  // namespace mapmex

#endif
