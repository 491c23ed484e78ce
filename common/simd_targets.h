// The vector targets: one row each, and the first target of each
// architecture. Everything else that knows the targets reads these rows: the
// SimdPath of each target, its MAPMEX_SIMD name and CPU check (simd.h), its
// namespace and vector layer (vec_targets.h), its target attribute and the
// order of the passes over a module's vector section (vec_pass_begin.h,
// vec_pass_end.h), and the columns of MAPMEX_VEC_TABLE.
//
//   #define MAPMEX_VEC_ROW_<Name> (id, name, next, layer, features, check)
//
//   Name      what code tests, as in #if MAPMEX_VEC_TARGET_IS(Avx512), and the
//             name of the target's SimdPath, kAvx512Path
//   id        a number no other row has; only the preprocessor compares it
//   name      the target's namespace (mapmex::avx512) and MAPMEX_SIMD value
//   next      the next, wider, target of the same build, or End after the last
//   layer     the vector layer header, read in the target's namespace
//   features  the target attribute its code is compiled with, or () for none
//   check     true when this CPU runs code compiled with those features
//
// A new target is one more row here, named as `next` by the row before it,
// and a layer header (or an existing one, under the new features). Code that
// differs per target tests the name; no test lists the targets: they take
// them from kCompiledPaths.
#ifndef MAPMEX_SIMD_TARGETS_H
#define MAPMEX_SIMD_TARGETS_H

// AVX2 is taken with FMA, which every CPU with AVX2 in use has: a kernel may
// form an exact sum as v * 1.0 + s there (-ffp-contract=off keeps every
// other operation as written). A CPU with AVX2 but no FMA takes the plain
// path.
//
// clang-format off
//                           id  name    next    layer           features                              check
#define MAPMEX_VEC_ROW_Avx2   (1, avx2,   Avx512, "vec_avx2.h",   "avx2,fma",                           MAPMEX_CPU_HAS("avx2") && MAPMEX_CPU_HAS("fma"))
#define MAPMEX_VEC_ROW_Avx512 (2, avx512, End,    "vec_avx512.h", "avx512f,avx512dq,avx512bw,avx512vl", MAPMEX_CPU_HAS("avx512f") && MAPMEX_CPU_HAS("avx512dq") && MAPMEX_CPU_HAS("avx512bw") && MAPMEX_CPU_HAS("avx512vl"))
#define MAPMEX_VEC_ROW_Neon   (3, neon,   End,    "vec_neon.h",   (),                                   true)
// clang-format on

#if defined(MAPMEX_X86_SIMD)
#define MAPMEX_VEC_FIRST_TARGET Avx2
#define MAPMEX_CPU_HAS(feature) __builtin_cpu_supports(feature)
#elif defined(MAPMEX_NEON_SIMD)
#define MAPMEX_VEC_FIRST_TARGET Neon
#endif

// ---- Reading the rows (the preprocessor's side; nothing to edit below) ----

// After the last target.
#define MAPMEX_VEC_ROW_End (0, end, End, , (), false)

#define MAPMEX_VEC_CAT(a, b) MAPMEX_VEC_CAT_I(a, b)
#define MAPMEX_VEC_CAT_I(a, b) a##b
#define MAPMEX_VEC_STR(x) MAPMEX_VEC_STR_I(x)
#define MAPMEX_VEC_STR_I(x) #x

// A field of the row of target T.
#define MAPMEX_VEC_FIELD(field, T) MAPMEX_VEC_FIELD_I(field, MAPMEX_VEC_CAT(MAPMEX_VEC_ROW_, T))
#define MAPMEX_VEC_FIELD_I(field, row) field row
#define MAPMEX_VEC_ID_OF(id, name, next, layer, features, check) id
#define MAPMEX_VEC_NAME_OF(id, name, next, layer, features, check) name
#define MAPMEX_VEC_NEXT_OF(id, name, next, layer, features, check) next
#define MAPMEX_VEC_LAYER_OF(id, name, next, layer, features, check) layer
#define MAPMEX_VEC_FEATURES_OF(id, name, next, layer, features, check) features
#define MAPMEX_VEC_CHECK_OF(id, name, next, layer, features, check) (check)
#define MAPMEX_VEC_ID(T) MAPMEX_VEC_FIELD(MAPMEX_VEC_ID_OF, T)
#define MAPMEX_VEC_NAME(T) MAPMEX_VEC_FIELD(MAPMEX_VEC_NAME_OF, T)
#define MAPMEX_VEC_NEXT(T) MAPMEX_VEC_FIELD(MAPMEX_VEC_NEXT_OF, T)
#define MAPMEX_VEC_LAYER(T) MAPMEX_VEC_FIELD(MAPMEX_VEC_LAYER_OF, T)
#define MAPMEX_VEC_FEATURES(T) MAPMEX_VEC_FIELD(MAPMEX_VEC_FEATURES_OF, T)
#define MAPMEX_VEC_CHECK(T) MAPMEX_VEC_FIELD(MAPMEX_VEC_CHECK_OF, T)
// The SimdPath of target T: kAvx2Path for Avx2.
#define MAPMEX_VEC_PATH(T) MAPMEX_VEC_CAT(MAPMEX_VEC_CAT(k, T), Path)

// In a vector section: whether the pass is target T's, as in
// #if MAPMEX_VEC_TARGET_IS(Avx512).
#define MAPMEX_VEC_TARGET_IS(T) (MAPMEX_VEC_ID(MAPMEX_VEC_TARGET) == MAPMEX_VEC_ID(T))

// 1 where x is in parentheses, else 0: whether T has a row (KNOWN), whether
// a target has a target attribute (features not ()), whether T is End.
#define MAPMEX_VEC_PROBE(...) ~, 1
#define MAPMEX_VEC_TEST(...) MAPMEX_VEC_TEST_I(__VA_ARGS__, 0, ~)
#define MAPMEX_VEC_TEST_I(x, result, ...) result
#define MAPMEX_VEC_IS_PAREN(x) MAPMEX_VEC_TEST(MAPMEX_VEC_PROBE x)
#define MAPMEX_VEC_KNOWN(T) MAPMEX_VEC_IS_PAREN(MAPMEX_VEC_CAT(MAPMEX_VEC_ROW_, T))
#define MAPMEX_VEC_NO_ATTRIBUTE(T) MAPMEX_VEC_IS_PAREN(MAPMEX_VEC_FEATURES(T))
#define MAPMEX_VEC_END_PROBE_End ~, 1
#define MAPMEX_VEC_IS_END(T) MAPMEX_VEC_TEST(MAPMEX_VEC_CAT(MAPMEX_VEC_END_PROBE_, T))

// F(arg, T) for each target T of this build, first to last (at most 8).
#define MAPMEX_VEC_EACH(F, arg) MAPMEX_VEC_EACH_1(F, arg, MAPMEX_VEC_FIRST_TARGET)
#define MAPMEX_VEC_EACH_1(F, arg, T) MAPMEX_VEC_APPLY(F, arg, T) MAPMEX_VEC_EACH_2(F, arg, MAPMEX_VEC_NEXT(T))
#define MAPMEX_VEC_EACH_2(F, arg, T) MAPMEX_VEC_APPLY(F, arg, T) MAPMEX_VEC_EACH_3(F, arg, MAPMEX_VEC_NEXT(T))
#define MAPMEX_VEC_EACH_3(F, arg, T) MAPMEX_VEC_APPLY(F, arg, T) MAPMEX_VEC_EACH_4(F, arg, MAPMEX_VEC_NEXT(T))
#define MAPMEX_VEC_EACH_4(F, arg, T) MAPMEX_VEC_APPLY(F, arg, T) MAPMEX_VEC_EACH_5(F, arg, MAPMEX_VEC_NEXT(T))
#define MAPMEX_VEC_EACH_5(F, arg, T) MAPMEX_VEC_APPLY(F, arg, T) MAPMEX_VEC_EACH_6(F, arg, MAPMEX_VEC_NEXT(T))
#define MAPMEX_VEC_EACH_6(F, arg, T) MAPMEX_VEC_APPLY(F, arg, T) MAPMEX_VEC_EACH_7(F, arg, MAPMEX_VEC_NEXT(T))
#define MAPMEX_VEC_EACH_7(F, arg, T) MAPMEX_VEC_APPLY(F, arg, T) MAPMEX_VEC_EACH_8(F, arg, MAPMEX_VEC_NEXT(T))
#define MAPMEX_VEC_EACH_8(F, arg, T) MAPMEX_VEC_APPLY(F, arg, T)
#define MAPMEX_VEC_APPLY(F, arg, T) MAPMEX_VEC_APPLY_CAT(MAPMEX_VEC_APPLY_, MAPMEX_VEC_IS_END(T))(F, arg, T)
#define MAPMEX_VEC_APPLY_CAT(a, b) MAPMEX_VEC_APPLY_CAT_I(a, b)
#define MAPMEX_VEC_APPLY_CAT_I(a, b) a##b
#define MAPMEX_VEC_APPLY_0(F, arg, T) F(arg, T)
#define MAPMEX_VEC_APPLY_1(F, arg, T)

// Every target the build reaches has a row: a name with none stops the build
// here rather than in the code generated from it.
#if defined(MAPMEX_VEC_FIRST_TARGET)
#define MAPMEX_VEC_AT_2 MAPMEX_VEC_NEXT(MAPMEX_VEC_FIRST_TARGET)
#define MAPMEX_VEC_AT_3 MAPMEX_VEC_NEXT(MAPMEX_VEC_AT_2)
#define MAPMEX_VEC_AT_4 MAPMEX_VEC_NEXT(MAPMEX_VEC_AT_3)
#define MAPMEX_VEC_AT_5 MAPMEX_VEC_NEXT(MAPMEX_VEC_AT_4)
#define MAPMEX_VEC_AT_6 MAPMEX_VEC_NEXT(MAPMEX_VEC_AT_5)
#define MAPMEX_VEC_AT_7 MAPMEX_VEC_NEXT(MAPMEX_VEC_AT_6)
#define MAPMEX_VEC_AT_8 MAPMEX_VEC_NEXT(MAPMEX_VEC_AT_7)
#if !MAPMEX_VEC_KNOWN(MAPMEX_VEC_FIRST_TARGET)
#error "unknown vector target: MAPMEX_VEC_FIRST_TARGET names no row of simd_targets.h"
#elif !MAPMEX_VEC_KNOWN(MAPMEX_VEC_AT_2)
#error "unknown vector target: a next in simd_targets.h names no row"
#elif !MAPMEX_VEC_KNOWN(MAPMEX_VEC_AT_3)
#error "unknown vector target: a next in simd_targets.h names no row"
#elif !MAPMEX_VEC_KNOWN(MAPMEX_VEC_AT_4)
#error "unknown vector target: a next in simd_targets.h names no row"
#elif !MAPMEX_VEC_KNOWN(MAPMEX_VEC_AT_5)
#error "unknown vector target: a next in simd_targets.h names no row"
#elif !MAPMEX_VEC_KNOWN(MAPMEX_VEC_AT_6)
#error "unknown vector target: a next in simd_targets.h names no row"
#elif !MAPMEX_VEC_KNOWN(MAPMEX_VEC_AT_7)
#error "unknown vector target: a next in simd_targets.h names no row"
#elif !MAPMEX_VEC_KNOWN(MAPMEX_VEC_AT_8)
#error "unknown vector target: a next in simd_targets.h names no row"
#elif !MAPMEX_VEC_IS_END(MAPMEX_VEC_NEXT(MAPMEX_VEC_AT_8))
#error "more than 8 vector targets: MAPMEX_VEC_EACH and vec_pass_end.h count to 8"
#endif
#undef MAPMEX_VEC_AT_8
#undef MAPMEX_VEC_AT_7
#undef MAPMEX_VEC_AT_6
#undef MAPMEX_VEC_AT_5
#undef MAPMEX_VEC_AT_4
#undef MAPMEX_VEC_AT_3
#undef MAPMEX_VEC_AT_2
#endif

#endif
