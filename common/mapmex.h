// The one header every mapmex module includes. It selects the host the module
// is built for and adds what all gateways share: the integer conversion and
// the checks that refuse calls which would otherwise crash the host.
//
//   MAPMEX_STANDALONE  the project's own host (tests, benchmarks, fuzzing)
//   MATLAB_MEX_FILE    MATLAB's mex.h, defined by MATLAB's `mex` command
//   otherwise          GNU Octave's mex.h, through `mkoctfile --mex`
//
// Beyond the six array operations of the host contract, the gateways use only
// documented operations that MATLAB's and Octave's mex.h both declare: the
// class, complexity and sparsity tests and mxGetNumberOfElements (to refuse
// what would be misread), mxGetNumberOfDimensions and mxGetDimensions (to
// refuse an image with pages, and show its size), mxDuplicateArray (the value
// forms of the in-place functions), mxDestroyArray (a result dropped when the
// user interrupts) and mexErrMsgIdAndTxt. The standalone host implements the
// same set, N-D arrays included. interrupt.h adds each host's "did the user
// press Ctrl-C?".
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

#include "interrupt.h"

// Largest element count that a 32-bit signed linear index reaches.
static constexpr std::size_t kMaxAddressableElements = 2147483647u;

// True when `elements` items of `itemBytes` each fit in this process's address
// space. Sizes are multiplied in 64 bits, never in size_t: on a 32-bit host
// (i686, 32-bit MATLAB or Octave) size_t products of counts below 2^31 wrap.
static inline bool fitsAddressSpace(uint64_t elements, uint64_t itemBytes)
{
    return itemBytes == 0 || elements <= static_cast<uint64_t>(SIZE_MAX) / itemBytes;
}

// "s" for any count but one, to write "1 element" and "2 elements".
static inline const char* pluralS(long long count)
{
    return count == 1 ? "" : "s";
}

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

// A refusal's message, formatted before anything is raised.
struct MessageText {
    char text[512];
};

static inline MessageText formatMessage(const char* format, ...)
#if defined(__clang__)
    __attribute__((format(printf, 1, 2)))
#elif defined(__GNUC__)
    // gnu_printf: MinGW checks plain printf against Microsoft's, which lacks %zu.
    __attribute__((format(gnu_printf, 1, 2)))
#endif
    ;

static inline MessageText formatMessage(const char* format, ...)
{
    MessageText out;
    va_list args;
    va_start(args, format);
    std::vsnprintf(out.text, sizeof out.text, format, args);
    va_end(args);
    return out;
}

// Raises mapmex:<function>:<reason> with a one-line message. The host unwinds
// from here; the function does not return.
static inline void raiseRefusal(const char* function, const char* reason, const char* message)
{
    char identifier[96];
    std::snprintf(identifier, sizeof identifier, "mapmex:%s:%s", function, reason);
    mexErrMsgIdAndTxt(identifier, "%s", message);
}

// refuseCall(function, reason, format, ...): the message is formatted by an
// ordinary call that returns, and the call the host unwinds through takes
// three pointers in registers. A variadic call that unwinds is fragile:
// clang 14 on x86-64 merged two such calls with different stack arguments,
// left the unwind data of one of them wrong, and the host's unwinding then
// aborted the process.
#define refuseCall(function, reason, ...) raiseRefusal(function, reason, formatMessage(__VA_ARGS__).text)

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
        const char* className = mxGetClassName(array);
        const char* first = *problem != '\0' ? problem : className;
        // "an int32", "an unknown"; "a uint8" is said "a you-int".
        const bool an = first[0] == 'a' || first[0] == 'e' || first[0] == 'i' || first[0] == 'o' ||
                        (first[0] == 'u' && first[1] == 'n');
        refuseCall(function, "notRealDouble", "input %d (%s) must be a real full double array; got a%s %s%s array",
                   position, role, an ? "n" : "", problem, className);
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

// At most `most` outputs; asked for more, the host would bind a slot the
// gateway never fills. `outputs` names them for the message.
static inline bool checkOutputCount(int nlhs, int most, const char* function, const char* outputs)
{
    if (nlhs <= most) {
        return true;
    }
    refuseCall(function, "outputNotSupported", "returns at most %d output%s (%s); %d were asked for", most,
               pluralS(most), outputs, nlhs);
    return false;
}

// An image read as one matrix must not have pages: an H x W x 3 array would be
// read as H x 3W. `loop` is the call on page p, as the message shows it:
// "B(:, :, p) = pyrHalve(A(:, :, p))".
static inline bool checkMatrix(const mxArray* array, int position, const char* role, const char* function,
                               const char* loop)
{
    const std::size_t count = mxGetNumberOfDimensions(array);
    if (count <= 2) {
        return true;
    }
    const mwSize* dims = mxGetDimensions(array);
    char size[160];
    char pages[160];
    int at = 0;
    int pagesAt = std::snprintf(pages, sizeof pages, "size(A, 3)");
    for (std::size_t d = 0; d < count && at >= 0 && static_cast<std::size_t>(at) < sizeof size; ++d) {
        at += std::snprintf(size + at, sizeof size - static_cast<std::size_t>(at), d == 0 ? "%llu" : "x%llu",
                            static_cast<unsigned long long>(dims[d]));
    }
    for (std::size_t d = 3; d < count && pagesAt >= 0 && static_cast<std::size_t>(pagesAt) < sizeof pages; ++d) {
        pagesAt += std::snprintf(pages + pagesAt, sizeof pages - static_cast<std::size_t>(pagesAt),
                                 " * size(A, %llu)", static_cast<unsigned long long>(d + 1));
    }
    refuseCall(function, "notMatrix", "input %d (%s) is %s; pass one page at a time: for p = 1:%s, %s; end",
               position, role, size, pages, loop);
    return false;
}

#endif
