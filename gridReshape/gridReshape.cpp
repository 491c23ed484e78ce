// gridReshape: the first M*N elements of a source array laid out, column by
// column, as a new M-by-N matrix. A plain linear copy, bit for bit.
#include "mapmex.h"
#include "simd.h"
#include "gridReshape_kernels.h"

#include <cmath>

namespace mapmex {

// ---- Kernel ----------------------------------------------------------------

// Both buffers are column-major, so a linear copy puts source element r + c*M
// at (r, c). memcpy keeps every bit pattern (signed zeros, NaN payloads).
// The copy goes a piece at a time, each charged to `check` before it is
// copied; it ends there when the check says stop.
static void copyToGridPlain(const double* source, int M, int N, double* destination, StopCheck* check)
{
    copyUnlessStopped(source, destination, static_cast<std::int64_t>(M) * N, check);
}

// ---- Kernel, on a chosen path or the best this CPU runs ------------------------

// One memcpy of the whole result is already the bound, so there is no vector
// code of our own: every path is the plain copy.
bool copyToGridUnlessStopped(SimdPath path, const double* source, int M, int N, double* destination,
                             StopRequested stop)
{
    (void)path;
    StopCheck check{stop, 0, false};
    copyToGridPlain(source, M, N, destination, &check);
    return !check.stopped;
}

void copyToGridOnPath(SimdPath path, const double* source, int M, int N, double* destination)
{
    copyToGridUnlessStopped(path, source, M, N, destination, nullptr);
}

void copyToGrid(const double* source, int M, int N, double* destination)
{
    copyToGridOnPath(bestSimdPath(), source, M, N, destination);
}

// ---- Gateway ---------------------------------------------------------------

static constexpr char kName[] = "gridReshape";
static constexpr long long kMaxIndex = 2147483647;

// M and N are the truncations of their doubles; NaN, infinities and values
// that truncate below 0 have no count, and 2^31 or more has no 32-bit one.
static bool checkSide(double value, int position, const char* side)
{
    if (std::isnan(value) || std::isinf(value) || value <= -1.0) {
        refuseCall(kName, "badSize", "input 2 (size) element %d (%s) is %s; expected a finite count, not negative",
                   position, side, numberText(value).text);
        return false;
    }
    if (value >= 2147483648.0) {
        refuseCall(kName, "tooLarge", "input 2 (size) element %d (%s) is %s; expected a count below 2147483648",
                   position, side, numberText(value, true).text);
        return false;
    }
    return true;
}

}  // namespace mapmex

using namespace mapmex;

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (!checkOutputCount(nlhs, 1, kName, "G") || !checkInputCount(nrhs, 2, kName, "G = gridReshape(source, [M, N])") ||
        !checkRealDouble(prhs[0], 1, "source", kName) || !checkRealDouble(prhs[1], 2, "size", kName)) {
        return;
    }
    const mxArray* sourceArray = prhs[0];
    const mxArray* sizeArray = prhs[1];
    const std::size_t sizeHas = mxGetNumberOfElements(sizeArray);
    if (sizeHas == 0) {
        refuseCall(kName, "emptyParameter", "input 2 (size) is empty; expected two elements, [M, N]");
        return;
    }
    if (sizeHas < 2) {
        refuseCall(kName, "tooFewElements", "input 2 (size) has %zu element%s; expected two, [M, N]", sizeHas,
                   sizeHas == 1 ? "" : "s");
        return;
    }
    const double* size = mxGetPr(sizeArray);
    if (!checkSide(size[0], 1, "rows M") || !checkSide(size[1], 2, "columns N")) {
        return;
    }
    const int M = truncToInt32(size[0]);
    const int N = truncToInt32(size[1]);
    const long long count = static_cast<long long>(M) * N;
    if (count > kMaxIndex) {
        refuseCall(kName, "tooLarge", "input 2 (size) asks for %d-by-%d, %lld elements; at most 2147483647 are supported",
                   M, N, count);
        return;
    }
    // On a 32-bit host 2^31 - 1 doubles are more bytes than exist.
    if (!fitsAddressSpace(static_cast<uint64_t>(count), sizeof(double))) {
        refuseCall(kName, "tooLarge", "input 2 (size) asks for %d-by-%d, %lld elements; their bytes pass what this "
                   "process addresses", M, N, count);
        return;
    }
    const std::size_t sourceHas = mxGetNumberOfElements(sourceArray);
    if (static_cast<long long>(sourceHas) < count) {
        refuseCall(kName, "tooFewElements", "input 1 (source) has %zu element%s; a %d-by-%d result needs %lld",
                   sourceHas, pluralS(static_cast<long long>(sourceHas)), M, N, count);
        return;
    }
    warnExtraInputs(nrhs, 2, kName, "G = gridReshape(source, [M, N])");
    plhs[0] = newResult(M, N);
    // Near 2^31 elements (16 GiB) the copy takes seconds: Ctrl-C stops the
    // call within about a second, and the unfinished result is freed.
    if (!copyToGridUnlessStopped(bestSimdPath(), mxGetPr(sourceArray), M, N, mxGetPr(plhs[0]),
                                 mapmexInterruptRequested)) {
        mxDestroyArray(plhs[0]);
        plhs[0] = nullptr;
        refuseCall(kName, "interrupted", "stopped by Ctrl-C before the %dx%d result was complete; no result", M, N);
    }
}
