// Closes what vec_pass_begin.h opened for the target MAPMEX_VEC_TARGET names:
// its namespace and its target attribute. No include guard.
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
