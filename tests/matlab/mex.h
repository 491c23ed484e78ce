/* mex.h for the mapmex MATLAB build check.
 *
 * NOT MATLAB's own header. Written from MathWorks' reference pages of the
 * MEX API (mexFunction, mexErrMsgIdAndTxt, mexWarnMsgIdAndTxt) for a compile and link check of
 * the gateways where no MATLAB is installed; see matrix.h.
 */
#ifndef MAPMEX_CHECK_MEX_H
#define MAPMEX_CHECK_MEX_H

#include "matrix.h"

#if defined(MAPMEX_CHECK_BUILDING_LIBMEX)
#define MAPMEX_CHECK_LIBMEX_API MAPMEX_CHECK_EXTERN_C MAPMEX_CHECK_EXPORT
#else
#define MAPMEX_CHECK_LIBMEX_API MAPMEX_CHECK_EXTERN_C MAPMEX_CHECK_IMPORT
#endif

/* The gateway every MEX file defines, and its one export: C linkage, and
 * exported from the module (a Windows DLL export; default visibility
 * elsewhere, where the link's version script keeps it the only one). */
MAPMEX_CHECK_EXTERN_C MAPMEX_CHECK_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                                           const mxArray* prhs[]);

/* Raises an error with an identifier; printf-style message. Control goes
 * back to MATLAB and does not return to the caller. */
MAPMEX_CHECK_LIBMEX_API void mexErrMsgIdAndTxt(const char* errorid, const char* errormsg, ...);

/* Issues a warning with an identifier; printf-style message. Control
 * returns to the caller. */
MAPMEX_CHECK_LIBMEX_API void mexWarnMsgIdAndTxt(const char* warningid, const char* warningmsg, ...);

#endif
