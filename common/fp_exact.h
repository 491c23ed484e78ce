// Every floating-point operation after this point rounds as written: GCC and
// clang would otherwise fuse a*b+c into one rounding (on ARM they do so by
// default), which changes bits. Included first by every module, so that a
// bare `mex fn.cpp` or `mkoctfile --mex fn.cpp` gives the same bits as the
// project's own builds, which also pass -ffp-contract=off.
#ifndef MAPMEX_FP_EXACT_H
#define MAPMEX_FP_EXACT_H

#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
// On 32-bit x86, arithmetic in SSE2 registers: the x87 unit's wider
// intermediates would change bits.
#if defined(__i386__)
#pragma GCC target("sse2", "fpmath=sse")
#endif
#endif

#endif
