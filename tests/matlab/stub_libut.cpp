// A stand-in for MATLAB's utility library (libut), for the build check only:
// utIsInterruptPending and utSetInterruptPending, through which a MEX file
// sees and takes over Ctrl-C (undocumented, declared by the modules
// themselves). Here no interrupt is ever pending.
#include "matrix.h"

extern "C" MAPMEX_CHECK_EXPORT bool utIsInterruptPending(void);
extern "C" MAPMEX_CHECK_EXPORT bool utSetInterruptPending(bool pending);

extern "C" MAPMEX_CHECK_EXPORT bool utIsInterruptPending(void)
{
    return false;
}

extern "C" MAPMEX_CHECK_EXPORT bool utSetInterruptPending(bool pending)
{
    return !pending;
}
