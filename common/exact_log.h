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
// in 192-bit fixed point (about 0.3 us) that decides every argument. The tables and the bounds are made by tools/gen_log_tables.cpp
// (MPFR), which also checks the properties the proofs below use.
#ifndef MAPMEX_EXACT_LOG_H
#define MAPMEX_EXACT_LOG_H

#include <cfloat>
#include <cmath>  // std::fabs only
#include <cstdint>
#include <cstring>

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

// BEGIN GENERATED LOG TABLES
// Made by tools/gen_log_tables.cpp (MPFR); do not edit by hand, run it again.
// Largest |z|: 0x1.ffffffffffcp-10; smallest |Thi| (not 0): 0x1.ff802a9bp-10; largest |Tlo|: 0x1.fdbe5fed4b393p-44
// Quick phase: kappa 0x1.3d2edf94465ccp-48 (39.648 u), epsilon 0x1.1efea0575392dp-85 (2^-84.84); refined phase: 0x1.72babd656345cp-70 (2^-69.47, interval 320, e = 0, T = 0)
constexpr double kLogQuickSquareBound = 0x1.3ep-48;
constexpr double kLogQuickTableBound = 0x1.2p-85;
constexpr double kLogRefinedBound = 0x1.74p-70;
constexpr int kLogIndexBits = 9;
constexpr int kLogAccurateTerms = 22;  // reciprocals 1/k, k = 2 .. 22

inline const double* logLn2Parts()
{
    // ln 2 = hi + lo, hi a multiple of 2^-42
    static constexpr double kParts[2] = {0x1.62e42fefa38p-1, 0x1.ef35793c7673p-45};
    return kParts;
}

inline const double* logPolynomial()
{
    // (-1)^(k+1) / k for k = 3 .. 8, rounded to nearest
    static constexpr double kCoefficients[6] = {0x1.5555555555555p-2, -0x1p-2, 0x1.999999999999ap-3, -0x1.5555555555555p-3, 0x1.2492492492492p-3, -0x1p-3};
    return kCoefficients;
}

inline const double* logReductionTable()
{
    // Per interval i of m: r (a multiple of 2^-9 below 1, of 2^-10 above), and -log r = Thi + Tlo, Thi a multiple of 2^-42; the fourth slot is padding.
    alignas(32) static constexpr double kTable[512 * 4] = {
        0x1.74p+0, -0x1.7eaf83b82bp-2, 0x1.e4da62d0c25adp-49, 0.0,
        0x1.738p+0, -0x1.7d4eeef5efp-2, 0x1.c9018f8f27d8fp-45, 0.0,
        0x1.73p+0, -0x1.7bede0a37bp-2, 0x1.018783cb9801ap-48, 0.0,
        0x1.728p+0, -0x1.7a8c586cdfp-2, -0x1.5107d6a24fe8p-44, 0.0,
        0x1.72p+0, -0x1.792a55fdd4p-2, -0x1.e89f057691feap-44, 0.0,
        0x1.718p+0, -0x1.77c7d901bcp-2, 0x1.bafc1943804ep-44, 0.0,
        0x1.71p+0, -0x1.7664e1239ep-2, 0x1.0c4fb6aeb27afp-44, 0.0,
        0x1.708p+0, -0x1.75016e0e2cp-2, 0x1.677e8b799d03cp-44, 0.0,
        0x1.7p+0, -0x1.739d7f6bbdp-2, -0x1.a7389314feb5p-52, 0.0,
        0x1.6f8p+0, -0x1.723914e65p-2, -0x1.c1d52bdc87d8ap-47, 0.0,
        0x1.6fp+0, -0x1.70d42e2789p-2, -0x1.1aead337ee287p-45, 0.0,
        0x1.6e8p+0, -0x1.6f6ecad8b2p-2, -0x1.49058fdf08376p-45, 0.0,
        0x1.6ep+0, -0x1.6e08eaa2bap-2, -0x1.e38c139318d71p-46, 0.0,
        0x1.6d8p+0, -0x1.6ca28d2e35p-2, 0x1.9ea5e8e76dd34p-44, 0.0,
        0x1.6dp+0, -0x1.6b3bb22359p-2, -0x1.0f6257a933268p-44, 0.0,
        0x1.6c8p+0, -0x1.69d4592a03p-2, -0x1.8b1bdbf97ffa6p-44, 0.0,
        0x1.6cp+0, -0x1.686c81e9b1p-2, -0x1.2bb110af84054p-44, 0.0,
        0x1.6b8p+0, -0x1.67042c0984p-2, 0x1.cf5b92118779cp-46, 0.0,
        0x1.6bp+0, -0x1.659b57303ep-2, -0x1.f281db0af8efcp-46, 0.0,
        0x1.6a8p+0, -0x1.6432030444p-2, -0x1.efe027a01d7dfp-44, 0.0,
        0x1.6ap+0, -0x1.62c82f2b9cp-2, -0x1.e54bdbd7c8a98p-44, 0.0,
        0x1.698p+0, -0x1.615ddb4becp-2, -0x1.3c7ca90bc04b2p-46, 0.0,
        0x1.69p+0, -0x1.5ff3070a79p-2, -0x1.e9e439f105039p-45, 0.0,
        0x1.688p+0, -0x1.5e87b20c29p-2, -0x1.527d18f7738fap-44, 0.0,
        0x1.68p+0, -0x1.5d1bdbf581p-2, 0x1.8d6bdc9c7c238p-44, 0.0,
        0x1.678p+0, -0x1.5baf846aa2p-2, 0x1.39ae8f873fa41p-44, 0.0,
        0x1.67p+0, -0x1.5a42ab0f4dp-2, 0x1.e63af2df7ba69p-50, 0.0,
        0x1.668p+0, -0x1.58d54f86ep-2, -0x1.791f30a795215p-45, 0.0,
        0x1.66p+0, -0x1.5767717456p-2, 0x1.64ead9524d7cap-44, 0.0,
        0x1.658p+0, -0x1.55f9107a44p-2, 0x1.1e64778df4a62p-46, 0.0,
        0x1.65p+0, -0x1.548a2c3addp-2, -0x1.3167e63081cf7p-45, 0.0,
        0x1.648p+0, -0x1.531ac457eep-2, -0x1.df83b7d931501p-44, 0.0,
        0x1.64p+0, -0x1.51aad872ep-2, 0x1.f4bd8db0a7cc1p-44, 0.0,
        0x1.638p+0, -0x1.503a682cb2p-2, 0x1.a68c8f16f9b5dp-45, 0.0,
        0x1.63p+0, -0x1.4ec97326p-2, -0x1.34d7aaf04d104p-45, 0.0,
        0x1.628p+0, -0x1.4d57f8fefep-2, -0x1.3f9267fd06868p-45, 0.0,
        0x1.62p+0, -0x1.4be5f95778p-2, 0x1.d7c92cd9ad824p-44, 0.0,
        0x1.618p+0, -0x1.4a7373cedp-2, 0x1.9a234ebf35449p-44, 0.0,
        0x1.61p+0, -0x1.4900680401p-2, 0x1.8bccffe1a0f8cp-44, 0.0,
        0x1.608p+0, -0x1.478cd5959bp-2, -0x1.ec89bf0c8d098p-45, 0.0,
        0x1.6p+0, -0x1.4618bc21c6p-2, 0x1.3d82f484c84ccp-46, 0.0,
        0x1.5f8p+0, -0x1.44a41b463cp-2, -0x1.1ee28f37cf612p-44, 0.0,
        0x1.5fp+0, -0x1.432ef2a04fp-2, 0x1.fb129931715adp-44, 0.0,
        0x1.5e8p+0, -0x1.41b941cce1p-2, 0x1.0469013e43fc9p-44, 0.0,
        0x1.5ep+0, -0x1.404308686ap-2, -0x1.f8ef43049f7d3p-44, 0.0,
        0x1.5ep+0, -0x1.404308686ap-2, -0x1.f8ef43049f7d3p-44, 0.0,
        0x1.5d8p+0, -0x1.3ecc460ef6p-2, 0x1.6028627c1300fp-47, 0.0,
        0x1.5dp+0, -0x1.3d54fa5c1fp-2, -0x1.c3e1cd9a395e3p-44, 0.0,
        0x1.5c8p+0, -0x1.3bdd24eb15p-2, 0x1.257b4970e6ed9p-44, 0.0,
        0x1.5cp+0, -0x1.3a64c55694p-2, -0x1.7a71cbcd735dp-44, 0.0,
        0x1.5b8p+0, -0x1.38ebdb38edp-2, -0x1.90582e67d4cap-45, 0.0,
        0x1.5bp+0, -0x1.3772662bfep-2, 0x1.e9436ac53b023p-44, 0.0,
        0x1.5a8p+0, -0x1.35f865c933p-2, 0x1.b07de4ea1a54ap-44, 0.0,
        0x1.5ap+0, -0x1.347dd9a988p-2, 0x1.5594dd4c58092p-45, 0.0,
        0x1.598p+0, -0x1.3302c16586p-2, -0x1.6217dc2a3e08bp-44, 0.0,
        0x1.59p+0, -0x1.31871c9544p-2, -0x1.84fab94cecfd9p-46, 0.0,
        0x1.588p+0, -0x1.300aead063p-2, -0x1.42f568b75fcacp-44, 0.0,
        0x1.58p+0, -0x1.2e8e2bae12p-2, 0x1.67b1e99b72bd8p-45, 0.0,
        0x1.58p+0, -0x1.2e8e2bae12p-2, 0x1.67b1e99b72bd8p-45, 0.0,
        0x1.578p+0, -0x1.2d10dec508p-2, -0x1.60c61f7088353p-44, 0.0,
        0x1.57p+0, -0x1.2b9303ab8ap-2, 0x1.6db12d6bfb0a5p-45, 0.0,
        0x1.568p+0, -0x1.2a1499f763p-2, 0x1.0dbbf51f3aadcp-44, 0.0,
        0x1.56p+0, -0x1.2895a13de8p-2, -0x1.a8d7ad24c13fp-44, 0.0,
        0x1.558p+0, -0x1.27161913f8p-2, -0x1.4f4f1f61564b4p-44, 0.0,
        0x1.55p+0, -0x1.2596010df7p-2, -0x1.8e7bc224ea3e3p-44, 0.0,
        0x1.548p+0, -0x1.241558bfd1p-2, -0x1.00fff3228fcadp-44, 0.0,
        0x1.54p+0, -0x1.22941fbcf8p-2, 0x1.a6976f5eb0963p-44, 0.0,
        0x1.54p+0, -0x1.22941fbcf8p-2, 0x1.a6976f5eb0963p-44, 0.0,
        0x1.538p+0, -0x1.2112559861p-2, -0x1.82e78ba2950c4p-44, 0.0,
        0x1.53p+0, -0x1.1f8ff9e48ap-2, -0x1.7946c040cbe77p-45, 0.0,
        0x1.528p+0, -0x1.1e0d0c3371p-2, -0x1.af8f2a9b0d4ap-44, 0.0,
        0x1.52p+0, -0x1.1c898c169ap-2, 0x1.81410e5c62affp-44, 0.0,
        0x1.518p+0, -0x1.1b05791f08p-2, 0x1.2dd466dc55e2dp-44, 0.0,
        0x1.51p+0, -0x1.1980d2dd42p-2, -0x1.b7b3a7a361c9ap-45, 0.0,
        0x1.508p+0, -0x1.17fb98e151p-2, 0x1.a8a8ba74a2684p-44, 0.0,
        0x1.508p+0, -0x1.17fb98e151p-2, 0x1.a8a8ba74a2684p-44, 0.0,
        0x1.5p+0, -0x1.1675cababap-2, -0x1.8380e731f55c4p-44, 0.0,
        0x1.4f8p+0, -0x1.14ef67f887p-2, 0x1.e97a65dfc9794p-44, 0.0,
        0x1.4fp+0, -0x1.136870293bp-2, 0x1.d3e8499d67123p-44, 0.0,
        0x1.4e8p+0, -0x1.11e0e2dadap-2, 0x1.a47f88fcce5bap-45, 0.0,
        0x1.4ep+0, -0x1.1058bf9ae5p-2, 0x1.4ab9d817d52cdp-44, 0.0,
        0x1.4d8p+0, -0x1.0ed005f658p-2, 0x1.2dc75285aa803p-45, 0.0,
        0x1.4d8p+0, -0x1.0ed005f658p-2, 0x1.2dc75285aa803p-45, 0.0,
        0x1.4dp+0, -0x1.0d46b579abp-2, -0x1.d2c81f640e1e6p-44, 0.0,
        0x1.4c8p+0, -0x1.0bbccdb0d2p-2, -0x1.2f32ccc5dcdfbp-44, 0.0,
        0x1.4cp+0, -0x1.0a324e2739p-2, -0x1.c6bee7ef4030ep-47, 0.0,
        0x1.4b8p+0, -0x1.08a73667c5p-2, -0x1.ebc1d40c5a329p-44, 0.0,
        0x1.4bp+0, -0x1.071b85fcd6p-2, 0x1.bcb8ba3e01a11p-44, 0.0,
        0x1.4bp+0, -0x1.071b85fcd6p-2, 0x1.bcb8ba3e01a11p-44, 0.0,
        0x1.4a8p+0, -0x1.058f3c703fp-2, 0x1.0e866bcd236adp-44, 0.0,
        0x1.4ap+0, -0x1.0402594b4dp-2, -0x1.036b89ef42d7fp-48, 0.0,
        0x1.498p+0, -0x1.0274dc16c2p-2, -0x1.979e89cf835c2p-45, 0.0,
        0x1.49p+0, -0x1.00e6c45ad5p-2, -0x1.cc68d52e01203p-50, 0.0,
        0x1.488p+0, -0x1.feb0233e6p-3, -0x1.f316e32d5e8c7p-45, 0.0,
        0x1.488p+0, -0x1.feb0233e6p-3, -0x1.f316e32d5e8c7p-45, 0.0,
        0x1.48p+0, -0x1.fb9186d5e4p-3, 0x1.d572aab993c87p-47, 0.0,
        0x1.478p+0, -0x1.f871b28956p-3, 0x1.f75fd6a526efep-44, 0.0,
        0x1.47p+0, -0x1.f550a564b8p-3, 0x1.323e3a09202fep-45, 0.0,
        0x1.468p+0, -0x1.f22e5e72f2p-3, 0x1.f454f1417e41fp-44, 0.0,
        0x1.468p+0, -0x1.f22e5e72f2p-3, 0x1.f454f1417e41fp-44, 0.0,
        0x1.46p+0, -0x1.ef0adcbdc6p-3, 0x1.b26b79c86af24p-45, 0.0,
        0x1.458p+0, -0x1.ebe61f4dd8p-3, 0x1.3d45330fdca4dp-45, 0.0,
        0x1.45p+0, -0x1.e8c0252aa6p-3, 0x1.6805b80e8e6ffp-45, 0.0,
        0x1.448p+0, -0x1.e598ed5a88p-3, 0x1.d134bcf1e98a1p-47, 0.0,
        0x1.44p+0, -0x1.e27076e2bp-3, 0x1.a342c2af0003cp-44, 0.0,
        0x1.44p+0, -0x1.e27076e2bp-3, 0x1.a342c2af0003cp-44, 0.0,
        0x1.438p+0, -0x1.df46c0c722p-3, -0x1.a5e82b0b79039p-44, 0.0,
        0x1.43p+0, -0x1.dc1bca0abep-3, -0x1.8fac1a628ccc6p-44, 0.0,
        0x1.428p+0, -0x1.d8ef91af32p-3, 0x1.5105fc364c784p-46, 0.0,
        0x1.42p+0, -0x1.d5c216b4fcp-3, 0x1.1ba91bbca681bp-45, 0.0,
        0x1.42p+0, -0x1.d5c216b4fcp-3, 0x1.1ba91bbca681bp-45, 0.0,
        0x1.418p+0, -0x1.d293581b6cp-3, 0x1.83270128aaa5fp-44, 0.0,
        0x1.41p+0, -0x1.cf6354e09cp-3, -0x1.771239a07d55bp-45, 0.0,
        0x1.408p+0, -0x1.cc320c0176p-3, -0x1.409039a653794p-45, 0.0,
        0x1.408p+0, -0x1.cc320c0176p-3, -0x1.409039a653794p-45, 0.0,
        0x1.4p+0, -0x1.c8ff7c79aap-3, 0x1.7794f689f8434p-45, 0.0,
        0x1.3f8p+0, -0x1.c5cba543aep-3, -0x1.0929decb454fcp-45, 0.0,
        0x1.3fp+0, -0x1.c2968558c2p-3, 0x1.cfd73dee38a4p-45, 0.0,
        0x1.3e8p+0, -0x1.bf601bb0e4p-3, -0x1.386a947c378b5p-45, 0.0,
        0x1.3e8p+0, -0x1.bf601bb0e4p-3, -0x1.386a947c378b5p-45, 0.0,
        0x1.3ep+0, -0x1.bc286742d8p-3, -0x1.9ac53f39d121cp-44, 0.0,
        0x1.3d8p+0, -0x1.b8ef67042p-3, -0x1.87533321788ep-44, 0.0,
        0x1.3dp+0, -0x1.b5b519e8fcp-3, 0x1.4b722ec011f31p-44, 0.0,
        0x1.3dp+0, -0x1.b5b519e8fcp-3, 0x1.4b722ec011f31p-44, 0.0,
        0x1.3c8p+0, -0x1.b2797ee464p-3, 0x1.be88a906d00a9p-44, 0.0,
        0x1.3cp+0, -0x1.af3c94e80cp-3, 0x1.a4e633fcd9066p-52, 0.0,
        0x1.3b8p+0, -0x1.abfe5ae462p-3, 0x1.b68f5395f139dp-44, 0.0,
        0x1.3b8p+0, -0x1.abfe5ae462p-3, 0x1.b68f5395f139dp-44, 0.0,
        0x1.3bp+0, -0x1.a8becfc882p-3, -0x1.e3185cf21b9cfp-44, 0.0,
        0x1.3a8p+0, -0x1.a57df28244p-3, -0x1.b99c8ca1d9abbp-44, 0.0,
        0x1.3ap+0, -0x1.a23bc1fe2cp-3, 0x1.539cd91dc9f0bp-44, 0.0,
        0x1.3ap+0, -0x1.a23bc1fe2cp-3, 0x1.539cd91dc9f0bp-44, 0.0,
        0x1.398p+0, -0x1.9ef83d276ap-3, 0x1.730b7b3f9cep-45, 0.0,
        0x1.39p+0, -0x1.9bb362e7ep-3, 0x1.1f2a8a1ce0ffcp-45, 0.0,
        0x1.388p+0, -0x1.986d322818p-3, -0x1.93b564dd44p-48, 0.0,
        0x1.388p+0, -0x1.986d322818p-3, -0x1.93b564dd44p-48, 0.0,
        0x1.38p+0, -0x1.9525a9cf46p-3, 0x1.297137d9f158fp-44, 0.0,
        0x1.378p+0, -0x1.91dcc8c34p-3, -0x1.7bc6abddeff46p-44, 0.0,
        0x1.37p+0, -0x1.8e928de886p-3, -0x1.a8154b13d72d5p-44, 0.0,
        0x1.37p+0, -0x1.8e928de886p-3, -0x1.a8154b13d72d5p-44, 0.0,
        0x1.368p+0, -0x1.8b46f82236p-3, -0x1.2d9f2102dd7c9p-46, 0.0,
        0x1.36p+0, -0x1.87fa06520cp-3, -0x1.22120401202fcp-44, 0.0,
        0x1.358p+0, -0x1.84abb75866p-3, 0x1.d8daadf4e2bd2p-44, 0.0,
        0x1.358p+0, -0x1.84abb75866p-3, 0x1.d8daadf4e2bd2p-44, 0.0,
        0x1.35p+0, -0x1.815c0a1436p-3, 0x1.02a52f9201ce8p-44, 0.0,
        0x1.348p+0, -0x1.7e0afd630cp-3, -0x1.39e7c1d8f1034p-46, 0.0,
        0x1.34p+0, -0x1.7ab890210ep-3, 0x1.bdb9072534a58p-45, 0.0,
        0x1.34p+0, -0x1.7ab890210ep-3, 0x1.bdb9072534a58p-45, 0.0,
        0x1.338p+0, -0x1.7764c128f2p-3, -0x1.274903479e3d1p-47, 0.0,
        0x1.33p+0, -0x1.740f8f5404p-3, 0x1.0b66c99018aa1p-44, 0.0,
        0x1.33p+0, -0x1.740f8f5404p-3, 0x1.0b66c99018aa1p-44, 0.0,
        0x1.328p+0, -0x1.70b8f97a1ap-3, -0x1.4ea64f6a95befp-44, 0.0,
        0x1.32p+0, -0x1.6d60fe719ep-3, 0x1.bc6e557134767p-44, 0.0,
        0x1.318p+0, -0x1.6a079d0f7ap-3, -0x1.5a3f8448d14f5p-44, 0.0,
        0x1.318p+0, -0x1.6a079d0f7ap-3, -0x1.5a3f8448d14f5p-44, 0.0,
        0x1.31p+0, -0x1.66acd4272ap-3, -0x1.aa1bdbfc6c785p-44, 0.0,
        0x1.308p+0, -0x1.6350a28aaap-3, -0x1.d5ec0ab8163afp-45, 0.0,
        0x1.308p+0, -0x1.6350a28aaap-3, -0x1.d5ec0ab8163afp-45, 0.0,
        0x1.3p+0, -0x1.5ff3070a7ap-3, 0x1.8586f183bebf2p-44, 0.0,
        0x1.2f8p+0, -0x1.5c94007598p-3, 0x1.a8d948cd23322p-44, 0.0,
        0x1.2fp+0, -0x1.59338d9982p-3, -0x1.0ba68b7555d4ap-48, 0.0,
        0x1.2fp+0, -0x1.59338d9982p-3, -0x1.0ba68b7555d4ap-48, 0.0,
        0x1.2e8p+0, -0x1.55d1ad4232p-3, -0x1.add94dda647e8p-44, 0.0,
        0x1.2ep+0, -0x1.526e5e3a1cp-3, 0x1.790ba37fc5238p-44, 0.0,
        0x1.2ep+0, -0x1.526e5e3a1cp-3, 0x1.790ba37fc5238p-44, 0.0,
        0x1.2d8p+0, -0x1.4f099f4a24p-3, 0x1.e9bf2fafeaf27p-44, 0.0,
        0x1.2dp+0, -0x1.4ba36f39a6p-3, 0x1.4354bb3f219e5p-44, 0.0,
        0x1.2dp+0, -0x1.4ba36f39a6p-3, 0x1.4354bb3f219e5p-44, 0.0,
        0x1.2c8p+0, -0x1.483bccce6ep-3, -0x1.eea52723f6369p-46, 0.0,
        0x1.2cp+0, -0x1.44d2b6ccb8p-3, 0x1.70cc16135783cp-46, 0.0,
        0x1.2cp+0, -0x1.44d2b6ccb8p-3, 0x1.70cc16135783cp-46, 0.0,
        0x1.2b8p+0, -0x1.41682bf728p-3, 0x1.10047081f849dp-45, 0.0,
        0x1.2bp+0, -0x1.3dfc2b0eccp-3, -0x1.8a72a62b8c13fp-45, 0.0,
        0x1.2a8p+0, -0x1.3a8eb2d31ap-3, -0x1.bafb77d5d503ep-46, 0.0,
        0x1.2a8p+0, -0x1.3a8eb2d31ap-3, -0x1.bafb77d5d503ep-46, 0.0,
        0x1.2ap+0, -0x1.371fc201e8p-3, -0x1.ee8779b2d8abcp-44, 0.0,
        0x1.298p+0, -0x1.33af57577p-3, -0x1.c9ecca2fe72a5p-44, 0.0,
        0x1.298p+0, -0x1.33af57577p-3, -0x1.c9ecca2fe72a5p-44, 0.0,
        0x1.29p+0, -0x1.303d718e48p-3, 0x1.680b5ce3ecb05p-50, 0.0,
        0x1.288p+0, -0x1.2cca0f5f6p-3, 0x1.b5ef191aff12p-44, 0.0,
        0x1.288p+0, -0x1.2cca0f5f6p-3, 0x1.b5ef191aff12p-44, 0.0,
        0x1.28p+0, -0x1.29552f82p-3, 0x1.5b967f4471dfcp-44, 0.0,
        0x1.278p+0, -0x1.25ded0abc6p-3, -0x1.5a3854f176449p-44, 0.0,
        0x1.278p+0, -0x1.25ded0abc6p-3, -0x1.5a3854f176449p-44, 0.0,
        0x1.27p+0, -0x1.2266f190a6p-3, 0x1.4d20ab840e7f6p-45, 0.0,
        0x1.268p+0, -0x1.1eed90e2dcp-3, -0x1.615637097648fp-46, 0.0,
        0x1.268p+0, -0x1.1eed90e2dcp-3, -0x1.615637097648fp-46, 0.0,
        0x1.26p+0, -0x1.1b72ad52f6p-3, -0x1.e80a41811a396p-45, 0.0,
        0x1.258p+0, -0x1.17f6458fcap-3, -0x1.843fad093c8dcp-45, 0.0,
        0x1.258p+0, -0x1.17f6458fcap-3, -0x1.843fad093c8dcp-45, 0.0,
        0x1.25p+0, -0x1.1478584674p-3, -0x1.563451027c75p-46, 0.0,
        0x1.248p+0, -0x1.10f8e42254p-3, 0x1.93b3843396307p-45, 0.0,
        0x1.248p+0, -0x1.10f8e42254p-3, 0x1.93b3843396307p-45, 0.0,
        0x1.24p+0, -0x1.0d77e7cd08p-3, -0x1.cb2cd2ee2f482p-44, 0.0,
        0x1.24p+0, -0x1.0d77e7cd08p-3, -0x1.cb2cd2ee2f482p-44, 0.0,
        0x1.238p+0, -0x1.09f561ee72p-3, 0x1.8f3057157d1a8p-45, 0.0,
        0x1.23p+0, -0x1.0671512ca6p-3, 0x1.a47579cdc0a3dp-45, 0.0,
        0x1.23p+0, -0x1.0671512ca6p-3, 0x1.a47579cdc0a3dp-45, 0.0,
        0x1.228p+0, -0x1.02ebb42bf4p-3, 0x1.5a8fa5ce00e5dp-46, 0.0,
        0x1.22p+0, -0x1.fec9131dcp-4, 0x1.54555d1ae6607p-44, 0.0,
        0x1.22p+0, -0x1.fec9131dcp-4, 0x1.54555d1ae6607p-44, 0.0,
        0x1.218p+0, -0x1.f7b79fec38p-4, 0x1.10987e897ed01p-47, 0.0,
        0x1.21p+0, -0x1.f0a30c0118p-4, 0x1.d599e83368e91p-44, 0.0,
        0x1.21p+0, -0x1.f0a30c0118p-4, 0x1.d599e83368e91p-44, 0.0,
        0x1.208p+0, -0x1.e98b54967p-4, -0x1.4677489c50e97p-44, 0.0,
        0x1.2p+0, -0x1.e27076e2bp-4, 0x1.a342c2af0003cp-45, 0.0,
        0x1.2p+0, -0x1.e27076e2bp-4, 0x1.a342c2af0003cp-45, 0.0,
        0x1.1f8p+0, -0x1.db5270187cp-4, -0x1.9277856ae181fp-44, 0.0,
        0x1.1f8p+0, -0x1.db5270187cp-4, -0x1.9277856ae181fp-44, 0.0,
        0x1.1fp+0, -0x1.d4313d66ccp-4, 0x1.9454379135713p-45, 0.0,
        0x1.1e8p+0, -0x1.cd0cdbf8cp-4, -0x1.3e14db50dd743p-44, 0.0,
        0x1.1e8p+0, -0x1.cd0cdbf8cp-4, -0x1.3e14db50dd743p-44, 0.0,
        0x1.1ep+0, -0x1.c5e548f5bcp-4, -0x1.d0c57585fbe06p-46, 0.0,
        0x1.1d8p+0, -0x1.beba818148p-4, 0x1.89b78b6df1f57p-44, 0.0,
        0x1.1d8p+0, -0x1.beba818148p-4, 0x1.89b78b6df1f57p-44, 0.0,
        0x1.1dp+0, -0x1.b78c82bb1p-4, 0x1.25ef7bc3987e7p-44, 0.0,
        0x1.1dp+0, -0x1.b78c82bb1p-4, 0x1.25ef7bc3987e7p-44, 0.0,
        0x1.1c8p+0, -0x1.b05b49bee4p-4, -0x1.ff22c18f84a5ep-47, 0.0,
        0x1.1cp+0, -0x1.a926d3a4acp-4, -0x1.563650bd22a9cp-44, 0.0,
        0x1.1cp+0, -0x1.a926d3a4acp-4, -0x1.563650bd22a9cp-44, 0.0,
        0x1.1b8p+0, -0x1.a1ef1d806p-4, -0x1.cd4176df97bcbp-44, 0.0,
        0x1.1bp+0, -0x1.9ab4246204p-4, 0x1.8a64826787061p-45, 0.0,
        0x1.1bp+0, -0x1.9ab4246204p-4, 0x1.8a64826787061p-45, 0.0,
        0x1.1a8p+0, -0x1.9375e55594p-4, -0x1.eddc37380c364p-44, 0.0,
        0x1.1a8p+0, -0x1.9375e55594p-4, -0x1.eddc37380c364p-44, 0.0,
        0x1.1ap+0, -0x1.8c345d6318p-4, -0x1.b20f5acb42a66p-44, 0.0,
        0x1.198p+0, -0x1.84ef898e84p-4, 0x1.7d5cd246977c9p-44, 0.0,
        0x1.198p+0, -0x1.84ef898e84p-4, 0x1.7d5cd246977c9p-44, 0.0,
        0x1.19p+0, -0x1.7da766d7bp-4, -0x1.2cc844480c89bp-44, 0.0,
        0x1.19p+0, -0x1.7da766d7bp-4, -0x1.2cc844480c89bp-44, 0.0,
        0x1.188p+0, -0x1.765bf23a6cp-4, 0x1.ecbc035c4256ap-48, 0.0,
        0x1.18p+0, -0x1.6f0d28ae58p-4, 0x1.4b4641b664613p-44, 0.0,
        0x1.18p+0, -0x1.6f0d28ae58p-4, 0x1.4b4641b664613p-44, 0.0,
        0x1.178p+0, -0x1.67bb0726ecp-4, -0x1.f724b69ef5912p-49, 0.0,
        0x1.178p+0, -0x1.67bb0726ecp-4, -0x1.f724b69ef5912p-49, 0.0,
        0x1.17p+0, -0x1.60658a9374p-4, -0x1.0c3b1dee9c4f8p-44, 0.0,
        0x1.168p+0, -0x1.590cafdfp-4, -0x1.c284f5722abaap-44, 0.0,
        0x1.168p+0, -0x1.590cafdfp-4, -0x1.c284f5722abaap-44, 0.0,
        0x1.16p+0, -0x1.51b073f06p-4, -0x1.83f69278e686ap-44, 0.0,
        0x1.16p+0, -0x1.51b073f06p-4, -0x1.83f69278e686ap-44, 0.0,
        0x1.158p+0, -0x1.4a50d3aa1cp-4, 0x1.f7fe1308973e2p-45, 0.0,
        0x1.158p+0, -0x1.4a50d3aa1cp-4, 0x1.f7fe1308973e2p-45, 0.0,
        0x1.15p+0, -0x1.42edcbea64p-4, -0x1.bc0eeea7c9acdp-46, 0.0,
        0x1.148p+0, -0x1.3b87598b1cp-4, 0x1.2241594aca313p-45, 0.0,
        0x1.148p+0, -0x1.3b87598b1cp-4, 0x1.2241594aca313p-45, 0.0,
        0x1.14p+0, -0x1.341d7961bcp-4, -0x1.1d0929983761p-44, 0.0,
        0x1.14p+0, -0x1.341d7961bcp-4, -0x1.1d0929983761p-44, 0.0,
        0x1.138p+0, -0x1.2cb0283f5cp-4, -0x1.e1ee2ca657021p-44, 0.0,
        0x1.13p+0, -0x1.253f62f0ap-4, -0x1.416f8fb69a701p-44, 0.0,
        0x1.13p+0, -0x1.253f62f0ap-4, -0x1.416f8fb69a701p-44, 0.0,
        0x1.128p+0, -0x1.1dcb263dbp-4, -0x1.9444f5e9e8981p-44, 0.0,
        0x1.128p+0, -0x1.1dcb263dbp-4, -0x1.9444f5e9e8981p-44, 0.0,
        0x1.12p+0, -0x1.16536eea38p-4, 0x1.47c5e768fa309p-46, 0.0,
        0x1.12p+0, -0x1.16536eea38p-4, 0x1.47c5e768fa309p-46, 0.0,
        0x1.118p+0, -0x1.0ed839b554p-4, 0x1.901f46d48abb4p-44, 0.0,
        0x1.11p+0, -0x1.075983599p-4, 0x1.b8ecfe4b59987p-44, 0.0,
        0x1.11p+0, -0x1.075983599p-4, 0x1.b8ecfe4b59987p-44, 0.0,
        0x1.108p+0, -0x1.ffae9119b8p-5, -0x1.303374262c554p-45, 0.0,
        0x1.108p+0, -0x1.ffae9119b8p-5, -0x1.303374262c554p-45, 0.0,
        0x1.1p+0, -0x1.f0a30c0118p-5, 0x1.d599e83368e91p-45, 0.0,
        0x1.1p+0, -0x1.f0a30c0118p-5, 0x1.d599e83368e91p-45, 0.0,
        0x1.0f8p+0, -0x1.e19070c278p-5, 0x1.fea4664629e86p-45, 0.0,
        0x1.0fp+0, -0x1.d276b8adbp-5, -0x1.6a423c78a64bp-46, 0.0,
        0x1.0fp+0, -0x1.d276b8adbp-5, -0x1.6a423c78a64bp-46, 0.0,
        0x1.0e8p+0, -0x1.c355dd092p-5, -0x1.f2ccc9abf8388p-45, 0.0,
        0x1.0e8p+0, -0x1.c355dd092p-5, -0x1.f2ccc9abf8388p-45, 0.0,
        0x1.0ep+0, -0x1.b42dd71198p-5, 0x1.c827ae5d6704cp-46, 0.0,
        0x1.0ep+0, -0x1.b42dd71198p-5, 0x1.c827ae5d6704cp-46, 0.0,
        0x1.0d8p+0, -0x1.a4fe9ffa4p-5, 0x1.6e584a0402925p-44, 0.0,
        0x1.0d8p+0, -0x1.a4fe9ffa4p-5, 0x1.6e584a0402925p-44, 0.0,
        0x1.0dp+0, -0x1.95c830ec9p-5, 0x1.c148297c5feb8p-45, 0.0,
        0x1.0c8p+0, -0x1.868a83084p-5, 0x1.2623a134ac693p-46, 0.0,
        0x1.0c8p+0, -0x1.868a83084p-5, 0x1.2623a134ac693p-46, 0.0,
        0x1.0cp+0, -0x1.77458f633p-5, 0x1.181dce586af09p-44, 0.0,
        0x1.0cp+0, -0x1.77458f633p-5, 0x1.181dce586af09p-44, 0.0,
        0x1.0b8p+0, -0x1.67f94f0948p-5, -0x1.ecc1f3e7e4ed7p-44, 0.0,
        0x1.0b8p+0, -0x1.67f94f0948p-5, -0x1.ecc1f3e7e4ed7p-44, 0.0,
        0x1.0bp+0, -0x1.58a5bafc9p-5, 0x1.b2b739570ad39p-45, 0.0,
        0x1.0bp+0, -0x1.58a5bafc9p-5, 0x1.b2b739570ad39p-45, 0.0,
        0x1.0a8p+0, -0x1.494acc34d8p-5, -0x1.11c78a56fd247p-45, 0.0,
        0x1.0a8p+0, -0x1.494acc34d8p-5, -0x1.11c78a56fd247p-45, 0.0,
        0x1.0ap+0, -0x1.39e87b9fe8p-5, -0x1.eafd480ad9015p-44, 0.0,
        0x1.098p+0, -0x1.2a7ec2215p-5, 0x1.78ce77a9163fep-45, 0.0,
        0x1.098p+0, -0x1.2a7ec2215p-5, 0x1.78ce77a9163fep-45, 0.0,
        0x1.09p+0, -0x1.1b0d98924p-5, 0x1.3401e9ae889bbp-44, 0.0,
        0x1.09p+0, -0x1.1b0d98924p-5, 0x1.3401e9ae889bbp-44, 0.0,
        0x1.088p+0, -0x1.0b94f7c198p-5, 0x1.e89896f022783p-45, 0.0,
        0x1.088p+0, -0x1.0b94f7c198p-5, 0x1.e89896f022783p-45, 0.0,
        0x1.08p+0, -0x1.f829b0e78p-6, -0x1.980267c7e09e4p-45, 0.0,
        0x1.08p+0, -0x1.f829b0e78p-6, -0x1.980267c7e09e4p-45, 0.0,
        0x1.078p+0, -0x1.d91a66c54p-6, -0x1.e61f1658cfb9ap-45, 0.0,
        0x1.078p+0, -0x1.d91a66c54p-6, -0x1.e61f1658cfb9ap-45, 0.0,
        0x1.07p+0, -0x1.b9fc027bp-6, 0x1.b9a010ae6922ap-44, 0.0,
        0x1.07p+0, -0x1.b9fc027bp-6, 0x1.b9a010ae6922ap-44, 0.0,
        0x1.068p+0, -0x1.9ace7551dp-6, 0x1.d75d97ec7c41p-45, 0.0,
        0x1.068p+0, -0x1.9ace7551dp-6, 0x1.d75d97ec7c41p-45, 0.0,
        0x1.06p+0, -0x1.7b91b07d6p-6, 0x1.3b955b602ace4p-44, 0.0,
        0x1.06p+0, -0x1.7b91b07d6p-6, 0x1.3b955b602ace4p-44, 0.0,
        0x1.058p+0, -0x1.5c45a51b9p-6, 0x1.63bb6216d87d8p-45, 0.0,
        0x1.05p+0, -0x1.3cea44347p-6, 0x1.6a2c432d6a40bp-44, 0.0,
        0x1.05p+0, -0x1.3cea44347p-6, 0x1.6a2c432d6a40bp-44, 0.0,
        0x1.048p+0, -0x1.1d7f7eb9fp-6, 0x1.4193a83fcc7a6p-46, 0.0,
        0x1.048p+0, -0x1.1d7f7eb9fp-6, 0x1.4193a83fcc7a6p-46, 0.0,
        0x1.04p+0, -0x1.fc0a8b0fcp-7, -0x1.f1e7cf6d3a69cp-50, 0.0,
        0x1.04p+0, -0x1.fc0a8b0fcp-7, -0x1.f1e7cf6d3a69cp-50, 0.0,
        0x1.038p+0, -0x1.bcf712c74p-7, -0x1.c25e097bd9771p-46, 0.0,
        0x1.038p+0, -0x1.bcf712c74p-7, -0x1.c25e097bd9771p-46, 0.0,
        0x1.03p+0, -0x1.7dc475f82p-7, 0x1.eb1245b5da1f5p-44, 0.0,
        0x1.03p+0, -0x1.7dc475f82p-7, 0x1.eb1245b5da1f5p-44, 0.0,
        0x1.028p+0, -0x1.3e7295d26p-7, 0x1.609c1ff29a114p-45, 0.0,
        0x1.028p+0, -0x1.3e7295d26p-7, 0x1.609c1ff29a114p-45, 0.0,
        0x1.02p+0, -0x1.fe02a6b1p-8, -0x1.9e23f0dda40e4p-46, 0.0,
        0x1.02p+0, -0x1.fe02a6b1p-8, -0x1.9e23f0dda40e4p-46, 0.0,
        0x1.018p+0, -0x1.7ee11ebd8p-8, -0x1.749d3c2d23a07p-47, 0.0,
        0x1.018p+0, -0x1.7ee11ebd8p-8, -0x1.749d3c2d23a07p-47, 0.0,
        0x1.01p+0, -0x1.ff00aa2bp-9, -0x1.0bc04a086b56ap-45, 0.0,
        0x1.01p+0, -0x1.ff00aa2bp-9, -0x1.0bc04a086b56ap-45, 0.0,
        0x1.008p+0, -0x1.ff802a9bp-10, 0x1.3bc661d61c5ebp-44, 0.0,
        0x1.008p+0, -0x1.ff802a9bp-10, 0x1.3bc661d61c5ebp-44, 0.0,
        0x1p+0, -0x0p+0, 0x0p+0, 0.0,
        0x1p+0, -0x0p+0, 0x0p+0, 0.0,
        0x1.fe8p-1, 0x1.809048288p-9, 0x1.85c0696a70c0cp-45, 0.0,
        0x1.fd8p-1, 0x1.40c8a7478p-8, 0x1.e3871df070002p-46, 0.0,
        0x1.fc8p-1, 0x1.c189cbb1p-8, -0x1.d80551258856p-44, 0.0,
        0x1.fb8p-1, 0x1.2145e939ep-7, 0x1.e3d1238c4eap-44, 0.0,
        0x1.fa8p-1, 0x1.61e77e8b6p-7, -0x1.8073eeaf8eaf3p-44, 0.0,
        0x1.f98p-1, 0x1.a2a9c6c18p-7, -0x1.f73bc4d6d3472p-44, 0.0,
        0x1.f88p-1, 0x1.e38ce3034p-7, -0x1.9de88a3da281ap-44, 0.0,
        0x1.f78p-1, 0x1.12487a55p-6, 0x1.fdbe5fed4b393p-44, 0.0,
        0x1.f68p-1, 0x1.32db0ea13p-6, 0x1.710cb130895fcp-45, 0.0,
        0x1.f58p-1, 0x1.537e3f45fp-6, 0x1.ab259d2d7f253p-45, 0.0,
        0x1.f5p-1, 0x1.63d617869p-6, 0x1.7abf389596542p-47, 0.0,
        0x1.f4p-1, 0x1.8492528c9p-6, -0x1.aa0ba325a0c34p-45, 0.0,
        0x1.f3p-1, 0x1.a55f548c6p-6, -0x1.de0709f2d03c9p-45, 0.0,
        0x1.f2p-1, 0x1.c63d2ec15p-6, -0x1.5439ce030a687p-44, 0.0,
        0x1.f1p-1, 0x1.e72bf2814p-6, -0x1.8d75149774d47p-45, 0.0,
        0x1.fp-1, 0x1.0415d89e78p-5, -0x1.dddc7f461c516p-44, 0.0,
        0x1.efp-1, 0x1.149e3e4008p-5, -0x1.2b98a9a4168fdp-44, 0.0,
        0x1.eep-1, 0x1.252f32f8dp-5, 0x1.83e9ae021b67bp-45, 0.0,
        0x1.edp-1, 0x1.35c8bfaa1p-5, 0x1.8357d5ef9eb35p-44, 0.0,
        0x1.ec8p-1, 0x1.3e18c1ca08p-5, 0x1.748ed3f6e378ep-44, 0.0,
        0x1.eb8p-1, 0x1.4ebf4334ap-5, -0x1.d9150f73be773p-45, 0.0,
        0x1.ea8p-1, 0x1.5f6e73079p-5, -0x1.0485a8012494cp-45, 0.0,
        0x1.e98p-1, 0x1.70265a551p-5, -0x1.888df11fd5ce7p-45, 0.0,
        0x1.e88p-1, 0x1.80e7023d9p-5, -0x1.99dc16f28bf45p-44, 0.0,
        0x1.e78p-1, 0x1.91b073efd8p-5, -0x1.9d7c53f76ca96p-46, 0.0,
        0x1.e7p-1, 0x1.9a187b574p-5, -0x1.0c22e4ec4d90dp-44, 0.0,
        0x1.e6p-1, 0x1.aaef2d0fbp-5, 0x1.0fc1a353bb42ep-45, 0.0,
        0x1.e5p-1, 0x1.bbcebfc69p-5, -0x1.7bf868c317c2ap-46, 0.0,
        0x1.e4p-1, 0x1.ccb73cddd8p-5, 0x1.965c36e09f5fep-44, 0.0,
        0x1.e3p-1, 0x1.dda8adc68p-5, -0x1.1b1ac64d9e42fp-45, 0.0,
        0x1.e28p-1, 0x1.e624c4a0b8p-5, -0x1.0f25c74676689p-44, 0.0,
        0x1.e18p-1, 0x1.f723b518p-5, -0x1.d6eb0dd5610d3p-44, 0.0,
        0x1.e08p-1, 0x1.0415d89e74p-4, 0x1.111c05cf1d753p-46, 0.0,
        0x1.df8p-1, 0x1.0c9e615ac4p-4, 0x1.c2da80974d976p-45, 0.0,
        0x1.dfp-1, 0x1.10e45b3cbp-4, -0x1.7cf69284a3465p-44, 0.0,
        0x1.dep-1, 0x1.1973bd1464p-4, 0x1.566d154f930b3p-44, 0.0,
        0x1.ddp-1, 0x1.2207b5c784p-4, 0x1.49d8cfc10c7bfp-44, 0.0,
        0x1.dcp-1, 0x1.2aa04a447p-4, 0x1.7a48ba8b1cb41p-44, 0.0,
        0x1.db8p-1, 0x1.2eee507b4p-4, 0x1.8081edd77c86p-47, 0.0,
        0x1.da8p-1, 0x1.378dd7f748p-4, 0x1.7141128f1facap-44, 0.0,
        0x1.d98p-1, 0x1.403207b414p-4, 0x1.6fd84aa8157cp-45, 0.0,
        0x1.d9p-1, 0x1.4485e03dbcp-4, 0x1.fad46e8d26ab7p-44, 0.0,
        0x1.d8p-1, 0x1.4d3115d208p-4, -0x1.53a2582f4e1efp-48, 0.0,
        0x1.d7p-1, 0x1.55e10050ep-4, 0x1.c1d740c53c72ep-47, 0.0,
        0x1.d6p-1, 0x1.5e95a4d978p-4, 0x1.1cb7ce1d17171p-44, 0.0,
        0x1.d58p-1, 0x1.62f1be7d78p-4, -0x1.179957ed63c4ep-45, 0.0,
        0x1.d48p-1, 0x1.6bad83c188p-4, 0x1.daf3cc08926aep-47, 0.0,
        0x1.d38p-1, 0x1.746e100228p-4, -0x1.126d16e1e21d2p-44, 0.0,
        0x1.d3p-1, 0x1.78d02263d8p-4, 0x1.69b5794b69fb7p-47, 0.0,
        0x1.d2p-1, 0x1.8197e2f41p-4, -0x1.c0fe460d20041p-44, 0.0,
        0x1.d1p-1, 0x1.8a6477a91cp-4, 0x1.c28c0af9bd6dfp-44, 0.0,
        0x1.d08p-1, 0x1.8ecc933aecp-4, -0x1.22f39be67f7aap-45, 0.0,
        0x1.cf8p-1, 0x1.97a07024ccp-4, -0x1.8bcc1732093cep-48, 0.0,
        0x1.ce8p-1, 0x1.a0792e9278p-4, -0x1.a9ce6c9ad51bfp-47, 0.0,
        0x1.cep-1, 0x1.a4e7640b1cp-4, -0x1.e42b6b94407c8p-47, 0.0,
        0x1.cdp-1, 0x1.adc77ee5bp-4, -0x1.573b209c31904p-44, 0.0,
        0x1.cc8p-1, 0x1.b23965a53p-4, -0x1.ff64eea137079p-49, 0.0,
        0x1.cb8p-1, 0x1.bb20e936d8p-4, -0x1.68ba835459b8ep-44, 0.0,
        0x1.ca8p-1, 0x1.c40d6425a4p-4, 0x1.cb1121d1930ddp-44, 0.0,
        0x1.cap-1, 0x1.c885801bc4p-4, 0x1.646d1c65aacd3p-45, 0.0,
        0x1.c9p-1, 0x1.d179788218p-4, 0x1.36433b5efbeedp-44, 0.0,
        0x1.c88p-1, 0x1.d5f556592p-4, 0x1.0e239cc185469p-44, 0.0,
        0x1.c78p-1, 0x1.def0d8d468p-4, -0x1.24750412e9a74p-44, 0.0,
        0x1.c68p-1, 0x1.e7f1691a34p-4, -0x1.2c1c59bc77bfap-44, 0.0,
        0x1.c6p-1, 0x1.ec739830ap-4, 0x1.11fcba80cdd1p-44, 0.0,
        0x1.c5p-1, 0x1.f57bc7d9p-4, 0x1.76a6c9ea8b04ep-46, 0.0,
        0x1.c48p-1, 0x1.fa01c9db58p-4, -0x1.8f351fa48a73p-47, 0.0,
        0x1.c38p-1, 0x1.0188d2ecf6p-3, 0x1.3f9651cff9dfep-47, 0.0,
        0x1.c3p-1, 0x1.03cdc0a51ep-3, 0x1.81a9cf169fc5cp-44, 0.0,
        0x1.c2p-1, 0x1.08598b59e4p-3, -0x1.7e5dd7009902cp-45, 0.0,
        0x1.c18p-1, 0x1.0aa0691268p-3, -0x1.45519d7032129p-44, 0.0,
        0x1.c08p-1, 0x1.0f301717dp-3, -0x1.e09b441ae86c5p-44, 0.0,
        0x1.bf8p-1, 0x1.13c2605c3ap-3, -0x1.cf5fdd94f6509p-45, 0.0,
        0x1.bfp-1, 0x1.160c8024b2p-3, 0x1.ec2d2a9009e3dp-45, 0.0,
        0x1.bep-1, 0x1.1aa2b7e24p-3, -0x1.1ac38dde3b366p-44, 0.0,
        0x1.bd8p-1, 0x1.1ceed09854p-3, -0x1.15c1c39192af9p-44, 0.0,
        0x1.bc8p-1, 0x1.2188fd9808p-3, -0x1.b3a1e7f50c701p-44, 0.0,
        0x1.bcp-1, 0x1.23d712a49cp-3, 0x1.00d238fd3df5cp-46, 0.0,
        0x1.bbp-1, 0x1.28753bc11ap-3, 0x1.7494e359302e6p-44, 0.0,
        0x1.ba8p-1, 0x1.2ac55095f6p-3, -0x1.d3466d0c6c8a8p-46, 0.0,
        0x1.b98p-1, 0x1.2f677cbbcp-3, 0x1.52b302160f40dp-44, 0.0,
        0x1.b9p-1, 0x1.31b994d3a4p-3, 0x1.f098ee3a5081p-44, 0.0,
        0x1.b8p-1, 0x1.365fcb015ap-3, -0x1.fd3a0afb9691bp-44, 0.0,
        0x1.b78p-1, 0x1.38b3e9e028p-3, -0x1.70ef0545c17f9p-44, 0.0,
        0x1.b68p-1, 0x1.3d5e3126bcp-3, 0x1.3fb2f85096c4bp-46, 0.0,
        0x1.b6p-1, 0x1.3fb45a5992p-3, 0x1.19713c0cae559p-44, 0.0,
        0x1.b58p-1, 0x1.420b32741p-3, -0x1.16282c85a0884p-46, 0.0,
        0x1.b48p-1, 0x1.46baf0f9f6p-3, -0x1.249cd0790841ap-46, 0.0,
        0x1.b4p-1, 0x1.4913d8333cp-3, -0x1.53e43558124c4p-44, 0.0,
        0x1.b3p-1, 0x1.4dc7b897bcp-3, 0x1.c79b60ae1ff0fp-47, 0.0,
        0x1.b28p-1, 0x1.5022b292f6p-3, 0x1.48a05ff36a25bp-44, 0.0,
        0x1.b18p-1, 0x1.54dabc261p-3, 0x1.746fee5c8d0d8p-45, 0.0,
        0x1.b1p-1, 0x1.5737cc9018p-3, 0x1.9baa7a6b887f6p-44, 0.0,
        0x1.bp-1, 0x1.5bf406b544p-3, -0x1.27023eb68981cp-46, 0.0,
        0x1.af8p-1, 0x1.5e533144c2p-3, -0x1.1ce0bf3b290eap-44, 0.0,
        0x1.afp-1, 0x1.60b3100b0ap-3, -0x1.71456c988f814p-44, 0.0,
        0x1.aep-1, 0x1.6574ebe8c2p-3, -0x1.98c1d34f0f462p-44, 0.0,
        0x1.ad8p-1, 0x1.67d6e9d786p-3, -0x1.11e8830a706d3p-44, 0.0,
        0x1.ac8p-1, 0x1.6c9d07d204p-3, -0x1.c73fafd9b2dcap-50, 0.0,
        0x1.acp-1, 0x1.6f0128b756p-3, 0x1.577390d31ef0fp-44, 0.0,
        0x1.ab8p-1, 0x1.716600c914p-3, 0x1.51b157cec3838p-49, 0.0,
        0x1.aa8p-1, 0x1.7631d82936p-3, -0x1.5e77dc7c5f3e1p-45, 0.0,
        0x1.aap-1, 0x1.7898d85444p-3, 0x1.8e67be3dbaf3fp-44, 0.0,
        0x1.a9p-1, 0x1.7d6903caf6p-3, -0x1.4c06b17c301d7p-45, 0.0,
        0x1.a88p-1, 0x1.7fd22ff59ap-3, -0x1.58bebf457b7d2p-46, 0.0,
        0x1.a8p-1, 0x1.823c16551ap-3, 0x1.e0ddb9a631e83p-46, 0.0,
        0x1.a7p-1, 0x1.871213750ep-3, 0x1.328eb42f9af75p-44, 0.0,
        0x1.a68p-1, 0x1.897e2b17b2p-3, -0x1.96b37380cbe9ep-45, 0.0,
        0x1.a6p-1, 0x1.8beafeb39p-3, -0x1.73d54aae92cd1p-47, 0.0,
        0x1.a5p-1, 0x1.90c6db9fccp-3, -0x1.935f57718d7cap-46, 0.0,
        0x1.a48p-1, 0x1.9335e5d594p-3, 0x1.3115c3abd47dap-44, 0.0,
        0x1.a4p-1, 0x1.95a5adcf7p-3, 0x1.7f22858a0ff6fp-47, 0.0,
        0x1.a3p-1, 0x1.9a8778debap-3, 0x1.470fa3efec39p-44, 0.0,
        0x1.a28p-1, 0x1.9cf97cdcep-3, 0x1.d862f10c414e3p-44, 0.0,
        0x1.a2p-1, 0x1.9f6c40708ap-3, -0x1.337d94bcd3f43p-44, 0.0,
        0x1.a1p-1, 0x1.a454082e6ap-3, 0x1.60a77c81f7171p-44, 0.0,
        0x1.a08p-1, 0x1.a6c90d44b8p-3, -0x1.f63b7f037b0c6p-44, 0.0,
        0x1.ap-1, 0x1.a93ed3c8aep-3, -0x1.8724350562169p-45, 0.0,
        0x1.9fp-1, 0x1.ae2ca6f672p-3, 0x1.7a8d5ae54f55p-44, 0.0,
        0x1.9e8p-1, 0x1.b0a4b48fc2p-3, -0x1.2e72d5c3998edp-45, 0.0,
        0x1.9ep-1, 0x1.b31d8575bcp-3, 0x1.c794e562a63cbp-44, 0.0,
        0x1.9dp-1, 0x1.b811730b82p-3, 0x1.e90683b9cd768p-46, 0.0,
        0x1.9c8p-1, 0x1.ba8c90ae4ap-3, 0x1.a32e7f44432dap-44, 0.0,
        0x1.9cp-1, 0x1.bd087383bep-3, -0x1.d4bc4595412b6p-45, 0.0,
        0x1.9bp-1, 0x1.c2028ab18p-3, -0x1.92e0ee55c7ac6p-45, 0.0,
        0x1.9a8p-1, 0x1.c480c0005cp-3, 0x1.9a294d5e44e76p-44, 0.0,
        0x1.9ap-1, 0x1.c6ffbc6fp-3, 0x1.ee138d3a69d43p-44, 0.0,
        0x1.998p-1, 0x1.c97f8079d4p-3, 0x1.3b161a8c6e6c5p-45, 0.0,
        0x1.988p-1, 0x1.ce816157f2p-3, -0x1.9e0aba2099515p-45, 0.0,
        0x1.98p-1, 0x1.d1037f2656p-3, -0x1.84a7e75b6f6e4p-47, 0.0,
        0x1.978p-1, 0x1.d38666872p-3, -0x1.73650b38932bcp-44, 0.0,
        0x1.968p-1, 0x1.d88e93fb3p-3, -0x1.75f280234bf51p-44, 0.0,
        0x1.96p-1, 0x1.db13db0d48p-3, 0x1.2806a847527e6p-44, 0.0,
        0x1.958p-1, 0x1.dd99edaf6ep-3, -0x1.02ec669c756ebp-44, 0.0,
        0x1.95p-1, 0x1.e020cc6236p-3, -0x1.52b00adb91424p-45, 0.0,
        0x1.94p-1, 0x1.e530effe72p-3, -0x1.fdbdbb13f7c18p-44, 0.0,
        0x1.938p-1, 0x1.e7ba35eb78p-3, -0x1.d5eee23793649p-47, 0.0,
        0x1.93p-1, 0x1.ea4449f04ap-3, 0x1.5e91663732a36p-44, 0.0,
        0x1.928p-1, 0x1.eccf2c8feap-3, -0x1.bec63a3e7564p-44, 0.0,
        0x1.92p-1, 0x1.ef5ade4ddp-3, -0x1.a211565bb8e11p-51, 0.0,
        0x1.91p-1, 0x1.f474b134ep-3, -0x1.bae49f1df7b5ep-44, 0.0,
        0x1.908p-1, 0x1.f702d36778p-3, -0x1.0819516673e23p-46, 0.0,
        0x1.9p-1, 0x1.f991c6cb3cp-3, -0x1.90d04cd7cc834p-44, 0.0,
        0x1.8f8p-1, 0x1.fc218be62p-3, 0x1.4bba46f1cf6ap-44, 0.0,
        0x1.8e8p-1, 0x1.00a1c6addap-2, 0x1.1cd8d688b9e18p-44, 0.0,
        0x1.8ep-1, 0x1.01eae5626cp-2, 0x1.a43dcfade85aep-44, 0.0,
        0x1.8d8p-1, 0x1.03346e0106p-2, 0x1.89ff8a966395cp-48, 0.0,
        0x1.8dp-1, 0x1.047e60cde8p-2, 0x1.dbdf10d397f3cp-45, 0.0,
        0x1.8c8p-1, 0x1.05c8be0d96p-2, 0x1.ad0f1c77ccb58p-45, 0.0,
        0x1.8b8p-1, 0x1.085eb8f8aep-2, 0x1.e5d513f45fe7bp-44, 0.0,
        0x1.8bp-1, 0x1.09aa572e6cp-2, 0x1.b50a1e1734342p-44, 0.0,
        0x1.8a8p-1, 0x1.0af660eb9ep-2, 0x1.3c7c3f528d80ap-45, 0.0,
        0x1.8ap-1, 0x1.0c42d67616p-2, 0x1.7188b163ceae9p-45, 0.0,
        0x1.898p-1, 0x1.0d8fb813ebp-2, 0x1.ee8c88753fa35p-46, 0.0,
        0x1.888p-1, 0x1.102ac0a35dp-2, -0x1.f1fbddfdfd686p-45, 0.0,
        0x1.88p-1, 0x1.1178e8227ep-2, 0x1.1ef78ce2d07f2p-44, 0.0,
        0x1.878p-1, 0x1.12c77cd007p-2, 0x1.3b2948a11f797p-46, 0.0,
        0x1.87p-1, 0x1.14167ef367p-2, 0x1.e0c07824daaf5p-44, 0.0,
        0x1.868p-1, 0x1.1565eed456p-2, -0x1.e75adfb6aba25p-49, 0.0,
        0x1.86p-1, 0x1.16b5ccbadp-2, -0x1.23299042d74bfp-44, 0.0,
        0x1.85p-1, 0x1.1956d3b9bcp-2, 0x1.7d2f73ad1aa14p-45, 0.0,
        0x1.848p-1, 0x1.1aa7fd638dp-2, 0x1.9f60a9616f7ap-45, 0.0,
        0x1.84p-1, 0x1.1bf99635a7p-2, -0x1.1ac89575c2125p-44, 0.0,
        0x1.838p-1, 0x1.1d4b9e796cp-2, 0x1.22a667c42e56dp-45, 0.0,
        0x1.83p-1, 0x1.1e9e16788ap-2, -0x1.82eaed3c8b65ep-44, 0.0,
        0x1.828p-1, 0x1.1ff0fe7cf4p-2, 0x1.e9d5b513ff0c1p-44, 0.0,
        0x1.82p-1, 0x1.214456d0ecp-2, -0x1.caf0428b728a3p-44, 0.0,
        0x1.81p-1, 0x1.23ec5991ecp-2, -0x1.6dbe448a2e522p-44, 0.0,
        0x1.808p-1, 0x1.25410494e5p-2, 0x1.b1d7ac0ef77f2p-44, 0.0,
        0x1.8p-1, 0x1.269621134ep-2, -0x1.1b61f10522625p-44, 0.0,
        0x1.7f8p-1, 0x1.27ebaf58d9p-2, -0x1.b198800b4bda7p-45, 0.0,
        0x1.7fp-1, 0x1.2941afb187p-2, -0x1.210c2b730e28bp-44, 0.0,
        0x1.7e8p-1, 0x1.2a982269a4p-2, -0x1.2058e557285cfp-45, 0.0,
        0x1.7ep-1, 0x1.2bef07cdc9p-2, 0x1.a9cfa4a5004f4p-45, 0.0,
        0x1.7d8p-1, 0x1.2d46602addp-2, -0x1.88d0ddcd54196p-45, 0.0,
        0x1.7c8p-1, 0x1.2ff66b04ebp-2, -0x1.8aed2541e6e2ep-44, 0.0,
        0x1.7cp-1, 0x1.314f1e1d36p-2, -0x1.8e27ad3213cb8p-45, 0.0,
        0x1.7b8p-1, 0x1.32a8456512p-2, 0x1.4f928139af5d6p-47, 0.0,
        0x1.7bp-1, 0x1.3401e12aedp-2, -0x1.17c73556e291dp-44, 0.0,
        0x1.7a8p-1, 0x1.355bf1bd83p-2, -0x1.ba99b8964f0e8p-45, 0.0,
        0x1.7ap-1, 0x1.36b6776be1p-2, 0x1.16ecdb0f177c8p-46, 0.0,
        0x1.798p-1, 0x1.3811728565p-2, -0x1.a71e493a0702bp-45, 0.0,
        0x1.79p-1, 0x1.396ce359bcp-2, -0x1.5839c5663663dp-47, 0.0,
        0x1.788p-1, 0x1.3ac8ca38e6p-2, -0x1.d0befbc02be4ap-45, 0.0,
        0x1.78p-1, 0x1.3c25277333p-2, 0x1.83b54b606bd5cp-46, 0.0,
        0x1.778p-1, 0x1.3d81fb5947p-2, -0x1.22c7c2a9d37a4p-45, 0.0,
        0x1.77p-1, 0x1.3edf463c17p-2, -0x1.f067c297f2c3fp-44, 0.0,
        0x1.76p-1, 0x1.419b423d5fp-2, -0x1.ce379226de3ecp-44, 0.0,
        0x1.758p-1, 0x1.42f9f3ff62p-2, 0x1.906440f7d3354p-44, 0.0,
        0x1.75p-1, 0x1.44591e053ap-2, -0x1.6e95892923d88p-47, 0.0,
        0x1.748p-1, 0x1.45b8c0a17ep-2, -0x1.d9120e7d0a853p-47, 0.0,
    };
    return kTable;
}

inline const uint64_t* logAccurateTable()
{
    // Per interval: |log r| * 2^192 rounded to nearest, three words, least significant first
    // (the sign is that of Thi).
    static constexpr uint64_t kTable[512 * 3] = {
        0x0CBFCBF71EE8D4B4u, 0xCE979ED295043716u, 0x5FABE0EE0ABF0D92u,
        0xDB28B5C8609C0CBBu, 0x8386C138B78B58AFu, 0x5F53BBBD7BB1B7F3u,
        0xD4E7913D2BBDD611u, 0x7C3467FE5A4130A6u, 0x5EFB7828DEBEFE78u,
        0x761B47256F6A4F79u, 0x6A24FE7FB3746249u, 0x5EA3161B37D5107Du,
        0xC32EF1838FD7BD5Fu, 0x57691FE9ED68159Fu, 0x5E4A957F751E89F0u,
        0xFCD21895DE683004u, 0x6BC7FB2041168D57u, 0x5DF1F6406EE4503Eu,
        0xF9A70095CA237AD3u, 0x9514D8512843A96Fu, 0x5D993848E76F3B04u,
        0x0EC42672B3E1C5EDu, 0x48662FC416F92694u, 0x5D405B838AE98817u,
        0xDDE10DCEA59757BCu, 0x89314FEB4FBDE5AAu, 0x5CE75FDAEF401A73u,
        0x573EF4094499D458u, 0x57B90FB13541C30Du, 0x5C8E4539940383AAu,
        0x0AD2D30427013ED4u, 0x99BF714395378E6Au, 0x5C350B89E248D756u,
        0xBF8B842C576DF338u, 0x7EF841BB1DF7302Fu, 0x5BDBB2B62C8A482Cu,
        0xAB9F4E6581F708DAu, 0x4E4C635C5F0BC0C5u, 0x5B823AA8AE878E30u,
        0x4AF4BCE59CA677AAu, 0x718922CB96066C14u, 0x5B28A34B8D2615A1u,
        0x141AE8011533D0AAu, 0x7A93326784D060DEu, 0x5ACEEC88D650F625u,
        0x2BEC34C047E4EC08u, 0xBF97FFA5FBDA4019u, 0x5A75164A80D8B1BDu,
        0xEDED1C3395996524u, 0x0AF840538E1A592Du, 0x5A1B207A6C52BB11u,
        0xCF040D34D397B576u, 0xB7B9E219185FB81Du, 0x59C10B0260F8C291u,
        0x21C8060CE937940Fu, 0x6C2BE3BEE0EFB006u, 0x5966D5CC0F87CA07u,
        0x5948A4F531DC87C7u, 0x7A01D7DF31C18094u, 0x590C80C1111EFE02u,
        0x9B1577495FD12D40u, 0xBD7C8A980728B9C8u, 0x58B20BCAE71E54BDu,
        0xF3A27F8B4F9582B0u, 0xA42F012C6E20FB72u, 0x585776D2FB04F1F2u,
        0xAAB8E6ABFBE7CC64u, 0xCF88281C848EEBF9u, 0x57FCC1C29E4F4F21u,
        0x2AEA2F96E4D36E93u, 0x8F7738FA075EB03Du, 0x57A1EC830A5527D1u,
        0x80B4A6B429A4BB09u, 0x36383DC7FE1159F3u, 0x5746F6FD60272942u,
        0xD1F487F86676AF54u, 0x078C05BF27CCF340u, 0x56EBE11AA86C6517u,
        0x56572FCB95C9F930u, 0x434821165C35BE57u, 0x5690AAC3D33F8671u,
        0x2920F7581E21D68Fu, 0x853CA90A5B33FBDCu, 0x563553E1B80BC8F9u,
        0xB83433193F7BE028u, 0x6ADB283660BD00F8u, 0x55D9DC5D1569B152u,
        0x5DD0E35049208C73u, 0x21C82D676124BB33u, 0x557E441E90FB866Eu,
        0xD9C451D7B1CF1ACBu, 0x31840E7B9124FAD7u, 0x55228B0EB7498B3Fu,
        0x6D7FDA127F3854ADu, 0x7D931500E37996BAu, 0x54C6B115FB9DF83Bu,
        0xE9E6AF97F5C12BE2u, 0x24F5833EABC623A9u, 0x546AB61CB7E0B427u,
        0x230775E5ED039AA2u, 0x874832519889ACC5u, 0x540E9A0B2C72CB9Bu,
        0x66CDCCA2E54691CFu, 0x578268823A180C30u, 0x53B25CC98009A6BDu,
        0x349622193F4C5926u, 0x3FE83434320F646Eu, 0x5355FE3FBF89FC93u,
        0x53458673D2F053F5u, 0x326527DBF6191EB9u, 0x52F97E55DDE2836Du,
        0x3E3BFAE0CDB7A171u, 0x140CABB6BDB2CDC3u, 0x529CDCF3B3E65DCBu,
        0x33AD6CB1E5C9A028u, 0x01E5F07441208B64u, 0x52401A0100274330u,
        0xC9C628B4E9728666u, 0xF864684BED1E87ECu, 0x51E3356566CF644Du,
        0x72CD24C00B44393Du, 0x2DECDECCF1CD1057u, 0x51862F08717B09F4u,
        0xD1257A657C1DE1DFu, 0xF37CF612303C4706u, 0x512906D18F11EE28u,
        0x5A0D900F896D629Fu, 0x6CE8EA536FCB01AAu, 0x50CBBCA813A04ED6u,
        0xF8CCD60EE43C48BCu, 0xEC1BC0376F5C9A33u, 0x506E5073382FB96Fu,
        0x1827D9D91A2DA0D5u, 0x3049F7D319298564u, 0x5010C21A1A9F8EF4u,
        0x1827D9D91A2DA0D5u, 0x3049F7D319298564u, 0x5010C21A1A9F8EF4u,
        0xF640F0EFB0A86D74u, 0x3B07D9FE1405F66Cu, 0x4FB31183BD7D3FAFu,
        0xC5C8A5230ECD9C75u, 0xD9A395E36732453Cu, 0x4F553E9707DC3E1Cu,
        0x139F918927E1A712u, 0x68F191269F3F0CABu, 0x4EF7493AC52DA84Bu,
        0x479DCFC053C8DC26u, 0xBCD735D034237D6Fu, 0x4E993155A517A71Cu,
        0x912DCB0FD58ECF9Du, 0x733EA6502F049CE1u, 0x4E3AF6CE3B4C82C1u,
        0xC15BAF48FE6FD0A7u, 0x53AC4FDD0432BC86u, 0x4DDC998AFF616BC9u,
        0xB577E5F11A0D5007u, 0xB15E5AB60AAE21EDu, 0x4D7E19724CA4F821u,
        0x14B0167661DEAFF0u, 0x159D3FB73043DCA2u, 0x4D1F766A61F55359u,
        0xC2B6CE16EAF5785Au, 0xC2A3E08AA166D9CAu, 0x4CC0B0596196217Du,
        0xE174B4CF89F43B02u, 0xE533B3F64C86B997u, 0x4C61C725510613EAu,
        0x6F296068611A4A23u, 0x8B75FCABAFE29AB4u, 0x4C02BAB418D42F56u,
        0x77AD6FB226F15213u, 0xB3246A14206CF37Bu, 0x4BA38AEB8474C270u,
        0x77AD6FB226F15213u, 0xB3246A14206CF37Bu, 0x4BA38AEB8474C270u,
        0x384D12233CBFCBFCu, 0xF70883536530EC64u, 0x4B4437B142160C61u,
        0xDD0751F9570F0E84u, 0x94A027AD52BBEB58u, 0x4AE4C0EAE2749276u,
        0x6B8EF01A7A082C5Fu, 0xAE0C5523D2992903u, 0x4A85267DD8AF2440u,
        0x8EAB2F9615EADF8Au, 0xD24C13F040E58B5Au, 0x4A25684F7A1A8D7Au,
        0x1830FC5D1331DB09u, 0xF61564B3B5C33BE1u, 0x49C58644FE14F4F1u,
        0x026BF103E4E5362Eu, 0x224EA3E28588C167u, 0x496580437DD8E7BCu,
        0x8CCE2B3FD45DA49Eu, 0x3228FCAD1BC6979Eu, 0x4905562FF4500FFFu,
        0x9AAD37A78762E748u, 0x0A14F69D750CBD2Eu, 0x48A507EF3DE59689u,
        0x9AAD37A78762E748u, 0x0A14F69D750CBD2Eu, 0x48A507EF3DE59689u,
        0xA924F3176D5E625Cu, 0xBA2950C3AF507819u, 0x4844956618582E78u,
        0xF90D88AC2DBB8DF6u, 0x02065F3B4F9633C8u, 0x47E3FE79228BCA36u,
        0xB0216B50FCFB302Fu, 0xA9B0D49FF30AD9DFu, 0x4783430CDC5AF8F2u,
        0x882EEB5ECAF5D936u, 0x1A39D500E3BBC33Bu, 0x47226305A667EBEFu,
        0x84484DB50E019E50u, 0x923AA1D2FADA2DE0u, 0x46C15E47C1ED22B9u,
        0x155BFADE651E6707u, 0x3D1B0E4D1469C533u, 0x466034B7508DBD9Du,
        0x1CE589006C9C8946u, 0x58B5D97BA9D074A2u, 0x45FEE63854257574u,
        0x1CE589006C9C8946u, 0x58B5D97BA9D074A2u, 0x45FEE63854257574u,
        0x067D04A43C19F535u, 0x731F55C41B8B823Fu, 0x459D72AEAE98380Eu,
        0xA14B737247F36A54u, 0xA203686C4F904B16u, 0x453BD9FE21A16859u,
        0x635CEC26BA4B4E62u, 0x66298EDD249F5AD2u, 0x44DA1C0A4EA2C17Bu,
        0x8851363FC23CEFCDu, 0xB8198D22E04556D6u, 0x447838B6B672DC03u,
        0xE58B9BF13912B4D4u, 0x7E82AD32CC73E14Cu, 0x44162FE6B92B5462u,
        0xA85DDDDBB4185C1Fu, 0x6BD2ABFE8298DD13u, 0x43B4017D95F691C5u,
        0xA85DDDDBB4185C1Fu, 0x6BD2ABFE8298DD13u, 0x43B4017D95F691C5u,
        0xB517C34F9620F505u, 0xF640E1E5EC92E667u, 0x4351AD5E6ADD2C81u,
        0x261E62BB0673C555u, 0xCC5DCDFB5BFDB6CBu, 0x42EF336C3492F32Cu,
        0xE035AFBE0972DE37u, 0xCFDE8061C030E28Du, 0x428C9389CE438D7Du,
        0x74062102E72B8EDEu, 0x40C5A328E6C664E5u, 0x4229CD99F15EBC1Du,
        0x0DBFD046D21FD151u, 0x5C1FE5EF7A008065u, 0x41C6E17F35643474u,
        0x0DBFD046D21FD151u, 0x5C1FE5EF7A008065u, 0x41C6E17F35643474u,
        0x18F9FA21F331B482u, 0x432DC9528F0ED76Au, 0x4163CF1C0FAF1799u,
        0x7660CBC0EFA11C83u, 0x89EF42D7EE95E444u, 0x41009652D341036Bu,
        0x2182512ED92BCB3Fu, 0x4E7C1AE13C01D6F2u, 0x409D3705B08CBCF4u,
        0x4F8E86A4FBE7C091u, 0x354B80480A98B038u, 0x4039B116B540731Au,
        0x0603B9CD1B7D0850u, 0x196AF46383FB31A6u, 0x3FD60467CC0F98B7u,
        0x0603B9CD1B7D0850u, 0x196AF46383FB31A6u, 0x3FD60467CC0F98B7u,
        0x40584455B22C817Bu, 0xAA8CD86F29A59412u, 0x3F7230DABC7C551Au,
        0x1B29F50898F423D8u, 0x95AD91025A634C09u, 0x3F0E36512AA08A02u,
        0xA014B61D50FA02CEu, 0x2FB6FE80C61B8198u, 0x3EAA14AC96F66E0Eu,
        0xBDA08604A05C7595u, 0xEBE81BE0C4C8F80Du, 0x3E45CBCE5E20BAB0u,
        0xBDA08604A05C7595u, 0xEBE81BE0C4C8F80Du, 0x3E45CBCE5E20BAB0u,
        0xA5098683A47C3A3Du, 0x31BCA86E106429F5u, 0x3DE15B97B8B26CA4u,
        0x961BD0E815BAF226u, 0x67811AD9AF47334Eu, 0x3D7CC3E9BAF615D6u,
        0xB269A9044F8A14E7u, 0x3F8B8C806ECAEF71u, 0x3D1804A554B4BFD2u,
        0x48F1AB8098ECB56Fu, 0x861C2CEBE69DA90Au, 0x3CB31DAB50FC5D96u,
        0x729D78802FEDF2B0u, 0xD50FFFC3FD3C2ABBu, 0x3C4E0EDC55E5CBD3u,
        0x729D78802FEDF2B0u, 0xD50FFFC3FD3C2ABBu, 0x3C4E0EDC55E5CBD3u,
        0x1F84DD48BCA193E8u, 0xB0B790391736490Bu, 0x3BE8D818E45A5E82u,
        0xA8A3C08973A90BC8u, 0xA628CCC5B7E0EE95u, 0x3B83794157D8FAC1u,
        0x7B4116B30B4E355Au, 0x0F26CE1F1D35C768u, 0x3B1DF235E63ABBE8u,
        0x673D12BF9C69752Eu, 0x221ACBF26A00E1E3u, 0x3AB842D69F7722B7u,
        0x673D12BF9C69752Eu, 0x221ACBF26A00E1E3u, 0x3AB842D69F7722B7u,
        0x94175300E993E993u, 0xED7555A14DC8F4A3u, 0x3A526B036D67CD8Fu,
        0xE2050E9DF3BE9764u, 0xCD03EAADB4AB420Eu, 0x39EC6A9C138BB891u,
        0xE74E1FA4AC89ADE2u, 0xCD329BC9D427EFE7u, 0x398641802ECA0481u,
        0xE74E1FA4AC89ADE2u, 0xCD329BC9D427EFE7u, 0x398641802ECA0481u,
        0xC765EA7411ADC1B1u, 0x4BB03DE5FF734495u, 0x391FEF8F35344358u,
        0x58B69E6EEB8FC976u, 0xF65A2A7E3942DCF8u, 0x38B974A875C8494Eu,
        0x3D49F4CD19C53DA0u, 0x108E3AE024A807C0u, 0x3852D0AB18318146u,
        0x774921248C6B8296u, 0xA3E1BC5AA85D5566u, 0x37EC03761C89C354u,
        0x774921248C6B8296u, 0xA3E1BC5AA85D5566u, 0x37EC03761C89C354u,
        0x87B948D9079ADA34u, 0xF39D121C3D53C3C5u, 0x37850CE85B19AC53u,
        0xB062F23286B79E8Eu, 0x321788E00BBF42ACu, 0x371DECE084187533u,
        0x0DC4F7DE1AF9F5E8u, 0x13FEE0CF0D027B9Eu, 0x36B6A33D1F6B48DDu,
        0x0DC4F7DE1AF9F5E8u, 0x13FEE0CF0D027B9Eu, 0x36B6A33D1F6B48DDu,
        0x73CAFB3360D8A800u, 0x6F92FF571847D63Au, 0x364F2FDC8C641775u,
        0x69B8B9A5D50CA14Au, 0x9CC0326F99EB9767u, 0x35E7929D017FE5B1u,
        0xFB2EF0A6CB609197u, 0xC6A0EC63788087F2u, 0x357FCB5C8C24970Au,
        0xFB2EF0A6CB609197u, 0xC6A0EC63788087F2u, 0x357FCB5C8C24970Au,
        0x0A10ABA52076D87Bu, 0xCF21B9CF1854562Cu, 0x3517D9F9105E3185u,
        0xCF105442F3DF2144u, 0xCA1D9ABB638E49A2u, 0x34AFBE50489B99C8u,
        0xE36CDB1665BCC381u, 0x6E2360F533184FC7u, 0x3447783FC56AC632u,
        0xE36CDB1665BCC381u, 0x6E2360F533184FC7u, 0x3447783FC56AC632u,
        0x845754A2DBE74104u, 0x26031900316A15ABu, 0x33DF07A4ED3467A4u,
        0x2AE1AABC82456B5Cu, 0xAF18F801F0612879u, 0x33766C5CFBF706ABu,
        0xDCA466A9D41E5098u, 0x64DD43FFF9DA1BA7u, 0x330DA645030193B5u,
        0xDCA466A9D41E5098u, 0x64DD43FFF9DA1BA7u, 0x330DA645030193B5u,
        0xA0BED3CF71766947u, 0x8260EA71712CEC4Cu, 0x32A4B539E8AD68ECu,
        0x7342B488EC934954u, 0xBDDEFF45C6091FE2u, 0x323B99186817BC6Au,
        0x38DDF18A505D5B77u, 0xB13D72D4C4807034u, 0x31D251BD10DA8154u,
        0x38DDF18A505D5B77u, 0xB13D72D4C4807034u, 0x31D251BD10DA8154u,
        0xD35D869B903D72A9u, 0x840B75F24BB18A5Fu, 0x3168DF0446C4B67Cu,
        0x5704B6B7EB4EBEA3u, 0x401202FB932EF5A5u, 0x30FF40CA41922120u,
        0x419FBF17BD4515C3u, 0x20B1D42E58E025CFu, 0x309576EB0CA27255u,
        0x419FBF17BD4515C3u, 0x20B1D42E58E025CFu, 0x309576EB0CA27255u,
        0xDDBBE732C0B072B6u, 0x06DFE317EA71435Bu, 0x302B814286AFD5ADu,
        0x08D9EB561E7F2B38u, 0x0763C40CF234DD08u, 0x2FC15FAC6184E79Fu,
        0xFC2929B1021656AFu, 0xC6D65AD40C100C8Fu, 0x2F57120421B21237u,
        0xFC2929B1021656AFu, 0xC6D65AD40C100C8Fu, 0x2F57120421B21237u,
        0x43EBEB56968964C2u, 0x068F3C7A266E67FFu, 0x2EEC98251E424E92u,
        0xA80EF0A0497218EAu, 0x66FE755ECC92F416u, 0x2E81F1EA806F4993u,
        0xA80EF0A0497218EAu, 0x66FE755ECC92F416u, 0x2E81F1EA806F4993u,
        0x6EDF1180BD8076FAu, 0xF6A95BEEBF57139Bu, 0x2E171F2F4354EA64u,
        0x8C9609738DAC1EEEu, 0xA8ECB89974378DF6u, 0x2DAC1FCE33A4391Au,
        0xE9D055D0314434A4u, 0x448D14F5603A1A45u, 0x2D40F3A1EF55A3F8u,
        0xE9D055D0314434A4u, 0x448D14F5603A1A45u, 0x2D40F3A1EF55A3F8u,
        0xF5E439264E5CF2C8u, 0xBFC6C7855D367F54u, 0x2CD59A84E55AA1BDu,
        0xD0F9D4B14A9AF998u, 0x55C0B1D74E6679A7u, 0x2C6A1451554EAF60u,
        0xD0F9D4B14A9AF998u, 0x55C0B1D74E6679A7u, 0x2C6A1451554EAF60u,
        0xD55C7355FDF3E632u, 0xE7C4140E424775FCu, 0x2BFE60E14F27A790u,
        0xF55D843AC6734141u, 0x732DCCDE731454A1u, 0x2B92800EB2E5726Bu,
        0xF10DB27CA994A594u, 0x8B7555D4A0C560E1u, 0x2B2671B330410BA6u,
        0xF10DB27CA994A594u, 0x8B7555D4A0C560E1u, 0x2B2671B330410BA6u,
        0x6C0CF0CDB59D7DFDu, 0xDDA647E7DF1A6E95u, 0x2ABA35A8465ADD94u,
        0x98C76A888AA87318u, 0xC803ADC796334DB7u, 0x2A4DCBC743686F45u,
        0x98C76A888AA87318u, 0xC803ADC796334DB7u, 0x2A4DCBC743686F45u,
        0x5545BDF2C0948608u, 0x050150D923CA2B9Au, 0x29E133E94461640Du,
        0x010974A31DC36F85u, 0x4C0DE61B3AAFEFB4u, 0x29746DE734ABCAB4u,
        0x010974A31DC36F85u, 0x4C0DE61B3AAFEFB4u, 0x29746DE734ABCAB4u,
        0xE2922299DCB3DAFBu, 0x9C8FD8DA5911D26Bu, 0x29077999CDC7BA94u,
        0xCAF99174F60AA4F8u, 0xA7B2A1F0FC3C1882u, 0x289A56D996FA3CCFu,
        0xCAF99174F60AA4F8u, 0xA7B2A1F0FC3C1882u, 0x289A56D996FA3CCFu,
        0xC5073355526F4226u, 0x7BF03DB1B3C9D469u, 0x282D057EE4F77FDCu,
        0x017EE1EAD1C5E940u, 0x315C609FBFA24BF1u, 0x27BF8561D98C5395u,
        0x55133A0E1349200Fu, 0xDF57540F670B9B0Cu, 0x2751D65A6346EBEDu,
        0x55133A0E1349200Fu, 0xDF57540F670B9B0Cu, 0x2751D65A6346EBEDu,
        0xF326DAA75290329Fu, 0x9B2D8ABC627F2E81u, 0x26E3F8403D1EE877u,
        0x24093C987E3504BAu, 0xA2FE72A48F4FB967u, 0x2675EAEAEE1C9ECCu,
        0x24093C987E3504BAu, 0xA2FE72A48F4FB967u, 0x2675EAEAEE1C9ECCu,
        0x68499D8CF5EA542Au, 0x28C704D3EDC0B50Cu, 0x2607AE31C8FFA5FDu,
        0x84F24FC401C3C2ABu, 0x6E500EE07F4F2237u, 0x259941EBEBE4A10Eu,
        0x84F24FC401C3C2ABu, 0x6E500EE07F4F2237u, 0x259941EBEBE4A10Eu,
        0xFBC9070F7E29FBADu, 0x0BB8E203EDF4D109u, 0x252AA5F03FEA4698u,
        0xAFD902ACF2FF7C9Au, 0x4F176448B98F7E77u, 0x24BBDA1578D5A385u,
        0xAFD902ACF2FF7C9Au, 0x4F176448B98F7E77u, 0x24BBDA1578D5A385u,
        0x9D8A71349F563DE4u, 0xA3DF8C04F443DD48u, 0x244CDE3214B596FAu,
        0x64FB3F99D794E323u, 0xDC25D923D603270Cu, 0x23DDB21C5B858558u,
        0x64FB3F99D794E323u, 0xDC25D923D603270Cu, 0x23DDB21C5B858558u,
        0x8FD9099532EC12A7u, 0x0C08D1CB35CE7E77u, 0x236E55AA5ECF4052u,
        0xAC010BEA5B45CEB9u, 0x6849E46E0400CB76u, 0x22FEC8B1F94C21FDu,
        0xAC010BEA5B45CEB9u, 0x6849E46E0400CB76u, 0x22FEC8B1F94C21FDu,
        0x3781E73CC9D9F0DAu, 0x4409F1D3F839BD93u, 0x228F0B08CE8558D1u,
        0xA4527AD055D34C8Eu, 0xDE634E7C6DF5C039u, 0x221F1C844A736263u,
        0xA4527AD055D34C8Eu, 0xDE634E7C6DF5C039u, 0x221F1C844A736263u,
        0x4CB4FD8D03860EF9u, 0x2EE2F481855D1C48u, 0x21AEFCF9A11CB2CDu,
        0x4CB4FD8D03860EF9u, 0x2EE2F481855D1C48u, 0x21AEFCF9A11CB2CDu,
        0x7D656DE5CD973BAEu, 0x4754172C2DD84E16u, 0x213EAC3DCE33867Du,
        0x5BF6AAB3493B667Fu, 0x3191FAE192630B38u, 0x20CE2A2594B2DC54u,
        0x5BF6AAB3493B667Fu, 0x3191FAE192630B38u, 0x20CE2A2594B2DC54u,
        0x6991B4AF0044FBA9u, 0x68C7FC68DA73DEC6u, 0x205D76857E7A95C1u,
        0x91E2BA81202EC615u, 0x2E5199F9324E3BFEu, 0x1FEC9131DBEABAAAu,
        0x91E2BA81202EC615u, 0x2E5199F9324E3BFEu, 0x1FEC9131DBEABAAAu,
        0xEA17D563996CC422u, 0x02ED025FD0FA41CAu, 0x1F7B79FEC37DDECFu,
        0xA68E9A66EB6A4B2Du, 0x7CC9716EEB32F131u, 0x1F0A30C01162A661u,
        0xA68E9A66EB6A4B2Du, 0x7CC9716EEB32F131u, 0x1F0A30C01162A661u,
        0x6C639BD148D98E0Au, 0x89C50E96A6605D8Du, 0x1E98B54967146774u,
        0xB94EBC4017F6F958u, 0xEA87FFE1FE9E155Du, 0x1E27076E2AF2E5E9u,
        0xB94EBC4017F6F958u, 0xEA87FFE1FE9E155Du, 0x1E27076E2AF2E5E9u,
        0x2BB99F90565A24F1u, 0x56AE181F4AB17827u, 0x1DB5270187D92778u,
        0x2BB99F90565A24F1u, 0x56AE181F4AB17827u, 0x1DB5270187D92778u,
        0xC9B44946A8FE9EEDu, 0x4376547643E8904Au, 0x1D4313D66CB35D5Eu,
        0x17BC0786F7C83470u, 0xB50DD74309C56C7Du, 0x1CD0CDBF8C13E14Du,
        0x17BC0786F7C83470u, 0xB50DD74309C56C7Du, 0x1CD0CDBF8C13E14Du,
        0x966AF8DC3772CAC1u, 0xD617EF8161B1769Du, 0x1C5E548F5BC74315u,
        0xEA5929B3A2BB6CF6u, 0x4920E0A97B3FADFFu, 0x1BEBA81814676487u,
        0xEA5929B3A2BB6CF6u, 0x4920E0A97B3FADFFu, 0x1BEBA81814676487u,
        0xD8F01A56E250C978u, 0x43C678193F1049E9u, 0x1B78C82BB0EDA108u,
        0xD8F01A56E250C978u, 0x43C678193F1049E9u, 0x1B78C82BB0EDA108u,
        0xABF8627605AADD97u, 0x831F094BCA6160C7u, 0x1B05B49BEE43FE45u,
        0x9F67E22ED398D01Eu, 0x0BD22A9C3AA4C79Au, 0x1A926D3A4AD56365u,
        0x9F67E22ED398D01Eu, 0x0BD22A9C3AA4C79Au, 0x1A926D3A4AD56365u,
        0xFBF97D7126C01022u, 0x6DF97BCB177F26F3u, 0x1A1EF1D8061CD417u,
        0xA68D14682A70E81Bu, 0xECC3C7CF62E3C895u, 0x19AB42462033ACDBu,
        0xA68D14682A70E81Bu, 0xECC3C7CF62E3C895u, 0x19AB42462033ACDBu,
        0x4352736CFA2177E4u, 0x7380C3644DC0F258u, 0x19375E55595EDDC3u,
        0x4352736CFA2177E4u, 0x7380C3644DC0F258u, 0x19375E55595EDDC3u,
        0x02603E40D7C4C4B4u, 0xACB42A65EDAB4357u, 0x18C345D6319B20F5u,
        0xF1F6FF4E01DCF342u, 0xDB968837244D7EA2u, 0x184EF898E8282A32u,
        0xF1F6FF4E01DCF342u, 0xDB968837244D7EA2u, 0x184EF898E8282A32u,
        0xD17A663C1E02C74Bu, 0x4480C89AFB3DA115u, 0x17DA766D7B12CC84u,
        0xD17A663C1E02C74Bu, 0x4480C89AFB3DA115u, 0x17DA766D7B12CC84u,
        0x82422E8053A88068u, 0xFCA3BDA964BC1847u, 0x1765BF23A6BE1343u,
        0x50C1EF65087FDF24u, 0xE499B9ED19B640CEu, 0x16F0D28AE56B4B9Bu,
        0x50C1EF65087FDF24u, 0xE499B9ED19B640CEu, 0x16F0D28AE56B4B9Bu,
        0x9B4B43CE531FE398u, 0x5B4F7AC8905159C1u, 0x167BB0726EC0FB92u,
        0x9B4B43CE531FE398u, 0x5B4F7AC8905159C1u, 0x167BB0726EC0FB92u,
        0x48ED8883F197F649u, 0xDEE9C4F79259C66Du, 0x160658A93750C3B1u,
        0x1CB16D8D4AE09F54u, 0x5722ABA9DB46547Eu, 0x1590CAFDF01C284Fu,
        0x1CB16D8D4AE09F54u, 0x5722ABA9DB46547Eu, 0x1590CAFDF01C284Fu,
        0xC9C7E09BC3E10DECu, 0x278E686A2F91584Bu, 0x151B073F06183F69u,
        0xC9C7E09BC3E10DECu, 0x278E686A2F91584Bu, 0x151B073F06183F69u,
        0xFF5CAE106286DEF4u, 0x67BB460EEABDA4F6u, 0x14A50D3AA1B0400Fu,
        0xFF5CAE106286DEF4u, 0x67BB460EEABDA4F6u, 0x14A50D3AA1B0400Fu,
        0x763DA19B3CBD62D9u, 0xBA9F26B32D925D19u, 0x142EDCBEA646F03Bu,
        0xF314BE96CBDEBEBDu, 0x35A9AE76B42E939Fu, 0x13B87598B1B6EDF5u,
        0xF314BE96CBDEBEBDu, 0x35A9AE76B42E939Fu, 0x13B87598B1B6EDF5u,
        0x1A0ECA5B78467951u, 0x998376104D137502u, 0x1341D7961BD1D092u,
        0x1A0ECA5B78467951u, 0x998376104D137502u, 0x1341D7961BD1D092u,
        0x9FD943630C74EA95u, 0xCA65702175226D65u, 0x12CB0283F5DE1EE2u,
        0xC0A5B681BC070672u, 0xFB69A700ECC0A2D3u, 0x1253F62F0A1416F8u,
        0xC0A5B681BC070672u, 0xFB69A700ECC0A2D3u, 0x1253F62F0A1416F8u,
        0xE7CD0AF254A62A6Fu, 0x5E9E89815C61501Cu, 0x11DCB263DB19444Fu,
        0xE7CD0AF254A62A6Fu, 0x5E9E89815C61501Cu, 0x11DCB263DB19444Fu,
        0xA42905A6685A6AADu, 0x625C173DD325E46Du, 0x116536EEA37AE0E8u,
        0xA42905A6685A6AADu, 0x625C173DD325E46Du, 0x116536EEA37AE0E8u,
        0xA07660A41C5A22C0u, 0x92B7544C45341FA6u, 0x10ED839B5526FE0Bu,
        0x2A1AD8C0684886B9u, 0x1B4A66788B6FE885u, 0x1075983598E47130u,
        0x2A1AD8C0684886B9u, 0x1B4A66788B6FE885u, 0x1075983598E47130u,
        0xEA59A0DE1D5FECBDu, 0xA13162A9C4464027u, 0x0FFD7488CDC9819Bu,
        0xEA59A0DE1D5FECBDu, 0xA13162A9C4464027u, 0x0FFD7488CDC9819Bu,
        0xD3474D3375B52596u, 0xBE64B8B775997898u, 0x0F85186008B15330u,
        0xD3474D3375B52596u, 0xBE64B8B775997898u, 0x0F85186008B15330u,
        0xD74333D632804ED5u, 0xCDCEB0BD047E491Fu, 0x0F0C838613B00ADCu,
        0x63EDCCEC34ECFAB4u, 0xF1E2992BFEA38E76u, 0x0E93B5C56D85A908u,
        0x63EDCCEC34ECFAB4u, 0xF1E2992BFEA38E76u, 0x0E93B5C56D85A908u,
        0x8ADB035CB9F76E1Eu, 0x4D5FC1C41C58E8F0u, 0x0E1AAEE8490F9666u,
        0x8ADB035CB9F76E1Eu, 0x4D5FC1C41C58E8F0u, 0x0E1AAEE8490F9666u,
        0xBCE26340FC53DC9Eu, 0x468A63ECFB66E94Au, 0x0DA16EB88CB8DF61u,
        0xBCE26340FC53DC9Eu, 0x468A63ECFB66E94Au, 0x0DA16EB88CB8DF61u,
        0x85852EA1F8E87421u, 0x5FBFD6DB265308C8u, 0x0D27F4FFD1E91A7Bu,
        0x85852EA1F8E87421u, 0x5FBFD6DB265308C8u, 0x0D27F4FFD1E91A7Bu,
        0x83DDBAEFEC66D058u, 0xB41D00A417E330F8u, 0x0CAE41876471F5BEu,
        0xF461EFA6122B01BDu, 0x7B2D4E5B5E12904Fu, 0x0C34541841FB6771u,
        0xF461EFA6122B01BDu, 0x7B2D4E5B5E12904Fu, 0x0C34541841FB6771u,
        0x9BF701B2A89D8CB0u, 0x1A7950F7252C163Cu, 0x0BBA2C7B196E7E23u,
        0x9BF701B2A89D8CB0u, 0x1A7950F7252C163Cu, 0x0BBA2C7B196E7E23u,
        0x2C49F95EC0248152u, 0x3E7E4ED6B2D6009Eu, 0x0B3FCA784A5ECC1Fu,
        0x2C49F95EC0248152u, 0x3E7E4ED6B2D6009Eu, 0x0B3FCA784A5ECC1Fu,
        0x26146C24C8704D77u, 0x3547A963A91BB301u, 0x0AC52DD7E4726A46u,
        0x26146C24C8704D77u, 0x3547A963A91BB301u, 0x0AC52DD7E4726A46u,
        0x63F61871DE5B12FFu, 0x52B7E9239989FA58u, 0x0A4A5661A6C88E3Cu,
        0x63F61871DE5B12FFu, 0x52B7E9239989FA58u, 0x0A4A5661A6C88E3Cu,
        0x5EB87846F4C603A4u, 0x80AD90155C8A7235u, 0x09CF43DCFF5EAFD4u,
        0x8F734300A59F758Bu, 0x42B74E00F36EAE10u, 0x0953F6110A74398Cu,
        0x8F734300A59F758Bu, 0x42B74E00F36EAE10u, 0x0953F6110A74398Cu,
        0xD1FE3399D400C423u, 0x651776453B7E8254u, 0x08D86CC491ECBFE1u,
        0xD1FE3399D400C423u, 0x651776453B7E8254u, 0x08D86CC491ECBFE1u,
        0x7ACED876D895F94Au, 0x487EEC3E9B88D4A6u, 0x085CA7BE0CB0BB3Bu,
        0x7ACED876D895F94Au, 0x487EEC3E9B88D4A6u, 0x085CA7BE0CB0BB3Bu,
        0xAEFAE14CDDF35AD2u, 0x3E3F04F1EF229FAEu, 0x07E0A6C39E0CC013u,
        0xAEFAE14CDDF35AD2u, 0x3E3F04F1EF229FAEu, 0x07E0A6C39E0CC013u,
        0x62E619774F562288u, 0xB2C67DCD095529A8u, 0x0764699B150F30F8u,
        0x62E619774F562288u, 0xB2C67DCD095529A8u, 0x0764699B150F30F8u,
        0xF6D4CC7D14DCDDCCu, 0xF5196DD62379867Fu, 0x06E7F009EBE465FEu,
        0xF6D4CC7D14DCDDCCu, 0xF5196DD62379867Fu, 0x06E7F009EBE465FEu,
        0x54559665ECDCC26Au, 0x409C1DF8167F14BBu, 0x066B39D547314513u,
        0x54559665ECDCC26Au, 0x409C1DF8167F14BBu, 0x066B39D547314513u,
        0x53C40A9487466227u, 0x49FD531C5AF00773u, 0x05EE46C1F56C46AAu,
        0x53C40A9487466227u, 0x49FD531C5AF00773u, 0x05EE46C1F56C46AAu,
        0x955D55E7457D1EF0u, 0xEF493C13DE4C2C17u, 0x057116946E34E224u,
        0x83CB8C4D2677FDBCu, 0xCD295BF531790CC6u, 0x04F3A910D1A95D3Bu,
        0x83CB8C4D2677FDBCu, 0xCD295BF531790CC6u, 0x04F3A910D1A95D3Bu,
        0x832CFD8B3675BCB1u, 0x5F00CE1692038956u, 0x0475FDFAE7BAF9B1u,
        0x832CFD8B3675BCB1u, 0x5F00CE1692038956u, 0x0475FDFAE7BAF9B1u,
        0xEB03BE903DDC5336u, 0xF3DB4E9A6F57AADBu, 0x03F815161F807C79u,
        0xEB03BE903DDC5336u, 0xF3DB4E9A6F57AADBu, 0x03F815161F807C79u,
        0x50DDD303348DD186u, 0x25EF65DC2D996BF9u, 0x0379EE258E870978u,
        0x50DDD303348DD186u, 0x25EF65DC2D996BF9u, 0x0379EE258E870978u,
        0x85250C0074FC191Fu, 0xA4A25E0B0837CD42u, 0x02FB88EBF0214EDBu,
        0x85250C0074FC191Fu, 0xA4A25E0B0837CD42u, 0x02FB88EBF0214EDBu,
        0xF80C634D9DC1262Eu, 0x006B2F75DE2FCDA7u, 0x027CE52BA4B4FB1Fu,
        0xF80C634D9DC1262Eu, 0x006B2F75DE2FCDA7u, 0x027CE52BA4B4FB1Fu,
        0xB3DB2C3EF9A073A8u, 0xC37690391DC282D2u, 0x01FE02A6B106788Fu,
        0xB3DB2C3EF9A073A8u, 0xC37690391DC282D2u, 0x01FE02A6B106788Fu,
        0x2800D1F38D165CA5u, 0x785A4740E89C01EBu, 0x017EE11EBD82E93Au,
        0x2800D1F38D165CA5u, 0x785A4740E89C01EBu, 0x017EE11EBD82E93Au,
        0x8CCD29DD6D725825u, 0x50435AB4DA6A5BB4u, 0x00FF805515885E02u,
        0x8CCD29DD6D725825u, 0x50435AB4DA6A5BB4u, 0x00FF805515885E02u,
        0xCAD8EC22E89A011Fu, 0xE29E3A153E3B1AB1u, 0x007FE00AA6AC4399u,
        0xCAD8EC22E89A011Fu, 0xE29E3A153E3B1AB1u, 0x007FE00AA6AC4399u,
        0x0000000000000000u, 0x0000000000000000u, 0x0000000000000000u,
        0x0000000000000000u, 0x0000000000000000u, 0x0000000000000000u,
        0x2B8A07E920232134u, 0x4B53860627F6C8A1u, 0x00C04824144C2E03u,
        0x4552AC151D72C68Eu, 0x77C1C000624BC7BEu, 0x0140C8A747878E1Cu,
        0xCAC4BAC6FF955075u, 0xEDA77A9FB3143CDFu, 0x01C189CBB0E27FAAu,
        0xE4C1408DE8FF1C79u, 0x38C4E9FFB36EC7C8u, 0x02428BD273DE3D12u,
        0xBE657C8B5B3CB725u, 0x1507150CB4033B0Au, 0x02C3CEFD16A7F8C1u,
        0xAE764894C8327764u, 0xB292CB8DEE40AB75u, 0x0345538D82E08C43u,
        0x40630C73B727514Eu, 0x5C25D7E60F270A19u, 0x03C719C606662177u,
        0x200B43843FB9175Du, 0xFED4B39281AD4C44u, 0x044921E9541FDBE5u,
        0x6075574C73059009u, 0x89844AFDDE0B15D6u, 0x04CB6C3A84CB8865u,
        0x56942C0BFCA25E37u, 0xE96BF9299595EEB4u, 0x054DF8FD17CD592Cu,
        0xDE46A781F43E2997u, 0x712B2CA836368F5Bu, 0x058F585E1A42F57Eu,
        0xEAC183CA3D8F7119u, 0xE6D2F9E6059928EDu, 0x0612494A3232AFA2u,
        0xE2DB1C5EEDD4D629u, 0xB0697E1B507E308Cu, 0x06957D5231710FC7u,
        0xE39C93B523DE0034u, 0x1FCF597942798E1Au, 0x0718F4BB052ABC63u,
        0xD73C18E035951270u, 0x5B44595CAB183C2Cu, 0x079CAFCA04F39457u,
        0x706133BC265F030Fu, 0x0B9E3AEA6C444EF0u, 0x0820AEC4F3A22238u,
        0x4D7177B23DAFC1E8u, 0x65BE970314148C64u, 0x08A4F1F2002D4675u,
        0x0705B88DD5DD884Au, 0x7010DB3D4DD423BDu, 0x09297997C68C1F4Du,
        0x623BE2BF7BC9D606u, 0x5EF9EB35578B8FFEu, 0x09AE45FD5098357Du,
        0x05E21292409A9977u, 0x3F6E378E4845C2F9u, 0x09F0C60E505748EDu,
        0xE77C24D721F2382Du, 0x84620C464A2B0833u, 0x0A75FA19A4F13757u,
        0x23BD8D55DC56DB9Du, 0xBFF6DB5A3C8EEF10u, 0x0AFB73983C77DBD2u,
        0xE43F6ECE7193510Fu, 0x7701518C665FC2ADu, 0x0B8132D2A873BB90u,
        0x9E53884177EDFEA9u, 0x90D740BB1BEBE764u, 0x0C073811EC66623Eu,
        0x11689A6EDDC6C984u, 0xB0224D5A93DF8137u, 0x0C8D839F7EB98A0Eu,
        0x8307B8EE396D79EFu, 0xB13B26F298AA357Cu, 0x0CD0C3DAB9EF3DD1u,
        0x5134CAF2FD62EBBBu, 0x1A9DDA17056E45EDu, 0x0D5779687D887E0Du,
        0x59C46A8BEA5EAF92u, 0x5CF3A0F56F723638u, 0x0DDE75FE347A101Eu,
        0x5B58F9A65C1043B4u, 0x6E09F5FE2058D600u, 0x0E65B9E6EED965C3u,
        0x5C9530B390E7693Du, 0xCD930DE898A98EC5u, 0x0EED456E33F72729u,
        0xCBA33FDB9A2D51EFu, 0x8B98997730DAFFA5u, 0x0F31262505AF0DA3u,
        0xE1CD34D539924707u, 0x22A9EF2D4DFF2E99u, 0x0FB91DA8BFE2914Fu,
        0xE0C267784CBE061Eu, 0x173C75D4D8889DE0u, 0x10415D89E7444470u,
        0xD27AF568A0D377E1u, 0x04BA6CBB12971F59u, 0x10C9E615AC4E16D4u,
        0xF4E02963C1A5D393u, 0xD7B5CB9B65E86D32u, 0x110E45B3CAE83096u,
        0x5400085B27260134u, 0x54F930B2A6148A2Au, 0x11973BD1465566D1u,
        0x3C18FA9A25B60437u, 0xFC10C7BEC556ACE3u, 0x12207B5C78549D8Cu,
        0xA35CADDB9378BCF7u, 0xA8B1CB4170238B2Eu, 0x12AA04A44717A48Bu,
        0xB60D4B951256E883u, 0xDBAEF90BF5A7F50Au, 0x12EEE507B4030103u,
        0x8FAD2E56D04B5F83u, 0x28F1FACA0ABE7D71u, 0x1378DD7F74971411u,
        0x67FAF3A32DD1B631u, 0x5540ABDFF9D42C23u, 0x1403207B414B7EC2u,
        0x5678AEB440632ADEu, 0xE8D26AB6F1B8F2DCu, 0x14485E03DBDFAD46u,
        0x29DB793F725783CDu, 0xA7D0B1E10B2F674Du, 0x14D3115D207EAC5Du,
        0xE065685CC7941AEAu, 0x818A78E5CF9220E0u, 0x155E10050E0383AEu,
        0xB35AD6FE5BD5515Du, 0xE1D171711429FE19u, 0x15E95A4D9791CB7Cu,
        0x98F098B6AB0B730Eu, 0x4094E1D91249482Fu, 0x162F1BE7D7774335u,
        0xA919D2BC78C558BCu, 0x981124D5B05105B1u, 0x16BAD83C1883B5E7u,
        0x3378E6BEDFF195A9u, 0x91E1DE2D9D192929u, 0x1746E100226ED92Eu,
        0x5EA2D5D4B5D56269u, 0xF296D3F6E1FF2463u, 0x178D02263D82D36Au,
        0x86E00EC3949F6A4Fu, 0x9F2DFFBEED428F99u, 0x18197E2F40E3F01Bu,
        0x6CCD8CBB42021FC8u, 0xAF9BD6DF6F7B7B03u, 0x18A6477A91DC28C0u,
        0xEB6ACBED6607EC8Au, 0x20CC042AC571A74Cu, 0x18ECC933AEB6E863u,
        0xE6165C406CA06BB5u, 0xE8CDF6C318392D4Cu, 0x197A07024CBE7433u,
        0xB65E672ED113371Du, 0x26CA55C817179C79u, 0x1A0792E9277CAC63u,
        0xC7A919C22B3A87BCu, 0x28D77F06F69A6418u, 0x1A4E7640B1BC37A9u,
        0xB519F627751FA5E7u, 0xF63CE6FB99622E23u, 0x1ADC77EE5AEA8C4Du,
        0x1BC352D2E3DEC580u, 0x88AF647C36177C92u, 0x1B23965A52FF004Du,
        0x814519A16A50A075u, 0xCABA6472210E0614u, 0x1BB20E936D697457u,
        0x22DFF07A81E78067u, 0x1D1930DC8ACCFC54u, 0x1C40D6425A5CB112u,
        0x44D3ED9008880BC6u, 0xE32D56699C1799A2u, 0x1C885801BC4B2368u,
        0xFCD413F122671267u, 0xB5EFBEED5A53CB6Bu, 0x1D17978821936433u,
        0xEDF06EA85DE19EBAu, 0xCC18546951F503C9u, 0x1D5F55659210E239u,
        0xBD3EBDFAD3DE7E33u, 0xBED1658B80A1DD56u, 0x1DEF0D8D466DB8AFu,
        0xD2C490F683BC38D7u, 0x6438840661E50FC6u, 0x1E7F1691A32D3E3Au,
        0xF052D47370EA3325u, 0xA80CDD0FE581EE67u, 0x1EC739830A111FCBu,
        0x2B0AD8EAA2A86B53u, 0x27AA2C136C7722F1u, 0x1F57BC7D9005DA9Bu,
        0xDE77E1690119C73Cu, 0xC0B6EB19FD56F850u, 0x1FA01C9DB57CE195u,
        0xC2C8CED00F8D6EE5u, 0xA39FF3BFC7FA80F4u, 0x20311A5D9EC27F2Cu,
        0x8DCDDA10B527FB76u, 0xF169FC5BE8805245u, 0x2079B814A3D81A9Cu,
        0xF8D8B1FE37463973u, 0x47FB37EA066E5825u, 0x210B316B3C740D11u,
        0xA5E463AF17DDFEABu, 0x28FCDED739695787u, 0x21540D224CEBAAE6u,
        0xC25361885B8AF52Bu, 0xBE51793B430824B7u, 0x21E602E2F9E1F64Bu,
        0xC1592599216F1454u, 0x13584D7BA3C2B120u, 0x22784C0B87318501u,
        0xD0AB68CBDAC0ABCBu, 0x54804F1EA02B4226u, 0x22C19004964F6169u,
        0xF4CFC973830AE7F6u, 0x221C4C9A21032F2Fu, 0x235456FC47EE53C7u,
        0x5B88A5E637668A41u, 0xC6E6D50714E9BB9Cu, 0x239DDA130A6EA3E3u,
        0x8DA6F350942405B2u, 0x80AF38FED97105B0u, 0x24311FB300E4C5E1u,
        0xC8093C63AF26E2BEu, 0xE3F4F7D714B59F9Eu, 0x247AE25493840348u,
        0xF698D9C23C6AD0F7u, 0x359302E667771D5Au, 0x250EA7782357494Eu,
        0x2647D23E8DFAA087u, 0x4BCE4DD60E669360u, 0x2558AA12BEB8B2E6u,
        0x5E5BE7EDFDF2E064u, 0x2160F40D56C696EAu, 0x25ECEF9778152B30u,
        0x33F939DDFA64CBC4u, 0xE3A5080FCCDBF231u, 0x2637329A749F098Eu,
        0x06C033F255A6BB3Fu, 0x504696E512B2A1C2u, 0x26CBF9602B202C5Fu,
        0x8C505C366376ED90u, 0xABA3E8070A70B315u, 0x27167D3C04E8F10Fu,
        0x3D6A1310BFF832ECu, 0xE1425B12C54C57C8u, 0x27ABC624D784FECBu,
        0x771D45E629CACF72u, 0xC0CAE5597D4D5460u, 0x27F68B4B32519713u,
        0x61657ED946BD53A7u, 0x4DE97DDEEB562CB5u, 0x2841664E81FBA75Fu,
        0x67DB98BFE41577ECu, 0xBE1BDEF970476570u, 0x28D75E1F3EBB6D8Cu,
        0xDD0C4995F44DD4F5u, 0xAA7EDB3C3B2D046Du, 0x29227B06676AC1BCu,
        0x31EF88F20D221856u, 0xC15C3FE1D05C34AAu, 0x29B8F712F7838F36u,
        0x646D64C09247DBA6u, 0xFF36A25B783A4EF0u, 0x2A0456525ED48A05u,
        0x1D43A90C41E6933Eu, 0x72E4686C17777F77u, 0x2A9B5784C20BA37Fu,
        0x1E147D3945B97270u, 0xA6B887F61C6E349Fu, 0x2AE6F9920319BAA7u,
        0x0A8387331559E513u, 0x0525D9F9040C5B4Bu, 0x2B7E80D6A87B63F7u,
        0x505E7C37D78CF08Bu, 0x0C4D6F1583A60BC0u, 0x2BCA6628982E31F4u,
        0x350BED1657C4D63Cu, 0x367707EBFA540E45u, 0x2C1662016128EBA9u,
        0x01DFE90039F9A269u, 0xCB0F0B9DE412BE9Eu, 0x2CAE9D7D182673E2u,
        0xEA6F17CCE3F5596Du, 0xCF58F92D023CB02Bu, 0x2CFADD3AF0AEE177u,
        0xEDB0F1BBF7AFEEFFu, 0x14099348D8C1B9BEu, 0x2D93A0FA407F8E30u,
        0x9B1BF1155189405Fu, 0x0D31EF0F4C9D43F7u, 0x2DE02516EAD57739u,
        0xEAE2291C4B0014F2u, 0xABE761C1C39A26BEu, 0x2E2CC0192280A8D8u,
        0x5773242F6DB7BB66u, 0x1C1D060F7F2B08F5u, 0x2EC63B0526B50C41u,
        0x246A614459B80E4Du, 0xE3DBAF3EC805A90Eu, 0x2F131B0A8898E67Bu,
        0xDEE0210AD9880D34u, 0x741E7F148F72F4EAu, 0x2FAD20795EB59FCAu,
        0x1D452F0B02DFF64Fu, 0x02EA120B9FC6A813u, 0x2FFA45FEB33A9D05u,
        0xF567B6DA3DACFD8Fu, 0xE698C7A0C3F4C240u, 0x304782CAA3478376u,
        0xC1720532558C19B6u, 0x42F9AF7514FF2D51u, 0x30E2426EA1D328EBu,
        0xF15E6D5395F51B46u, 0x63F9A0B120C3EEDDu, 0x312FC562F6334A64u,
        0x0956047FE46F2FC2u, 0x6AA2DA65E900AFCCu, 0x317D5FD671FD1855u,
        0xF41FEE62C220E57Cu, 0xA239CA0D6CCA4B53u, 0x3218DB73F979B282u,
        0x6B065FE5E2FDF739u, 0x3ABD47D99A4A112Eu, 0x3266BCBAB293115Cu,
        0x7310540E24D0FF47u, 0x0B141FEDE8F42FDAu, 0x32B4B5B9EE02FE45u,
        0x10D719662F8D93EBu, 0x3EFEC38FC3F48C1Du, 0x3350EF1BD75470FAu,
        0x7AE4BAEF3BB8E822u, 0x10C414E37050AA3Bu, 0x339F2F9B9C1D862Fu,
        0xF8C9AB10696096BFu, 0xB432C0BCCFDE705Au, 0x33ED880E112CC826u,
        0xFA0A62D7696FD07Fu, 0xC81F7170D319185Cu, 0x348A8105CD560A77u,
        0x1A00A8EA9CA69F85u, 0x0FC84F3A55E08EF6u, 0x34D921A896E09C48u,
        0xDC622BE3D3D16E7Cu, 0x57D4EF4B901B99B9u, 0x3527DA7915B3C6DEu,
        0x9957A8F457781645u, 0xAE54F550444ECF8Bu, 0x35C594DECE57A8D5u,
        0x8D7F4DF3E14F1AE5u, 0x51E333898D0FEE75u, 0x36149691F8368C69u,
        0xA9C37917B50A651Au, 0x562A63CAB596FBA6u, 0x3663B0AEB79C794Eu,
        0xA07F744E7B85665Bu, 0x0EE735D9F0EC6B14u, 0x37022E617047A41Au,
        0x032C8CF17149D7F9u, 0xF44432DA15E9CDD5u, 0x37519215C95A32E7u,
        0x9F6518808497650Du, 0xD355F6A516D742AAu, 0x37A10E7077B15A1Du,
        0x1FA93DCCC4F673BEu, 0x8D51C29D2F848C3Bu, 0x384051562FF368F8u,
        0x321F7AC88D43A373u, 0xD5E44E76533FDB77u, 0x389018000B99A294u,
        0x3935145CAEBE7301u, 0xD3A69D42DADA1E07u, 0x38DFF78DE01EE138u,
        0x99B76AB2C50857B2u, 0xD4637362773A8823u, 0x392FF00F3A89D8B0u,
        0xF3E9601E4DB37DE8u, 0x2EFB3575A13E8D36u, 0x39D02C2AFE330FAAu,
        0xF08AF63FB79BB8D4u, 0x314921238D10F80Fu, 0x3A206FE4CABCF6B0u,
        0xD483D22EBC6EBA3Fu, 0x4C76CD43F41B8823u, 0x3A70CCD0E3E8C9AFu,
        0x5FE47686F863E3B7u, 0xFDCB40AF0406E232u, 0x3B11D27F65E8A0D7u,
        0xAC272B01FAACDE2Au, 0x847527E5B2E20C5Eu, 0x3B627B61A912806Au,
        0xAC1AE0BB5D009346u, 0x9638A914D9CC1BA3u, 0x3BB33DB5EDAFD139u,
        0x06EFE03230FD01CCu, 0xA92375EE0743875Eu, 0x3C04198C46B56A7Fu,
        0x8C134D369BB3322Eu, 0x4EC083E860832524u, 0x3CA61DFFCE202424u,
        0x3FF4888340EA0E13u, 0x3B90D936EAC73FB0u, 0x3CF746BD6EFC5422u,
        0x4CC35F9FFA30718Bu, 0x63732A35FC5FE8AAu, 0x3D48893E0955E916u,
        0x125045F2C4817F4Eu, 0x5C18A9BF9A7ED036u, 0x3D99E591FD24139Cu,
        0x27DB41C084B351BAu, 0xD53488E3DD7E5A6Cu, 0x3DEB5BC9B9FFCBBDu,
        0xA4DF6083B45B5858u, 0x0E2084A2554A69BEu, 0x3E8E96269BE451B6u,
        0x9DBDD74E64E090F4u, 0xBA663077598EBDA7u, 0x3EE05A6CEEFBDF9Au,
        0xB2276E3E4F3D32CBu, 0x328337CC050C6D83u, 0x3F3238D96766F2FBu,
        0xA779743EF7CDED78u, 0x6F1CF69F9E03CA16u, 0x3F84317CC414BBA4u,
        0xFB3FC2AD7B70114Fu, 0x688B9E17A89BBD3Fu, 0x402871AB7691CD8Du,
        0x280DC5A531FEB7B4u, 0xFADE85AD9A3CEAFAu, 0x407AB9589B1A43DCu,
        0xF1D40FD959501A48u, 0x8A966395C72BEE53u, 0x40CD1B80418189FFu,
        0x23B1BC78B80BADE4u, 0x869CBF9E34425C55u, 0x411F98337A0EDEF8u,
        0xADE3DD3197223D65u, 0xE3BE65AC32585EFAu, 0x41722F83658D6878u,
        0xFAB7721620BA2C5Bu, 0x3F45FE7A976F5604u, 0x4217AE3E2B9E5D51u,
        0x0FD49F0C8BDE5332u, 0xE17343426A941AB2u, 0x426A95CB9B1B50A1u,
        0xCCFD76F61874009Eu, 0xFA946C04DF30EA28u, 0x42BD983AE789E3E1u,
        0xCD47FD0652485B29u, 0x8B1E757447B9078Eu, 0x4310B59D858B8C45u,
        0x0102586D66006D18u, 0x21D4FE8D42ACDED2u, 0x4363EE04FAC7BA32u,
        0x96207D9BFB2E30FBu, 0x101014BCD1676251u, 0x440AB028D7307021u,
        0xED47F61E125BC51Cu, 0xCE2D07F1CB7A078Eu, 0x445E3A089F91EF78u,
        0x4006B72606D8E0AFu, 0x22847DE5D13163E2u, 0x44B1DF3401C4ECA5u,
        0x8FCAE824574C38DBu, 0x824DAAF53E9B986Bu, 0x45059FBCD9DE0C07u,
        0x2EBE3C3793BBACD3u, 0x9024AA2ED7811EBDu, 0x45597BB5157F0C52u,
        0xD8CE84E2EF748B35u, 0xFBD28B409352C5CCu, 0x45AD732EB3EDCD66u,
        0xC16BF1C68673B2BEu, 0x9D68D50A15CA78B4u, 0x4655B4EE6F0BE97Bu,
        0x3EAD3772B854C54Cu, 0x4B0B7BCFFA72A366u, 0x46A9FF58E34CFB05u,
        0x212A54FFFC0C7144u, 0xA8A3DEDB6EE57ACEu, 0x46FE658D69AE5376u,
        0x2288A1FA759C35DAu, 0x3E2172B67150BC74u, 0x4752E79E5B091533u,
        0x0FF7173433B06AC2u, 0x2C3749A1E4E7EDD6u, 0x47A7859E2267D151u,
        0xEBB9486B1788A07Au, 0x513FF0C145014FF2u, 0x47FC3F9F3D1E9D5Bu,
        0x93092A4FABDB13A1u, 0xD748D75D304E443Bu, 0x485115B43AE350FBu,
        0x7D642F015ED49DCDu, 0xB75D1ADDF86FA589u, 0x48FB16647AE9241Bu,
        0xED2D0D5A2AB707EBu, 0xC0EF77F2529A3A0Du, 0x49504125395B1D7Au,
        0xC3D243732D50DE6Bu, 0xEFADD9DB02AA70A8u, 0x49A58844D36E49E0u,
        0x063DA5234628F249u, 0xFFA5A12C9B4B0107u, 0x49FAEBD63632733Bu,
        0xA2034ABBD40353ACu, 0x48CF1D7545FFE564u, 0x4A506BEC61ADEF3Du,
        0xECF74F3ED33ED58Eu, 0xD546BD1890482422u, 0x4AA6089A68F6FD38u,
        0x6564F82C4D7FA353u, 0x25280279F7831989u, 0x4AFBC1F3724D4E7Du,
        0x53B044A4FD7BB783u, 0x11955F3520EA0835u, 0x4B51980AB733B979u,
        0xE0DB606E7414CE53u, 0xABE191D1C9473D00u, 0x4BFD9AC13AA7512Du,
        0xA430E55C62F70E4Au, 0x966F61A3C2383C1Cu, 0x4C53C7874D738EC2u,
        0xB417540AEF0E03A0u, 0x02735EBAC5127155u, 0x4CAA115944829F25u,
        0xE91B02B4D1140D55u, 0xAA91D6E2E4FE6ABDu, 0x4D00784ABB2E838Cu,
        0x6588D410056B0DBEu, 0x3B4D878BF92202F2u, 0x4D56FC6F60B22B32u,
        0x812782421E87C7A1u, 0x6C3C5DF1E9C95F12u, 0x4DAD9DDAF8445BB3u,
        0xE0C5EE29D6428164u, 0xB62FC7EA6E4C6461u, 0x4E045CA15932C70Du,
        0x11E55BD6C5506A18u, 0x753393385D40A251u, 0x4E5B38D66EFD4F8Cu,
        0xA4AAD3E3DBA2CCE1u, 0x21FEA0DAC118161Bu, 0x4EB2328E39717A08u,
        0x7AC0C1726D83130Eu, 0x2D81AF57139D42AFu, 0x4F0949DCCCC60ED5u,
        0x83565CDFA8EDEACFu, 0xEAB1642E36CECB87u, 0x4F607ED651B6E9C1u,
        0xAE93C73D6AE04F84u, 0xD680D3C108439996u, 0x4FB7D18F05A0F983u,
        0xFADED132F19F575Au, 0xDD921C139C8C6DBEu, 0x5066D08F57A31C86u,
        0xA76ED728512EDE9Fu, 0x0F7D33544523FEC3u, 0x50BE7CFFD8990644u,
        0xAF0B8C9ADA9C0E1Bu, 0xEDADB84F05B4F3B9u, 0x511647814E7D22D4u,
        0x86667E0B0E5AC1DDu, 0xE305EAF5A2008397u, 0x516E30285F7C4DDBu,
    };
    return kTable;
}

inline const uint64_t* logAccurateLn2()
{
    // ln 2 * 2^256 rounded to nearest, least significant word first
    static constexpr uint64_t kLn2[4] = {0x8A0D175B8BAAFA2Cu, 0x40F343267298B62Du, 0xC9E3B39803F2F6AFu, 0xB17217F7D1CF79ABu};
    return kLn2;
}

inline const uint64_t* logAccurateReciprocals()
{
    // 2^192 / k rounded to nearest for k = 2 .. 22, three words each
    static constexpr uint64_t kReciprocals[21 * 3] = {
        0x0000000000000000u, 0x0000000000000000u, 0x8000000000000000u,
        0x5555555555555555u, 0x5555555555555555u, 0x5555555555555555u,
        0x0000000000000000u, 0x0000000000000000u, 0x4000000000000000u,
        0x3333333333333333u, 0x3333333333333333u, 0x3333333333333333u,
        0xAAAAAAAAAAAAAAABu, 0xAAAAAAAAAAAAAAAAu, 0x2AAAAAAAAAAAAAAAu,
        0x9249249249249249u, 0x4924924924924924u, 0x2492492492492492u,
        0x0000000000000000u, 0x0000000000000000u, 0x2000000000000000u,
        0x71C71C71C71C71C7u, 0xC71C71C71C71C71Cu, 0x1C71C71C71C71C71u,
        0x999999999999999Au, 0x9999999999999999u, 0x1999999999999999u,
        0x45D1745D1745D174u, 0x745D1745D1745D17u, 0x1745D1745D1745D1u,
        0x5555555555555555u, 0x5555555555555555u, 0x1555555555555555u,
        0xB13B13B13B13B13Bu, 0x3B13B13B13B13B13u, 0x13B13B13B13B13B1u,
        0x4924924924924925u, 0x2492492492492492u, 0x1249249249249249u,
        0x1111111111111111u, 0x1111111111111111u, 0x1111111111111111u,
        0x0000000000000000u, 0x0000000000000000u, 0x1000000000000000u,
        0x0F0F0F0F0F0F0F0Fu, 0x0F0F0F0F0F0F0F0Fu, 0x0F0F0F0F0F0F0F0Fu,
        0x38E38E38E38E38E4u, 0xE38E38E38E38E38Eu, 0x0E38E38E38E38E38u,
        0x35E50D79435E50D8u, 0xE50D79435E50D794u, 0x0D79435E50D79435u,
        0xCCCCCCCCCCCCCCCDu, 0xCCCCCCCCCCCCCCCCu, 0x0CCCCCCCCCCCCCCCu,
        0x30C30C30C30C30C3u, 0xC30C30C30C30C30Cu, 0x0C30C30C30C30C30u,
        0xA2E8BA2E8BA2E8BAu, 0xBA2E8BA2E8BA2E8Bu, 0x0BA2E8BA2E8BA2E8u,
    };
    return kReciprocals;
}
// END GENERATED LOG TABLES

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
