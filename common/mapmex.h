// The one header every mapmex module includes. It selects the host the module
// is built for and adds what all gateways share: the integer conversion and
// the checks that refuse calls which would otherwise crash the host.
//
//   MAPMEX_STANDALONE  the project's own host (tests, benchmarks, fuzzing),
//                      tests/host/standalone_mex.h
//   MATLAB_MEX_FILE    MATLAB's mex.h, defined by MATLAB's `mex` command
//   otherwise          GNU Octave's mex.h, through `mkoctfile --mex`
//
// Beyond the six array operations of the host contract, the gateways use only
// documented operations that MATLAB's and Octave's mex.h both declare: the
// class, complexity and sparsity tests and mxGetNumberOfElements (to refuse
// what would be misread), mxGetNumberOfDimensions and mxGetDimensions (to
// refuse an image with pages, and show its size), mxDuplicateArray (the value
// forms of the in-place functions), mexErrMsgIdAndTxt and mexWarnMsgIdAndTxt
// (calls that are accepted but rarely meant). The standalone host implements
// the same set, N-D arrays included.
#ifndef MAPMEX_MAPMEX_H
#define MAPMEX_MAPMEX_H

#include "fp_exact.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(MAPMEX_STANDALONE)
#include "standalone_mex.h"  // tests/host, on the include path of the test builds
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

// Every result a gateway returns comes from newResult (zero-filled, then
// filled through mxGetPr) or newResultCopy (the input's dimensions and data,
// for the value forms); kResultHandover says in words how the host takes it.
#if defined(MAPMEX_STANDALONE) || defined(MATLAB_MEX_FILE)
#if defined(MAPMEX_STANDALONE)
static const char kResultHandover[] = "made by the module (standalone host)";
#else
static const char kResultHandover[] = "made by the module, taken by MATLAB without a copy";
#endif

static inline mxArray* newResult(int32_t rows, int32_t cols)
{
    return mxCreateDoubleMatrix_700(rows, cols, mxREAL);
}

static inline mxArray* newResultCopy(const mxArray* source)
{
    return mxDuplicateArray(source);
}
#else
// Octave copies a result the module created; see octave_results.h.
#include "octave_results.h"
#endif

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

// Raises the warning mapmex:<function>:<reason> through the host's warning
// call, so that warning('off', identifier) silences it. The call goes on; a
// host that turns the warning into an error unwinds from here, so gateways
// warn after their checks and before they create anything.
static inline void raiseWarning(const char* function, const char* reason, const char* message)
{
    char identifier[96];
    std::snprintf(identifier, sizeof identifier, "mapmex:%s:%s", function, reason);
    mexWarnMsgIdAndTxt(identifier, "%s", message);
}

// warnCall(function, reason, format, ...): as refuseCall, for a warning.
#define warnCall(function, reason, ...) raiseWarning(function, reason, formatMessage(__VA_ARGS__).text)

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

// How to convert an array that checkRealDouble refuses, as the end of its
// message: im2double only for the classes it scales to [0, 1] in both hosts.
static inline const char* conversionHint(const char* className, const char* problem)
{
    if (*problem == 'c') {
        return "; pass real(A), or abs(A) for magnitudes";
    }
    if (*problem == 's') {
        return "; convert it with full(A)";
    }
    static const char* const kScaled[] = {"uint8", "uint16", "int16"};
    static const char* const kNumeric[] = {"single", "int8",  "int32",   "uint32",
                                           "int64",  "uint64", "logical", "char"};
    for (const char* name : kScaled) {
        if (std::strcmp(className, name) == 0) {
            return "; convert it with double(A), or im2double(A) for values in [0, 1]";
        }
    }
    for (const char* name : kNumeric) {
        if (std::strcmp(className, name) == 0) {
            return "; convert it with double(A)";
        }
    }
    if (std::strcmp(className, "cell") == 0) {
        return "; convert it with cell2mat(A) if its cells hold numbers";
    }
    return "";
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
        refuseCall(function, "notRealDouble", "input %d (%s) must be a real full double array; got a%s %s%s array%s",
                   position, role, an ? "n" : "", problem, className, conversionHint(className, problem));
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

// Inputs past the `most` a function takes are ignored, as defined, but a
// call that passes them almost always means something the function does not
// do (a dimension, an option): say so, once. `usage` is the call as meant.
static inline void warnExtraInputs(int nrhs, int most, const char* function, const char* usage)
{
    if (nrhs <= most) {
        return;
    }
    if (nrhs == most + 1) {
        warnCall(function, "extraInputs", "takes %d input%s, as in %s; input %d was ignored", most, pluralS(most),
                 usage, nrhs);
    } else {
        warnCall(function, "extraInputs", "takes %d input%s, as in %s; inputs %d to %d were ignored", most,
                 pluralS(most), usage, most + 1, nrhs);
    }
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

// An array's dimensions as a message shows them: "512x512x3".
struct SizeText {
    char text[160];
};

static inline SizeText sizeText(const mxArray* array)
{
    SizeText out;
    out.text[0] = '\0';
    const std::size_t count = mxGetNumberOfDimensions(array);
    const mwSize* dims = mxGetDimensions(array);
    int at = 0;
    for (std::size_t d = 0; d < count && at >= 0 && static_cast<std::size_t>(at) < sizeof out.text; ++d) {
        at += std::snprintf(out.text + at, sizeof out.text - static_cast<std::size_t>(at), d == 0 ? "%llu" : "x%llu",
                            static_cast<unsigned long long>(dims[d]));
    }
    return out;
}

// Appends `length` characters of `piece` to `text` (of `size` bytes, `*used`
// filled), cutting what does not fit; `text` stays terminated.
static inline void appendText(char* text, std::size_t size, std::size_t* used, const char* piece, std::size_t length)
{
    for (std::size_t i = 0; i < length && *used + 1 < size; ++i) {
        text[(*used)++] = piece[i];
    }
    text[*used] = '\0';
}

// An image read as one matrix must not have pages: an H x W x 3 array would be
// read as H x 3W. `loop` is the call on one page, with "@" where the page's
// indices go, as in "B(:, :, @) = pyrHalve(A(:, :, @))": the message shows a
// loop over every dimension past the second (for p, then q, ...), so that
// the results keep A's dimensions.
static inline bool checkMatrix(const mxArray* array, int position, const char* role, const char* function,
                               const char* loop)
{
    const std::size_t count = mxGetNumberOfDimensions(array);
    if (count <= 2) {
        return true;
    }
    const SizeText size = sizeText(array);
    // Loop variables for dimensions 3, 4, ...; past these, one loop over the
    // pages in order.
    static const char kNames[] = "pqrsjkuv";
    const std::size_t loops = count - 2;
    const bool nested = loops <= sizeof kNames - 1;
    char text[400];
    std::size_t used = 0;
    char piece[64];
    text[0] = '\0';
    if (nested) {
        for (std::size_t d = count; d-- > 2;) {
            const int n = std::snprintf(piece, sizeof piece, "for %c = 1:size(A, %llu), ", kNames[d - 2],
                                        static_cast<unsigned long long>(d + 1));
            appendText(text, sizeof text, &used, piece, static_cast<std::size_t>(n));
        }
    } else {
        appendText(text, sizeof text, &used, "for p = 1:numel(A) / (size(A, 1) * size(A, 2)), ", 48);
    }
    for (const char* c = loop; *c != '\0'; ++c) {
        if (*c != '@') {
            appendText(text, sizeof text, &used, c, 1);
            continue;
        }
        for (std::size_t i = 0; i < (nested ? loops : 1); ++i) {
            if (i > 0) {
                appendText(text, sizeof text, &used, ", ", 2);
            }
            appendText(text, sizeof text, &used, kNames + i, 1);
        }
    }
    appendText(text, sizeof text, &used, "; end", 5);
    for (std::size_t i = 1; nested && i < loops; ++i) {
        appendText(text, sizeof text, &used, ", end", 5);
    }
    refuseCall(function, "notMatrix", "input %d (%s) is %s; pass one page at a time: %s", position, role,
               size.text, text);
    return false;
}

#endif
