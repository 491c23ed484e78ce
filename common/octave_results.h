// Results made by Octave itself, for the Octave build of the modules;
// mapmex.h includes it in that build only.
//
// Octave before 11 (7.3 and 9.4 measured) copies an array that a MEX module
// created with mxCreateDoubleMatrix (or mxDuplicateArray, or any mxCreate*
// call) into an array of its own when the call returns. A large result then
// costs two fresh allocations, and glibc serves every block of 32 MiB or more
// from new pages, so the call pays twice the page faults of zeros() of the
// same size. An array that Octave made and handed to the module through
// mexCallMATLAB wraps Octave's own value: mxGetPr gives that value's data as
// it is, and Octave takes it back without a copy. builtin('zeros', ...)
// makes such an array with data of its own that nothing else shares, so
// filling it through mxGetPr changes nothing the user holds; builtin, so
// that a zeros.m of the user's is not the one called.
//
// The call into Octave costs about 4 us, more than copying a small result,
// so small results are still created by the module.
#ifndef MAPMEX_OCTAVE_RESULTS_H
#define MAPMEX_OCTAVE_RESULTS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if __has_include(<octave/version.h>)
#include <octave/version.h>
#endif

#if defined(OCTAVE_MAJOR_VERSION) && OCTAVE_MAJOR_VERSION >= 11
// Octave 11 takes a module's result as it is, and there a result Octave made
// costs one more pass (8 MiB: 1.08 ms against 0.69 ms), so the module makes
// its results itself.
static constexpr bool kOctaveCopiesResults = false;
static const char kResultHandover[] = "made by the module, taken by Octave without a copy";
#else
static constexpr bool kOctaveCopiesResults = true;
static const char kResultHandover[] =
    "made by Octave, taken without a copy (results of 32768 elements or more; smaller ones are copied)";
#endif

// Results with at least this many elements (256 KiB) are made by Octave;
// below it both ways take about the same time.
static constexpr std::size_t kOctaveMadeResultElements = 32768;

// builtin('zeros', dims) as an array Octave made, or null when the call failed
// or gave anything but a real full double array of exactly those dimensions
// (the caller then creates the result itself). `dims` lists `count` sizes.
static inline mxArray* octaveMadeZeros(const mwSize* dims, std::size_t count)
{
    mxArray* size = mxCreateDoubleMatrix(1, static_cast<mwSize>(count), mxREAL);
    double* sizes = mxGetPr(size);
    for (std::size_t d = 0; d < count; ++d) {
        sizes[d] = static_cast<double>(dims[d]);
    }
    mxArray* name = mxCreateString("zeros");
    mxArray* args[2] = {name, size};
    mxArray* made = nullptr;
    // The trapping call returns an error instead of raising it, so a failure
    // (out of memory) leads to the plain creation instead.
    mxArray* error = mexCallMATLABWithTrap(1, &made, 2, args, "builtin");
    mxDestroyArray(name);
    mxDestroyArray(size);
    if (error != nullptr) {
        mxDestroyArray(error);
        if (made != nullptr) {
            mxDestroyArray(made);
        }
        return nullptr;
    }
    bool fits = made != nullptr && mxIsDouble(made) && !mxIsComplex(made) && !mxIsSparse(made) &&
                static_cast<std::size_t>(mxGetNumberOfDimensions(made)) == count && mxGetPr(made) != nullptr;
    if (fits) {
        const mwSize* madeDims = mxGetDimensions(made);
        for (std::size_t d = 0; d < count && fits; ++d) {
            fits = madeDims[d] == dims[d];
        }
    }
    if (!fits) {
        if (made != nullptr) {
            mxDestroyArray(made);
        }
        return nullptr;
    }
    return made;
}

// A rows x cols real double result filled with zeros.
static inline mxArray* newResult(int32_t rows, int32_t cols)
{
    const uint64_t elements = static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols);
    if (kOctaveCopiesResults && rows >= 0 && cols >= 0 && elements >= kOctaveMadeResultElements) {
        const mwSize dims[2] = {static_cast<mwSize>(rows), static_cast<mwSize>(cols)};
        mxArray* made = octaveMadeZeros(dims, 2);
        if (made != nullptr) {
            return made;
        }
    }
    return mxCreateDoubleMatrix_700(rows, cols, mxREAL);
}

// A result with the dimensions and data of `source`, a real full double array.
static inline mxArray* newResultCopy(const mxArray* source)
{
    const std::size_t elements = mxGetNumberOfElements(source);
    if (kOctaveCopiesResults && elements >= kOctaveMadeResultElements) {
        const std::size_t count = static_cast<std::size_t>(mxGetNumberOfDimensions(source));
        mxArray* made = octaveMadeZeros(mxGetDimensions(source), count);
        if (made != nullptr) {
            std::memcpy(mxGetPr(made), mxGetPr(source), elements * sizeof(double));
            return made;
        }
    }
    return mxDuplicateArray(source);
}

#endif
