// The vector layer for AVX2: 4 doubles a vector. See vec_targets.h for the
// operations every target offers under the same names; each rounds per lane
// exactly as the scalar operation does (no fused multiply-add anywhere; the
// target has FMA, simd_targets.h, for a kernel's own v * 1.0 + s).
//
// Compiled with the target attribute for AVX2 and FMA only, so a module that
// includes it still runs on any x86-64; it is only called once the CPU check
// passed.
//
// No include guard: vec_targets.h reads it inside the namespace and target
// attribute of each target whose row in simd_targets.h names it.
#if !defined(MAPMEX_VEC_TARGET)
#error "a vector layer is read by vec_targets.h, once per target"
#endif

constexpr int Lanes = 4;
constexpr bool kHasStreamingStores = true;
constexpr std::size_t kStreamAlignment = 32;  // bytes a streaming store's address must be a multiple of

using VecD = __m256d;   // Lanes doubles
using VecF = __m128;    // Lanes floats
using VecI = __m128i;   // Lanes int32
using MaskD = __m256d;  // a lane all ones (true) or all zeros
using IndexD = __m256i; // lane indexes for lookup(), as float pairs
using VecL = __m256i;   // Lanes int64, for counters kept beside the doubles

static inline VecD zero() { return _mm256_setzero_pd(); }
static inline VecD set1(double x) { return _mm256_set1_pd(x); }

// The first `count` lanes (all from Lanes on, none from 0 down).
static inline MaskD firstN(std::ptrdiff_t count)
{
    return _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_set1_epi64x(count), _mm256_setr_epi64x(0, 1, 2, 3)));
}

static inline VecD load(const double* p) { return _mm256_loadu_pd(p); }
static inline void store(double* p, VecD v) { _mm256_storeu_pd(p, v); }
// Masked: lanes from `count` on read as 0 and are not written; the memory
// behind them is never touched, so a tail never reads or writes past its end.
static inline VecD loadN(const double* p, std::ptrdiff_t count)
{
    return _mm256_maskload_pd(p, _mm256_castpd_si256(firstN(count)));
}
static inline void storeN(double* p, VecD v, std::ptrdiff_t count)
{
    _mm256_maskstore_pd(p, _mm256_castpd_si256(firstN(count)), v);
}
// p a multiple of kStreamAlignment; streamFence() orders the streamed
// stores before any later store.
static inline void stream(double* p, VecD v) { _mm256_stream_pd(p, v); }
static inline void streamFence() { _mm_sfence(); }

static inline __m128i firstNHalf(std::ptrdiff_t count)
{
    return _mm_cmpgt_epi32(_mm_set1_epi32(static_cast<int>(count < 0 ? 0 : count > 4 ? 4 : count)),
                           _mm_setr_epi32(0, 1, 2, 3));
}
static inline VecF loadF(const float* p) { return _mm_loadu_ps(p); }
static inline void storeF(float* p, VecF v) { _mm_storeu_ps(p, v); }
static inline VecF loadNF(const float* p, std::ptrdiff_t count) { return _mm_maskload_ps(p, firstNHalf(count)); }
static inline void storeNF(float* p, VecF v, std::ptrdiff_t count) { _mm_maskstore_ps(p, firstNHalf(count), v); }
// 2 * Lanes floats, low at p and high at p + Lanes, as one 256-bit store:
// half the stores of two storeF.
static inline void storeF2(float* p, VecF low, VecF high)
{
    _mm256_storeu_ps(p, _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1));
}
// p[0 .. 2 * Lanes - 1] split: lane i of even is p[2i], of odd p[2i + 1].
static inline void loadEvenOddF(const float* p, VecF* even, VecF* odd)
{
    const __m128 low = _mm_loadu_ps(p);
    const __m128 high = _mm_loadu_ps(p + 4);
    *even = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    *odd = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
}
// IEEE 754 single precision per lane, rounded as the scalar float addition.
static inline VecF addF(VecF a, VecF b) { return _mm_add_ps(a, b); }
static inline VecI loadI(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
static inline void storeI(int32_t* p, VecI v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
static inline VecI loadNI(const int32_t* p, std::ptrdiff_t count)
{
    return _mm_maskload_epi32(reinterpret_cast<const int*>(p), firstNHalf(count));
}
static inline void storeNI(int32_t* p, VecI v, std::ptrdiff_t count)
{
    _mm_maskstore_epi32(reinterpret_cast<int*>(p), firstNHalf(count), v);
}

static inline VecD add(VecD a, VecD b) { return _mm256_add_pd(a, b); }
static inline VecD sub(VecD a, VecD b) { return _mm256_sub_pd(a, b); }
static inline VecD mul(VecD a, VecD b) { return _mm256_mul_pd(a, b); }
static inline VecD div(VecD a, VecD b) { return _mm256_div_pd(a, b); }
// The sign bit cleared, as fabs: -0 gives +0, a NaN keeps its payload.
static inline VecD abs(VecD a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }

// Ordered comparisons: false in a lane where either side is a NaN.
static inline MaskD eq(VecD a, VecD b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
static inline MaskD lt(VecD a, VecD b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
static inline MaskD le(VecD a, VecD b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
static inline MaskD isNaN(VecD a) { return _mm256_cmp_pd(a, a, _CMP_UNORD_Q); }
static inline MaskD andMask(MaskD a, MaskD b) { return _mm256_and_pd(a, b); }
// yes where the mask is set, no elsewhere, every bit copied.
static inline VecD select(MaskD mask, VecD yes, VecD no) { return _mm256_blendv_pd(no, yes, mask); }
// Bit i set where lane i of the mask is.
static inline unsigned maskBits(MaskD mask) { return static_cast<unsigned>(_mm256_movemask_pd(mask)); }
// le(a, b) in the lanes the mask sets, false in the others: a chain of
// tests each under the last one's result.
static inline MaskD maskedLe(MaskD mask, VecD a, VecD b)
{
    return _mm256_and_pd(mask, _mm256_cmp_pd(a, b, _CMP_LE_OQ));
}

static inline VecL set1L(int64_t x) { return _mm256_set1_epi64x(x); }
static inline VecL loadL(const int64_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
static inline void storeL(int64_t* p, VecL v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
static inline VecL addL(VecL a, VecL b) { return _mm256_add_epi64(a, b); }
static inline VecL subL(VecL a, VecL b) { return _mm256_sub_epi64(a, b); }
// a - b where the mask is set, a elsewhere.
static inline VecL maskedSubL(MaskD mask, VecL a, VecL b)
{
    return _mm256_sub_epi64(a, _mm256_and_si256(_mm256_castpd_si256(mask), b));
}
static inline MaskD gtL(VecL a, VecL b) { return _mm256_castsi256_pd(_mm256_cmpgt_epi64(a, b)); }
// By bit operations, which a constant side folds away (a blend would not).
static inline VecL selectL(MaskD mask, VecL yes, VecL no)
{
    const __m256i m = _mm256_castpd_si256(mask);
    return _mm256_or_si256(_mm256_and_si256(m, yes), _mm256_andnot_si256(m, no));
}

// int32 lanes (counts, offsets), each beside the double lane of its index.
static inline VecI set1I(int32_t x) { return _mm_set1_epi32(x); }
static inline VecI minI(VecI a, VecI b) { return _mm_min_epi32(a, b); }
static inline VecI maxI(VecI a, VecI b) { return _mm_max_epi32(a, b); }
// The smallest and the largest lane.
static inline int32_t smallestI(VecI a)
{
    const __m128i m = _mm_min_epi32(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_cvtsi128_si32(_mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1))));
}
static inline int32_t largestI(VecI a)
{
    const __m128i m = _mm_max_epi32(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_cvtsi128_si32(_mm_max_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1))));
}
// Signed a > b, as a mask of the double lanes.
static inline MaskD gtI(VecI a, VecI b) { return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpgt_epi32(a, b))); }
// The lanes the mask sets; the others read as 0 and their memory is never touched.
static inline VecD loadMasked(const double* p, MaskD mask) { return _mm256_maskload_pd(p, _mm256_castpd_si256(mask)); }

// Rounded to nearest, ties to even, as the scalar conversions.
static inline VecF toFloat(VecD a) { return _mm256_cvtpd_ps(a); }
static inline VecD toDouble(VecF a) { return _mm256_cvtps_pd(a); }
static inline VecD toDouble(VecI a) { return _mm256_cvtepi32_pd(a); }
// Toward zero; NaN, infinities and values outside the int32 range give
// INT32_MIN, as truncToInt32 in mapmex.h: the instruction's own answer.
static inline VecI truncToI32(VecD a) { return _mm256_cvttpd_epi32(a); }

// Lane i of the result is lane idx[i] of table; indexes(lanes) takes the
// Lanes indexes (0 .. Lanes-1, or up to 2 * Lanes - 1 for lookup2) from
// memory, once, outside a loop.
static inline IndexD indexes(const int* lanes)
{
    return _mm256_setr_epi32(2 * lanes[0], 2 * lanes[0] + 1, 2 * lanes[1], 2 * lanes[1] + 1, 2 * lanes[2],
                             2 * lanes[2] + 1, 2 * lanes[3], 2 * lanes[3] + 1);
}
static inline VecD lookup(VecD table, IndexD idx)
{
    return _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(table), idx));
}
// Each lane's index, plus one where `where` is set.
static inline IndexD indexesPlusOne(IndexD idx, MaskD where)
{
    return _mm256_add_epi32(idx, _mm256_and_si256(_mm256_castpd_si256(where), _mm256_set1_epi32(2)));
}
// Lane i of the result is lane idx[i] of the 2 * Lanes lanes of a then b.
static inline VecD lookup2(VecD a, VecD b, IndexD idx)
{
    const __m256 fromA = _mm256_permutevar8x32_ps(_mm256_castpd_ps(a), idx);
    const __m256 fromB = _mm256_permutevar8x32_ps(_mm256_castpd_ps(b), idx);
    // Float index 8 or more (bit 3) names b: moved to the sign bit for the blend.
    return _mm256_castps_pd(_mm256_blendv_ps(fromA, fromB, _mm256_castsi256_ps(_mm256_slli_epi32(idx, 28))));
}

// Lanes vectors as the rows of a square: afterwards lane j of v[i] is what
// lane i of v[j] was.
static inline void transpose(VecD* v)
{
    const __m256d t0 = _mm256_unpacklo_pd(v[0], v[1]);
    const __m256d t1 = _mm256_unpackhi_pd(v[0], v[1]);
    const __m256d t2 = _mm256_unpacklo_pd(v[2], v[3]);
    const __m256d t3 = _mm256_unpackhi_pd(v[2], v[3]);
    v[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
    v[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
    v[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
    v[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
}
