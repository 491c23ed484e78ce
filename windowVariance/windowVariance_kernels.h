// The windowed variance kernel over raw column-major buffers.
// No host types: a caller outside any MEX host can use them as they are.
#ifndef MAPMEX_WINDOW_VARIANCE_KERNELS_H
#define MAPMEX_WINDOW_VARIANCE_KERNELS_H

#include "simd.h"
#include "stop_check.h"

namespace mapmex {

// output (M x N) holds the population variance of each element's
// (2h+1)-square window of input, clipped to the image.
void localVariance(const double* input, double* output, int M, int N, int h);
void localVarianceOnPath(SimdPath path, const double* input, double* output, int M, int N, int h);

// As localVarianceOnPath, asking `stop` (nullptr: never) once about every
// kVarianceWorkPerCheck window positions summed. Returns false when it
// stopped: the output is then partly written. Once `stop` has said true it
// is not asked again.
bool localVarianceUnlessStopped(SimdPath path, const double* input, double* output, int M, int N, int h,
                                StopRequested stop);
inline constexpr long long kVarianceWorkPerCheck = kWorkPerStopCheck;

// The fast paths' row blocks. A vector holds kVarianceLanesAvx2 (AVX2),
// kVarianceLanesAvx512 (AVX-512) or kVarianceLanesNeon (NEON) consecutive rows
// of one output column; the interior rows of a block of output columns go
// kVarianceGroupVectorsAvx2 / kVarianceGroupVectorsAvx512 /
// kVarianceGroupVectorsNeon vectors at a time (kVarianceGroupVectorsOneColumn
// for a column on its own, whose sums leave registers free), and what the
// groups leave over takes up to kVarianceSinglesAvx2 / kVarianceSinglesAvx512
// / kVarianceSinglesNeon single vectors, or else one more group moved back
// to end with the interior. A column with fewer interior rows than a vector
// is all border blocks.
inline constexpr int kVarianceLanesAvx2 = 4;
inline constexpr int kVarianceLanesAvx512 = 8;
inline constexpr int kVarianceLanesNeon = 2;
inline constexpr int kVarianceGroupVectorsAvx2 = 2;
inline constexpr int kVarianceGroupVectorsAvx512 = 3;
inline constexpr int kVarianceGroupVectorsNeon = 4;
inline constexpr int kVarianceGroupVectorsOneColumn = 4;
inline constexpr int kVarianceSinglesAvx2 = 1;
inline constexpr int kVarianceSinglesAvx512 = 2;
inline constexpr int kVarianceSinglesNeon = 2;

// The output columns the fast paths take at once (those left over at the
// right go one at a time): as many as the target's registers hold the sums
// of, a group's 2 x kVarianceGroupVectors* vectors for each. The more
// columns share each value loaded and squared, the smaller the share of the
// squares in the work. A half-width h whose window side 2h + 1 is below the
// target's block takes blocks of kVarianceColumnsNarrow columns instead
// (2h + 1 for the smallest h with blocks): a wider block would have no block
// whose windows all lie inside the image, and those take the columns without
// searching their ranges. Below the half-width kVarianceBlockMinHalfWidth
// (0: a window of one column) every output column goes on its own.
inline constexpr int kVarianceColumnsAvx2 = 3;
inline constexpr int kVarianceColumnsAvx512 = 4;
inline constexpr int kVarianceColumnsNeon = 3;
inline constexpr int kVarianceBlockMinHalfWidth = 1;
inline constexpr int kVarianceColumnsNarrow = 2 * kVarianceBlockMinHalfWidth + 1;

}  // namespace mapmex

#endif
