// mapmex::correctlyRoundedLog against MPFR: every result must be the double
// nearest to log x, bit for bit, on random arguments of every binade,
// subnormals, arguments around 1 and around powers of two, the extremes and
// the special values; each of the three evaluation phases is also checked on
// its own, the two double phases against their error bounds.
#include "exact_log.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using mapmex::correctlyRoundedLog;
namespace xl = mapmex::exactlog;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kMinNormal = std::numeric_limits<double>::min();
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();

uint64_t bits(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double fromBits(uint64_t b)
{
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

std::string hex(double x)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a (0x%016llx)", x, static_cast<unsigned long long>(bits(x)));
    return buffer;
}

// log x rounded to the nearest double by MPFR: 53 bits, the exponent range
// of doubles and subnormalization, as MPFR documents for emulating them.
struct MpfrDouble {
    mpfr_t value;
    MpfrDouble()
    {
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
        mpfr_init2(value, 53);
    }
    ~MpfrDouble() { mpfr_clear(value); }
    double log(double x)
    {
        mpfr_set_d(value, x, MPFR_RNDN);  // exact: x is a double
        const int ternary = mpfr_log(value, value, MPFR_RNDN);
        mpfr_subnormalize(value, ternary, MPFR_RNDN);
        return mpfr_get_d(value, MPFR_RNDN);
    }
};

// What one comparison run covered: arguments, misroundings, and how many
// arguments the quick phase's test passed on to the refined phase and that
// one's on to the accurate phase.
struct Counts {
    long compared = 0;
    long misrounded = 0;
    long refined = 0;
    long accurate = 0;
};

// Compares every argument with MPFR, reports the first few misroundings,
// and records and prints the counts.
Counts compareWithMpfr(const std::vector<double>& arguments, const char* what)
{
    MpfrDouble reference;
    Counts counts;
    for (double x : arguments) {
        const double expected = reference.log(x);
        const double actual = correctlyRoundedLog(x);
        if (bits(expected) != bits(actual)) {
            if (counts.misrounded < 5) {
                ADD_FAILURE() << what << ": log(" << hex(x) << ") gave " << hex(actual) << ", expected "
                              << hex(expected);
            }
            ++counts.misrounded;
        }
        if (x > 0 && x < kInf && !xl::logQuickDecides(x)) {
            ++counts.refined;
            if (!xl::logRefinedDecides(x)) {
                ++counts.accurate;
            }
        }
        ++counts.compared;
    }
    ::testing::Test::RecordProperty("arguments", std::to_string(counts.compared));
    ::testing::Test::RecordProperty("misrounded", std::to_string(counts.misrounded));
    ::testing::Test::RecordProperty("refinedPhase", std::to_string(counts.refined));
    ::testing::Test::RecordProperty("accuratePhase", std::to_string(counts.accurate));
    std::cout << "exact_log, " << what << ": " << counts.compared << " arguments compared with MPFR, "
              << counts.misrounded << " misrounded; " << counts.refined << " took the refined phase, "
              << counts.accurate << " the accurate phase\n";
    return counts;
}

// A positive finite double with a uniformly random exponent field (0 gives
// a subnormal) and a random significand.
double randomPositive(std::mt19937_64& random)
{
    const uint64_t exponent = random() % 2047;
    const uint64_t significand = random() & 0x000FFFFFFFFFFFFFu;
    const double x = fromBits((exponent << 52) | significand);
    return x == 0.0 ? kMinSubnormal : x;
}

// 1 + d or 1 - d with d a random multiple of the spacing there, from one
// unit up to 2^-shift for a random shift from 1 to 52.
double randomNearOne(std::mt19937_64& random)
{
    const int shift = 1 + static_cast<int>(random() % 52);
    const bool below = (random() & 1u) != 0;
    const int stepBits = (below ? 53 : 52) - shift;  // d = steps * unit <= 2^-shift
    const uint64_t steps = stepBits > 0 ? 1 + (random() >> (64 - stepBits)) : 1;
    const double d = std::ldexp(static_cast<double>(steps), below ? -53 : -52);
    return below ? 1.0 - d : 1.0 + d;
}

double nextUp(double x)
{
    return fromBits(bits(x) + 1);
}

double nextDown(double x)
{
    return fromBits(bits(x) - 1);
}

}  // namespace

TEST(CorrectlyRoundedLog, SpecialArgumentsFollowIeee754)
{
    const struct {
        uint64_t in;
        uint64_t out;
        const char* what;
    } cases[] = {
        {0x0000000000000000u, 0xFFF0000000000000u, "+0 gives -Inf"},
        {0x8000000000000000u, 0xFFF0000000000000u, "-0 gives -Inf"},
        {0x7FF0000000000000u, 0x7FF0000000000000u, "+Inf gives +Inf"},
        {0xFFF0000000000000u, 0x7FF8000000000000u, "-Inf gives NaN"},
        {0xBFF0000000000000u, 0x7FF8000000000000u, "-1 gives NaN"},
        {0x8000000000000001u, 0x7FF8000000000000u, "the negative smallest subnormal gives NaN"},
        {0xFFEFFFFFFFFFFFFFu, 0x7FF8000000000000u, "-max gives NaN"},
        {0x3FF0000000000000u, 0x0000000000000000u, "log(1) is +0"},
        {0x7FF8000000000ABCu, 0x7FF8000000000ABCu, "a quiet NaN keeps its payload"},
        {0xFFF8000000000ABCu, 0xFFF8000000000ABCu, "and its sign"},
        {0x7FF0000000000001u, 0x7FF8000000000001u, "a signalling NaN is quieted"},
        {0xFFF4000000000000u, 0xFFFC000000000000u, "a negative signalling NaN too"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.out, bits(correctlyRoundedLog(fromBits(c.in)))) << c.what;
    }
}

TEST(CorrectlyRoundedLog, ExtremesAndHandValuesMatchMpfr)
{
    // ln 2 and ln 10 as every correctly rounded library gives them; the
    // rest straight against MPFR.
    EXPECT_EQ(0x3FE62E42FEFA39EFu, bits(correctlyRoundedLog(2.0)));
    EXPECT_EQ(0xBFE62E42FEFA39EFu, bits(correctlyRoundedLog(0.5)));
    EXPECT_EQ(0x40026BB1BBB55516u, bits(correctlyRoundedLog(10.0)));
    const std::vector<double> extremes = {kMax,          nextDown(kMax),          kMinNormal, nextDown(kMinNormal),
                                          kMinSubnormal, 2 * kMinSubnormal,       3 * kMinSubnormal,
                                          nextUp(1.0),   nextDown(1.0),           nextUp(nextUp(1.0)),
                                          2.718281828459045, 0.6875, nextDown(0.6875), 1.375, nextDown(1.375)};
    EXPECT_EQ(0, compareWithMpfr(extremes, "extremes").misrounded);
}

TEST(CorrectlyRoundedLog, RandomArgumentsOfEveryBinadeMatchMpfr)
{
    std::mt19937_64 random(20240611);
    std::vector<double> arguments(1200000);
    for (double& x : arguments) {
        x = randomPositive(random);
    }
    EXPECT_EQ(0, compareWithMpfr(arguments, "random binades").misrounded);
}

TEST(CorrectlyRoundedLog, ArgumentsOfOrdinarySizeMatchMpfr)
{
    // The reduction's whole range of m in the binades around 1, where most
    // data lies: x in [2^-8, 2^8).
    std::mt19937_64 random(77);
    std::vector<double> arguments(1200000);
    for (double& x : arguments) {
        const uint64_t exponent = 1015 + random() % 16;
        x = fromBits((exponent << 52) | (random() & 0x000FFFFFFFFFFFFFu));
    }
    EXPECT_EQ(0, compareWithMpfr(arguments, "ordinary sizes").misrounded);
}

TEST(CorrectlyRoundedLog, SubnormalArgumentsMatchMpfr)
{
    std::mt19937_64 random(5);
    std::vector<double> arguments(200000);
    for (double& x : arguments) {
        // every count of leading zeros in the significand
        const uint64_t significand = (random() & 0x000FFFFFFFFFFFFFu) >> (random() % 52);
        x = fromBits(significand == 0 ? 1 : significand);
    }
    EXPECT_EQ(0, compareWithMpfr(arguments, "subnormals").misrounded);
}

TEST(CorrectlyRoundedLog, ArgumentsNearOneMatchMpfr)
{
    std::vector<double> arguments;
    // The doubles next to 1 on both sides.
    double up = 1.0, down = 1.0;
    for (int k = 0; k < 20000; ++k) {
        up = nextUp(up);
        down = nextDown(down);
        arguments.push_back(up);
        arguments.push_back(down);
    }
    // 1 +- d for d of every size.
    std::mt19937_64 random(11);
    for (int k = 0; k < 480000; ++k) {
        arguments.push_back(randomNearOne(random));
    }
    EXPECT_EQ(0, compareWithMpfr(arguments, "near 1").misrounded);
}

TEST(CorrectlyRoundedLog, ArgumentsNearPowersOfTwoMatchMpfr)
{
    std::vector<double> arguments;
    for (int e = -1074; e <= 1023; ++e) {
        const double p = std::ldexp(1.0, e);
        arguments.push_back(p);
        double up = p, down = p;
        for (int k = 0; k < 8; ++k) {
            up = nextUp(up);
            arguments.push_back(up);
            if (down > kMinSubnormal) {
                down = nextDown(down);
                arguments.push_back(down);
            }
        }
    }
    EXPECT_EQ(0, compareWithMpfr(arguments, "near powers of two").misrounded);
}

TEST(CorrectlyRoundedLog, ArgumentsThatOnlyTheAccuratePhaseDecidesMatchMpfr)
{
    // Near 1, log x = z - z^2/2 + ... with z = x - 1 exact, and for 2^-20 <
    // |z| < 2^-9 the quick phase's bound (about 40 u z^2) is wider than the
    // refined phase's (2^-69.5 |log x|), so every argument whose logarithm
    // lies that close to a midpoint between two doubles takes all three
    // phases: about one in 10^5 there. A dense scan of that region finds
    // hundreds; each must come out of the accurate phase and match MPFR.
    std::vector<double> hard;
    long scanned = 0, refined = 0;
    for (int side = 0; side < 2; ++side) {
        for (int binade = 10; binade < 20; ++binade) {
            // a run of consecutive doubles in each binade of z = x - 1
            const double start = side == 0 ? 1.0 + std::ldexp(1.37, -binade) : 1.0 - std::ldexp(1.37, -binade);
            double x = start;
            for (int k = 0; k < 1000000; ++k) {
                x = side == 0 ? nextUp(x) : nextDown(x);
                ++scanned;
                if (!xl::logQuickDecides(x)) {
                    ++refined;
                    if (!xl::logRefinedDecides(x)) {
                        hard.push_back(x);
                    }
                }
            }
        }
    }
    EXPECT_GT(hard.size(), 100u) << "the scan should find arguments that only the accurate phase decides";
    MpfrDouble reference;
    for (double x : hard) {
        const double expected = reference.log(x);
        ASSERT_EQ(bits(expected), bits(xl::logAccurateOf(x))) << "accurate phase, " << hex(x);
        ASSERT_EQ(bits(expected), bits(correctlyRoundedLog(x))) << hex(x);
    }
    ::testing::Test::RecordProperty("scanned", std::to_string(scanned));
    ::testing::Test::RecordProperty("refinedPhase", std::to_string(refined));
    ::testing::Test::RecordProperty("accuratePhase", std::to_string(hard.size()));
    std::cout << "exact_log, hard region scan: " << scanned << " arguments, " << refined
              << " took the refined phase, " << hard.size()
              << " the accurate phase (each compared with MPFR, 0 misrounded)\n";
}

TEST(CorrectlyRoundedLog, MidpointFamilyNearOneMatchesMpfr)
{
    // For x = 1 + z with z = 2^a k 2^-52, k odd in [2^a, 2^(a+1)), z - z^2/2
    // is exactly the midpoint between two doubles, so log x lies about z^3/3
    // beside a midpoint; likewise below 1 with 2^-53.
    std::vector<double> arguments;
    for (int a = 0; a <= 20; ++a) {
        const uint64_t first = (uint64_t(1) << a) | 1u;
        for (uint64_t k = first; k < (uint64_t(2) << a) && k < first + 4000; k += 2) {
            const double steps = std::ldexp(static_cast<double>(k), a);
            arguments.push_back(1.0 + steps * 0x1p-52);
            arguments.push_back(1.0 - steps * 0x1p-53);
        }
    }
    EXPECT_EQ(0, compareWithMpfr(arguments, "midpoint family near 1").misrounded);
}

TEST(CorrectlyRoundedLog, AccuratePhaseAloneMatchesMpfr)
{
    // The accurate phase decides whatever reaches it; here it gets arguments
    // of every kind directly, whether or not the double phases would decide
    // them.
    std::mt19937_64 random(99);
    MpfrDouble reference;
    long misrounded = 0;
    const int count = 400000;
    for (int k = 0; k < count; ++k) {
        const double x = (k % 3 == 0) ? randomPositive(random) : (k % 3 == 1) ? randomNearOne(random)
                                                                                : std::ldexp(1.0 + (random() >> 12) * 0x1p-52, static_cast<int>(random() % 17) - 8);
        const double expected = reference.log(x);
        const double actual = xl::logAccurateOf(x);
        if (bits(expected) != bits(actual)) {
            if (misrounded < 5) {
                ADD_FAILURE() << "accurate phase: log(" << hex(x) << ") gave " << hex(actual) << ", expected "
                              << hex(expected);
            }
            ++misrounded;
        }
    }
    EXPECT_EQ(0, misrounded);
}

TEST(CorrectlyRoundedLog, DoublePhasesStayWithinTheirBounds)
{
    // |hi + lo - log x| + u (|lo| + b) <= b is what each rounding test
    // relies on (log x from MPFR at 256 bits, the difference rounded up).
    std::mt19937_64 random(3);
    mpfr_t y, d;
    mpfr_init2(y, 256);
    mpfr_init2(d, 256);
    double worstQuick = 0.0, worstRefined = 0.0;
    double worstQuickAt = 0.0, worstRefinedAt = 0.0;
    for (int k = 0; k < 300000; ++k) {
        const int kind = k % 3;
        double x = kind == 0 ? randomPositive(random) : kind == 1 ? randomNearOne(random)
                                                                 : fromBits(0x3FE6000000000000u + random() % 0x0010000000000000u);
        if (x == 1.0) {
            continue;
        }
        mpfr_set_d(y, x, MPFR_RNDN);
        mpfr_log(y, y, MPFR_RNDN);
        double hi, lo, b;
        xl::logQuickParts(x, &hi, &lo, &b);
        auto excess = [&](double h, double l, double bound) {
            mpfr_set_d(d, h, MPFR_RNDN);
            mpfr_add_d(d, d, l, MPFR_RNDN);  // exact at 256 bits
            mpfr_sub(d, d, y, MPFR_RNDN);
            const double error = std::fabs(mpfr_get_d(d, MPFR_RNDA));
            return (error + 0x1p-53 * (std::fabs(l) + bound)) / bound;
        };
        const double quick = excess(hi, lo, b);
        if (quick > worstQuick) {
            worstQuick = quick;
            worstQuickAt = x;
        }
        xl::logRefinedParts(x, &hi, &lo);
        const double refined = excess(hi, lo, std::fabs(hi * xl::kLogRefinedBound));
        if (refined > worstRefined) {
            worstRefined = refined;
            worstRefinedAt = x;
        }
    }
    mpfr_clear(y);
    mpfr_clear(d);
    EXPECT_LE(worstQuick, 1.0) << "quick phase at " << hex(worstQuickAt);
    EXPECT_LE(worstRefined, 1.0) << "refined phase at " << hex(worstRefinedAt);
    std::cout << "exact_log: largest error / bound: quick " << worstQuick << ", refined " << worstRefined << "\n";
}
