/* matrix.h for the mapmex MATLAB build check.
 *
 * NOT MATLAB's own header. Written from MathWorks' reference pages of the C
 * Matrix API, for the -R2017b API (separate complex storage, large array
 * dimensions: mwSize and mwIndex are size_t), and limited to what the mapmex
 * gateways and common/mapmex.h call. It lets the modules be compiled and
 * linked against MATLAB's documented interface on a machine without MATLAB;
 * the libraries behind it are the stand-ins in stub_libmx.cpp and
 * stub_libmex.cpp. MATLAB's real header may route some of these names to
 * versioned library entry points; only the documented names are declared.
 */
#ifndef MAPMEX_CHECK_MATRIX_H
#define MAPMEX_CHECK_MATRIX_H

#include <stddef.h>
#if !defined(__cplusplus)
#include <stdbool.h>
#endif

#if defined(__cplusplus)
#define MAPMEX_CHECK_EXTERN_C extern "C"
#else
#define MAPMEX_CHECK_EXTERN_C extern
#endif

/* The library side of a declaration: imported from libmx / libmex, or
 * exported while that stand-in library itself is built. */
#if defined(_WIN32)
#define MAPMEX_CHECK_EXPORT __declspec(dllexport)
#define MAPMEX_CHECK_IMPORT __declspec(dllimport)
#else
#define MAPMEX_CHECK_EXPORT __attribute__((visibility("default")))
#define MAPMEX_CHECK_IMPORT
#endif

#if defined(MAPMEX_CHECK_BUILDING_LIBMX)
#define MAPMEX_CHECK_LIBMX_API MAPMEX_CHECK_EXTERN_C MAPMEX_CHECK_EXPORT
#else
#define MAPMEX_CHECK_LIBMX_API MAPMEX_CHECK_EXTERN_C MAPMEX_CHECK_IMPORT
#endif

/* Size and index types; -R2017b builds use the large-array dimensions. */
typedef size_t mwSize;
typedef size_t mwIndex;
typedef ptrdiff_t mwSignedIndex;

typedef double mxDouble;

/* MATLAB's array, reached only through the functions below. */
typedef struct mxArray_tag mxArray;

typedef enum {
    mxUNKNOWN_CLASS = 0,
    mxCELL_CLASS,
    mxSTRUCT_CLASS,
    mxLOGICAL_CLASS,
    mxCHAR_CLASS,
    mxVOID_CLASS,
    mxDOUBLE_CLASS,
    mxSINGLE_CLASS,
    mxINT8_CLASS,
    mxUINT8_CLASS,
    mxINT16_CLASS,
    mxUINT16_CLASS,
    mxINT32_CLASS,
    mxUINT32_CLASS,
    mxINT64_CLASS,
    mxUINT64_CLASS,
    mxFUNCTION_CLASS
} mxClassID;

typedef enum {
    mxREAL = 0,
    mxCOMPLEX = 1
} mxComplexity;

/* Real data of a double array: with the separate complex API, the first
 * element of the real part. */
MAPMEX_CHECK_LIBMX_API mxDouble* mxGetPr(const mxArray* pm);

/* Rows (the first dimension) and columns (the product of the others). */
MAPMEX_CHECK_LIBMX_API size_t mxGetM(const mxArray* pm);
MAPMEX_CHECK_LIBMX_API size_t mxGetN(const mxArray* pm);
MAPMEX_CHECK_LIBMX_API size_t mxGetNumberOfElements(const mxArray* pm);
/* Always 2 or more; the dimensions array is not terminated. */
MAPMEX_CHECK_LIBMX_API mwSize mxGetNumberOfDimensions(const mxArray* pm);
MAPMEX_CHECK_LIBMX_API const mwSize* mxGetDimensions(const mxArray* pm);

MAPMEX_CHECK_LIBMX_API bool mxIsDouble(const mxArray* pm);
MAPMEX_CHECK_LIBMX_API bool mxIsComplex(const mxArray* pm);
MAPMEX_CHECK_LIBMX_API bool mxIsSparse(const mxArray* pm);
MAPMEX_CHECK_LIBMX_API const char* mxGetClassName(const mxArray* pm);

/* An m-by-n double array, every element 0. */
MAPMEX_CHECK_LIBMX_API mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity ComplexFlag);
/* A deep copy: same class, dimensions and data. */
MAPMEX_CHECK_LIBMX_API mxArray* mxDuplicateArray(const mxArray* in);
MAPMEX_CHECK_LIBMX_API void mxDestroyArray(mxArray* pm);

/* Memory registered with the MATLAB memory manager. */
MAPMEX_CHECK_LIBMX_API void* mxMalloc(mwSize n);
MAPMEX_CHECK_LIBMX_API void mxFree(void* ptr);

#endif
