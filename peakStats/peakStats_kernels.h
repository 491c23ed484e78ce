// The peak statistics kernels over a raw column-major map: width is the
// column count, height the row count.
// No host types: a caller outside any MEX host can use them as they are.
#ifndef MAPMEX_PEAK_STATS_KERNELS_H
#define MAPMEX_PEAK_STATS_KERNELS_H

#include "simd.h"
#include "stop_check.h"

namespace mapmex {

double getVal(const double* data, int x, int y, int width, int height);
void getLocalMaxima(const double* map, double threshold, int* count, double* sum, int width, int height);
void getLocalMaximaOnPath(SimdPath path, const double* map, double threshold, int* count, double* sum, int width,
                          int height);

// The peaks' places, in the order in which getLocalMaxima adds their values
// (row by row, each row left to right): places[i] is the linear index of the
// i-th peak counted from 1, y + x * height + 1, as Octave and MATLAB index.
// Writes at most `capacity` places and returns the number of peaks (so a
// first call with capacity 0 counts them). The same places on every path.
int getPeakPlaces(const double* map, double threshold, double* places, int capacity, int width, int height);
int getPeakPlacesOnPath(SimdPath path, const double* map, double threshold, double* places, int capacity, int width,
                        int height);

// As getLocalMaximaOnPath and getPeakPlacesOnPath, asking `stop` (nullptr:
// never) about once every kPeakWorkPerCheck elements tested. They return false
// when they stopped: the count and sum are then 0, the places partly written
// and *peaks 0. Once `stop` has said true it is not asked again. Calls that
// test fewer elements than kPeakWorkPerCheck never ask.
bool getLocalMaximaUnlessStopped(SimdPath path, const double* map, double threshold, int* count, double* sum,
                                 int width, int height, StopRequested stop);
bool getPeakPlacesUnlessStopped(SimdPath path, const double* map, double threshold, double* places, int capacity,
                                int width, int height, int* peaks, StopRequested stop);
// An element tested costs a few cycles, less than the common unit of work,
// so the peak kernels ask more often than kWorkPerStopCheck.
inline constexpr long long kPeakWorkPerCheck = 1ll << 20;

// The fast paths take the interior in bands of kPeakBandRows rows
// (kPeakBandRowsAvx512 on AVX-512), each group of columns a strip of
// kPeakStripRows rows at a time; the first band is up to 7 rows shorter
// where that lets every later one start on a 64-byte line. Each
// row of a band lists up to kPeakListCapacity peak values, and a row whose
// list comes within a group of columns of filling up takes the rest of its
// columns by the plain test.
// Measured on a 2048x2048 map: bands of 32 rows were no faster on AVX-512
// (each band reads 6 lines of a column for 4 of its own, against 3 for 2)
// and bands of 64 slower on AVX2, whose lists take a store per row and column.
inline constexpr int kPeakBandRows = 16;
inline constexpr int kPeakBandRowsAvx512 = 16;
inline constexpr int kPeakStripRows = 16;
inline constexpr int kPeakListCapacity = 440;
// A map whose interior is wider than kPeakListCapacity columns takes lists
// as long as its interior rows, at most kPeakListCapacityMost values, from
// the heap (where that fails, those above).
inline constexpr int kPeakListCapacityMost = 1 << 14;

}  // namespace mapmex

#endif
