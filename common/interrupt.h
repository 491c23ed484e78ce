// Whether the user has pressed Ctrl-C during the current call, for the
// gateways of calls that can run for more than about a second. Each host has
// its own way to say it; the kernels know none of them and take
// mapmexInterruptRequested as a plain function pointer.
//
//   Octave      the interrupt state that OCTAVE_QUIT reads (quit.h,
//               exported by liboctave): above 0 when an interrupt is pending.
//               The call takes the interrupt over and sets the state back to
//               0, as Octave does once it has handled one, so that its own
//               error is what the caller sees: a try/catch catches it and the
//               session goes on (tests/octave/check_interrupt.m).
//   MATLAB      utIsInterruptPending() from libut, undocumented but the
//               established way, and utSetInterruptPending(false), which
//               takes the interrupt over as the Octave branch does, so that
//               our error, not MATLAB's own interrupt, reaches the caller;
//               the MATLAB build links -lut. Untested: no MATLAB here.
//   standalone  a hook that a test sets (standaloneSetInterruptHook).
//
// Included by mapmex.h after the host's mex.h.
#ifndef MAPMEX_INTERRUPT_H
#define MAPMEX_INTERRUPT_H

#if defined(MAPMEX_STANDALONE)

static inline bool mapmexInterruptRequested()
{
    return standaloneInterruptRequested();
}

#elif defined(MATLAB_MEX_FILE)

extern "C" bool utIsInterruptPending(void);
extern "C" bool utSetInterruptPending(bool pending);

static inline bool mapmexInterruptRequested()
{
    if (utIsInterruptPending()) {
        utSetInterruptPending(false);
        return true;
    }
    return false;
}

#else

#include <octave/quit.h>

static inline bool mapmexInterruptRequested()
{
    if (octave_interrupt_state > 0) {
        octave_interrupt_state = 0;
        return true;
    }
    return false;
}

#endif

#endif
