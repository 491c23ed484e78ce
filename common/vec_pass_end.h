// Closes the pass vec_pass_begin.h opened, and names the next target of this
// build in MAPMEX_VEC_TARGET, or leaves it undefined after the last one.
#if MAPMEX_VEC_TARGET == 1 || MAPMEX_VEC_TARGET == 2
}  // namespace avx2 / avx512
}  // namespace mapmex
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#else
}  // namespace neon
}  // namespace mapmex
#endif

#if MAPMEX_VEC_TARGET == 1
#undef MAPMEX_VEC_TARGET
#define MAPMEX_VEC_TARGET 2
#else
#undef MAPMEX_VEC_TARGET
#endif
