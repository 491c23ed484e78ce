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

// The fast paths' row blocks. A vector holds kVarianceLanesAvx2 (AVX2) or
// kVarianceLanesAvx512 (AVX-512) consecutive rows of one output column; the
// interior rows go kVarianceGroupVectors vectors at a time, and what the
// groups leave over takes up to kVarianceSinglesAvx2 / kVarianceSinglesAvx512
// single vectors, or else one more group moved back to end with the interior.
// A column with fewer interior rows than a vector is all border blocks.
inline constexpr int kVarianceLanesAvx2 = 4;
inline constexpr int kVarianceLanesAvx512 = 8;
inline constexpr int kVarianceGroupVectors = 4;
inline constexpr int kVarianceSinglesAvx2 = 1;
inline constexpr int kVarianceSinglesAvx512 = 2;

}  // namespace mapmex

#endif
