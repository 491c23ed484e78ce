// The pairwise link kernels over raw column-major buffers.
// No host types: a caller outside any MEX host can use them as they are.
#ifndef MAPMEX_PAIR_LINKS_KERNELS_H
#define MAPMEX_PAIR_LINKS_KERNELS_H

#include "simd.h"
#include "stop_check.h"

#include <cstddef>

namespace mapmex {

double myabs(double x);
// target (n x n) receives the weight of every pair under rule 1 to 4; the
// factors and the target may be one buffer.
void fillPairLinks(const double* values, int n, const double* factors, double* target, int rule);
void fillPairLinksOnPath(SimdPath path, const double* values, int n, const double* factors, double* target,
                         int rule);

// As fillPairLinksOnPath, asking `stop` (nullptr: never) between columns,
// about once every kWorkPerStopCheck pairs. Returns false when it stopped:
// the target is then partly written. The weights written have the bits of
// fillPairLinksOnPath.
bool fillPairLinksUnlessStopped(SimdPath path, const double* values, int n, const double* factors, double* target,
                                int rule, StopRequested stop);

// On the vector paths a target of at least this many bytes is written with
// streaming stores, around the caches; a smaller one with ordinary stores.
inline constexpr std::size_t kStreamingTargetBytes = std::size_t(16) << 20;

}  // namespace mapmex

#endif
