// Opens one target's pass over a module's vector section (or over its vector
// layer, from vec_targets.h): the target's namespace, in which its vector
// layer is visible, and its target attribute, so that the functions are
// compiled for it. The target is the one MAPMEX_VEC_TARGET names, and what
// it is compiled with comes from its row in simd_targets.h. No include guard:
// read once per pass.
#if !defined(MAPMEX_VEC_TARGET)
#error "vec_pass_begin.h needs MAPMEX_VEC_TARGET: it opens the pass that vec_passes_begin.h or vec_pass_end.h names"
#elif !MAPMEX_VEC_KNOWN(MAPMEX_VEC_TARGET)
#error "unknown vector target: MAPMEX_VEC_TARGET names no row of simd_targets.h"
#elif MAPMEX_VEC_IS_END(MAPMEX_VEC_TARGET)
#error "vec_pass_begin.h after the last vector target"
#endif

#if !MAPMEX_VEC_NO_ATTRIBUTE(MAPMEX_VEC_TARGET)
#define MAPMEX_VEC_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define MAPMEX_VEC_PUSH_TARGET(features) \
    MAPMEX_VEC_PRAGMA(clang attribute push(__attribute__((target(features))), apply_to = function))
#else
#define MAPMEX_VEC_PUSH_TARGET(features) MAPMEX_VEC_PRAGMA(GCC push_options) MAPMEX_VEC_PRAGMA(GCC target(features))
#endif
MAPMEX_VEC_PUSH_TARGET(MAPMEX_VEC_FEATURES(MAPMEX_VEC_TARGET))
#undef MAPMEX_VEC_PUSH_TARGET
#undef MAPMEX_VEC_PRAGMA
#endif

namespace mapmex {
namespace MAPMEX_VEC_NAME(MAPMEX_VEC_TARGET) {
