// The stack flattening kernels over raw column-major buffers.
// No host types: a caller outside any MEX host can use them as they are.
#ifndef MAPMEX_STACK_FLATTEN_KERNELS_H
#define MAPMEX_STACK_FLATTEN_KERNELS_H

#include "simd.h"

namespace mapmex {

// sizes is the K x 2 table of map sizes; row 1 sets the slot size.
int packedLength(const double* sizes, int K);
void packMaps(const double* stack, const double* sizes, int K, double* result);
void packMapsOnPath(SimdPath path, const double* stack, const double* sizes, int K, double* result);

}  // namespace mapmex

#endif
