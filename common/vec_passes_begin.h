// Starts the passes over a vector section: names the first target of this
// build in MAPMEX_VEC_TARGET, or leaves it undefined where the build has none
// (then MAPMEX_VEC_SELF is undefined too). The section's file, named once in
// MAPMEX_VEC_SELF, then includes itself while MAPMEX_VEC_TARGET is defined;
// vec_pass_end.h moves on to the next target. No include guard.
#if !defined(MAPMEX_VEC_SELF)
#error "vec_passes_begin.h needs MAPMEX_VEC_SELF, the file that holds the vector section"
#elif defined(MAPMEX_VEC_TARGET)
#error "vec_passes_begin.h inside a pass"
#endif
#if defined(MAPMEX_VEC_FIRST_TARGET)
#define MAPMEX_VEC_PASS 1
#define MAPMEX_VEC_TARGET_1 MAPMEX_VEC_FIRST_TARGET
#define MAPMEX_VEC_TARGET MAPMEX_VEC_PASS_CAT(MAPMEX_VEC_TARGET_, MAPMEX_VEC_PASS)
// Not MAPMEX_VEC_CAT: what it gives expands to MAPMEX_VEC_NEXT, which pastes
// with MAPMEX_VEC_CAT, and a macro is not expanded again inside itself.
#define MAPMEX_VEC_PASS_CAT(a, b) MAPMEX_VEC_PASS_CAT_I(a, b)
#define MAPMEX_VEC_PASS_CAT_I(a, b) a##b
#else
#undef MAPMEX_VEC_SELF
#endif
