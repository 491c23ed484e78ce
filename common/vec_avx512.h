// The vector layer for AVX-512 (F, DQ, BW, VL): 8 doubles a vector, with the
// names and meanings of vec_avx2.h (see vec_targets.h); each operation rounds
// per lane exactly as the scalar one does, no fused multiply-add.
//
// Where a kernel forms `v * 1.0 + s` on the multiply-add unit to relieve the
// adders, that is its own code, not the layer's: the product by 1.0 is exact,
// so the one rounding is the addition's.
//
// GCC 12 warns about the undefined pass-through of some unmasked intrinsics;
// their zero-masking forms with every lane kept are the same instructions.
//
// No include guard: vec_targets.h reads it inside the namespace and target
// attribute of each target whose row in simd_targets.h names it.
#if !defined(MAPMEX_VEC_TARGET)
#error "a vector layer is read by vec_targets.h, once per target"
#endif

constexpr int Lanes = 8;
constexpr bool kHasStreamingStores = true;
constexpr std::size_t kStreamAlignment = 64;

using VecD = __m512d;
using VecF = __m256;
using VecI = __m256i;
using MaskD = __mmask8;
using IndexD = __m512i;
using VecL = __m512i;

static constexpr __mmask8 kAllLanes = 0xFF;

static inline VecD zero() { return _mm512_setzero_pd(); }
static inline VecD set1(double x) { return _mm512_set1_pd(x); }

static inline MaskD firstN(std::ptrdiff_t count)
{
    return count >= 8 ? kAllLanes
                      : count <= 0 ? static_cast<__mmask8>(0)
                                   : static_cast<__mmask8>((1u << static_cast<unsigned>(count)) - 1u);
}

static inline VecD load(const double* p) { return _mm512_loadu_pd(p); }
static inline void store(double* p, VecD v) { _mm512_storeu_pd(p, v); }
static inline VecD loadN(const double* p, std::ptrdiff_t count) { return _mm512_maskz_loadu_pd(firstN(count), p); }
static inline void storeN(double* p, VecD v, std::ptrdiff_t count) { _mm512_mask_storeu_pd(p, firstN(count), v); }
static inline void stream(double* p, VecD v) { _mm512_stream_pd(p, v); }
static inline void streamFence() { _mm_sfence(); }

static inline VecF loadF(const float* p) { return _mm256_loadu_ps(p); }
static inline void storeF(float* p, VecF v) { _mm256_storeu_ps(p, v); }
static inline VecF loadNF(const float* p, std::ptrdiff_t count) { return _mm256_maskz_loadu_ps(firstN(count), p); }
static inline void storeNF(float* p, VecF v, std::ptrdiff_t count) { _mm256_mask_storeu_ps(p, firstN(count), v); }
// 2 * Lanes floats, low at p and high at p + Lanes: two 256-bit stores, so
// no lane insert comes before them.
static inline void storeF2(float* p, VecF low, VecF high)
{
    _mm256_storeu_ps(p, low);
    _mm256_storeu_ps(p + Lanes, high);
}
static inline void loadEvenOddF(const float* p, VecF* even, VecF* odd)
{
    const __m256 low = _mm256_loadu_ps(p);
    const __m256 high = _mm256_loadu_ps(p + 8);
    // Within each 128-bit half first, then the halves' 64-bit quarters in order.
    const __m256 e = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 o = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    *even = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(e), _MM_SHUFFLE(3, 1, 2, 0)));
    *odd = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(o), _MM_SHUFFLE(3, 1, 2, 0)));
}
static inline VecF addF(VecF a, VecF b) { return _mm256_add_ps(a, b); }
static inline VecI loadI(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
static inline void storeI(int32_t* p, VecI v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
static inline VecI loadNI(const int32_t* p, std::ptrdiff_t count)
{
    return _mm256_maskz_loadu_epi32(firstN(count), p);
}
static inline void storeNI(int32_t* p, VecI v, std::ptrdiff_t count)
{
    _mm256_mask_storeu_epi32(p, firstN(count), v);
}

static inline VecD add(VecD a, VecD b) { return _mm512_add_pd(a, b); }
static inline VecD sub(VecD a, VecD b) { return _mm512_sub_pd(a, b); }
static inline VecD mul(VecD a, VecD b) { return _mm512_mul_pd(a, b); }
static inline VecD div(VecD a, VecD b) { return _mm512_div_pd(a, b); }
static inline VecD abs(VecD a) { return _mm512_andnot_pd(_mm512_set1_pd(-0.0), a); }

static inline MaskD eq(VecD a, VecD b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
static inline MaskD lt(VecD a, VecD b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
static inline MaskD le(VecD a, VecD b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
static inline MaskD isNaN(VecD a) { return _mm512_cmp_pd_mask(a, a, _CMP_UNORD_Q); }
static inline MaskD andMask(MaskD a, MaskD b) { return static_cast<MaskD>(a & b); }
static inline VecD select(MaskD mask, VecD yes, VecD no) { return _mm512_mask_blend_pd(mask, no, yes); }
static inline unsigned maskBits(MaskD mask) { return static_cast<unsigned>(mask); }
// One compare under the mask; andMask(mask, le(a, b)) leaves the and to the
// compiler, which does not always fold it into the compare.
static inline MaskD maskedLe(MaskD mask, VecD a, VecD b) { return _mm512_mask_cmp_pd_mask(mask, a, b, _CMP_LE_OQ); }

static inline VecL set1L(int64_t x) { return _mm512_set1_epi64(x); }
static inline VecL loadL(const int64_t* p) { return _mm512_loadu_si512(p); }
static inline void storeL(int64_t* p, VecL v) { _mm512_storeu_si512(p, v); }
static inline VecL addL(VecL a, VecL b) { return _mm512_add_epi64(a, b); }
static inline VecL subL(VecL a, VecL b) { return _mm512_sub_epi64(a, b); }
static inline VecL maskedSubL(MaskD mask, VecL a, VecL b) { return _mm512_mask_sub_epi64(a, mask, a, b); }
static inline MaskD gtL(VecL a, VecL b) { return _mm512_cmpgt_epi64_mask(a, b); }
static inline VecL selectL(MaskD mask, VecL yes, VecL no) { return _mm512_mask_blend_epi64(mask, no, yes); }

static inline VecI set1I(int32_t x) { return _mm256_set1_epi32(x); }
static inline VecI minI(VecI a, VecI b) { return _mm256_min_epi32(a, b); }
static inline VecI maxI(VecI a, VecI b) { return _mm256_max_epi32(a, b); }
static inline int32_t smallestI(VecI a)
{
    __m128i m = _mm_min_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
    m = _mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_cvtsi128_si32(_mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1))));
}
static inline int32_t largestI(VecI a)
{
    __m128i m = _mm_max_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_cvtsi128_si32(_mm_max_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1))));
}
static inline MaskD gtI(VecI a, VecI b) { return _mm256_cmpgt_epi32_mask(a, b); }
static inline VecD loadMasked(const double* p, MaskD mask) { return _mm512_maskz_loadu_pd(mask, p); }

static inline VecF toFloat(VecD a) { return _mm512_maskz_cvtpd_ps(kAllLanes, a); }
static inline VecD toDouble(VecF a) { return _mm512_maskz_cvtps_pd(kAllLanes, a); }
static inline VecD toDouble(VecI a) { return _mm512_maskz_cvtepi32_pd(kAllLanes, a); }
static inline VecI truncToI32(VecD a) { return _mm512_maskz_cvttpd_epi32(kAllLanes, a); }

static inline IndexD indexes(const int* lanes)
{
    return _mm512_setr_epi64(lanes[0], lanes[1], lanes[2], lanes[3], lanes[4], lanes[5], lanes[6], lanes[7]);
}
static inline VecD lookup(VecD table, IndexD idx) { return _mm512_maskz_permutexvar_pd(kAllLanes, idx, table); }
static inline IndexD indexesPlusOne(IndexD idx, MaskD where)
{
    return _mm512_mask_add_epi64(idx, where, idx, _mm512_set1_epi64(1));
}
static inline VecD lookup2(VecD a, VecD b, IndexD idx) { return _mm512_permutex2var_pd(a, idx, b); }

static inline void transpose(VecD* v)
{
    const __m512d t0 = _mm512_maskz_unpacklo_pd(kAllLanes, v[0], v[1]);
    const __m512d t1 = _mm512_maskz_unpackhi_pd(kAllLanes, v[0], v[1]);
    const __m512d t2 = _mm512_maskz_unpacklo_pd(kAllLanes, v[2], v[3]);
    const __m512d t3 = _mm512_maskz_unpackhi_pd(kAllLanes, v[2], v[3]);
    const __m512d t4 = _mm512_maskz_unpacklo_pd(kAllLanes, v[4], v[5]);
    const __m512d t5 = _mm512_maskz_unpackhi_pd(kAllLanes, v[4], v[5]);
    const __m512d t6 = _mm512_maskz_unpacklo_pd(kAllLanes, v[6], v[7]);
    const __m512d t7 = _mm512_maskz_unpackhi_pd(kAllLanes, v[6], v[7]);
    const __m512d u0 = _mm512_maskz_shuffle_f64x2(kAllLanes, t0, t2, 0x88);  // rows 0, 4 of v[0 .. 3]
    const __m512d u1 = _mm512_maskz_shuffle_f64x2(kAllLanes, t0, t2, 0xDD);  // rows 2, 6
    const __m512d u2 = _mm512_maskz_shuffle_f64x2(kAllLanes, t1, t3, 0x88);  // rows 1, 5
    const __m512d u3 = _mm512_maskz_shuffle_f64x2(kAllLanes, t1, t3, 0xDD);  // rows 3, 7
    const __m512d u4 = _mm512_maskz_shuffle_f64x2(kAllLanes, t4, t6, 0x88);  // the same for v[4 .. 7]
    const __m512d u5 = _mm512_maskz_shuffle_f64x2(kAllLanes, t4, t6, 0xDD);
    const __m512d u6 = _mm512_maskz_shuffle_f64x2(kAllLanes, t5, t7, 0x88);
    const __m512d u7 = _mm512_maskz_shuffle_f64x2(kAllLanes, t5, t7, 0xDD);
    v[0] = _mm512_maskz_shuffle_f64x2(kAllLanes, u0, u4, 0x88);
    v[1] = _mm512_maskz_shuffle_f64x2(kAllLanes, u2, u6, 0x88);
    v[2] = _mm512_maskz_shuffle_f64x2(kAllLanes, u1, u5, 0x88);
    v[3] = _mm512_maskz_shuffle_f64x2(kAllLanes, u3, u7, 0x88);
    v[4] = _mm512_maskz_shuffle_f64x2(kAllLanes, u0, u4, 0xDD);
    v[5] = _mm512_maskz_shuffle_f64x2(kAllLanes, u2, u6, 0xDD);
    v[6] = _mm512_maskz_shuffle_f64x2(kAllLanes, u1, u5, 0xDD);
    v[7] = _mm512_maskz_shuffle_f64x2(kAllLanes, u3, u7, 0xDD);
}
