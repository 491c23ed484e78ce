// What the check's host needs from the stand-in libraries beyond MATLAB's
// interface: the error that mexErrMsgIdAndTxt unwinds with, and a ledger of
// the arrays and memory blocks that are alive.
#ifndef MAPMEX_CHECK_STUB_HOST_H
#define MAPMEX_CHECK_STUB_HOST_H

#include "matrix.h"

#include <cstddef>

// Thrown by mexErrMsgIdAndTxt (and by libmx when memory runs out) and caught
// by the host around its call of mexFunction. Every DLL is built with the
// same compiler and runtime, so the exception crosses the module between.
struct MexCheckError {
    char identifier[128];
    char message[1024];
};

// A zero-filled real double array of ndim dimensions (trailing singleton
// dimensions past the second dropped, as MATLAB does), for inputs with pages.
MAPMEX_CHECK_LIBMX_API mxArray* mapmexStubCreateDoubleArray(std::size_t ndim, const std::size_t* dims);

// Arrays created and not destroyed; mxMalloc blocks not freed.
MAPMEX_CHECK_LIBMX_API std::size_t mapmexStubLiveArrays(void);
MAPMEX_CHECK_LIBMX_API std::size_t mapmexStubLiveBlocks(void);
// mxFree or mxDestroyArray of a pointer that the library never handed out
// (or already took back).
MAPMEX_CHECK_LIBMX_API std::size_t mapmexStubBadReleases(void);
// True when no byte just before or after any live data buffer or block was
// written.
MAPMEX_CHECK_LIBMX_API bool mapmexStubGuardsIntact(void);
// Destroys every live array and frees every live block, as MATLAB's memory
// manager does when control returns to the prompt.
MAPMEX_CHECK_LIBMX_API void mapmexStubReleaseAll(void);

#endif
