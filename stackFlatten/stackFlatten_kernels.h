// The stack flattening kernels over raw column-major buffers.
// No host types: a caller outside any MEX host can use them as they are.
#ifndef MAPMEX_STACK_FLATTEN_KERNELS_H
#define MAPMEX_STACK_FLATTEN_KERNELS_H

#include "simd.h"
#include "stop_check.h"

namespace mapmex {

// sizes is the K x 2 table of map sizes; row 1 sets the slot size.
int packedLength(const double* sizes, int K);
void packMaps(const double* stack, const double* sizes, int K, double* result);
void packMapsOnPath(SimdPath path, const double* stack, const double* sizes, int K, double* result);

// As packMapsOnPath, asking `stop` (nullptr: never) about once every
// kWorkPerStopCheck elements copied, between pieces of the copy. Returns
// false when it stopped: the result is then partly written.
bool packMapsUnlessStopped(SimdPath path, const double* stack, const double* sizes, int K, double* result,
                           StopRequested stop);

// On the fast paths the columns of a map shorter than its slot are copied
// with vector loads and stores up to this many rows, with memcpy above it.
inline constexpr int kShortColumn = 32;

}  // namespace mapmex

#endif
