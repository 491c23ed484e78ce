// The one header every mapmex module includes. It selects the host the module
// is built for and adds what all gateways share: the integer conversion and
// the checks that refuse calls which would otherwise crash the host.
//
//   MAPMEX_STANDALONE  the project's own host (tests, benchmarks, fuzzing)
//   MATLAB_MEX_FILE    MATLAB's mex.h, defined by MATLAB's `mex` command
//   otherwise          GNU Octave's mex.h, through `mkoctfile --mex`
#ifndef MAPMEX_MAPMEX_H
#define MAPMEX_MAPMEX_H

#include "fp_exact.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#if defined(MAPMEX_STANDALONE)
#include "standalone_mex.h"
#else
#include "mex.h"
// Octave has no mxCreateDoubleMatrix_700, and MATLAB's -R2017b API declares
// it only for the 32-bit compatibility build. Both have mxCreateDoubleMatrix
// with the same meaning for the sizes a gateway passes (never negative), so
// the legacy name is routed to it under a name of our own.
static inline mxArray* mapmexCreateDoubleMatrix700(int32_t rows, int32_t cols, mxComplexity complexity)
{
    return mxCreateDoubleMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(cols), complexity);
}
#ifdef mxCreateDoubleMatrix_700
#undef mxCreateDoubleMatrix_700
#endif
#define mxCreateDoubleMatrix_700 mapmexCreateDoubleMatrix700
#endif

// Largest element count that a 32-bit signed linear index reaches.
static constexpr std::size_t kMaxAddressableElements = 2147483647u;

// Truncates toward zero to a 32-bit signed integer. NaN, infinities and values
// outside the 32-bit range give -2147483648, which is what the x86-64
// conversion instruction gives; here it is given on every CPU without the
// undefined behaviour of a raw cast.
static inline int32_t truncToInt32(double value)
{
    if (value > -2147483649.0 && value < 2147483648.0) {
        return static_cast<int32_t>(value);
    }
    return INT32_MIN;
}

// A double as a message shows it: "NaN", "Inf" and "-Inf" on every platform
// (C libraries differ: "nan", "-nan", "1.#QNAN"), otherwise %g, or %.17g
// where the exact value matters.
struct NumberText {
    char text[32];
};

static inline NumberText numberText(double value, bool allDigits = false)
{
    NumberText out;
    if (value != value) {
        std::snprintf(out.text, sizeof out.text, "NaN");
    } else if (value > 1.7976931348623157e308 || value < -1.7976931348623157e308) {
        std::snprintf(out.text, sizeof out.text, value > 0 ? "Inf" : "-Inf");
    } else {
        std::snprintf(out.text, sizeof out.text, allDigits ? "%.17g" : "%g", value);
    }
    return out;
}

// Raises mapmex:<function>:<reason> with a one-line message. The host unwinds
// from here; the function does not return.
static inline void refuseCall(const char* function, const char* reason, const char* format, ...)
#if defined(__clang__)
    __attribute__((format(printf, 3, 4)))
#elif defined(__GNUC__)
    // gnu_printf: MinGW checks plain printf against Microsoft's, which lacks %zu.
    __attribute__((format(gnu_printf, 3, 4)))
#endif
    ;

static inline void refuseCall(const char* function, const char* reason, const char* format, ...)
{
    char identifier[96];
    char message[512];
    std::snprintf(identifier, sizeof identifier, "mapmex:%s:%s", function, reason);
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    mexErrMsgIdAndTxt(identifier, "%s", message);
}

// Each check below returns true when the call may go on. A false return only
// follows a refusal, which the host unwinds from, so gateways read as
// `if (!check(...)) return;` without relying on either behaviour.

static inline bool checkInputCount(int nrhs, int needed, const char* function, const char* usage)
{
    if (nrhs >= needed) {
        return true;
    }
    refuseCall(function, "notEnoughInputs", "needs %d input%s (%s), got %d", needed,
               needed == 1 ? "" : "s", usage, nrhs);
    return false;
}

// A real, full double array whose elements a 32-bit signed index reaches.
static inline bool checkRealDouble(const mxArray* array, int position, const char* role, const char* function)
{
    const char* problem = nullptr;
    if (!mxIsDouble(array)) {
        problem = "";
    } else if (mxIsComplex(array)) {
        problem = "complex ";
    } else if (mxIsSparse(array)) {
        problem = "sparse ";
    }
    if (problem != nullptr) {
        refuseCall(function, "notRealDouble", "input %d (%s) must be a real full double array; got a %s%s array",
                   position, role, problem, mxGetClassName(array));
        return false;
    }
    const std::size_t elements = mxGetNumberOfElements(array);
    if (elements > kMaxAddressableElements) {
        refuseCall(function, "tooLarge", "input %d (%s) has %zu elements; at most 2147483647 are supported",
                   position, role, elements);
        return false;
    }
    // An empty array can still claim a side that no 32-bit count holds.
    const std::size_t rows = mxGetM(array);
    const std::size_t cols = mxGetN(array);
    if (rows > kMaxAddressableElements || cols > kMaxAddressableElements) {
        refuseCall(function, "tooLarge", "input %d (%s) is %zux%zu; rows and columns must each be at most 2147483647",
                   position, role, rows, cols);
        return false;
    }
    return true;
}

// A real double array with at least one element, of which the first is read.
static inline bool checkScalarParameter(const mxArray* array, int position, const char* role, const char* function)
{
    if (!checkRealDouble(array, position, role, function)) {
        return false;
    }
    if (mxGetNumberOfElements(array) == 0) {
        refuseCall(function, "emptyParameter", "input %d (%s) is empty; its first element is needed", position,
                   role);
        return false;
    }
    return true;
}

// For the functions that return nothing and change an input in place.
static inline bool checkNoOutputs(int nlhs, const char* function, const char* changedInput)
{
    if (nlhs <= 0) {
        return true;
    }
    refuseCall(function, "outputNotSupported",
               "returns no output: it changes input %s in place; call it as a statement", changedInput);
    return false;
}

#endif
