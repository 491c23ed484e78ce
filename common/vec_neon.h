// The vector layer for NEON on aarch64: 2 doubles a vector, with the names and
// meanings of vec_avx2.h (see vec_targets.h); each operation rounds per lane
// exactly as the scalar one does, no fused multiply-add. NEON is part of every
// aarch64 CPU, so no target attribute is needed.
//
// NEON has no masked loads and stores: a partial vector is read and written
// lane by lane, so a tail never touches memory past its end. It has no
// streaming stores either: stream() is a plain store.
//
// No include guard: vec_targets.h reads it inside the namespace and target
// attribute of each target whose row in simd_targets.h names it.
#if !defined(MAPMEX_VEC_TARGET)
#error "a vector layer is read by vec_targets.h, once per target"
#endif

constexpr int Lanes = 2;
constexpr bool kHasStreamingStores = false;
constexpr std::size_t kStreamAlignment = 16;

using VecD = float64x2_t;
using VecF = float32x2_t;
using VecI = int32x2_t;
using MaskD = uint64x2_t;
using IndexD = uint8x16_t;  // byte indexes into the table's 16 bytes
using VecL = int64x2_t;

static inline VecD zero() { return vdupq_n_f64(0.0); }
static inline VecD set1(double x) { return vdupq_n_f64(x); }

static inline MaskD firstN(std::ptrdiff_t count)
{
    const uint64x2_t lane = vcombine_u64(vdup_n_u64(0), vdup_n_u64(1));
    return vcltq_u64(lane, vdupq_n_u64(static_cast<uint64_t>(count < 0 ? 0 : count)));
}

static inline VecD load(const double* p) { return vld1q_f64(p); }
static inline void store(double* p, VecD v) { vst1q_f64(p, v); }
static inline VecD loadN(const double* p, std::ptrdiff_t count)
{
    if (count >= 2) {
        return vld1q_f64(p);
    }
    return count == 1 ? vld1q_lane_f64(p, zero(), 0) : zero();
}
static inline void storeN(double* p, VecD v, std::ptrdiff_t count)
{
    if (count >= 2) {
        vst1q_f64(p, v);
    } else if (count == 1) {
        vst1q_lane_f64(p, v, 0);
    }
}
static inline void stream(double* p, VecD v) { vst1q_f64(p, v); }
static inline void streamFence() {}

static inline VecF loadF(const float* p) { return vld1_f32(p); }
static inline void storeF(float* p, VecF v) { vst1_f32(p, v); }
static inline VecF loadNF(const float* p, std::ptrdiff_t count)
{
    if (count >= 2) {
        return vld1_f32(p);
    }
    return count == 1 ? vld1_lane_f32(p, vdup_n_f32(0.0f), 0) : vdup_n_f32(0.0f);
}
static inline void storeNF(float* p, VecF v, std::ptrdiff_t count)
{
    if (count >= 2) {
        vst1_f32(p, v);
    } else if (count == 1) {
        vst1_lane_f32(p, v, 0);
    }
}
// 2 * Lanes floats, low at p and high at p + Lanes, as one 128-bit store.
static inline void storeF2(float* p, VecF low, VecF high) { vst1q_f32(p, vcombine_f32(low, high)); }
static inline void loadEvenOddF(const float* p, VecF* even, VecF* odd)
{
    const float32x2x2_t pairs = vld2_f32(p);
    *even = pairs.val[0];
    *odd = pairs.val[1];
}
static inline VecF addF(VecF a, VecF b) { return vadd_f32(a, b); }
static inline VecI loadI(const int32_t* p) { return vld1_s32(p); }
static inline void storeI(int32_t* p, VecI v) { vst1_s32(p, v); }
static inline VecI loadNI(const int32_t* p, std::ptrdiff_t count)
{
    if (count >= 2) {
        return vld1_s32(p);
    }
    return count == 1 ? vld1_lane_s32(p, vdup_n_s32(0), 0) : vdup_n_s32(0);
}
static inline void storeNI(int32_t* p, VecI v, std::ptrdiff_t count)
{
    if (count >= 2) {
        vst1_s32(p, v);
    } else if (count == 1) {
        vst1_lane_s32(p, v, 0);
    }
}

static inline VecD add(VecD a, VecD b) { return vaddq_f64(a, b); }
static inline VecD sub(VecD a, VecD b) { return vsubq_f64(a, b); }
static inline VecD mul(VecD a, VecD b) { return vmulq_f64(a, b); }
static inline VecD div(VecD a, VecD b) { return vdivq_f64(a, b); }
static inline VecD abs(VecD a) { return vabsq_f64(a); }  // FABS only clears the sign bit

static inline MaskD eq(VecD a, VecD b) { return vceqq_f64(a, b); }
static inline MaskD lt(VecD a, VecD b) { return vcltq_f64(a, b); }
static inline MaskD le(VecD a, VecD b) { return vcleq_f64(a, b); }
static inline MaskD isNaN(VecD a)
{
    return vreinterpretq_u64_u32(vmvnq_u32(vreinterpretq_u32_u64(vceqq_f64(a, a))));
}
static inline MaskD andMask(MaskD a, MaskD b) { return vandq_u64(a, b); }
static inline VecD select(MaskD mask, VecD yes, VecD no) { return vbslq_f64(mask, yes, no); }
static inline unsigned maskBits(MaskD mask)
{
    return static_cast<unsigned>(vgetq_lane_u64(mask, 0) & 1u) | static_cast<unsigned>(vgetq_lane_u64(mask, 1) & 2u);
}
static inline MaskD maskedLe(MaskD mask, VecD a, VecD b) { return vandq_u64(mask, vcleq_f64(a, b)); }

static inline VecL set1L(int64_t x) { return vdupq_n_s64(x); }
static inline VecL loadL(const int64_t* p) { return vld1q_s64(p); }
static inline void storeL(int64_t* p, VecL v) { vst1q_s64(p, v); }
static inline VecL addL(VecL a, VecL b) { return vaddq_s64(a, b); }
static inline VecL subL(VecL a, VecL b) { return vsubq_s64(a, b); }
static inline VecL maskedSubL(MaskD mask, VecL a, VecL b)
{
    return vsubq_s64(a, vandq_s64(vreinterpretq_s64_u64(mask), b));
}
static inline MaskD gtL(VecL a, VecL b) { return vcgtq_s64(a, b); }
static inline VecL selectL(MaskD mask, VecL yes, VecL no) { return vbslq_s64(mask, yes, no); }

static inline VecI set1I(int32_t x) { return vdup_n_s32(x); }
static inline VecI minI(VecI a, VecI b) { return vmin_s32(a, b); }
static inline VecI maxI(VecI a, VecI b) { return vmax_s32(a, b); }
static inline int32_t smallestI(VecI a) { return vminv_s32(a); }
static inline int32_t largestI(VecI a) { return vmaxv_s32(a); }
// The 32-bit compare result sign-extended: all ones stays all ones.
static inline MaskD gtI(VecI a, VecI b) { return vreinterpretq_u64_s64(vmovl_s32(vreinterpret_s32_u32(vcgt_s32(a, b)))); }
// Lane by lane, as loadN: no lane outside the mask is read.
static inline VecD loadMasked(const double* p, MaskD mask)
{
    VecD v = zero();
    if (vgetq_lane_u64(mask, 0) != 0) {
        v = vld1q_lane_f64(p, v, 0);
    }
    if (vgetq_lane_u64(mask, 1) != 0) {
        v = vld1q_lane_f64(p + 1, v, 1);
    }
    return v;
}

static inline VecF toFloat(VecD a) { return vcvt_f32_f64(a); }
static inline VecD toDouble(VecF a) { return vcvt_f64_f32(a); }
static inline VecD toDouble(VecI a) { return vcvtq_f64_s64(vmovl_s32(a)); }
// The conversion instruction saturates (and gives 0 for a NaN); every lane
// outside (-2^31 - 1, 2^31) or NaN is set to INT32_MIN, as truncToInt32 does.
static inline VecI truncToI32(VecD a)
{
    const uint64x2_t inside = vandq_u64(vcgtq_f64(a, vdupq_n_f64(-2147483649.0)), vcltq_f64(a, vdupq_n_f64(2147483648.0)));
    const int64x2_t truncated = vbslq_s64(inside, vcvtq_s64_f64(a), vdupq_n_s64(INT32_MIN));
    return vmovn_s64(truncated);
}

static inline IndexD indexes(const int* lanes)
{
    uint8_t bytes[16];
    for (int i = 0; i < 2; ++i) {
        for (int b = 0; b < 8; ++b) {
            bytes[8 * i + b] = static_cast<uint8_t>(8 * lanes[i] + b);
        }
    }
    return vld1q_u8(bytes);
}
static inline VecD lookup(VecD table, IndexD idx)
{
    return vreinterpretq_f64_u8(vqtbl1q_u8(vreinterpretq_u8_f64(table), idx));
}
static inline IndexD indexesPlusOne(IndexD idx, MaskD where)
{
    return vaddq_u8(idx, vandq_u8(vreinterpretq_u8_u64(where), vdupq_n_u8(8)));
}
static inline VecD lookup2(VecD a, VecD b, IndexD idx)
{
    uint8x16x2_t tables;
    tables.val[0] = vreinterpretq_u8_f64(a);
    tables.val[1] = vreinterpretq_u8_f64(b);
    return vreinterpretq_f64_u8(vqtbl2q_u8(tables, idx));
}

static inline void transpose(VecD* v)
{
    const float64x2_t a = v[0];
    v[0] = vzip1q_f64(a, v[1]);
    v[1] = vzip2q_f64(a, v[1]);
}
