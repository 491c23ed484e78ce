/*
 * Checks fillPairLinks, its per-path and stoppable variants, and the pairLinks gateway against a
 * scalar reference that computes weights straight from the four rule formulas. Node values and an
 * n-by-n factor matrix go in, and a column-major n-by-n target comes back; kernel tests pass raw
 * buffers, while gateway tests build mxArrays and read the target or the output afterwards.
 * Results are compared by their bits, so signed zeros count, and NaN payloads too unless a test
 * accepts any NaN. Tests that set MAPMEX_SIMD, the stop answers or the interrupt hook reset them,
 * since that state outlives a test.
 */
#include "simd.h"
#include "test_support.h"
#include "pairLinks_kernels.h"
#include "exact_log.h"

#include <cmath>
#include <limits>

using namespace mapmex;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// ln 2 and ln 4 rounded to nearest.
const double kLn2 = doubleFromBits(0x3FE62E42FEFA39EFull);
// One step in the exponent field, from 0x3FE to 0x3FF, doubles the value, so this is exactly twice
// kLn2 with the same significand.
const double kLn4 = doubleFromBits(0x3FF62E42FEFA39EFull);

// The weight of one pair, straight from the rule table. Rule 3's logarithm is
// the correctly rounded one, checked against MPFR by exact_log_test.
double ruleWeight(int rule, double f, double vr, double vc)
{
    // The default arm serves rule 4, so callers must pass 1 to 4: an unknown code would be
    // computed as rule 4 instead of leaving the target alone. In rule 4 the 1e-12 keeps the
    // divisor above zero when two finite nodes are equal.
    switch (rule) {
    case 1: return f * vr;
    case 2: return std::fabs(vr - vc) * f;
    case 3: return std::fabs(correctlyRoundedLog(vr / vc)) * f;
    default: return f / (std::fabs(vr - vc) + 1e-12);
    }
}

// The whole target by the rule: every pair, column by column.
std::vector<double> referenceLinks(const std::vector<double>& v, const std::vector<double>& f, int rule)
{
    // Element r + c * n is row r, column c, and v[r] is passed as the row node. Swapped nodes
    // would go unnoticed in rules 2 and 4, which use the absolute difference, but not in rule 1,
    // which uses v[r] alone.
    const std::size_t n = v.size();
    std::vector<double> w(n * n);
    for (std::size_t c = 0; c < n; ++c) {
        for (std::size_t r = 0; r < n; ++r) {
            w[r + c * n] = ruleWeight(rule, f[r + c * n], v[r], v[c]);
        }
    }
    return w;
}

std::vector<double> kernelLinks(const std::vector<double>& v, const std::vector<double>& f, int rule,
                                double fill = -7.25)
{
    // The target takes its size from f and starts at fill, so a call that writes nothing returns
    // the fill value throughout instead of zeros that could pass for weights.
    std::vector<double> w(f.size(), fill);
    fillPairLinks(v.data(), static_cast<int>(v.size()), f.data(), w.data(), rule);
    return w;
}


// Node values with zero, negative, infinite and NaN entries; factors with a
// zero, a negative and non-finite entries.
const std::vector<double> kNodes = {2.5, -3.0, 0.0, kInf, -kInf, kNaN, 1e-300, 7.0, -0.0, 0.1};

// Puts chosen factors against chosen nodes in the 10-by-10 matrix. Row 3, column 2 pairs Inf with
// 0 and a zero factor, which gives NaN under rules 1 to 3 and 0 under rule 4. The NaN factor at
// row 6, column 7 meets the finite nodes 1e-300 and 7, so its multiply does not see a second NaN
// and the payload stays predictable.
std::vector<double> specialFactors()
{
    const std::size_t n = kNodes.size();
    std::vector<double> f = randomValues(n * n, 41, -10.0, 10.0);
    f[1 + 0 * n] = 0.0;
    f[3 + 2 * n] = 0.0;
    f[0 + 3 * n] = 0.0;
    f[4 + 4 * n] = -0.0;
    f[5 + 1 * n] = kInf;
    f[6 + 7 * n] = kNaN;
    f[7 + 9 * n] = -1.0;
    return f;
}

}  // namespace

// ---- Kernels -----------------------------------------------------------------

TEST(MyAbs, ClearsTheSignAndNothingElse)
{
    const struct {
        double in;
        double out;
    } cases[] = {{-3.5, 3.5}, {3.5, 3.5}, {-0.0, 0.0}, {0.0, 0.0}, {-kInf, kInf}, {kInf, kInf},
                 {-std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::denorm_min()},
                 {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()}};
    for (const auto& c : cases) {
        // Comparing bits matters for -0.0: as doubles, -0.0 and 0.0 are equal, so a myabs that
        // returned its input unchanged would pass an ordinary comparison there.
        EXPECT_EQ(bitsOf(c.out), bitsOf(myabs(c.in))) << c.in;
    }
    // The two patterns differ in the top bit alone, so the quiet bit and the payload 0xABC must
    // survive. An absolute value written as x < 0 ? -x : x would fail here, because a NaN is not
    // less than 0 and would come back with its sign still set.
    const double negativeNaN = doubleFromBits(0xFFF8000000000ABCull);
    EXPECT_EQ(0x7FF8000000000ABCull, bitsOf(myabs(negativeNaN)));
}

TEST(FillPairLinks, EveryRuleOnSpecialValuesFollowsTheRuleTable)
{
    // The ten nodes paired with themselves cover 100 ordered pairs, among them Inf - Inf, 0/0 and
    // quotients of opposite sign, so a rule that departs from the reference on one special value
    // shows up under its own rule number.
    const std::vector<double> f = specialFactors();
    for (int rule = 1; rule <= 4; ++rule) {
        EXPECT_TRUE(sameBits(referenceLinks(kNodes, f, rule), kernelLinks(kNodes, f, rule))) << "rule " << rule;
    }
}

TEST(FillPairLinks, EveryRuleOnRandomValuesFollowsTheRuleTable)
{
    // Size 1 has a diagonal and nothing else. Sizes 5 and 17 are one past a multiple of 4, and 17
    // is also one past a multiple of 8, so a vector loop of either width is left with a remainder.
    for (int n : {1, 2, 5, 17}) {
        const std::vector<double> v = randomValues(n, 7 + n, 0.01, 100.0);  // positive, so rule 3 is finite
        const std::vector<double> f = randomValues(static_cast<std::size_t>(n) * n, 8 + n);
        for (int rule = 1; rule <= 4; ++rule) {
            EXPECT_TRUE(sameBits(referenceLinks(v, f, rule), kernelLinks(v, f, rule))) << "n " << n << " rule " << rule;
        }
    }
}

TEST(FillPairLinks, WorkedExamples)
{
    // Column-major: F = [1 2; 3 4], nodes v = [2; -3].
    const std::vector<double> v = {2.0, -3.0};
    // Stored by columns, f[1] = 3 is row 1, column 0, so its weight pairs v[1] = -3 with v[0] = 2:
    // rule 1 gives 3 * -3 = -9 and rule 2 gives 5 * 3 = 15.
    const std::vector<double> f = {1.0, 3.0, 2.0, 4.0};
    // Rule 1 uses the row node only: W = [1*2 2*2; 3*-3 4*-3].
    EXPECT_TRUE(sameBitsAnyNaN({2.0, -9.0, 4.0, -12.0}, kernelLinks(v, f, 1)));
    // Rule 2: |v(r) - v(c)| * F, zero on the diagonal.
    EXPECT_TRUE(sameBitsAnyNaN({0.0, 15.0, 10.0, 0.0}, kernelLinks(v, f, 2)));
    // Rule 4: off the diagonal F / (5 + 1e-12); the constant shows in the sum.
    EXPECT_NE(5.0, 5.0 + 1e-12);
    // On the diagonal the difference is 0 and the divisor is 1e-12 alone, so the factor 1 becomes
    // 1e12. The expected values repeat the sum 5.0 + 1e-12 instead of a rounded decimal, because
    // the bits have to match.
    EXPECT_TRUE(sameBitsAnyNaN({1e12, 3.0 / (5.0 + 1e-12), 2.0 / (5.0 + 1e-12), 4.0 / 1e-12}, kernelLinks(v, f, 4)));
    // Rule 3 on the reciprocal quotients 4/2 and 2/4: both give ln 2.
    EXPECT_TRUE(sameBitsAnyNaN({0.0, kLn2 * 3.0, kLn2 * 2.0, 0.0},
                              kernelLinks({4.0, 2.0}, f, 3)));
    // Rule 4 keeps the constant where it is not lost in the sum.
    EXPECT_TRUE(sameBitsAnyNaN({1e12, 1.0 / (1.0 + 1e-12), 1.0 / (1.0 + 1e-12), 1e12},
                              kernelLinks({1.0, 0.0}, {1.0, 1.0, 1.0, 1.0}, 4)));
    // Backs up the check above: if 1 / (1 + 1e-12) rounded to 1, the expected weights could not
    // tell a kernel with the constant from one without it.
    EXPECT_NE(1.0, 1.0 / (1.0 + 1e-12));
}

TEST(FillPairLinks, RuleThreeTakesTheCorrectlyRoundedLogarithm)
{
    // Quotients whose logarithm glibc's log rounds one unit off; expected:
    // |log(v(r) / v(c))| rounded to nearest, from MPFR.
    const struct {
        // A unit factor leaves the logarithm's bits untouched, so weight is the bit pattern of
        // |log(vr / vc)| itself. The second and fourth quotients are below 1, where the logarithm
        // is negative and the absolute value has to act as well.
        double vr, vc;
        uint64_t weight;
    } cases[] = {
        {870.0, 152.0, 0x3FFBE9EEFF32EC33u},  // glibc: ...EC34
        {397.0, 872.0, 0x3FE92DE6A49C8E73u},  // glibc: ...8E72
        {777.0, 686.0, 0x3FBFE357B40C0DEEu},  // glibc: ...0DEF
        {923.0, 997.0, 0x3FB3BE3CA89D1828u},  // glibc: ...1827
    };
    for (const auto& c : cases) {
        const std::vector<double> w = kernelLinks({c.vr, c.vc}, {1.0, 1.0, 1.0, 1.0}, 3);
        // Element 2 of a column-major 2-by-2 matrix is row 0, column 1, hence vr over vc. Element
        // 1 holds the reciprocal quotient, whose rounding can differ, so it is not the one to
        // compare.
        EXPECT_EQ(c.weight, bitsOf(w[2])) << c.vr << " / " << c.vc;
    }
}

TEST(FillPairLinks, DiagonalOfEachRule)
{
    // One positive, one negative and one zero node, with different diagonal factors 3, 0.5 and 6,
    // so that a mixed-up index shows. Rule 1 gives 7.5, -2 and 0 from them.
    const std::vector<double> v = {2.5, -4.0, 0.0};
    std::vector<double> f(9, 1.0);
    f[0] = 3.0;
    f[4] = 0.5;
    f[8] = 6.0;
    const struct {
        int rule;
        double d0, d1, d2;
    } cases[] = {
        {1, 3.0 * 2.5, 0.5 * -4.0, 0.0},  // F(r, r) * v(r)
        {2, 0.0, 0.0, 0.0},
        {3, 0.0, 0.0, kNaN},                 // log(1) = 0; 0/0 for the zero node
        {4, 3.0 / 1e-12, 0.5 / 1e-12, 6.0 / 1e-12},
    };
    for (const auto& c : cases) {
        const std::vector<double> w = kernelLinks(v, f, c.rule);
        // Elements 0, 4 and 8 are the diagonal of a 3-by-3 matrix, since r + c * 3 with r = c is
        // 4r.
        EXPECT_TRUE(sameBitsAnyNaN({c.d0, c.d1, c.d2}, {w[0], w[4], w[8]})) << "rule " << c.rule;
    }
    // Pins the size of the rule 4 result: 3 divided by 1e-12 rounds to exactly 3e12, so equal
    // nodes give a very large weight and not an infinite one.
    EXPECT_EQ(bitsOf(3e12), bitsOf(3.0 / 1e-12));
}

TEST(FillPairLinks, ZerosAndInfinitiesGiveTheIeeeResults)
{
    // Pairs of two nodes (row node first) with the factor of that pair, the
    // others 1; expected W(0, 1), the row-0 node against the column-1 node.
    const struct {
        int rule;
        // For the nodes -2 and -8 the quotient is 0.25 and its logarithm -ln 4, so the absolute
        // value gives ln 4. For 2 and -2 the quotient is -1, which has no real logarithm, and the
        // weight is a NaN.
        double vr, vc, f;
        double expected;
    } cases[] = {
        {3, 2.0, 0.0, 1.0, kInf},     // log(+Inf)
        {3, 0.0, 2.0, 1.0, kInf},     // |log(0)| = +Inf
        {3, 0.0, 0.0, 1.0, kNaN},     // 0/0
        {3, 2.0, -2.0, 1.0, kNaN},    // log of a negative quotient
        {3, -2.0, -8.0, 1.0, kLn4},
        {3, 2.0, 0.0, -1.0, -kInf},
        {3, 2.0, 0.0, 0.0, kNaN},     // Inf * 0
        {1, kInf, 1.0, 0.0, kNaN},
        {2, kInf, 1.0, 0.0, kNaN},
        {2, 1.0, -kInf, 2.0, kInf},
        {2, kInf, kInf, 1.0, kNaN},   // Inf - Inf
        {4, kInf, 1.0, 0.0, 0.0},     // 0 / Inf
        {4, kInf, 1.0, -3.0, -0.0},
        {4, 5.0, 5.0, 0.0, 0.0},
        {1, kNaN, 1.0, 2.0, kNaN},
        {4, 1.0, kNaN, 2.0, kNaN},
        {1, -0.0, 1.0, 2.0, -0.0},    // the sign of a zero node value survives rule 1
        {2, -0.0, 0.0, -2.0, -0.0},   // |(-0) - 0| = +0, times a negative factor
    };
    for (const auto& c : cases) {
        // F = [1 f; 1 1]: F(0, 1) is element 2.
        const std::vector<double> w = kernelLinks({c.vr, c.vc}, {1.0, 1.0, c.f, 1.0}, c.rule);
        // Accepts any NaN where one is expected, while zeros still need the right sign: under rule
        // 4, -3 / Inf has to be -0.0 and 0 / Inf has to be +0.0.
        EXPECT_TRUE(sameBitsAnyNaN({c.expected}, {w[2]}))
            << "rule " << c.rule << " v(r) " << c.vr << " v(c) " << c.vc << " f " << c.f;
    }
}

TEST(FillPairLinks, OtherRuleCodesAndEmptyNodeListsWriteNothing)
{
    const std::vector<double> v = {1.0, 2.0, 3.0};
    const std::vector<double> f = randomValues(9, 3);
    const std::vector<double> untouched(9, -7.25);
    // 0 and 5 sit just outside the valid codes 1 to 4, and the INT32 limits lie at the far ends of
    // the type. For such codes the kernel must return with the fill value still in place.
    for (int rule : {0, -1, 5, -3, 1000, INT32_MIN, INT32_MAX}) {
        EXPECT_TRUE(sameBits(untouched, kernelLinks(v, f, rule))) << "rule " << rule;
    }
    std::vector<double> w = untouched;
    // The buffers hold nine real elements, so a kernel that went ahead with an empty or negative
    // node count would change values that the comparison below looks at. w is shared by the twelve
    // calls and checked once at the end.
    for (int n : {0, -1, INT32_MIN}) {
        for (int rule = 1; rule <= 4; ++rule) {
            fillPairLinks(v.data(), n, f.data(), w.data(), rule);
        }
    }
    EXPECT_TRUE(sameBits(untouched, w));
}

TEST(FillPairLinks, SameBufferAsFactorsAndTargetUsesEachElementsOwnFactor)
{
    const std::vector<double> v = {1.5, -2.0, 4.0, 0.25};
    // f keeps the original factors because the call overwrites shared. The reference has to be
    // computed from f, or it would read finished weights as factors.
    const std::vector<double> f = randomValues(16, 77, -5.0, 5.0);
    for (int rule = 1; rule <= 4; ++rule) {
        std::vector<double> shared = f;
        fillPairLinks(v.data(), 4, shared.data(), shared.data(), rule);
        EXPECT_TRUE(sameBits(referenceLinks(v, f, rule), shared)) << "rule " << rule;
    }
}

// ---- Gateway -----------------------------------------------------------------

namespace {

// Carries a copy of the target's data, so a test can compare it without holding the mxArray
// itself. result keeps what the call reported: the refusal and its message, the output slots and
// the guard checks.
struct GatewayRun {
    GatewayResult result;
    std::vector<double> target;  // the target's data after the call
};

// Calls pairLinks with a fresh target filled with `fill`.
GatewayRun callGateway(Arrays& arrays, const mxArray* values, const mxArray* factors, std::size_t targetRows,
                       std::size_t targetCols, double rule, int nlhs = 0, double fill = -7.25)
{
    // The target stays mutable because with nlhs 0 the gateway writes its weights through this
    // input. An empty shape gives zero fill elements and so an empty target.
    mxArray* target =
        arrays.mutableDbl(targetRows, targetCols, std::vector<double>(targetRows * targetCols, fill));
    GatewayRun run;
    run.result = standaloneCall(mexFunction, nlhs, {values, factors, target, arrays.scalar(rule)});
    // The data is copied out whether or not the call was refused, so a test has to look at
    // result.refused before it takes these values for weights.
    run.target = dataOf(target);
    return run;
}

}  // namespace

TEST(PairLinksGateway, WritesEveryRuleIntoTheTargetInPlace)
{
    const std::vector<double> f = specialFactors();
    const std::size_t n = kNodes.size();
    for (int rule = 1; rule <= 4; ++rule) {
        Arrays arrays;
        const mxArray* values = arrays.dbl(n, 1, kNodes);
        const GatewayRun run = callGateway(arrays, values, arrays.dbl(n, n, f), n, n, rule);
        ASSERT_FALSE(run.result.refused) << run.result.message;
        // Slot 0 exists even with nlhs 0, as MATLAB provides one for ans. The statement form has
        // to leave it null, or the call would show a result.
        EXPECT_EQ(nullptr, run.result.outputs.at(0)) << "no output is created";
        EXPECT_TRUE(run.result.guardsIntact);
        EXPECT_FALSE(run.result.slotOverrun);
        EXPECT_TRUE(sameBits(referenceLinks(kNodes, f, rule), run.target)) << "rule " << rule;
        EXPECT_TRUE(sameBits(kNodes, dataOf(values))) << "node values are only read";
    }
}

TEST(PairLinksGateway, RuleCodesTruncateTowardZero)
{
    const std::vector<double> v = {1.0, 3.0, -2.0};
    const std::vector<double> f = randomValues(9, 5);
    const std::vector<double> untouched(9, -7.25);
    // 4294967298 is 2^32 + 2, which a conversion that kept the low 32 bits would read as rule 2,
    // so it must count as no rule. 0.7 and -0.5 both truncate to 0, and -2147483647.5 truncates to
    // -2147483647, still inside the 32-bit range.
    const struct {
        double code;
        int rule;  // 0: nothing written
    } cases[] = {{2.9, 2}, {1.0, 1}, {3.999, 3}, {4.5, 4}, {0.7, 0}, {-0.5, 0}, {0.0, 0}, {5.0, 0}, {-3.0, 0},
                 {kNaN, 0}, {kInf, 0}, {-kInf, 0}, {4294967298.0, 0}, {-2147483647.5, 0}};
    for (const auto& c : cases) {
        Arrays arrays;
        const GatewayRun run = callGateway(arrays, arrays.dbl(3, 1, v), arrays.dbl(3, 3, f), 3, 3, c.code);
        ASSERT_FALSE(run.result.refused) << run.result.message;
        // 0 is this table's mark for no rule and must not reach referenceLinks, where the default
        // arm of ruleWeight would compute rule 4.
        const std::vector<double> expected = c.rule == 0 ? untouched : referenceLinks(v, f, c.rule);
        EXPECT_TRUE(sameBits(expected, run.target)) << "code " << c.code;
    }
}

TEST(PairLinksGateway, OnlyTheFirstNElementsOfEachInputCount)
{
    // A 1-by-4 row of node values is one node: only W(0, 0) is written.
    {
        Arrays arrays;
        // n is the row count, here 1, so the one weight is 2 * 3 = 6, and the nodes of 9 and the
        // factors of 5 must have no effect. The other eight target elements keep -7.25.
        const GatewayRun run =
            callGateway(arrays, arrays.dbl(1, 4, {3.0, 9.0, 9.0, 9.0}), arrays.dbl(2, 2, {2.0, 5.0, 5.0, 5.0}), 3,
                        3, 1);
        ASSERT_FALSE(run.result.refused) << run.result.message;
        std::vector<double> expected(9, -7.25);
        expected[0] = 6.0;
        EXPECT_TRUE(sameBits(expected, run.target));
    }
    // Node values with two columns use the first; factors and target are
    // addressed as n-by-n whatever their shapes, and elements past n*n stay.
    {
        const std::vector<double> v = {1.0, 4.0, -2.0};
        const std::vector<double> f = randomValues(9, 12);
        std::vector<double> longFactors = f;
        // Three factors of 1e300 follow the nine that count, so a read past n*n gives a weight far
        // outside the expected size. The target has 2 * 5 = 10 elements: nine weights, then one
        // that stays.
        longFactors.resize(12, 1e300);
        Arrays arrays;
        const GatewayRun run = callGateway(arrays, arrays.dbl(3, 2, {1.0, 4.0, -2.0, 50.0, 60.0, 70.0}),
                                           arrays.dbl(1, 12, longFactors), 2, 5, 2);
        ASSERT_FALSE(run.result.refused) << run.result.message;
        std::vector<double> expected = referenceLinks(v, f, 2);
        expected.push_back(-7.25);
        EXPECT_TRUE(sameBits(expected, run.target));
    }
    // No node values: nothing is written, and empty factors and target do.
    for (std::size_t columns : {0, 3}) {
        Arrays arrays;
        // Zero rows mean n = 0 with 0 columns as with 3, so the needed element count is 0 and even
        // empty factors and an empty target are enough. The second call has a 2-by-2 target to
        // show that nothing is written.
        const GatewayRun run = callGateway(arrays, arrays.dbl(0, columns), arrays.dbl(0, 0), 0, 0, 1);
        EXPECT_FALSE(run.result.refused) << run.result.message;
        const GatewayRun filled = callGateway(arrays, arrays.dbl(0, columns), arrays.dbl(0, 0), 2, 2, 1);
        EXPECT_FALSE(filled.result.refused) << filled.result.message;
        EXPECT_TRUE(sameBits(std::vector<double>(4, -7.25), filled.target));
    }
}

TEST(PairLinksGateway, SameArrayAsFactorsAndTarget)
{
    const std::vector<double> v = {2.0, -1.0, 0.5};
    const std::vector<double> f = randomValues(9, 99);
    for (int rule = 1; rule <= 4; ++rule) {
        Arrays arrays;
        // One mxArray goes into both slots. This exact overlap is accepted, because a weight then
        // replaces just the factor it was made from; a partial overlap is refused, as a later test
        // shows.
        mxArray* both = arrays.mutableDbl(3, 3, f);
        GatewayResult result = standaloneCall(mexFunction, 0, {arrays.dbl(3, 1, v), both, both, arrays.scalar(rule)});
        ASSERT_FALSE(result.refused) << result.message;
        EXPECT_TRUE(sameBits(referenceLinks(v, f, rule), dataOf(both))) << "rule " << rule;
    }
}

TEST(PairLinksGateway, ArraysWithPagesAreReadAsTheirElementsInOrder)
{
    // The node values' row count and the first n*n elements of factors and
    // target count, whatever their dimensions.
    const std::vector<double> v = {1.0, 4.0, -2.0};
    const std::vector<double> f = randomValues(12, 13);
    Arrays arrays;
    // {1, 3, 4} holds 12 elements, the values' shape {3, 1, 2} has three rows and so n = 3, and
    // {2, 3, 2} supplies 12 factors. Nine weights are written, and the last three elements keep
    // -7.25.
    mxArray* target = standaloneCreateDoubleDims({1, 3, 4}, std::vector<double>(12, -7.25));
    arrays.owned.push_back(target);
    GatewayResult result = standaloneCall(mexFunction, 0,
                                          {arrays.keep(standaloneCreateDoubleDims({3, 1, 2}, {1, 4, -2, 9, 9, 9})),
                                           arrays.keep(standaloneCreateDoubleDims({2, 3, 2}, f)), target,
                                           arrays.scalar(2)});
    ASSERT_FALSE(result.refused) << result.message;
    std::vector<double> expected = referenceLinks(v, std::vector<double>(f.begin(), f.begin() + 9), 2);
    // Elements 9 to 11 lie past n*n. The three values left over in f are not used either, which is
    // why the reference gets just its first nine.
    expected.insert(expected.end(), 3, -7.25);
    EXPECT_TRUE(sameBits(expected, dataOf(target)));
}

TEST(PairLinksGateway, ExtraInputsAreIgnored)
{
    const std::vector<double> v = {1.0, 2.0};
    const std::vector<double> f = {1.0, 2.0, 3.0, 4.0};
    Arrays arrays;
    mxArray* target = arrays.mutableDbl(2, 2);
    // The fifth input is empty. An empty rule code is refused, so accepting this call shows that
    // extra inputs are not held to the checks of the first four.
    GatewayResult result = standaloneCall(
        mexFunction, 0, {arrays.dbl(2, 1, v), arrays.dbl(2, 2, f), target, arrays.scalar(1), arrays.dbl(0, 0)});
    ASSERT_FALSE(result.refused) << result.message;
    EXPECT_TRUE(sameBits(referenceLinks(v, f, 1), dataOf(target)));
}

TEST(PairLinksGateway, RefusesCallsOutsideTheContractBeforeWritingAnything)
{
    Arrays arrays;
    const mxArray* v3 = arrays.dbl(3, 1, {1.0, 2.0, 3.0});
    const mxArray* f9 = arrays.dbl(3, 3, randomValues(9, 1));
    const mxArray* rule = arrays.scalar(1);
    const std::vector<double> targetData = randomValues(9, 2);
    mxArray* target = arrays.mutableDbl(3, 3, targetData);
    // Eight elements against the nine that three nodes need: one short, even though the array has
    // more columns than n.
    const mxArray* shortTarget = arrays.dbl(2, 4, std::vector<double>(8, 5.0));
    // 46340 squared is 2147395600, below 2^31 - 1 = 2147483647, and 46341 squared is 2147488281,
    // above it. The two arrays bracket the limit: the smaller count gets past the size check and
    // fails on the short factors, while the larger one is too large by itself.
    const mxArray* unbacked46341 =
        arrays.keep(standaloneCreateArray(46341, 1, mxDOUBLE_CLASS, mxREAL, false, 0, false));
    const mxArray* unbacked46340 =
        arrays.keep(standaloneCreateArray(46340, 1, mxDOUBLE_CLASS, mxREAL, false, 0, false));
    // 2147488281 elements, just over 2^31. Filled with doubles it would take about 17 GB, so it is
    // made in the same way as the unbacked arrays above.
    const mxArray* huge = arrays.keep(standaloneCreateArray(46341, 46341, mxDOUBLE_CLASS, mxREAL, false, 0, false));
    auto of = [&](mxClassID id) { return arrays.keep(standaloneCreateArray(3, 3, id)); };
    const mxArray* complexArray = arrays.keep(standaloneCreateArray(3, 3, mxDOUBLE_CLASS, mxCOMPLEX));
    const mxArray* sparseArray = arrays.keep(standaloneCreateArray(3, 3, mxDOUBLE_CLASS, mxREAL, true, 2));

    // reason is the last part of the error identifier, after mapmex:pairLinks:. A case with nlhs 0
    // is also run with one output, while other counts run as given.
    struct Case {
        const char* what;
        int nlhs;
        std::vector<const mxArray*> inputs;
        const char* reason;
    };
    // 65536 nodes have 2^32 pairs, which a 32-bit size_t holds as 0.
    const mxArray* v65536 = arrays.dbl(65536, 1);
    // If the pair count of 65536 nodes wrapped to 0, one factor and one target element would look
    // like enough. These 1-by-1 arrays let such a miss get as far as the write, where the -3.5 in
    // oneTarget would change.
    const mxArray* one = arrays.dbl(1, 1, {4.0});
    mxArray* oneTarget = arrays.mutableDbl(1, 1, {-3.5});
    // Two entries fix the order of the checks. Two outputs with no inputs reports the outputs, so
    // that check precedes the input count; a short target with rule code 9 is still refused,
    // although that code would write nothing.
    const Case cases[] = {
        {"two outputs requested", 2, {v3, f9, target, rule}, "outputNotSupported"},
        {"two outputs and too few inputs", 2, {}, "outputNotSupported"},
        {"65536 nodes, 1x1 factors and target", 0, {v65536, one, oneTarget, rule}, "tooLarge"},
        {"no input", 0, {}, "notEnoughInputs"},
        {"three inputs", 0, {v3, f9, target}, "notEnoughInputs"},
        {"single node values", 0, {of(mxSINGLE_CLASS), f9, target, rule}, "notRealDouble"},
        {"int32 factors", 0, {v3, of(mxINT32_CLASS), target, rule}, "notRealDouble"},
        {"logical target", 0, {v3, f9, of(mxLOGICAL_CLASS), rule}, "notRealDouble"},
        {"char rule code", 0, {v3, f9, target, of(mxCHAR_CLASS)}, "notRealDouble"},
        {"cell target", 0, {v3, f9, of(mxCELL_CLASS), rule}, "notRealDouble"},
        {"complex target", 0, {v3, f9, complexArray, rule}, "notRealDouble"},
        {"sparse factors", 0, {v3, sparseArray, target, rule}, "notRealDouble"},
        {"sparse rule code", 0, {v3, f9, target, sparseArray}, "notRealDouble"},
        {"2^31 factors", 0, {v3, huge, target, rule}, "tooLarge"},
        {"empty rule code", 0, {v3, f9, target, arrays.dbl(0, 0)}, "emptyParameter"},
        {"1x0 rule code", 0, {v3, f9, target, arrays.dbl(1, 0)}, "emptyParameter"},
        {"5 rows of node values, no columns", 0, {arrays.dbl(5, 0), f9, target, rule}, "tooFewElements"},
        {"46341 nodes", 0, {unbacked46341, f9, target, rule}, "tooLarge"},
        {"46340 nodes, a short factor matrix", 0, {unbacked46340, f9, target, rule}, "tooFewElements"},
        {"factors one short", 0, {v3, arrays.dbl(8, 1, std::vector<double>(8, 1.0)), target, rule},
         "tooFewElements"},
        {"empty factors", 0, {v3, arrays.dbl(0, 3), target, rule}, "tooFewElements"},
        {"target one short", 0, {v3, f9, shortTarget, rule}, "tooFewElements"},
        {"target one short, unknown rule", 0, {v3, f9, shortTarget, arrays.scalar(9)}, "tooFewElements"},
    };
    for (const Case& c : cases) {
        // The value form (one output) is refused alike.
        for (int nlhs : c.nlhs == 0 ? std::vector<int>{0, 1} : std::vector<int>{c.nlhs}) {
            EXPECT_TRUE(refusedWith(mexFunction, nlhs, c.inputs, std::string("mapmex:pairLinks:") + c.reason))
                << c.what << ", nlhs " << nlhs;
            // The arrays are shared between the cases, so a write by a refused call is found here
            // and does not get lost with its array.
            EXPECT_TRUE(sameBits(targetData, dataOf(target))) << c.what << ": the target changed";
            EXPECT_TRUE(sameBits(std::vector<double>(8, 5.0), dataOf(shortTarget))) << c.what;
            EXPECT_EQ(bitsOf(-3.5), bitsOf(dataOf(oneTarget)[0])) << c.what;
        }
    }
}

TEST(PairLinksGateway, RefusesARowCountBeyondThirtyTwoBitsWithNoColumns)
{
    // A 32-bit size_t cannot hold 2^32 + 2, and the cast below would reduce the row count to 2, a
    // different case altogether.
    if (sizeof(std::size_t) < 8) {
        GTEST_SKIP() << "a 4294967298-row array needs a 64-bit size_t";
    }
    Arrays arrays;
    // 2^32 + 2 rows and no columns make an array without elements, so it costs no storage. Cut to
    // 32 bits, the row count would read as 2 nodes, for which nine factors and nine target
    // elements are plenty. The reason tooLarge also shows that the size is judged before the
    // missing columns, which give tooFewElements for 5 rows.
    const uint64_t rows = 4294967298u;
    const mxArray* values = arrays.keep(standaloneCreateArray(static_cast<std::size_t>(rows), 0, mxDOUBLE_CLASS));
    const mxArray* f9 = arrays.dbl(3, 3);
    for (int nlhs : {0, 1}) {
        EXPECT_TRUE(refusedWith(mexFunction, nlhs, {values, f9, arrays.dbl(3, 3), arrays.scalar(1)},
                                "mapmex:pairLinks:tooLarge"));
    }
}

TEST(PairLinksGateway, RefusalMessagesNameTheArgumentAndTheNeed)
{
    Arrays arrays;
    const mxArray* v3 = arrays.dbl(3, 1, {1.0, 2.0, 3.0});
    const mxArray* f9 = arrays.dbl(3, 3);
    const mxArray* rule = arrays.scalar(1);
    // The texts cover wording that depends on counts and types: 1 element or 8 elements, 1 row or
    // 5 rows, "1 node value needs" or "3 node values need", an int32 or a uint8. The im2double
    // hint comes with uint8 and not with int32.
    const struct {
        int nlhs;
        std::vector<const mxArray*> inputs;
        const char* message;
    } cases[] = {
        {0, {v3, f9, arrays.dbl(1, 8), rule}, "input 3 (target) has 8 elements; 3 node values need 9"},
        {0, {v3, arrays.dbl(1, 1), f9, rule}, "input 2 (factor matrix) has 1 element; 3 node values need 9"},
        {0,
         {arrays.dbl(5, 0), f9, f9, rule},
         "input 1 (node values) has 5 rows but 0 elements; each row is a node value"},
        {0,
         {arrays.dbl(1, 0), f9, f9, rule},
         "input 1 (node values) has 1 row but 0 elements; each row is a node value"},
        {0, {v3, arrays.dbl(3, 3), arrays.dbl(0, 9), rule}, "input 3 (target) has 0 elements; 3 node values need 9"},
        {0, {arrays.dbl(1, 1), f9, arrays.dbl(0, 1), rule}, "input 3 (target) has 0 elements; 1 node value needs 1"},
        {2,
         {v3, f9, f9, rule},
         "returns at most 1 output (W, a changed copy of the target); 2 were asked for"},
        {0,
         {f9, arrays.dbl(3, 3), f9, rule},
         "input 3 (target) shares data with input 1 (node values); weights written there would change values "
         "still to be read"},
        {0,
         {v3, f9, arrays.keep(standaloneCreateArray(3, 3, mxINT32_CLASS)), rule},
         "input 3 (target) must be a real full double array; got an int32 array; convert it with double(A)"},
        {0,
         {v3, f9, arrays.keep(standaloneCreateArray(3, 3, mxUINT8_CLASS)), rule},
         "input 3 (target) must be a real full double array; got a uint8 array; convert it with double(A), or "
         "im2double(A) for values in [0, 1]"},
        {0, {v3, f9, f9, arrays.dbl(0, 1)}, "input 4 (rule code) is empty; its first element is needed"},
    };
    for (const auto& c : cases) {
        GatewayResult result = standaloneCall(mexFunction, c.nlhs, c.inputs);
        ASSERT_TRUE(result.refused);
        // The table holds the complete text, so a change of wording in the gateway has to be
        // repeated here.
        EXPECT_EQ(c.message, result.message);
    }
}

TEST(PairLinksGateway, OneOutputReturnsAChangedCopyAndLeavesEveryInput)
{
    // The value form gives the bits the in-place form writes, in a new array
    // of the target's shape; the target and every other input stay.
    const std::vector<double> v = {2.0, -1.0, 0.5};
    const std::vector<double> f = randomValues(9, 31);
    std::vector<double> w0 = randomValues(12, 32);
    // Twelve elements for n = 3 leave indices 9 to 11 past the weights. A NaN with a payload at
    // index 10 shows that this tail is carried over bit for bit.
    w0[10] = nanWithPayload(0x5A5);
    const struct {
        double code;
        int rule;  // 0: nothing written
    } codes[] = {{1.0, 1}, {2.0, 2}, {3.0, 3}, {4.9, 4}, {0.0, 0}, {9.0, 0}, {kNaN, 0}};
    for (const auto& c : codes) {
        const double rule = c.code;
        Arrays arrays;
        const mxArray* values = arrays.dbl(3, 1, v);
        const mxArray* factors = arrays.dbl(3, 3, f);
        mxArray* target = arrays.mutableDbl(2, 6, w0);
        const mxArray* code = arrays.scalar(rule);
        Call value(mexFunction, 1, {values, factors, target, code});
        ASSERT_FALSE(value.result.refused) << value.result.message;
        const mxArray* copy = value.output(0);
        ASSERT_NE(nullptr, copy);
        // Shape and values alone would not tell a copy from the target itself; different data
        // pointers show that the output has storage of its own.
        EXPECT_NE(mxGetPr(copy), mxGetPr(target));
        EXPECT_EQ(2u, mxGetM(copy));
        EXPECT_EQ(6u, mxGetN(copy));
        EXPECT_TRUE(sameBits(w0, dataOf(target))) << "rule " << rule << ": the target changed";
        EXPECT_TRUE(sameBits(v, dataOf(values)));
        EXPECT_TRUE(sameBits(f, dataOf(factors)));
        // Elements past n*n and every element of a rule that writes nothing
        // keep the target's values.
        std::vector<double> expected = w0;
        // For a code that names no rule, expected stays equal to w0 and the output must be an
        // unchanged copy. Otherwise nine weights replace elements 0 to 8 in storage order, across
        // the columns of the 2-by-6 shape.
        if (c.rule != 0) {
            const std::vector<double> links = referenceLinks(v, f, c.rule);
            std::copy(links.begin(), links.end(), expected.begin());
        }
        EXPECT_TRUE(sameBits(expected, dataOf(copy))) << "rule " << rule;
        // The in-place form writes the same bits.
        mxArray* inPlace = arrays.mutableDbl(2, 6, w0);
        GatewayResult statement = standaloneCall(mexFunction, 0, {values, factors, inPlace, code});
        ASSERT_FALSE(statement.refused);
        EXPECT_TRUE(sameBits(dataOf(copy), dataOf(inPlace))) << "rule " << rule;
    }
}

TEST(PairLinksGateway, OneOutputWithFactorsAndTargetOneArrayLeavesIt)
{
    const std::vector<double> v = {2.0, -1.0, 0.5};
    const std::vector<double> f = randomValues(9, 99);
    for (int rule = 1; rule <= 4; ++rule) {
        Arrays arrays;
        mxArray* both = arrays.mutableDbl(3, 3, f);
        // The factors are also the array to be copied. The weights go into the copy, so the shared
        // input must still hold f afterwards, where the statement form would have replaced it.
        Call value(mexFunction, 1, {arrays.dbl(3, 1, v), both, both, arrays.scalar(rule)});
        ASSERT_FALSE(value.result.refused) << value.result.message;
        EXPECT_TRUE(sameBits(referenceLinks(v, f, rule), dataOf(value.output(0)))) << "rule " << rule;
        EXPECT_TRUE(sameBits(f, dataOf(both))) << "rule " << rule;
    }
}

TEST(PairLinksGateway, RefusesATargetSharingDataWithWhatIsRead)
{
    // Views into one buffer, as an interpreter's slices and reshapes make:
    // X holds 4 + 9 + 9 + 4 elements.
    Arrays arrays;
    const std::vector<double> xData = randomValues(40, 8);
    mxArray* x = arrays.mutableDbl(40, 1, xData);
    // A view addresses elements of x from offset on, without a copy. view(8, 3, 1) covers x[8] to
    // x[10] and view(0, 3, 3) covers x[0] to x[8], so the two meet in x[8].
    auto view = [&](std::size_t offset, std::size_t rows, std::size_t cols) {
        return arrays.keep(standaloneCreateView(x, offset, {rows, cols}));
    };
    const mxArray* v3 = arrays.dbl(3, 1, {1.0, 2.0, 3.0});
    const mxArray* f9 = arrays.dbl(3, 3, randomValues(9, 9));
    const mxArray* rule = arrays.scalar(2);
    // Some of these ranges overlap by a single element. In the last case nine weights would reach
    // x[11] to x[19] while the values start at x[20], which is the target's tenth element: the
    // whole target counts, not just the part that would be written.
    const std::vector<Refusal> refused = {
        {"target is the node values", {view(0, 3, 1), f9, view(0, 3, 3), rule}, "sharedData"},
        {"target starts inside the node values", {view(0, 3, 1), f9, view(2, 3, 3), rule}, "sharedData"},
        {"node values start at the target's last element", {view(8, 3, 1), f9, view(0, 3, 3), rule},
         "sharedData"},
        {"target one element after the factors' start", {v3, view(0, 3, 3), view(1, 3, 3), rule}, "sharedData"},
        {"target ends at the factors' first element", {v3, view(8, 3, 3), view(0, 3, 3), rule}, "sharedData"},
        {"factors inside a larger target", {v3, view(4, 3, 3), view(0, 5, 5), rule}, "sharedData"},
        {"target's tail past n*n under the values", {view(20, 3, 1), f9, view(11, 10, 1), rule}, "sharedData"},
    };
    expectRefused(mexFunction, "pairLinks", refused, {0, 1});
    EXPECT_TRUE(sameBits(xData, dataOf(x))) << "a refused call wrote";

    // Adjacent, not overlapping; and factors and target as the very same
    // data, which is defined element by element.
    const std::vector<double> v = {1.5, -2.0, 4.0};
    std::vector<double> expected = xData;
    // x[3] to x[11], the factors of the adjacent call below. Replacing x[0] to x[2] by v
    // afterwards does not reach them, so they can be taken from xData.
    const std::vector<double> f(xData.begin() + 3, xData.begin() + 12);
    const std::vector<double> links = referenceLinks(v, f, 2);
    std::copy(links.begin(), links.end(), expected.begin() + 12);
    {
        // values x(0:3) are replaced by v first, so the run is fully known.
        std::copy(v.begin(), v.end(), mxGetPr(x));
        std::copy(v.begin(), v.end(), expected.begin());
        // Values in x[0] to x[2], factors in x[3] to x[11] and target in x[12] to x[20] touch end
        // to end without sharing an element, so an overlap test that is off by one would refuse
        // this call.
        GatewayResult adjacent = standaloneCall(mexFunction, 0, {view(0, 3, 1), view(3, 3, 3), view(12, 3, 3), rule});
        ASSERT_FALSE(adjacent.refused) << adjacent.message;
        EXPECT_TRUE(sameBits(expected, dataOf(x)));
    }
    {
        const std::vector<double> before = dataOf(x);
        // x[21] to x[29] serve as factors and target at once, with the target shaped 9-by-1
        // instead of 3-by-3: the same start and length are accepted although the shapes differ. g
        // has to be a copy because the call overwrites them.
        const std::vector<double> g(before.begin() + 21, before.begin() + 30);
        std::vector<double> after = before;
        const std::vector<double> same = referenceLinks(v, g, 2);
        std::copy(same.begin(), same.end(), after.begin() + 21);
        GatewayResult shared = standaloneCall(mexFunction, 0, {view(0, 3, 1), view(21, 3, 3), view(21, 9, 1), rule});
        ASSERT_FALSE(shared.refused) << shared.message;
        EXPECT_TRUE(sameBits(after, dataOf(x)));
    }
}

// ---- Fast paths ----------------------------------------------------------------

namespace {

// Random values of widely different magnitudes with specials at scattered
// places, where a wrong lane, order or operation shows. NaNs (with payloads
// and signs) and infinities only where asked for.
std::vector<double> trickyValues(std::size_t count, uint32_t seed, bool nans, bool infinities = true)
{
    std::vector<double> specials = {-0.0, 0.0, 1e308, -1e308, std::numeric_limits<double>::denorm_min(), 1e-300};
    if (infinities) {
        specials.insert(specials.end(), {kInf, -kInf});
    }
    if (nans) {
        specials.insert(specials.end(), {kNaN, nanWithPayload(0x777), -nanWithPayload(0x31)});
    }
    // With a fixed seed the standard generator gives the same sequence in each run, so a failure
    // can be repeated.
    std::mt19937 generator(seed);
    std::vector<double> values = randomValues(count, seed, -1.0, 1.0);
    for (double& value : values) {
        // The power of two runs from -40 to 39, which spreads the magnitudes over many orders. The
        // cast to int comes before the subtraction because generator() % 80 is unsigned, and a
        // remainder below 40 would wrap.
        value = std::ldexp(value, static_cast<int>(generator() % 80) - 40);
        if (generator() % 6 == 0) {
            // About one element in six becomes a special. The order of the draws is part of the
            // data: one more call of generator() in this loop would change the elements after it.
            value = specials[generator() % specials.size()];
        }
    }
    return values;
}

// Which inputs may hold NaNs. A product of two NaNs is a NaN whose payload
// depends on the operand order the compiler picks for the commutative
// multiply, so that one case is compared as "a NaN"; everywhere else no
// operation sees two NaNs and all bits count.
struct NanPlacement {
    const char* what;
    bool valueNaNs;
    bool valueInfinities;  // Inf - Inf makes a NaN too
    bool factorNaNs;
    // False accepts a NaN with other bits where a NaN is expected. It belongs to placements where
    // a NaN node value can meet a NaN factor.
    bool exact;
};
// With NaN factors the node values hold neither NaNs nor infinities, so that Inf - Inf cannot
// produce a second NaN for the multiply. The last row allows both kinds of NaN at once and gives
// up the exact comparison in return.
const NanPlacement kNanPlacements[] = {
    {"NaN node values", true, true, false, true},
    {"NaN factors", false, false, true, true},
    {"NaN everywhere", true, true, true, false},
};

}  // namespace

TEST(FillPairLinksPaths, EveryPathGivesThePlainBitsForEveryShapeAndRule)
{
    // Sizes around and below the vector widths (4, 8, two vectors of 8), odd
    // sizes, and buffers that start one element into a larger one.
    const int sizes[] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 23, 24, 31, 33, 67};
    const int guard = 5;  // elements after the target that no path may write
    for (const NanPlacement& placement : kNanPlacements) {
        for (int n : sizes) {
            const std::size_t pairs = static_cast<std::size_t>(n) * n;
            for (int offset : {0, 1}) {
                // Offset 1 moves the kernel's pointers 8 bytes into the buffers. Of two addresses
                // 8 bytes apart at most one is a multiple of 16, so at least one of the two
                // offsets is misaligned for vector loads and stores.
                const std::vector<double> values =
                    trickyValues(n + offset, 100 + n, placement.valueNaNs, placement.valueInfinities);
                const std::vector<double> factors = trickyValues(pairs + offset, 200 + n, placement.factorNaNs);
                // The target starts with NaNs and other specials instead of one fill value. The
                // element before the offset and the guard after the weights are part of the
                // comparison, so a store outside the n*n weights shows.
                const std::vector<double> target = trickyValues(pairs + offset + guard, 300 + n, true);
                // 0 and 5 name no rule. For them expected stays a copy of target, so a path that
                // writes anything different is caught.
                for (int rule = 0; rule <= 5; ++rule) {
                    std::vector<double> expected = target;
                    // The plain path supplies the expected bits here, and it is also what the
                    // larger tests below compare with. It starts from the same target contents as
                    // the other paths, so the whole buffers can be compared.
                    fillPairLinksOnPath(kPlainPath, values.data() + offset, n, factors.data() + offset,
                                        expected.data() + offset, rule);
                    for (SimdPath path : runnablePaths()) {
                        std::vector<double> actual = target;
                        fillPairLinksOnPath(path, values.data() + offset, n, factors.data() + offset,
                                            actual.data() + offset, rule);
                        EXPECT_TRUE(placement.exact ? sameBits(expected, actual) : sameBitsAnyNaN(expected, actual))
                            << simdPathName(path) << ", " << placement.what << ", n " << n << " offset " << offset
                            << " rule " << rule;
                    }
                }
            }
        }
    }
}

TEST(FillPairLinksPaths, EveryPathUsesEachFactorBeforeOverwritingIt)
{
    // Factors and target in one buffer: each weight must come from its own
    // factor, as the rule gives it, and not from a weight already stored.
    for (int n : {3, 8, 13, 16, 29}) {
        // Size 3 is below a vector of 4, sizes 8 and 16 fill vectors of 8 exactly, and 13 and 29
        // leave five elements over after them.
        const std::vector<double> values = randomValues(n, 400 + n, -4.0, 4.0);
        const std::vector<double> factors = randomValues(static_cast<std::size_t>(n) * n, 500 + n, -9.0, 9.0);
        for (int rule = 1; rule <= 4; ++rule) {
            const std::vector<double> expected = referenceLinks(values, factors, rule);
            for (SimdPath path : runnablePaths()) {
                // A path that finished a column with a vector overlapping the one before would
                // load weights it had just stored and use them as factors. With separate buffers
                // that goes unseen; in this shared one it changes the result.
                std::vector<double> shared = factors;
                fillPairLinksOnPath(path, values.data(), n, shared.data(), shared.data(), rule);
                EXPECT_TRUE(sameBits(expected, shared)) << simdPathName(path) << " n " << n << " rule " << rule;
            }
        }
    }
}

TEST(FillPairLinksPaths, LargeTargetsGiveThePlainBits)
{
    // Past 16 MiB the fast paths stream the target to memory; with an odd n
    // every column starts at another alignment, so the unaligned head and
    // tail of the columns change from column to column.
    const int n = 1501;
    // 1501 squared is 2253001 pairs, or 18024008 bytes of doubles, a little above 16 MiB =
    // 16777216 bytes.
    const std::size_t pairs = static_cast<std::size_t>(n) * n;
    const std::vector<double> values = trickyValues(n + 1, 601, true);
    // The node values may hold NaNs and the factors may not, so a multiply does not meet two of
    // them and the bits can be compared exactly.
    const std::vector<double> factors = trickyValues(pairs + 1, 602, false);
    for (int rule : {1, 2, 4}) {
        for (int offset : {0, 1}) {
            // Two spare elements: with offset 1 one lies on each side of the weights, and with
            // offset 0 both lie after them. They must stay at -7.25, which shows that the head or
            // tail of a column did not spill over.
            std::vector<double> expected(pairs + 2, -7.25);
            fillPairLinksOnPath(kPlainPath, values.data() + offset, n, factors.data() + offset,
                                expected.data() + offset, rule);
            for (SimdPath path : runnableFastPaths()) {
                std::vector<double> actual(pairs + 2, -7.25);
                fillPairLinksOnPath(path, values.data() + offset, n, factors.data() + offset, actual.data() + offset,
                                    rule);
                EXPECT_TRUE(sameBits(expected, actual)) << simdPathName(path) << " rule " << rule << " offset " << offset;
                // The factors are moved to the start of their own buffer, so at offset 1 the
                // alignment differs from the separate run while the weights stay the same. At
                // offset 0 one unused factor follows the pairs, which is why the comparison below
                // stops at pairs elements.
                std::vector<double> shared(factors.begin() + offset, factors.end());
                fillPairLinksOnPath(path, values.data() + offset, n, shared.data(), shared.data(), rule);
                EXPECT_TRUE(sameBits(expected.data() + offset, shared.data(), pairs))
                    << simdPathName(path) << " in place, rule " << rule << " offset " << offset;
            }
        }
    }
}

TEST(PairLinksGateway, RuleCodesOutsideThirtyTwoBitsWriteNothing)
{
    // NaN, infinities and codes past the 32-bit range truncate to the most
    // negative integer, which names no rule; either side of the range's ends.
    const std::vector<double> v = {1.0, 3.0, -2.0};
    const std::vector<double> f = randomValues(9, 6);
    const std::vector<double> untouched(9, -7.25);
    // 2147483648 and -2147483649 are the first integers outside the 32-bit range, and the two
    // codes after them are its ends. 4294967297 is 2^32 + 1 and would become rule 1 if just the
    // low 32 bits were kept.
    const double codes[] = {kNaN, kInf, -kInf, 1e300, -1e300, 2147483648.0, -2147483649.0, -2147483648.0,
                            2147483647.0, 4294967297.0};
    for (double code : codes) {
        Arrays arrays;
        const GatewayRun run = callGateway(arrays, arrays.dbl(3, 1, v), arrays.dbl(3, 3, f), 3, 3, code);
        ASSERT_FALSE(run.result.refused) << run.result.message;
        EXPECT_TRUE(sameBits(untouched, run.target)) << "code " << code;
    }
}

TEST(FillPairLinksPaths, TargetsOnBothSidesOfTheStreamingSizeGiveThePlainBits)
{
    // The largest n whose target is stored normally and the two smallest
    // whose targets are streamed (both parities, so the columns' alignment
    // changes from column to column), found from the size itself so that the
    // targets follow it when it moves.
    int below = 1;
    // Stops at the largest n with n * n * 8 below the limit. For a limit of 16 MiB, or 2097152
    // doubles, that is 1448: 1448 squared is 2096704 and 1449 squared is 2099601. The cast forms
    // the product in size_t.
    while (static_cast<std::size_t>(below + 1) * (below + 1) * sizeof(double) < kStreamingTargetBytes) {
        ++below;
    }
    for (int n : {below, below + 1, below + 2}) {
        const std::size_t pairs = static_cast<std::size_t>(n) * n;
        // Checks the search itself: the first size has to lie under the limit and the other two at
        // or over it, or the test would not cover both ways of storing.
        ASSERT_EQ(n > below, pairs * sizeof(double) >= kStreamingTargetBytes) << n;
        const std::vector<double> values = trickyValues(n + 1, 700 + n, true);
        const std::vector<double> factors = trickyValues(pairs + 1, 701 + n, false);
        for (int rule : {1, 2, 4}) {
            const int offset = 1;
            std::vector<double> expected(pairs + 2, -7.25);
            fillPairLinksOnPath(kPlainPath, values.data() + offset, n, factors.data() + offset,
                                expected.data() + offset, rule);
            for (SimdPath path : runnableFastPaths()) {
                std::vector<double> actual(pairs + 2, -7.25);
                fillPairLinksOnPath(path, values.data() + offset, n, factors.data() + offset, actual.data() + offset,
                                    rule);
                EXPECT_TRUE(sameBits(expected, actual)) << simdPathName(path) << " n " << n << " rule " << rule;
            }
        }
    }
}

// ---- Calls that are accepted but rarely meant ------------------------------

namespace {

// The target after a plain in-place fill of `n` weights from the first n*n
// factors into the first n*n elements of `w`, the rest kept.
std::vector<double> referenceInto(std::vector<double> w, const std::vector<double>& v, int n,
                                  const std::vector<double>& f, int rule)
{
    // v may hold several columns, and its first n elements are the nodes: a 2-by-3 input gives
    // v[0] and v[1]. For a 1-by-3 row n is 1, and v[0] is the only node.
    const std::vector<double> nodes(v.begin(), v.begin() + n);
    // The cast widens n before the multiplication, so the iterator offset is not computed in int.
    const std::vector<double> factors(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(n) * n);
    const std::vector<double> links = referenceLinks(nodes, factors, rule);
    std::copy(links.begin(), links.end(), w.begin());
    return w;
}

// A null reason means that the call must not warn. text can be a fragment of the message, such as
// "so n = 1", so one case spells out the full wording and a similar one need not repeat it.
struct ShapeCase {
    const char* what;
    std::size_t valueRows, valueCols, factorRows, factorCols, targetRows, targetCols;
    const char* reason;  // nullptr: no warning
    const char* text;
};

}  // namespace

TEST(PairLinksGateway, ShapesThatAreReadAsSomethingElseWarnOnceAndKeepTheirBits)
{
    const ShapeCase cases[] = {
        {"a row of three values", 1, 3, 3, 3, 3, 3, "rowOfValues",
         "input 1 (node values) is 1x3, a row; node values are read one per row, so n = 1 and one weight is "
         "written; pass them as a column, values(:)"},
        {"a row of values, a big target", 1, 5, 5, 5, 5, 5, "rowOfValues", "so n = 1"},
        {"a 4x4 target for three values", 3, 1, 4, 4, 4, 4, "targetNotSquare",
         "input 3 (target) is 4x4, but 3 node values give a 3-by-3 block of weights, written to its first 9 "
         "elements in column order; pass a 3-by-3 target, or [] to W = pairLinks(values, factors, [], rule)"},
        {"a column target", 3, 1, 3, 3, 9, 1, "targetNotSquare", "input 3 (target) is 9x1"},
        {"a 4x4 factor matrix for three values", 3, 1, 4, 4, 3, 3, "factorsNotSquare",
         "input 2 (factor matrix) is 4x4, but 3 node values read its first 9 elements as a 3-by-3 matrix in column "
         "order; pass a 3-by-3 factor matrix"},
        {"three values, 3x3 factors and target", 3, 1, 3, 3, 3, 3, nullptr, ""},
        {"one value, 1x1 factors and target", 1, 1, 1, 1, 1, 1, nullptr, ""},
        {"no values", 0, 1, 0, 0, 0, 0, nullptr, ""},
        {"no values, any target", 0, 1, 2, 2, 2, 2, nullptr, ""},
        {"values with extra columns", 2, 3, 2, 2, 2, 2, nullptr, ""},
    };
    for (SimdPath path : runnablePaths()) {
        // The gateway call has no path argument, so the path is selected through the environment.
        // The variable belongs to the process and stays set until the reset after the loops.
        setEnvironment("MAPMEX_SIMD", simdPathName(path));
        for (const ShapeCase& c : cases) {
            for (int rule = 1; rule <= 4; ++rule) {
                for (int nlhs : {0, 1}) {
                    Arrays arrays;
                    // Node values between 0.5 and 3 have positive, finite quotients, so rule 3
                    // stays finite and the exact comparison does not depend on NaN bits.
                    const std::vector<double> v = randomValues(c.valueRows * c.valueCols, 71, 0.5, 3.0);
                    const std::vector<double> f = randomValues(c.factorRows * c.factorCols, 72, -2.0, 2.0);
                    const std::vector<double> w0 = randomValues(c.targetRows * c.targetCols, 73);
                    const mxArray* values = arrays.dbl(c.valueRows, c.valueCols, v);
                    mxArray* target = arrays.mutableDbl(c.targetRows, c.targetCols, w0);
                    Call call(mexFunction, nlhs, {values, arrays.dbl(c.factorRows, c.factorCols, f), target,
                                                  arrays.scalar(rule)});
                    const std::string where = std::string(c.what) + ", rule " + std::to_string(rule) + ", nlhs " +
                                              std::to_string(nlhs) + ", " + simdPathName(path);
                    if (c.reason == nullptr) {
                        EXPECT_TRUE(warnedNothing(call.result)) << where;
                    } else {
                        EXPECT_TRUE(warnedOnce(call.result, std::string("mapmex:pairLinks:") + c.reason, c.text))
                            << where;
                    }
                    // A refused call has no weights to compare and, in the value form, no output
                    // array to read.
                    if (call.result.refused) {
                        continue;
                    }
                    // n is the row count whatever the other dimensions say. Three values with
                    // 4-by-4 factors use f[0] to f[8] in storage order, so f[4], which is row 0 of
                    // column 1 in the 4-by-4 matrix, is read as row 1 of column 1 of a 3-by-3 one.
                    const std::vector<double> expected =
                        referenceInto(w0, v, static_cast<int>(c.valueRows), f, rule);
                    // The weights are in the output for the value form and in the target argument
                    // for the statement form; the expected bits are the same for both.
                    EXPECT_TRUE(sameBits(expected, dataOf(nlhs == 1 ? call.output(0) : target))) << where;
                }
            }
        }
    }
    // Clears the setting, so that tests run later in this process do not inherit the last path.
    setEnvironment("MAPMEX_SIMD", nullptr);
}

TEST(PairLinksGateway, InputsPastTheFourthWarnOnce)
{
    const std::vector<double> v = {1.0, 2.0};
    const std::vector<double> f = {1.0, 2.0, 3.0, 4.0};
    for (int extra = 1; extra <= 2; ++extra) {
        Arrays arrays;
        mxArray* target = arrays.mutableDbl(2, 2);
        std::vector<const mxArray*> inputs = {arrays.dbl(2, 1, v), arrays.dbl(2, 2, f), target, arrays.scalar(1)};
        for (int i = 0; i < extra; ++i) {
            // The spare inputs hold 2, a valid rule code, while the real code is 1. A gateway that
            // took its rule from the last input would write other weights, and the comparison
            // below would fail.
            inputs.push_back(arrays.scalar(2));
        }
        GatewayResult result = standaloneCall(mexFunction, 0, inputs);
        // One spare input is named alone, as input 5, and two are named as a range, inputs 5 to 6.
        // The call still goes through, so this is a warning and not a refusal.
        EXPECT_TRUE(warnedOnce(result, "mapmex:pairLinks:extraInputs",
                               extra == 1 ? "takes 4 inputs, as in W = pairLinks(values, factors, target, rule); "
                                            "input 5 was ignored"
                                          : "takes 4 inputs, as in W = pairLinks(values, factors, target, rule); "
                                            "inputs 5 to 6 were ignored"));
        EXPECT_TRUE(sameBits(referenceLinks(v, f, 1), dataOf(target)));
    }
}

TEST(PairLinksGateway, TheValueFormTakesAnEmptyTargetAsAFreshOne)
{
    const std::vector<double> v = {2.0, -1.0, 0.5, 4.0};
    const std::vector<double> f = randomValues(16, 74, -2.0, 2.0);
    for (SimdPath path : runnablePaths()) {
        setEnvironment("MAPMEX_SIMD", simdPathName(path));
        for (int rule = 1; rule <= 4; ++rule) {
            for (const std::pair<std::size_t, std::size_t>& empty :
                 {std::make_pair<std::size_t, std::size_t>(0, 0), std::make_pair<std::size_t, std::size_t>(0, 4)}) {
                // A 0-by-0 and a 0-by-4 target both have no elements, and the value form takes
                // either as a request for a new n-by-n one, here 4-by-4.
                Arrays arrays;
                const mxArray* values = arrays.dbl(4, 1, v);
                const mxArray* factors = arrays.dbl(4, 4, f);
                const mxArray* target = arrays.dbl(empty.first, empty.second);
                Call call(mexFunction, 1, {values, factors, target, arrays.scalar(rule)});
                EXPECT_TRUE(warnedNothing(call.result)) << "rule " << rule;
                if (call.result.refused) {
                    continue;
                }
                const mxArray* w = call.output(0);
                EXPECT_EQ(4u, mxGetM(w));
                EXPECT_EQ(4u, mxGetN(w));
                // Entries the rule does not write are 0 (rules 1 to 4 write all).
                EXPECT_TRUE(sameBits(referenceLinks(v, f, rule), dataOf(w))) << "rule " << rule;
                EXPECT_TRUE(sameBits(v, dataOf(values)));
                EXPECT_TRUE(sameBits(f, dataOf(factors)));
                // The empty argument must stay empty: the new array belongs in the output slot and
                // not in the input.
                EXPECT_EQ(0u, mxGetNumberOfElements(target));
            }
        }
        // A rule that writes nothing leaves the fresh target's zeros.
        Arrays arrays;
        // Rule code 0 writes nothing, so this output shows what the new target holds before a
        // fill: sixteen zeros.
        Call none(mexFunction, 1, {arrays.dbl(4, 1, v), arrays.dbl(4, 4, f), arrays.dbl(0, 0), arrays.scalar(0)});
        ASSERT_FALSE(none.result.refused);
        EXPECT_TRUE(sameBits(std::vector<double>(16, 0.0), dataOf(none.output(0))));
        // As a statement there is nothing to write to.
        mxArray* target = arrays.mutableDbl(0, 0);
        // With nlhs 0 the target argument is the only place to write, and it has no room for 4 * 4
        // = 16 weights. The empty target that the value form accepts is therefore refused here.
        GatewayResult statement =
            standaloneCall(mexFunction, 0, {arrays.dbl(4, 1, v), arrays.dbl(4, 4, f), target, arrays.scalar(1)});
        EXPECT_TRUE(statement.refused);
        EXPECT_EQ("mapmex:pairLinks:tooFewElements", statement.identifier);
        EXPECT_EQ("input 3 (target) has 0 elements; 4 node values need 16", statement.message);
    }
    setEnvironment("MAPMEX_SIMD", nullptr);
}

// ---- Stopping on request (Ctrl-C) ---------------------------------------------------

namespace {

// Enough nodes that a fill charges several questions' worth of pairs; a
// target this large is also streamed on the vector paths.
constexpr int kStopNodes = 3000;

}  // namespace

TEST(FillPairLinksStops, AStopThatNeverSaysStopLeavesThePlainBitsAndIsAsked)
{
    const int n = kStopNodes;
    const std::int64_t pairs = static_cast<std::int64_t>(n) * n;
    // 3000 nodes make 9000000 pairs. A gateway test below stops at the second question, so the
    // fill has to be long enough for two; if kWorkPerStopCheck grows, kStopNodes has to grow with
    // it.
    ASSERT_GT(pairs, 2 * kWorkPerStopCheck);
    const std::vector<double> v = randomValues(n, 61, 0.5, 4.0);
    const std::vector<double> f = randomValues(static_cast<std::size_t>(pairs), 62, -3.0, 3.0);
    for (int rule = 1; rule <= 4; ++rule) {
        std::vector<double> plain(f.size(), -7.25);
        fillPairLinksOnPath(kPlainPath, v.data(), n, f.data(), plain.data(), rule);
        for (SimdPath path : runnablePaths()) {
            // With 0 the answers do not say stop. The reset also starts the count of questions
            // again, so what askedAbout sees belongs to this path and rule alone.
            resetStopAnswers(0);
            std::vector<double> w(f.size(), -7.25);
            // A true result means that the fill ran to its end. The questions must not disturb the
            // weights, so the whole target is then compared with a plain fill that asked nothing.
            EXPECT_TRUE(fillPairLinksUnlessStopped(path, v.data(), n, f.data(), w.data(), rule, stopAnswer));
            EXPECT_TRUE(sameBits(plain, w)) << simdPathName(path) << " rule " << rule;
            // Asked about once per kWorkPerStopCheck pairs, not per column.
            EXPECT_TRUE(askedAbout(pairs, kWorkPerStopCheck, 1)) << simdPathName(path) << " rule " << rule;
        }
    }
    resetStopAnswers(0);
}

TEST(FillPairLinksStops, StopsAtTheQuestionThatSaysStopAndAsksNoMore)
{
    const int n = kStopNodes;
    const std::vector<double> v = randomValues(n, 63, 0.5, 4.0);
    const std::vector<double> f = randomValues(static_cast<std::size_t>(n) * n, 64, -3.0, 3.0);
    for (int rule = 1; rule <= 4; ++rule) {
        for (SimdPath path : runnablePaths()) {
            // With 1 the first question already says stop, so the fill must return false with the
            // count at 1. A higher count would mean that it went on after the answer.
            resetStopAnswers(1);
            std::vector<double> w(f.size(), -7.25);
            EXPECT_FALSE(fillPairLinksUnlessStopped(path, v.data(), n, f.data(), w.data(), rule, stopAnswer))
                << simdPathName(path) << " rule " << rule;
            EXPECT_EQ(1, stopAnswers().asked) << simdPathName(path) << " rule " << rule;
            // Stopped early: the last column was never written.
            EXPECT_EQ(bitsOf(-7.25), bitsOf(w.back())) << simdPathName(path) << " rule " << rule;
        }
    }
    resetStopAnswers(0);
}

TEST(FillPairLinksStops, SmallFillsAreNeverAsked)
{
    const std::vector<double> v = randomValues(100, 65, 0.5, 4.0);
    const std::vector<double> f = randomValues(100 * 100, 66, -3.0, 3.0);
    for (SimdPath path : runnablePaths()) {
        // The first question would say stop, so a true result with a count of 0 shows that 100 *
        // 100 = 10000 pairs are too few to lead to a question at all.
        resetStopAnswers(1);
        std::vector<double> w(f.size());
        EXPECT_TRUE(fillPairLinksUnlessStopped(path, v.data(), 100, f.data(), w.data(), 3, stopAnswer));
        EXPECT_EQ(0, stopAnswers().asked) << simdPathName(path);
        EXPECT_TRUE(sameBits(referenceLinks(v, f, 3), w)) << simdPathName(path);
    }
    resetStopAnswers(0);
}

TEST(PairLinksGateway, CtrlCStopsTheValueFormWithNoOutputAndNoInputChanged)
{
    const int n = kStopNodes;
    const std::vector<double> v = randomValues(n, 67, 0.5, 4.0);
    const std::vector<double> f = randomValues(static_cast<std::size_t>(n) * n, 68, -3.0, 3.0);
    const std::vector<double> w0 = randomValues(static_cast<std::size_t>(n) * n, 69, -1.0, 1.0);
    // These input arrays are shared by the paths and rules below, so a stopped call that changed
    // one of them would fail its own check and also upset the calls after it.
    Arrays arrays;
    const mxArray* values = arrays.dbl(n, 1, v);
    const mxArray* factors = arrays.dbl(n, n, f);
    const mxArray* oldTarget = arrays.dbl(n, n, w0);
    const mxArray* noTarget = arrays.dbl(0, 0);
    for (SimdPath path : runnablePaths()) {
        setEnvironment("MAPMEX_SIMD", simdPathName(path));
        // A copy of the target (rule 1, on the vector path) and a fresh one
        // (rule 3, always plain).
        for (const auto& [rule, fresh] : {std::pair<int, bool>{1, false}, std::pair<int, bool>{3, true}}) {
            // Stopping at the second question covers a fill that has already been told once to go
            // on and so has done more of its work when it is abandoned.
            for (int stopAt : {1, 2}) {
                const mxArray* target = fresh ? noTarget : oldTarget;
                EXPECT_TRUE(stoppedAtQuestion(mexFunction, 1, {values, factors, target, arrays.scalar(rule)},
                                              "mapmex:pairLinks:interrupted", stopAt))
                    << simdPathName(path) << " rule " << rule << " fresh " << fresh << " stop at " << stopAt;
                EXPECT_TRUE(sameBits(v, dataOf(values)));
                EXPECT_TRUE(sameBits(f, dataOf(factors)));
                // A fresh target comes from an empty argument, which has no data to compare. Where
                // the target was copied, the argument must still hold w0, although weights may
                // already have gone into the copy.
                if (!fresh) {
                    EXPECT_TRUE(sameBits(w0, dataOf(target))) << simdPathName(path) << " rule " << rule;
                }
            }
        }
        // The message says what happened.
        EXPECT_TRUE(stoppedWithMessage(
            mexFunction, 1, {values, factors, noTarget, arrays.scalar(3)}, 1,
            "stopped by Ctrl-C before the 3000x3000 weights were complete; no result, and no input changed"));
    }
    // The environment variable and the stop answers outlive this test, so both are put back for
    // the tests that follow.
    setEnvironment("MAPMEX_SIMD", nullptr);
    resetStopAnswers(0);
}

TEST(PairLinksGateway, TheValueFormNotStoppedAndTheStatementFormGiveTheKernelBits)
{
    // A host that never says stop leaves the value form's bits; the
    // statement form writes in place and so is never stopped, even when
    // every question would say stop: it is not asked, and completes.
    const int n = kStopNodes;
    const std::vector<double> v = randomValues(n, 70, 0.5, 4.0);
    const std::vector<double> f = randomValues(static_cast<std::size_t>(n) * n, 71, -3.0, 3.0);
    const std::vector<double> w0 = randomValues(static_cast<std::size_t>(n) * n, 72, -1.0, 1.0);
    for (int rule : {2, 3}) {
        std::vector<double> expected = w0;
        // The target is exactly n-by-n, so the weights replace the whole of w0 in expected, and
        // one plain result serves for the value form and the statement form alike.
        fillPairLinksOnPath(kPlainPath, v.data(), n, f.data(), expected.data(), rule);
        Arrays arrays;
        const mxArray* values = arrays.dbl(n, 1, v);
        const mxArray* factors = arrays.dbl(n, n, f);
        resetStopAnswers(0);
        // The gateway takes no argument for the question, so it reaches stopAnswer through this
        // hook. The hook stays in place for the statement call as well; without it, a count of 0
        // there would prove nothing.
        standaloneSetInterruptHook(stopAnswer);
        {
            Call value(mexFunction, 1, {values, factors, arrays.dbl(n, n, w0), arrays.scalar(rule)});
            ASSERT_FALSE(value.result.refused) << value.result.message;
            EXPECT_TRUE(sameBits(expected, dataOf(value.output(0)))) << "rule " << rule;
            EXPECT_GE(stopAnswers().asked, 1) << "rule " << rule;
        }
        // From here the first question would stop a fill, and the count starts again after those
        // of the value form. A statement writes into the caller's own array, where a stop would
        // leave old elements and new weights mixed.
        resetStopAnswers(1);
        mxArray* inPlace = arrays.mutableDbl(n, n, w0);
        GatewayResult statement = standaloneCall(mexFunction, 0, {values, factors, inPlace, arrays.scalar(rule)});
        // Taken out before the ASSERT below, which returns from the test on failure and would
        // otherwise leave the hook installed for later tests.
        standaloneSetInterruptHook(nullptr);
        ASSERT_FALSE(statement.refused) << statement.message;
        EXPECT_EQ(0, stopAnswers().asked) << "rule " << rule;
        EXPECT_TRUE(sameBits(expected, dataOf(inPlace))) << "rule " << rule;
    }
    resetStopAnswers(0);
}
