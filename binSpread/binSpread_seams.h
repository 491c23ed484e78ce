// What binSpread.cpp offers its tests besides mexFunction: the table check
// and the whole call on a path of the caller's choice, so that both can be
// run on every path the CPU has. They take host arrays, so they are not part
// of the kernel interface (binSpread_kernels.h), and they do not ship: only
// the standalone build, where the tests live, reads this header.
#ifndef MAPMEX_BIN_SPREAD_SEAMS_H
#define MAPMEX_BIN_SPREAD_SEAMS_H

#include "mapmex.h"
#include "simd.h"

namespace mapmex {

// True when the table passes the check on `path`; otherwise the call has
// been refused with the first fault.
bool checkTableOnPath(SimdPath path, const mxArray* table, int K, int B);

// The gateway's work on `path`, with the host's arguments.
void binSpreadOnPath(SimdPath path, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

}  // namespace mapmex

#endif
