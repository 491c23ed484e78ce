// mapmexInfo: the package's version and the vector paths of the mapmex
// modules, as a struct: the paths this build has, those this CPU runs, and
// the one a call takes now (MAPMEX_SIMD included). Every module is built
// from the same common/simd.h with the same flags, so what holds here holds
// for each.
#include "mapmex.h"
#include "simd.h"

namespace mapmex {

static const char* const kName = "mapmexInfo";
static const char* const kVersion = "1.0.0";

// A 1-by-n cell of the names of the paths among kCompiledPaths that `keep`
// accepts.
static mxArray* pathNames(bool (*keep)(SimdPath))
{
    int count = 0;
    for (int i = 0; i < kCompiledPathCount; ++i) {
        count += keep(kCompiledPaths[i]) ? 1 : 0;
    }
    mxArray* names = mxCreateCellMatrix(1, static_cast<mwSize>(count));
    int at = 0;
    for (int i = 0; i < kCompiledPathCount; ++i) {
        if (keep(kCompiledPaths[i])) {
            mxSetCell(names, static_cast<mwIndex>(at++), mxCreateString(simdPathName(kCompiledPaths[i])));
        }
    }
    return names;
}

static bool anyPath(SimdPath)
{
    return true;
}

}  // namespace mapmex

void mexFunction(int nlhs, mxArray* plhs[], int /*nrhs*/, const mxArray* /*prhs*/[])
{
    using namespace mapmex;
    if (nlhs > 1) {
        refuseCall(kName, "outputNotSupported", "returns at most 1 output (info); %d were asked for", nlhs);
        return;
    }
    const char* fields[] = {"version", "compiled", "supported", "path", "results"};
    mxArray* info = mxCreateStructMatrix(1, 1, 5, fields);
    mxSetField(info, 0, "version", mxCreateString(kVersion));
    mxSetField(info, 0, "compiled", pathNames(anyPath));
    mxSetField(info, 0, "supported", pathNames(simdPathSupported));
    mxSetField(info, 0, "path", mxCreateString(simdPathName(bestSimdPath())));
    mxSetField(info, 0, "results", mxCreateString(kResultHandover));
    plhs[0] = info;
}
