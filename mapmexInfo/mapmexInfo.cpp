// mapmexInfo: the package's version and the vector paths of the mapmex
// modules, as a struct: the paths this build has, those this CPU runs, and
// the one a call takes now (MAPMEX_SIMD included). Every module is built
// from the same common/simd.h with the same flags, so what holds here holds
// for each.
#include "mapmex.h"
#include "simd.h"

namespace mapmex {

static const char* const kName = "mapmexInfo";
static const char* const kVersion = "1.1.0";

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

// Why the MAPMEX_SIMD value a call reads now is ignored, or "" when it is
// unset or caps the path: it is no path name, names a path this build has no
// code for (neon on x86-64), or one this CPU does not run. Read as the
// modules read it (simdCapIndex).
static MessageText simdNote()
{
    MessageText note;
    note.text[0] = '\0';
    char value[64] = "";
#if defined(_WIN32)
    const unsigned long length = GetEnvironmentVariableA("MAPMEX_SIMD", value, sizeof value);
    if (length == 0) {
        return note;
    }
    if (length >= sizeof value) {
        value[0] = '\0';
    }
#else
    const char* set = std::getenv("MAPMEX_SIMD");
    if (set == nullptr || set[0] == '\0') {  // as unset
        return note;
    }
    std::snprintf(value, sizeof value, "%s", std::strlen(set) < sizeof value ? set : "");
#endif
    for (int i = 0; i < kCompiledPathCount; ++i) {
        if (simdNameMatches(value, simdPathName(kCompiledPaths[i]))) {
            if (!simdPathSupported(kCompiledPaths[i])) {
                note = formatMessage("this CPU does not run the %s path", simdPathName(kCompiledPaths[i]));
            }
            return note;
        }
    }
    static const char* const kEveryName[] = {"plain", "avx2", "avx512", "neon"};
    for (const char* name : kEveryName) {
        if (simdNameMatches(value, name)) {
            return formatMessage("this build has no %s path", name);
        }
    }
    return formatMessage("not a path name (plain, avx2, avx512, neon)");
}

}  // namespace mapmex

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* /*prhs*/[])
{
    using namespace mapmex;
    if (nlhs > 1) {
        refuseCall(kName, "outputNotSupported", "returns at most 1 output (info); %d were asked for", nlhs);
        return;
    }
    warnExtraInputs(nrhs, 0, kName, "info = mapmexInfo()");
    const char* fields[] = {"version", "compiled", "supported", "path", "results", "simdNote"};
    mxArray* info = mxCreateStructMatrix(1, 1, 6, fields);
    mxSetField(info, 0, "version", mxCreateString(kVersion));
    mxSetField(info, 0, "compiled", pathNames(anyPath));
    mxSetField(info, 0, "supported", pathNames(simdPathSupported));
    mxSetField(info, 0, "path", mxCreateString(simdPathName(bestSimdPath())));
    mxSetField(info, 0, "results", mxCreateString(kResultHandover));
    mxSetField(info, 0, "simdNote", mxCreateString(simdNote().text));
    plhs[0] = info;
}
