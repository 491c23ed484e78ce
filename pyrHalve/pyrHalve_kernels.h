// The pyramid step's kernels over raw column-major buffers: width is the
// column count, height the row count.
// No host types: a caller outside any MEX host can use them as they are.
#ifndef MAPMEX_PYR_HALVE_KERNELS_H
#define MAPMEX_PYR_HALVE_KERNELS_H

#include "simd.h"
#include "stop_check.h"

#include <cstddef>

namespace mapmex {

void double2float(const double* src, float* dst, int count);
void float2double(const float* src, double* dst, int count);
void lowPass6xDecX(const float* src, float* dst, int width, int height);
void lowPass6yDecY(const float* src, float* dst, int width, int height);

// The same on a chosen path (the plain path on one this build or CPU lacks).
void double2floatOnPath(SimdPath path, const double* src, float* dst, int count);
void float2doubleOnPath(SimdPath path, const float* src, double* dst, int count);
void lowPass6xDecXOnPath(SimdPath path, const float* src, float* dst, int width, int height);
void lowPass6yDecYOnPath(SimdPath path, const float* src, float* dst, int width, int height);

// The whole step in one sweep: image (M x N doubles) to result (M/2 x N/2);
// full, mid and half are working blocks of M*N, M*(N/2) and (M/2)*(N/2)
// floats. M, N >= 4.
void halveImageOnPath(SimdPath path, const double* image, float* full, float* mid, float* half, double* result,
                      int M, int N);
// As halveImageOnPath, asking `stop` (nullptr: never) between output
// columns, about once every kWorkPerStopCheck source elements. Returns false
// when it stopped: the result is then partly written.
bool halveImageUnlessStopped(SimdPath path, const double* image, float* full, float* mid, float* half,
                             double* result, int M, int N, StopRequested stop);

// On the vector paths a result of more than this many bytes is written with
// streaming stores, around the caches; a smaller one with ordinary stores.
inline constexpr std::size_t kStreamedResultBytes = std::size_t(2) << 20;

// halveImageOnPath keeps the converted source columns in a ring of this many
// (a power of two, at least the six columns an output reads) when the image
// has at least as many columns; a narrower image is converted whole.
inline constexpr int kSweepRingColumns = 8;

}  // namespace mapmex

#endif
