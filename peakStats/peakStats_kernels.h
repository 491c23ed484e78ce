// The peak statistics kernels over a raw column-major map: width is the
// column count, height the row count.
// No host types: a caller outside any MEX host can use them as they are.
#ifndef MAPMEX_PEAK_STATS_KERNELS_H
#define MAPMEX_PEAK_STATS_KERNELS_H

#include "simd.h"

namespace mapmex {

double getVal(const double* data, int x, int y, int width, int height);
void getLocalMaxima(const double* map, double threshold, int* count, double* sum, int width, int height);
void getLocalMaximaOnPath(SimdPath path, const double* map, double threshold, int* count, double* sum, int width,
                          int height);

}  // namespace mapmex

#endif
