// Opens one target's pass over a module's vector section, or a layer header:
// its namespace, in which the target's vector layer is visible, and its
// target attribute, so that the functions are compiled for it (see
// vec_targets.h). No include guard: read once per pass.
#if !defined(MAPMEX_VEC_TARGET)
#error "vec_pass_begin.h needs MAPMEX_VEC_TARGET: a vector section or a layer header names it"
#elif MAPMEX_VEC_TARGET == 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace mapmex {
namespace avx2 {
#elif MAPMEX_VEC_TARGET == 2
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512dq,avx512bw,avx512vl"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512bw,avx512vl")
#endif
namespace mapmex {
namespace avx512 {
#elif MAPMEX_VEC_TARGET == 3
namespace mapmex {
namespace neon {
#else
#error "unknown vector target"
#endif
