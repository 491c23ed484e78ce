// A stand-in for MATLAB's MEX library (libmex), for the build check only.
// mexErrMsgIdAndTxt formats the message and unwinds to the host with a C++
// exception, through the module that called it, as MATLAB leaves a MEX file
// on an error.
#define MAPMEX_CHECK_BUILDING_LIBMEX
#include "mex.h"
#include "stub_host.h"

#include <cstdarg>
#include <cstdio>

MAPMEX_CHECK_EXTERN_C void mexErrMsgIdAndTxt(const char* errorid, const char* errormsg, ...)
{
    MexCheckError error;
    std::snprintf(error.identifier, sizeof error.identifier, "%s", errorid);
    va_list args;
    va_start(args, errormsg);
    std::vsnprintf(error.message, sizeof error.message, errormsg, args);
    va_end(args);
    throw error;
}

// Prints the warning, as MATLAB shows one, and returns.
MAPMEX_CHECK_EXTERN_C void mexWarnMsgIdAndTxt(const char* warningid, const char* warningmsg, ...)
{
    char message[1024];
    va_list args;
    va_start(args, warningmsg);
    std::vsnprintf(message, sizeof message, warningmsg, args);
    va_end(args);
    std::fprintf(stderr, "Warning: %s [%s]\n", message, warningid);
}
