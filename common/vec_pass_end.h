// Closes the pass vec_pass_begin.h opened, and names the next target of this
// build in MAPMEX_VEC_TARGET, or leaves it undefined after the last one.
#include "vec_target_close.h"

#if MAPMEX_VEC_TARGET == 1
#undef MAPMEX_VEC_TARGET
#define MAPMEX_VEC_TARGET 2
#else
#undef MAPMEX_VEC_TARGET
#endif
