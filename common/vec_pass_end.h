// Closes the pass vec_pass_begin.h opened (the target's namespace and target
// attribute) and names the next target of this build in MAPMEX_VEC_TARGET,
// from the row's `next` in simd_targets.h; after the last one it leaves
// MAPMEX_VEC_TARGET and MAPMEX_VEC_SELF undefined. No include guard.
//
// The preprocessor cannot redefine a macro from its own value, so each pass
// has a macro of its own, MAPMEX_VEC_TARGET_<pass>, defined from the one
// before it, and MAPMEX_VEC_TARGET names the current pass's.
}  // namespace MAPMEX_VEC_NAME(MAPMEX_VEC_TARGET)
}  // namespace mapmex
#if !MAPMEX_VEC_NO_ATTRIBUTE(MAPMEX_VEC_TARGET)
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

#if MAPMEX_VEC_PASS == 1
#undef MAPMEX_VEC_PASS
#define MAPMEX_VEC_PASS 2
#define MAPMEX_VEC_TARGET_2 MAPMEX_VEC_NEXT(MAPMEX_VEC_TARGET_1)
#elif MAPMEX_VEC_PASS == 2
#undef MAPMEX_VEC_PASS
#define MAPMEX_VEC_PASS 3
#define MAPMEX_VEC_TARGET_3 MAPMEX_VEC_NEXT(MAPMEX_VEC_TARGET_2)
#elif MAPMEX_VEC_PASS == 3
#undef MAPMEX_VEC_PASS
#define MAPMEX_VEC_PASS 4
#define MAPMEX_VEC_TARGET_4 MAPMEX_VEC_NEXT(MAPMEX_VEC_TARGET_3)
#elif MAPMEX_VEC_PASS == 4
#undef MAPMEX_VEC_PASS
#define MAPMEX_VEC_PASS 5
#define MAPMEX_VEC_TARGET_5 MAPMEX_VEC_NEXT(MAPMEX_VEC_TARGET_4)
#elif MAPMEX_VEC_PASS == 5
#undef MAPMEX_VEC_PASS
#define MAPMEX_VEC_PASS 6
#define MAPMEX_VEC_TARGET_6 MAPMEX_VEC_NEXT(MAPMEX_VEC_TARGET_5)
#elif MAPMEX_VEC_PASS == 6
#undef MAPMEX_VEC_PASS
#define MAPMEX_VEC_PASS 7
#define MAPMEX_VEC_TARGET_7 MAPMEX_VEC_NEXT(MAPMEX_VEC_TARGET_6)
#elif MAPMEX_VEC_PASS == 7
#undef MAPMEX_VEC_PASS
#define MAPMEX_VEC_PASS 8
#define MAPMEX_VEC_TARGET_8 MAPMEX_VEC_NEXT(MAPMEX_VEC_TARGET_7)
#elif MAPMEX_VEC_PASS == 8
#undef MAPMEX_VEC_PASS
#define MAPMEX_VEC_PASS 9
#define MAPMEX_VEC_TARGET_9 End
#else
#error "vec_pass_end.h without a pass: vec_passes_begin.h starts them"
#endif

#if MAPMEX_VEC_IS_END(MAPMEX_VEC_TARGET)
#undef MAPMEX_VEC_TARGET
#undef MAPMEX_VEC_PASS
#undef MAPMEX_VEC_SELF
#undef MAPMEX_VEC_TARGET_1
#undef MAPMEX_VEC_TARGET_2
#undef MAPMEX_VEC_TARGET_3
#undef MAPMEX_VEC_TARGET_4
#undef MAPMEX_VEC_TARGET_5
#undef MAPMEX_VEC_TARGET_6
#undef MAPMEX_VEC_TARGET_7
#undef MAPMEX_VEC_TARGET_8
#undef MAPMEX_VEC_TARGET_9
#endif
