// The natural logarithm of a double, correctly rounded (to nearest, ties to
// even), computed with integer and double arithmetic only, so it gives the
// same bits on every platform and with every compiler and C library.
//
//   double mapmex::correctlyRoundedLog(double x);
//
// Special arguments follow IEEE 754: log(+-0) = -Inf, log(x < 0) = NaN (the
// quiet NaN 0x7FF8000000000000, -Inf included), log(+Inf) = +Inf, a NaN
// comes back quieted with its sign and payload, log(1) = +0. Subnormal
// arguments are exact. Nothing reads or sets the floating-point environment:
// round to nearest is assumed; no operation can overflow, underflow, divide by
// zero or be invalid, and no intermediate is subnormal, so flush-to-zero modes
// change nothing.
//
// Requirements: IEEE double arithmetic that rounds each operation to double
// (SSE2 on x86, never the x87 unit). Every product whose exactness matters is
// exact by construction (no Dekker or Veltkamp splitting by multiplication,
// so fused multiply-add contraction cannot break it; contraction would only
// change how often the accurate phase runs, never a result). No 128-bit
// integer type is used.
//
// Method: one table-driven reduction, then up to three evaluations, each with
// a proven error bound and a rounding test that passes only when the bound
// decides the rounding: a quick one inline (double arithmetic with one exact
// two-sum; of arguments of ordinary size it passes about 1 in 20000 on, more
// just beside 1), a refined one in double-double (relative error below
// 2^-69.4; about 1 argument in 10^5 is still undecided), and an accurate one
// in 192-bit fixed point (about 0.3 us) that decides every argument. The
// tables and the bounds, in exact_log_tables.h, are made by
// tools/gen_log_tables.cpp (MPFR), which also checks the properties the proofs
// below use.
#ifndef MAPMEX_EXACT_LOG_H
#define MAPMEX_EXACT_LOG_H

#include <cfloat>
#include <cmath>  // std::fabs only
#include <cstdint>
#include <cstring>

// The tables and the bounds, generated (tools/gen_log_tables.cpp).
#include "exact_log_tables.h"

// FLT_EVAL_METHOD follows the command line; on 32-bit x86 GCC, fp_exact.h
// (included first by every module) moves the arithmetic to SSE2 itself.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0 && FLT_EVAL_METHOD != -1 && \
    !(defined(MAPMEX_FP_EXACT_H) && defined(__i386__) && defined(__GNUC__) && !defined(__clang__))
#error "exact_log.h needs double operations rounded to double (on x86: SSE2, -msse2 -mfpmath=sse)"
#endif

#if defined(_MSC_VER) && !defined(__clang__)
#define MAPMEX_LOG_NOINLINE __declspec(noinline)
#elif defined(__GNUC__) || defined(__clang__)
#define MAPMEX_LOG_NOINLINE __attribute__((noinline))
#else
#define MAPMEX_LOG_NOINLINE
#endif

// The fast case is inlined into the caller's loop whatever the inliner's
// size heuristics say; the rare cases stay out of line.
#if defined(_MSC_VER) && !defined(__clang__)
#define MAPMEX_LOG_INLINE __forceinline
#elif defined(__GNUC__) || defined(__clang__)
#define MAPMEX_LOG_INLINE inline __attribute__((always_inline))
#else
#define MAPMEX_LOG_INLINE inline
#endif

namespace mapmex {
namespace exactlog {

inline uint64_t bitsOf(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline double fromBits(uint64_t b)
{
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// ---- Reduction ------------------------------------------------------------------
//
// x = 2^e m with m in [0.6875, 1.375) (so that x near 1 has e = 0 on both
// sides), and i, the top 9 bits of m's position in that range, picks one of
// 512 intervals: 320 of width 2^-10 below 1, then 192 of width 2^-9. With the
// interval's r (a multiple of 2^-9 below 1, of 2^-10 above, close to 1/m;
// r = 1 on the two intervals beside 1)
//
//   log x = e ln2 + T + log1p(z),  T = -log r,  z = m r - 1.
//
// m is a multiple of 2^-53 (below 1) or 2^-52 and r has at most 11 bits, so m r
// is a multiple of 2^-62; the generator checks |z| < 2^-9 on every interval,
// hence z has at most 53 bits and is a double. It is computed exactly: with mh
// the top 26 bits of m and ml = m - mh (exact, at most 27 bits), mh r and ml r
// are exact (at most 37 and 38 bits), mh r - 1 is exact (Sterbenz: mh r is
// within 2^-8 of 1), and (mh r - 1) + ml r is exact because the sum z is a
// double. Tables: T = Thi + Tlo and ln2 = L2hi + L2lo with Thi and L2hi
// multiples of 2^-42, so e L2hi and s1 = e L2hi + Thi are exact (multiples of
// 2^-42 below 2^10, as |e| <= 1074); |Thi + Tlo - T| < 2^-97 and
// |L2hi + L2lo - ln2| < 2^-102.
//
// ix is the bit pattern of a positive normal double (a subnormal one comes
// normalized, with eAdjust < 0).

constexpr uint64_t kReductionOffset = 0x3FE6000000000000u;  // the pattern of 0.6875
constexpr uint64_t kTop26Bits = 0xFFFFFFFFF8000000u;        // clears a double's low 27 bits

MAPMEX_LOG_INLINE void logReduce(uint64_t ix, int eAdjust, int* e, unsigned* i, double* z)
{
    // ix - offset + 2^62: no wrap for any positive double; its low 52 bits are
    // m's position in [0.6875, 1.375) and its top bits e + 1024.
    const uint64_t u = ix + (0x4000000000000000u - kReductionOffset);
    *e = static_cast<int>(u >> 52) - 1024 + eAdjust;
    *i = static_cast<unsigned>((u >> (52 - kLogIndexBits)) & ((1u << kLogIndexBits) - 1u));
    const uint64_t mBits = (u & 0x000FFFFFFFFFFFFFu) + kReductionOffset;
    const double m = fromBits(mBits);
    const double mh = fromBits(mBits & kTop26Bits);
    const double r = logReductionTable()[4 * *i];
    *z = (mh * r - 1.0) + (m - mh) * r;
}

// ---- The rounding test ----------------------------------------------------------
//
// Each double phase gives hi + lo and a b with |hi + lo - log x| <= b0 and
// b >= b0 + u (|lo| + b), u = 2^-53 (lo is not normalized against hi, so the
// roundings of lo -+ b count). Then RN(lo - b) <= lo - b0 <= log x - hi <=
// lo + b0 <= RN(lo + b), so hi + RN(lo - b) <= log x <= hi + RN(lo + b) as
// exact sums, and as rounding is monotonic, RN(hi + RN(lo - b)) <= RN(log x)
// <= RN(hi + RN(lo + b)): when the two ends are equal, that value is
// RN(log x). The bounds and the properties of the tables are computed and
// checked by the generator from a forward error model of the code below
// (each operation's rounding bounded by u |result|, magnitudes bounded from
// |z| < 2^-9, |Thi| < 0.37501, |Tlo| < 2^-43, |e| <= 1074).

// ---- Refined phase: double-double, relative error below 2^-69.4 ------------------
//
//   s1 = e L2hi + Thi           exact
//   s2 + d2 = s1 + z            exact (fast two-sum; |s1| >= |z| unless s1 = 0,
//                               which the generator checks)
//   h = -zh^2 / 2               exact: zh is z's top 26 bits, zl = z - zh exact
//   hi + d3 = s2 + h            exact (fast two-sum, |s2| >= |h|)
//   t ~ zl (zh + zl/2)          so that -z^2/2 = h - zl (zh + zl/2) exactly
//   p ~ z^3 q(z),  q(z) = c3 + c4 z + ... + c8 z^5,  c_k = RN((-1)^(k+1)/k)
//   lo = p + (((d2 + d3) - t) + (Tlo + e L2lo))
// so hi + lo = e ln2 + T + z - z^2/2 + z^3 q(z) up to: the series after z^8
// (Z^9/9/(1-Z), Z = |z|), the rounded coefficients (about u Z^3/3), the
// roundings of p (about 1.4 u Z^3) and of t, lo's sums and lo -+ b, and the
// tables. Y = |log x| is at least 0.318 when e != 0, min |log m| over the
// interval when e = 0 and r != 1, and Z (1 - Z/2) when e = 0 and r = 1 (then
// every term is O(Z^2) relative to Y, worst at the largest Z). Bounded per
// interval and case, relative to |hi|, the largest is kLogRefinedBound, at
// r = 1 with Z near 2^-9, almost all of it the roundings of p ~ z^3/3.

MAPMEX_LOG_INLINE void logRefinedSum(int e, unsigned i, double z, double* hiOut, double* loOut)
{
    const double* entry = logReductionTable() + 4 * i;
    const double* ln2 = logLn2Parts();
    const double* c = logPolynomial();
    const double ef = static_cast<double>(e);
    const double s1 = ef * ln2[0] + entry[1];
    const double s2 = s1 + z;
    const double d2 = z - (s2 - s1);
    const double zh = fromBits(bitsOf(z) & kTop26Bits);
    const double zl = z - zh;
    const double h = (-0.5 * zh) * zh;
    const double hi = s2 + h;
    const double d3 = h - (hi - s2);
    const double t = zl * (zh + 0.5 * zl);
    // q in Estrin's order: a short dependency chain
    const double zz = z * z;
    const double z4 = zz * zz;
    const double q01 = c[0] + z * c[1];
    const double q23 = c[2] + z * c[3];
    const double q45 = c[4] + z * c[5];
    const double q = (q01 + zz * q23) + z4 * q45;
    const double p = (zz * z) * q;
    *loOut = p + (((d2 + d3) - t) + (entry[2] + ef * ln2[1]));
    *hiOut = hi;
}

// ---- Accurate phase: fixed point ---------------------------------------------------
//
// The same reduction, in fixed point: a signed 256-bit integer in units of
// 2^-192, four 64-bit words, least significant first, two's complement.
//   e ln2: ln2 rounded to 2^-256, times |e| <= 1074, truncated to 2^-192:
//          error < 2^-192 + 1074 * 2^-257.
//   T:     |T| rounded to 2^-192: error <= 2^-193.
//   log1p(z) = z - z (z a2) for z > 0, where a_k = 1/k - z a_(k+1); for z < 0,
//          with s = -z, -(s + s (s a2)), a_k = 1/k + s a_(k+1) (all terms
//          positive, so the words hold magnitudes). z is a multiple of 2^-62
//          below 2^-9: Z = |z| 2^64 is an integer below 2^55, exact. Each
//          1/k is rounded (error <= 2^-193) and each product by Z truncated
//          (error < 2^-192), and errors are damped by |z| < 2^-9 at each step:
//          the error of a2 is below 1.506 * 2^-192, of z a2 below 1.006 *
//          2^-192, of z (z a2) below 1.004 * 2^-192. The series stops at k = K
//          with |z| < 2^-j and K + 1 >= 200/j, so the terms left out add less
//          than 2^-200.
// The total error is below 2.6 * 2^-192 < 2^-190, that is below 2^-136 |log x|
// since |log x| > 2^-54 for every double x != 1. The known hardest cases of
// the logarithm in double precision need about 2^-118 relative accuracy to be
// rounded correctly (no log x is closer than that to the midpoint between two
// doubles), so the value rounded here rounds as log x does.

// a * b = *hi 2^64 + *lo, with 32-bit halves (portable; no 128-bit type).
inline void logMul64(uint64_t a, uint64_t b, uint64_t* hi, uint64_t* lo)
{
    const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    *lo = (mid << 32) | (p00 & 0xFFFFFFFFu);
    *hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
}

// out = floor(a * word / 2^64) for a three-word magnitude below 2^192 and
// word below 2^56 (so the result is below 2^184 and fits in three words).
inline void logMulWord(const uint64_t a[3], uint64_t word, uint64_t out[3])
{
    uint64_t h0, l0, h1, l1, h2, l2;
    logMul64(a[0], word, &h0, &l0);
    logMul64(a[1], word, &h1, &l1);
    logMul64(a[2], word, &h2, &l2);
    (void)l0;
    const uint64_t w1 = h0 + l1;
    const uint64_t c1 = w1 < h0 ? 1u : 0u;
    uint64_t w2 = h1 + l2;
    uint64_t c2 = w2 < h1 ? 1u : 0u;
    w2 += c1;
    c2 += w2 < c1 ? 1u : 0u;
    out[0] = w1;
    out[1] = w2;
    out[2] = h2 + c2;
}

// a += b and a -= b (three words; a >= b for the subtraction).
inline void logAdd3(uint64_t a[3], const uint64_t b[3])
{
    uint64_t carry = 0;
    for (int k = 0; k < 3; ++k) {
        const uint64_t s = a[k] + b[k];
        const uint64_t c = s < a[k] ? 1u : 0u;
        a[k] = s + carry;
        carry = c + (a[k] < s ? 1u : 0u);
    }
}

inline void logSub3(uint64_t a[3], const uint64_t b[3])
{
    uint64_t borrow = 0;
    for (int k = 0; k < 3; ++k) {
        const uint64_t d = a[k] - b[k];
        const uint64_t c = a[k] < b[k] ? 1u : 0u;
        a[k] = d - borrow;
        borrow = c + (d < borrow ? 1u : 0u);
    }
}

inline void logNegate4(uint64_t v[4])
{
    uint64_t carry = 1;
    for (int k = 0; k < 4; ++k) {
        v[k] = ~v[k] + carry;
        carry = (carry != 0 && v[k] == 0) ? 1u : 0u;
    }
}

inline void logAdd4(uint64_t a[4], const uint64_t b[4])
{
    uint64_t carry = 0;
    for (int k = 0; k < 4; ++k) {
        const uint64_t s = a[k] + b[k];
        const uint64_t c = s < a[k] ? 1u : 0u;
        a[k] = s + carry;
        carry = c + (a[k] < s ? 1u : 0u);
    }
}

// A three-word magnitude, with its sign, added to a four-word value.
inline void logAddSigned(uint64_t v[4], const uint64_t magnitude[3], bool negative)
{
    uint64_t term[4] = {magnitude[0], magnitude[1], magnitude[2], 0};
    if (negative) {
        logNegate4(term);
    }
    logAdd4(v, term);
}

// The 64 bits of v from bit `position` up (bits past the top read as 0).
inline uint64_t logBitsFrom(const uint64_t v[4], int position)
{
    const int word = position >> 6;
    const int shift = position & 63;
    uint64_t bits = v[word] >> shift;
    if (shift != 0 && word + 1 < 4) {
        bits |= v[word + 1] << (64 - shift);
    }
    return bits;
}

// log1p(z) for the reduced z (0 < |z| < 2^-9, a multiple of 2^-62), as a
// magnitude in units of 2^-192; the sign is z's.
inline void logAccurateLog1p(double z, uint64_t out[3])
{
    const uint64_t zBits = bitsOf(z);
    const bool negative = (zBits >> 63) != 0;
    const int biased = static_cast<int>((zBits >> 52) & 0x7FFu);
    // |z| = mant 2^(biased - 1075), so Z = |z| 2^64 = mant 2^(biased - 1011).
    const uint64_t mant = (zBits & 0x000FFFFFFFFFFFFFu) | 0x0010000000000000u;
    const int shift = biased - 1011;
    const uint64_t zWord = shift >= 0 ? mant << shift : mant >> -shift;  // only zeros drop out
    // |z| < 2^(biased - 1022) = 2^-j
    const int j = 1022 - biased;
    int terms = (200 + j - 1) / j - 1;
    if (terms > kLogAccurateTerms) {
        terms = kLogAccurateTerms;
    }
    if (terms < 2) {
        terms = 2;
    }
    const uint64_t* reciprocals = logAccurateReciprocals();  // 1/k at 3 (k - 2)
    uint64_t acc[3] = {reciprocals[3 * (terms - 2)], reciprocals[3 * (terms - 2) + 1],
                       reciprocals[3 * (terms - 2) + 2]};
    uint64_t product[3];
    for (int k = terms - 1; k >= 2; --k) {
        logMulWord(acc, zWord, product);
        const uint64_t* rk = reciprocals + 3 * (k - 2);
        acc[0] = rk[0];
        acc[1] = rk[1];
        acc[2] = rk[2];
        if (negative) {
            logAdd3(acc, product);
        } else {
            logSub3(acc, product);
        }
    }
    logMulWord(acc, zWord, product);  // |z| a2
    uint64_t square[3];
    logMulWord(product, zWord, square);  // |z| (|z| a2)
    out[0] = 0;
    out[1] = 0;
    out[2] = zWord;  // |z| in units of 2^-192
    if (negative) {
        logAdd3(out, square);
    } else {
        logSub3(out, square);
    }
}

MAPMEX_LOG_NOINLINE inline double logAccurate(int e, unsigned i, double z)
{
    uint64_t v[4] = {0, 0, 0, 0};
    // e ln2
    if (e != 0) {
        const uint64_t* ln2 = logAccurateLn2();
        const uint64_t magnitude = static_cast<uint64_t>(e < 0 ? -e : e);
        uint64_t words[5];
        uint64_t carry = 0;
        for (int k = 0; k < 4; ++k) {
            uint64_t hi, lo;
            logMul64(ln2[k], magnitude, &hi, &lo);
            lo += carry;
            hi += lo < carry ? 1u : 0u;
            words[k] = lo;
            carry = hi;
        }
        words[4] = carry;
        v[0] = words[1];
        v[1] = words[2];
        v[2] = words[3];
        v[3] = words[4];
        if (e < 0) {
            logNegate4(v);
        }
    }
    // T = -log r, with the sign of Thi
    logAddSigned(v, logAccurateTable() + 3 * i, logReductionTable()[4 * i + 1] < 0.0);
    // log1p(z)
    if (z != 0.0) {
        uint64_t l[3];
        logAccurateLog1p(z, l);
        logAddSigned(v, l, (bitsOf(z) >> 63) != 0);
    }
    // Rounded to the nearest double, ties to even (no tie can occur).
    const bool negative = (v[3] >> 63) != 0;
    if (negative) {
        logNegate4(v);
    }
    int top = 255;
    while (top > 0 && ((v[top >> 6] >> (top & 63)) & 1u) == 0) {
        --top;
    }
    if (top == 0 && v[0] == 0) {
        return 0.0;  // log 1 only
    }
    // |value| = v 2^-192 with its top bit at `top` (138 <= top <= 201).
    const uint64_t mantissa = logBitsFrom(v, top - 52) & 0x001FFFFFFFFFFFFFu;
    const int roundPosition = top - 53;
    const bool roundBit = ((v[roundPosition >> 6] >> (roundPosition & 63)) & 1u) != 0;
    bool sticky = (v[roundPosition >> 6] & ((uint64_t(1) << (roundPosition & 63)) - 1u)) != 0;
    for (int k = 0; k < (roundPosition >> 6); ++k) {
        sticky = sticky || v[k] != 0;
    }
    uint64_t bits = (static_cast<uint64_t>(top - 192 + 1023) << 52) | (mantissa & 0x000FFFFFFFFFFFFFu);
    if (roundBit && (sticky || (mantissa & 1u) != 0)) {
        bits += 1;  // a carry out of the mantissa steps the exponent, as it should
    }
    if (negative) {
        bits |= 0x8000000000000000u;
    }
    return fromBits(bits);
}

// The refined phase and its rounding test, then the accurate phase.
MAPMEX_LOG_NOINLINE inline double logRefined(int e, unsigned i, double z)
{
    double hi, lo;
    logRefinedSum(e, i, z, &hi, &lo);
    const double b = hi * kLogRefinedBound;
    const double low = hi + (lo - b);
    const double high = hi + (lo + b);
    if (low == high) {
        return low;
    }
    return logAccurate(e, i, z);
}

// ---- Quick phase: the inline case ----------------------------------------------------
//
//   s1 = e L2hi + Thi          exact
//   hi + d2 = s1 + z           exact (fast two-sum)
//   B ~ d2 + (Tlo + e L2lo)
//   lo ~ (zz p01 + B) + z4 (p23 + zz c6),  zz ~ z^2, z4 ~ zz^2,
//        p01 ~ -1/2 + c3 z, p23 ~ c4 + c5 z: z^2 P(z) with P(z) = -1/2 + c3 z
//        + ... + c6 z^4 in Estrin's order, B added early (a short chain)
// hi + lo - log x, plus the u (|lo| + b) of the rounding test, is made of
//   - terms that scale with z^2: the series after z^6 (|z|^7/7/(1 - |z|) <
//     2^-47.8 z^2, most of it), the roundings of the polynomial's terms and
//     sums, the rounded coefficients, u |lo| in lo -+ b: at most
//     kLogQuickSquareBound zz (about 40 u zz: a short polynomial, as the
//     refined phase catches what this one cannot decide);
//   - terms that are 0 when s1 = 0 (then e = 0, T = 0 and d2 = B = 0 exactly)
//     and otherwise scale with |s1|, which is at least 2^-10 (e = 0) or
//     0.318 |e|: the tables, the roundings of e L2lo and of B's sums, u |B|
//     twice: at most kLogQuickTableBound |s1| (about 2^-85 |s1|).
// About one argument in 20000 of ordinary size fails the test (more within
// 2^-9 of 1, where the bound's z^2 term is largest next to log x) and takes
// the refined phase.

MAPMEX_LOG_INLINE double logPositive(uint64_t ix, int eAdjust)
{
    int e;
    unsigned i;
    double z;
    logReduce(ix, eAdjust, &e, &i, &z);
    const double* entry = logReductionTable() + 4 * i;
    const double* ln2 = logLn2Parts();
    const double* c = logPolynomial();
    const double ef = static_cast<double>(e);
    const double s1 = ef * ln2[0] + entry[1];
    const double hi = s1 + z;
    const double d2 = z - (hi - s1);
    const double zz = z * z;
    const double z4 = zz * zz;
    const double p01 = -0.5 + z * c[0];
    const double p23 = c[1] + z * c[2];
    const double tail = d2 + (entry[2] + ef * ln2[1]);
    const double lo = (zz * p01 + tail) + z4 * (p23 + zz * c[3]);
    const double b = kLogQuickSquareBound * zz + kLogQuickTableBound * std::fabs(s1);
    const double low = hi + (lo - b);
    const double high = hi + (lo + b);
    if (low == high) {
        return low;
    }
    return logRefined(e, i, z);
}

// Zeros, negatives, infinities, NaNs and subnormals.
MAPMEX_LOG_NOINLINE inline double logSpecial(double x)
{
    const uint64_t ix = bitsOf(x);
    if ((ix << 1) == 0) {
        return fromBits(0xFFF0000000000000u);  // -Inf
    }
    if ((ix & 0x7FFFFFFFFFFFFFFFu) > 0x7FF0000000000000u) {
        return fromBits(ix | 0x0008000000000000u);  // NaN, quieted
    }
    if ((ix >> 63) != 0) {
        return fromBits(0x7FF8000000000000u);  // negative, -Inf included
    }
    if (ix == 0x7FF0000000000000u) {
        return x;  // +Inf
    }
    // Positive subnormal: shift its significand up to the place of a normal
    // one's; the shift comes off the exponent.
    uint64_t normalized = ix;
    int shift = 0;
    while ((normalized & 0x0010000000000000u) == 0) {
        normalized <<= 1;
        ++shift;
    }
    return logPositive(normalized, -shift);
}

// ---- Test hooks: each phase on its own, for a positive finite x -----------------------

inline void logReduceAny(double x, int* e, unsigned* i, double* z)
{
    uint64_t ix = bitsOf(x);
    int shift = 0;
    while ((ix & 0x7FF0000000000000u) == 0 && (ix & 0x0010000000000000u) == 0) {
        ix <<= 1;
        ++shift;
    }
    logReduce(ix, -shift, e, i, z);
}

// The quick phase's hi, lo and b.
inline void logQuickParts(double x, double* hi, double* lo, double* b)
{
    int e;
    unsigned i;
    double z;
    logReduceAny(x, &e, &i, &z);
    const double* entry = logReductionTable() + 4 * i;
    const double* ln2 = logLn2Parts();
    const double* c = logPolynomial();
    const double ef = static_cast<double>(e);
    const double s1 = ef * ln2[0] + entry[1];
    *hi = s1 + z;
    const double d2 = z - (*hi - s1);
    const double zz = z * z;
    const double z4 = zz * zz;
    const double p01 = -0.5 + z * c[0];
    const double p23 = c[1] + z * c[2];
    const double tail = d2 + (entry[2] + ef * ln2[1]);
    *lo = (zz * p01 + tail) + z4 * (p23 + zz * c[3]);
    *b = kLogQuickSquareBound * zz + kLogQuickTableBound * std::fabs(s1);
}

inline bool logQuickDecides(double x)
{
    double hi, lo, b;
    logQuickParts(x, &hi, &lo, &b);
    return hi + (lo - b) == hi + (lo + b);
}

// The refined phase's hi and lo (its b is hi kLogRefinedBound).
inline void logRefinedParts(double x, double* hi, double* lo)
{
    int e;
    unsigned i;
    double z;
    logReduceAny(x, &e, &i, &z);
    logRefinedSum(e, i, z, hi, lo);
}

inline bool logRefinedDecides(double x)
{
    double hi, lo;
    logRefinedParts(x, &hi, &lo);
    const double b = hi * kLogRefinedBound;
    return hi + (lo - b) == hi + (lo + b);
}

inline double logAccurateOf(double x)
{
    int e;
    unsigned i;
    double z;
    logReduceAny(x, &e, &i, &z);
    return logAccurate(e, i, z);
}

}  // namespace exactlog

// The natural logarithm of x, correctly rounded to nearest (ties to even).
MAPMEX_LOG_INLINE double correctlyRoundedLog(double x)
{
    const uint64_t ix = exactlog::bitsOf(x);
    // Positive normal doubles take the inline case; everything else the other.
    if (ix - 0x0010000000000000u >= 0x7FE0000000000000u) {
        return exactlog::logSpecial(x);
    }
    return exactlog::logPositive(ix, 0);
}

}  // namespace mapmex

#endif
