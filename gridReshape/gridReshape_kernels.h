// The grid reshape kernel over raw buffers.
// No host types: a caller outside any MEX host can use them as they are.
#ifndef MAPMEX_GRID_RESHAPE_KERNELS_H
#define MAPMEX_GRID_RESHAPE_KERNELS_H

#include "simd.h"
#include "stop_check.h"

namespace mapmex {

// destination (M x N) receives the first M*N elements of source.
void copyToGrid(const double* source, int M, int N, double* destination);
void copyToGridOnPath(SimdPath path, const double* source, int M, int N, double* destination);

// As copyToGridOnPath, asking `stop` (nullptr: never) between pieces of
// kWorkPerStopCheck elements. Returns false when it stopped: the
// destination is then partly written.
bool copyToGridUnlessStopped(SimdPath path, const double* source, int M, int N, double* destination,
                             StopRequested stop);

}  // namespace mapmex

#endif
