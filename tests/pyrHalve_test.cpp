/*
 * Checks the halving of column-major images by a six-sample weighted window, from single lines up
 * to whole gateway calls. ruleFor holds the weights, referenceLine applies them to one line, and
 * referencePyramid chains rows and then columns; other expectations are worked by hand or come
 * from the plain path. Line tests send one line through both passes by way of filterLine, gateway
 * tests call mexFunction, and path tests hold the vector paths and the one-sweep kernel against
 * the plain passes. Most comparisons are on bits, so a changed order of additions or place of
 * rounding fails. Tests that set MAPMEX_SIMD or the stop answers share that state with later tests
 * and put it back as their last step.
 */
#include "simd.h"
#include "test_support.h"
#include "pyrHalve_kernels.h"

#include <array>

using namespace mapmex;

namespace {

// ---- Reference line rule, written from the rule table ---------------------------
// An output is a list of weighted terms added left to right in double; a term
// is either one sample or a pair of samples first added in single precision.
struct Term {
    int first;
    int second;  // -1 for a single sample
    double weight;
};

struct OutputRule {
    // The order is part of the rule: referenceLine adds the terms as listed and rounds after each
    // addition, so swapping two of them can change the last bit of an output although the weights
    // stay the same.
    std::vector<Term> terms;
    // Equals the sum of the weights, with a pair's weight counted twice, so that a constant line
    // keeps its value: 10 + 10 + 5 + 1 = 26 for the first output.
    double divisor;
};

// Takes k from 0 to n / 2 - 1 and tests the cases in order. Lengths 2 and 3 must come first,
// because the rule for k == 0 reads x[3], which they do not have. At n = 4 and n = 5 the two
// outputs are the first and the last, so the interior rule is used only from n = 6 on.
OutputRule ruleFor(int n, int k)
{
    const int h = n / 2;
    if (n == 2) {
        return {{{0, 1, 1.0}}, 2.0};
    }
    if (n == 3) {
        return {{{0, -1, 1.0}, {1, -1, 2.0}, {2, -1, 1.0}}, 4.0};
    }
    // The full window would start at x[-2]. The samples that exist keep their interior weights,
    // and the divisor drops by the 1 and the 5 that fall off the front: 32 - 6 = 26.
    if (k == 0) {
        return {{{0, 1, 10.0}, {2, -1, 5.0}, {3, -1, 1.0}}, 26.0};
    }
    // On an odd length only the last position of the window is missing, so just a weight of 1 is
    // lost and the divisor is 31. For n = 11 and k = 4 the window would be x[6 .. 11], and x[11]
    // does not exist.
    if (k == h - 1 && n % 2 == 1) {
        return {{{n - 4, n - 1, 5.0}, {n - 3, n - 2, 10.0}, {n - 5, -1, 1.0}}, 31.0};
    }
    // On an even length the window runs two samples past the end, which costs the weights 5 and 1,
    // as at the front. For n = 12 and k = 5 it keeps x[8 .. 11] with weights 1, 5, 10 and 10.
    if (k == h - 1) {
        return {{{n - 4, -1, 1.0}, {n - 3, -1, 5.0}, {n - 2, n - 1, 10.0}}, 26.0};
    }
    // Here k lies in 1 .. h - 2, so the indices run from at least 0 to at most 2h - 1 and stay
    // inside the line. For k = 1 the samples x[0 .. 5] get the weights 1, 5, 10, 10, 5, 1. The
    // 5-pair is added first, then the 10-pair, then the 1-pair.
    return {{{2 * k - 1, 2 * k + 2, 5.0}, {2 * k, 2 * k + 1, 10.0}, {2 * k - 2, 2 * k + 3, 1.0}}, 32.0};
}

// Slow but direct: it looks up the rule anew for each output and follows it term by term. A line
// of fewer than two samples gives an empty result.
std::vector<float> referenceLine(const std::vector<float>& x)
{
    const int n = static_cast<int>(x.size());
    std::vector<float> y(n / 2);
    for (int k = 0; k < n / 2; ++k) {
        const OutputRule rule = ruleFor(n, k);
        double sum = 0.0;
        for (std::size_t t = 0; t < rule.terms.size(); ++t) {
            const Term& term = rule.terms[t];
            // A pair is added in float before it is widened, so it can round or overflow here even
            // though the weighted sum is kept in double.
            const float sample = term.second < 0 ? x[term.first] : x[term.first] + x[term.second];
            const double weighted = term.weight * static_cast<double>(sample);
            // The first term starts the sum instead of being added to 0.0, because 0.0 + -0.0 is
            // +0.0 and the sign of a negative zero would be lost.
            sum = t == 0 ? weighted : sum + weighted;
        }
        // The only narrowing of the sum: it is divided in double first and then rounded once to
        // single.
        y[k] = static_cast<float>(sum / rule.divisor);
    }
    return y;
}

// Runs one line through both passes (as a row and as a column) and checks
// that they agree with each other; returns the result.
std::vector<float> filterLine(const std::vector<float>& x)
{
    const int n = static_cast<int>(x.size());
    std::vector<float> byRows(n / 2);
    std::vector<float> byColumns(n / 2);
    // The arguments after the buffers are width, then height. A row is n wide and 1 high, a column
    // 1 wide and n high, and in both shapes the samples lie next to each other, so the same buffer
    // serves as either.
    lowPass6xDecX(x.data(), byRows.data(), n, 1);
    lowPass6yDecY(x.data(), byColumns.data(), 1, n);
    // An EXPECT and not an ASSERT, since a fatal assertion cannot be used in a function that
    // returns a value. The row result goes back even when the two differ, and the caller then
    // compares it as well.
    EXPECT_TRUE(sameBits(byRows, byColumns)) << "x and y pass differ for n = " << n;
    return byRows;
}

// Each value is rounded to the nearest float by the element conversion of the range constructor,
// so the tests start from samples that really are single precision.
std::vector<float> toFloats(const std::vector<double>& values)
{
    return std::vector<float>(values.begin(), values.end());
}

}  // namespace

// ---- Line rule ---------------------------------------------------------------

TEST(LineRule, EveryLengthMatchesTheRuleTable)
{
    // Starts at 2, the shortest line with an output, and takes in both parities, so the two short
    // rules, both last-output rules and the interior rule are all reached.
    for (int n = 2; n <= 48; ++n) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            // Lengths stay below 100, so seed * 100 + n differs for each pair of seed and length
            // and no two cases share their random sequence seed.
            const std::vector<float> x = toFloats(randomValues(n, seed * 100 + n, -1e4, 1e4));
            EXPECT_TRUE(sameBits(referenceLine(x), filterLine(x))) << "n = " << n;
        }
    }
}

TEST(LineRule, BothPassesApplyTheRuleToEveryLineOfAnImage)
{
    // 3 rows by n columns for the x pass; the transpose for the y pass.
    for (int n = 2; n <= 41; ++n) {
        // More than one line is needed to catch a wrong stride: with a single line, stepping by
        // the number of lines and stepping by one are the same.
        const int lines = 3;
        // One buffer is read in two ways: as 3 rows by n columns for the x pass and as n rows by 3
        // columns for the y pass. Both have 3n elements.
        const std::vector<float> image = toFloats(randomValues(static_cast<std::size_t>(lines) * n, 7 + n));
        std::vector<float> xOut(static_cast<std::size_t>(lines) * (n / 2));
        lowPass6xDecX(image.data(), xOut.data(), n, lines);
        std::vector<float> yOut(static_cast<std::size_t>(lines) * (n / 2));
        lowPass6yDecY(image.data(), yOut.data(), lines, n);
        for (int line = 0; line < lines; ++line) {
            std::vector<float> row(n);
            std::vector<float> column(image.begin() + line * n, image.begin() + (line + 1) * n);
            for (int j = 0; j < n; ++j) {
                // In column-major storage, neighbours in a row are a whole column apart, here
                // `lines` elements. A column, as copied above, is one contiguous run.
                row[j] = image[line + j * lines];
            }
            const std::vector<float> rowExpected = referenceLine(row);
            const std::vector<float> columnExpected = referenceLine(column);
            for (int k = 0; k < n / 2; ++k) {
                // The x pass leaves the row count alone, so the output stride is still `lines`;
                // the y pass halves the column length, so its columns start n / 2 apart.
                EXPECT_EQ(bitsOf(rowExpected[k]), bitsOf(xOut[line + k * lines])) << "n " << n << " row " << line;
                EXPECT_EQ(bitsOf(columnExpected[k]), bitsOf(yOut[k + line * (n / 2)]))
                    << "n " << n << " column " << line;
            }
        }
    }
}

TEST(LineRule, WorkedExamplesOnRamps)
{
    // On the ramp x[i] = i the expected values can be followed by hand. The first output is (10 *
    // (0 + 1) + 5 * 2 + 3) / 26 = 23 / 26. Interior output 1 is (5 * 5 + 10 * 5 + 5) / 32 = 2.5,
    // the centre of its window, and each further one is 2 higher. The last of eleven is (5 * (7 +
    // 10) + 10 * (8 + 9) + 6) / 31 = 261 / 31; the last of twelve is (8 + 5 * 9 + 10 * (10 + 11))
    // / 26 = 263 / 26.
    std::vector<float> eleven(11);
    std::vector<float> twelve(12);
    for (int i = 0; i < 12; ++i) {
        twelve[i] = static_cast<float>(i);
        if (i < 11) {
            eleven[i] = static_cast<float>(i);
        }
    }
    const std::vector<float> elevenExpected = {static_cast<float>(23.0 / 26.0), 2.5f, 4.5f, 6.5f,
                                               static_cast<float>(261.0 / 31.0)};
    const std::vector<float> twelveExpected = {static_cast<float>(23.0 / 26.0), 2.5f, 4.5f, 6.5f, 8.5f,
                                               static_cast<float>(263.0 / 26.0)};
    EXPECT_TRUE(sameBits(elevenExpected, filterLine(eleven)));
    EXPECT_TRUE(sameBits(twelveExpected, filterLine(twelve)));
}

TEST(LineRule, ShortLinesFollowTheirOwnRules)
{
    // These values and their sums are exact in binary, so the expressions below can be written
    // freely without matching the kernel's rounding; only the final division rounds.
    const float a = 1.25f, b = -3.5f, c = 7.0f, d = 0.125f, e = 11.0f;
    EXPECT_TRUE(sameBits(std::vector<float>{(a + b) / 2}, filterLine({a, b})));
    EXPECT_TRUE(sameBits(std::vector<float>{0.3125f}, filterLine({a, b, c})));  // (1.25 - 7 + 7) / 4
    // Comes to (-22.5 + 35 + 0.125) / 26 = 12.625 / 26. The same value is expected for the line of
    // five, because output 0 does not reach past the fourth sample.
    const float four0 = static_cast<float>((10.0 * (a + b) + 5.0 * c + d) / 26.0);
    const float four1 = static_cast<float>((a + 5.0 * b + 10.0 * (c + d)) / 26.0);
    EXPECT_TRUE(sameBits(std::vector<float>{four0, four1}, filterLine({a, b, c, d})));
    // Comes to (5 * 7.5 + 10 * 7.125 + 1.25) / 31 = 110 / 31, the odd-length rule for the last
    // output.
    const float five1 = static_cast<float>((5.0 * (b + e) + 10.0 * (c + d) + a) / 31.0);
    EXPECT_TRUE(sameBits(std::vector<float>{four0, five1}, filterLine({a, b, c, d, e})));
}

TEST(LineRule, PairSumsRoundInSinglePrecision)
{
    const float big = 16777216.0f;  // 2^24: 2^24 + 1 is not a float
    // In output 0, big and 1 form a pair and their float sum falls back to 2^24. In output 1 the
    // same two samples are separate terms, so the double sum keeps 2^24 + 5. One line thus shows
    // both kinds of term.
    const std::vector<float> y = filterLine({big, 1.0f, 0.0f, 0.0f});
    EXPECT_EQ(bitsOf(static_cast<float>(10.0 * 16777216.0 / 26.0)), bitsOf(y[0]));
    EXPECT_EQ(bitsOf(static_cast<float>((16777216.0 + 5.0) / 26.0)), bitsOf(y[1]));
    // A pair formed in double would land one single-precision step higher.
    EXPECT_EQ(static_cast<float>(10.0 * 16777217.0 / 26.0) - y[0], 0.5f);
}

TEST(LineRule, ConstantLinesGiveTheConstantAndOverflowPastHalfTheRange)
{
    // Each rule's weights add up to its divisor, so the constant must come back with identical
    // bits. Doubling a float and multiplying by these small weights is exact in double, which
    // leaves the division nothing to round.
    const double constants[] = {0.1, -7.3, 1e30, 3.0};
    for (int n = 2; n <= 40; ++n) {
        for (double c : constants) {
            const std::vector<float> y = filterLine(std::vector<float>(n, static_cast<float>(c)));
            EXPECT_TRUE(sameBits(std::vector<float>(n / 2, static_cast<float>(c)), y)) << "n " << n << " c " << c;
        }
        // A pair of these adds up to 6e38, above the largest float of about 3.4e38, so it becomes
        // infinite before any weight is applied. Length 3 is the one rule made of single samples
        // alone; its sum is formed in double and comes back as 3e38.
        const float huge = 3e38f;
        const std::vector<float> y = filterLine(std::vector<float>(n, huge));
        const float expected = n == 3 ? huge : std::numeric_limits<float>::infinity();
        EXPECT_TRUE(sameBits(std::vector<float>(n / 2, expected), y)) << "n " << n;
    }
}

TEST(LineRule, ANonFiniteSampleReachesExactlyTheOutputsThatWeightIt)
{
    // The other samples lie between 1 and 2 and all weights are positive, so an infinity never
    // meets one of the opposite sign and cannot turn into NaN. That is what lets the test ask for
    // NaN out exactly when NaN went in.
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (int n = 2; n <= 30; ++n) {
        for (int p = 0; p < n; ++p) {
            for (float special : specials) {
                std::vector<float> x = toFloats(randomValues(n, 3 + n * 31 + p, 1.0, 2.0));
                x[p] = special;
                const std::vector<float> y = filterLine(x);
                for (int k = 0; k < n / 2; ++k) {
                    // n >= 4: output k weights x[2k-2 .. 2k+3]; shorter lines weight all.
                    const bool weighted = n < 4 || (p >= 2 * k - 2 && p <= 2 * k + 3);
                    // Equality in both directions: a weighted output must be spoiled, and an
                    // unweighted one must stay finite, which rules out multiplying an unused
                    // sample by zero. In a line of 12, a special at p = 4 reaches outputs 1, 2 and
                    // 3 and no others.
                    EXPECT_EQ(weighted, !std::isfinite(y[k])) << "n " << n << " p " << p << " k " << k;
                    if (weighted) {
                        EXPECT_EQ(std::isnan(special), std::isnan(y[k]));
                    }
                }
            }
        }
    }
}

TEST(LineRule, EmptyImagesAndCountsWriteNothing)
{
    // 42 is a marker that none of the sources could produce, so an unchanged value means that
    // nothing was stored.
    std::array<float, 4> untouched;
    untouched.fill(42.0f);
    const float src[4] = {1, 2, 3, 4};
    // Each pass is given a zero for the number of lines, not for their length: height 0 for the x
    // pass and width 0 for the y pass.
    lowPass6xDecX(src, untouched.data(), 4, 0);
    lowPass6yDecY(src, untouched.data(), 0, 4);
    std::array<double, 2> doubles = {42.0, 42.0};
    const double dsrc[2] = {1, 2};
    double2float(dsrc, untouched.data(), 0);
    // A negative count has to behave like zero. Turned into an unsigned size it would become a
    // huge one.
    double2float(dsrc, untouched.data(), -3);
    float2double(src, doubles.data(), 0);
    float2double(src, doubles.data(), -1);
    for (float v : untouched) {
        EXPECT_EQ(42.0f, v);
    }
    EXPECT_EQ(42.0, doubles[0]);
}

TEST(Conversions, RoundToNearestEvenAndWidenExactly)
{
    // The first two inputs lie exactly halfway between neighbouring floats, which are 2^-23 apart
    // here: 1 + 2^-24 goes down to 1, and 1 + 3 * 2^-24 goes up to 1 + 2^-22. 1e39 is above the
    // float range, and 2^-150 is half the smallest subnormal float, so that tie goes to zero.
    const double in[] = {1.0 + std::ldexp(1.0, -24), 1.0 + 3 * std::ldexp(1.0, -24), 1e39, -0.0,
                         nanWithPayload(), std::ldexp(1.0, -150)};
    float out[6];
    double2float(in, out, 6);
    EXPECT_EQ(1.0f, out[0]);                             // tie goes to even
    EXPECT_EQ(1.0f + std::ldexp(1.0f, -22), out[1]);     // tie goes to even, upward
    EXPECT_EQ(std::numeric_limits<float>::infinity(), out[2]);
    // Compared as bits because -0.0f == 0.0f is true, and a lost sign would pass an ordinary
    // comparison.
    EXPECT_EQ(bitsOf(-0.0f), bitsOf(out[3]));
    EXPECT_TRUE(std::isnan(out[4]));
    EXPECT_EQ(0.0f, out[5]);
    double back[6];
    float2double(out, back, 6);
    for (int i = 0; i < 6; ++i) {
        // Each float is exactly representable as a double, so widening has a single right answer.
        // The bits are compared so that the NaN, which is unequal to itself, can be checked too.
        EXPECT_EQ(bitsOf(static_cast<double>(out[i])), bitsOf(back[i]));
    }
}

// ---- Gateway -------------------------------------------------------------------

namespace {

// The pyramid step from the reference: single precision, rows, then columns.
std::vector<double> referencePyramid(const std::vector<double>& a, int M, int N)
{
    const int hM = M / 2, hN = N / 2;
    // Holds the row results in float, M rows by N / 2 columns. Rounding to single between the two
    // passes is part of the expected result; keeping doubles here would change last bits.
    std::vector<float> mid(static_cast<std::size_t>(M) * hN);
    for (int r = 0; r < M; ++r) {
        std::vector<float> row(N);
        for (int j = 0; j < N; ++j) {
            // Narrowing happens before any filtering, so a double beyond the float range enters
            // the filter as infinity.
            row[j] = static_cast<float>(a[r + static_cast<std::size_t>(j) * M]);
        }
        const std::vector<float> y = referenceLine(row);
        for (int k = 0; k < hN; ++k) {
            mid[r + static_cast<std::size_t>(k) * M] = y[k];
        }
    }
    std::vector<double> out(static_cast<std::size_t>(hM) * hN);
    for (int c = 0; c < hN; ++c) {
        // After the row pass each column of mid is still M long and contiguous, so it can be cut
        // out as one range.
        const std::vector<float> column(mid.begin() + static_cast<std::ptrdiff_t>(c) * M,
                                        mid.begin() + static_cast<std::ptrdiff_t>(c + 1) * M);
        const std::vector<float> y = referenceLine(column);
        for (int k = 0; k < hM; ++k) {
            // The result is widened from float, so each output double holds a value that single
            // precision can represent.
            out[k + static_cast<std::size_t>(c) * hM] = y[k];
        }
    }
    return out;
}

}  // namespace

TEST(PyrHalveGateway, SmallImagesPassThroughBitForBit)
{
    // Each shape has at least one side of 10 or less, and that is enough for the copy even when
    // the other side is 1000. The empty shapes must keep their own sizes, such as 0 by 20, and not
    // collapse to 0 by 0.
    const std::pair<int, int> shapes[] = {{10, 1000}, {1000, 10}, {1, 1}, {0, 0}, {0, 20}, {20, 0}, {10, 10}};
    for (const auto& shape : shapes) {
        const std::size_t count = static_cast<std::size_t>(shape.first) * shape.second;
        std::vector<double> values = randomValues(count, 11, -1e300, 1e300);
        // The three special values need three elements to go to; the 1 by 1 and the empty shapes
        // go without them.
        if (count >= 3) {
            values[0] = nanWithPayload(0xBEEF);
            values[1] = -0.0;
            values[2] = 1e300;  // beyond single precision, kept as it is
        }
        Arrays arrays;
        const mxArray* image = arrays.dbl(shape.first, shape.second, values);
        // Reset after the input exists and just before the call, so that the ledger lists what the
        // call itself takes.
        standaloneResetLedger();
        Call call(mexFunction, 1, {image});
        ASSERT_FALSE(call.result.refused) << call.result.message;
        EXPECT_TRUE(standaloneLedger().empty()) << "the copy case takes no scratch";
        EXPECT_EQ(static_cast<std::size_t>(shape.first), mxGetM(call.output(0)));
        EXPECT_EQ(static_cast<std::size_t>(shape.second), mxGetN(call.output(0)));
        EXPECT_TRUE(sameBits(values, dataOf(call.output(0)))) << shape.first << "x" << shape.second;
    }
}

TEST(PyrHalveGateway, FilteredImagesHaveHalfTheSizeAndFollowTheRule)
{
    // 11 is the smallest side that is filtered. The shapes mix odd and even sides in both
    // directions, so each kind of last output occurs in rows and in columns.
    const std::pair<int, int> shapes[] = {{11, 11}, {11, 12}, {13, 11}, {12, 12}, {37, 64}, {64, 37}};
    for (const auto& shape : shapes) {
        const int M = shape.first, N = shape.second;
        const std::vector<double> values = randomValues(static_cast<std::size_t>(M) * N, M * 1000 + N);
        Arrays arrays;
        Call call(mexFunction, 1, {arrays.dbl(M, N, values)});
        ASSERT_FALSE(call.result.refused) << call.result.message;
        // Fatal assertions on the size, because the comparison below only makes sense once the
        // result has M / 2 by N / 2 elements. Odd sides round down: 37 by 64 gives 18 by 32.
        ASSERT_EQ(static_cast<std::size_t>(M / 2), mxGetM(call.output(0)));
        ASSERT_EQ(static_cast<std::size_t>(N / 2), mxGetN(call.output(0)));
        EXPECT_TRUE(sameBits(referencePyramid(values, M, N), dataOf(call.output(0)))) << M << "x" << N;
    }
}

TEST(PyrHalveGateway, ImpulseGivesTheSeparableWeights)
{
    std::vector<double> impulse(144, 0.0);
    impulse[4 + 4 * 12] = 1.0;
    Arrays arrays;
    Call call(mexFunction, 1, {arrays.dbl(12, 12, impulse)});
    // Sample 4 sits at a different place in each window: 2k + 2 for k = 1 (weight 5), 2k for k = 2
    // (weight 10) and 2k - 2 for k = 3 (weight 1). Windows 0, 4 and 5 do not hold it.
    const double w[6] = {0.0, 5.0 / 32, 10.0 / 32, 1.0 / 32, 0.0, 0.0};
    std::vector<double> expected(36);
    for (int l = 0; l < 6; ++l) {
        for (int k = 0; k < 6; ++k) {
            // The two passes multiply, so the response is the product of a row weight and a column
            // weight. These are small integers over powers of two and exact in single, hence the
            // comparison on bits.
            expected[k + 6 * l] = w[k] * w[l];
        }
    }
    EXPECT_EQ(100.0 / 1024, expected[2 + 6 * 2]);
    EXPECT_TRUE(sameBits(expected, dataOf(call.output(0))));
}

TEST(PyrHalveGateway, ConstantImagesStayConstantInSinglePrecision)
{
    for (double c : {0.1, -2.75, 1e20}) {
        Arrays arrays;
        Call call(mexFunction, 1, {arrays.dbl(15, 22, std::vector<double>(15 * 22, c))});
        // The expected value is the constant after one trip through float: 0.1 comes back as the
        // nearest float widened, not as the double 0.1. The size is 15 / 2 = 7 by 22 / 2 = 11.
        const std::vector<double> expected(7 * 11, static_cast<double>(static_cast<float>(c)));
        EXPECT_TRUE(sameBits(expected, dataOf(call.output(0))));
    }
}

TEST(PyrHalveGateway, ANaNSpoilsAtMostAThreeByThreeBlock)
{
    std::vector<double> values = randomValues(20 * 20, 5);
    values[9 + 9 * 20] = std::numeric_limits<double>::quiet_NaN();
    Arrays arrays;
    Call call(mexFunction, 1, {arrays.dbl(20, 20, values)});
    const std::vector<double> out = dataOf(call.output(0));
    int nans = 0;
    for (int l = 0; l < 10; ++l) {
        for (int k = 0; k < 10; ++k) {
            // Windows run over 2k - 2 .. 2k + 3, so sample 9 is in those of k = 3 (4 .. 9), k = 4
            // (6 .. 11) and k = 5 (8 .. 13). The x pass spreads the NaN over three columns, the y
            // pass over three rows.
            const bool inBlock = k >= 3 && k <= 5 && l >= 3 && l <= 5;  // outputs whose window holds sample 9
            EXPECT_EQ(inBlock, std::isnan(out[k + 10 * l])) << k << "," << l;
            nans += std::isnan(out[k + 10 * l]) ? 1 : 0;
        }
    }
    EXPECT_EQ(9, nans);
}

TEST(PyrHalveGateway, ScratchBlocksAreTakenAndReleasedInOrder)
{
    const int M = 13, N = 24;
    Arrays arrays;
    const mxArray* image = arrays.dbl(M, N, randomValues(M * N, 3));
    standaloneResetLedger();
    Call call(mexFunction, 1, {image});
    const std::vector<LedgerEntry>& ledger = standaloneLedger();
    // Three blocks taken and three released. This must be fatal, as the loop below indexes entries
    // 0 to 5.
    ASSERT_EQ(6u, ledger.size());
    // For 13 by 24 these are 1248, 624 and 288 bytes: the narrowed image, the row-filtered image
    // and the halved image, each at four bytes per element.
    const std::size_t bytes[3] = {std::size_t(M) * N * 4, std::size_t(M) * (N / 2) * 4,
                                  std::size_t(M / 2) * (N / 2) * 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(ledger[i].isFree);
        EXPECT_EQ(bytes[i], ledger[i].bytes) << "block " << i;
        EXPECT_TRUE(ledger[3 + i].isFree);
        // The blocks are released in the order in which they were taken, first one first, and not
        // in reverse.
        EXPECT_EQ(ledger[i].block, ledger[3 + i].block) << "freed out of order";
    }
    EXPECT_EQ(0u, call.result.blocksLeft);
    EXPECT_TRUE(call.result.guardsIntact);
    EXPECT_FALSE(call.result.slotOverrun);
}

TEST(PyrHalveGateway, ExtraInputsAndOutputCountsDoNotMatter)
{
    Arrays arrays;
    const std::vector<double> values = randomValues(11 * 11, 9);
    const mxArray* image = arrays.dbl(11, 11, values);
    Call plain(mexFunction, 1, {image});
    // With no output asked for, the call still has to fill output 0, and the further inputs, a
    // scalar and an empty array, must not change the result.
    for (int nlhs : {0, 1}) {
        Call call(mexFunction, nlhs, {image, arrays.scalar(3.0), arrays.dbl(0, 0)});
        ASSERT_FALSE(call.result.refused);
        EXPECT_TRUE(sameBits(dataOf(plain.output(0)), dataOf(call.output(0))));
    }
    EXPECT_TRUE(sameBits(values, dataOf(image)));  // the input is only read
}

TEST(PyrHalveGateway, RefusesCallsOutsideTheContract)
{
    Arrays arrays;
    // Each case names the error that must win. 65536 by 32768 is 2^31 elements, one more than an
    // int can hold. In the 0 x 2^31 case there are no elements at all, yet one side alone is past
    // that range. The paged cases include small and empty ones, so the check on dimensions has to
    // come before the copy case. When pages also reach 2^31 elements, tooLarge is reported ahead
    // of notMatrix.
    const std::vector<Refusal> cases = {
        {"no input", {}, "notEnoughInputs"},
        {"single", {arrays.keep(standaloneCreateArray(12, 12, mxSINGLE_CLASS))}, "notRealDouble"},
        {"int32", {arrays.keep(standaloneCreateArray(12, 12, mxINT32_CLASS))}, "notRealDouble"},
        {"logical", {arrays.keep(standaloneCreateArray(3, 3, mxLOGICAL_CLASS))}, "notRealDouble"},
        {"char", {arrays.keep(standaloneCreateArray(1, 5, mxCHAR_CLASS))}, "notRealDouble"},
        {"cell", {arrays.keep(standaloneCreateArray(1, 1, mxCELL_CLASS))}, "notRealDouble"},
        {"complex", {arrays.keep(standaloneCreateArray(12, 12, mxDOUBLE_CLASS, mxCOMPLEX))}, "notRealDouble"},
        {"sparse", {arrays.keep(standaloneCreateArray(12, 12, mxDOUBLE_CLASS, mxREAL, true, 3))}, "notRealDouble"},
        {"2^31 elements",
         {arrays.keep(standaloneCreateArray(65536, 32768, mxDOUBLE_CLASS, mxREAL, false, 0, false))},
         "tooLarge"},
        {"0 x 2^31", {arrays.keep(standaloneCreateArray(0, 2147483648u, mxDOUBLE_CLASS))}, "tooLarge"},
        {"12x12x3", {arrays.keep(standaloneCreateDoubleDims({12, 12, 3}))}, "notMatrix"},
        {"4x5x2, small pages", {arrays.keep(standaloneCreateDoubleDims({4, 5, 2}))}, "notMatrix"},
        {"12x1x3", {arrays.keep(standaloneCreateDoubleDims({12, 1, 3}))}, "notMatrix"},
        {"0x5x3, empty pages", {arrays.keep(standaloneCreateDoubleDims({0, 5, 3}))}, "notMatrix"},
        {"12x12x1x2", {arrays.keep(standaloneCreateDoubleDims({12, 12, 1, 2}))}, "notMatrix"},
        {"2^31 elements in pages",
         {arrays.keep(standaloneCreateDoubleDims({65536, 16384, 2}, {}, false))},
         "tooLarge"},
    };
    expectRefused(mexFunction, "pyrHalve", cases, {0, 1});
    // The output count comes first: nothing is read for a call asking for two.
    const std::vector<Refusal> twoOutputs = {
        {"two outputs", {arrays.dbl(12, 12)}, "outputNotSupported"},
        {"two outputs, no input", {}, "outputNotSupported"},
        {"two outputs, 12x12x3", {arrays.keep(standaloneCreateDoubleDims({12, 12, 3}))}, "outputNotSupported"},
    };
    expectRefused(mexFunction, "pyrHalve", twoOutputs, {2, 3});
}

TEST(PyrHalveGateway, RefusalsShowTheShapeAndTheLoopOverPages)
{
    Arrays arrays;
    // Whole messages are compared, so any change of wording has to be made here too. The suggested
    // loops are nested with p, the third dimension, innermost, and a dimension of size 1 between
    // larger ones still gets its loop, as q does for 20x30x2x1x3.
    const struct {
        int nlhs;
        std::vector<const mxArray*> inputs;
        const char* message;
    } cases[] = {
        {1,
         {arrays.keep(standaloneCreateDoubleDims({286, 489, 3}, {}, false))},
         "input 1 (image) is 286x489x3; pass one page at a time: for p = 1:size(A, 3), B(:, :, p) = "
         "pyrHalve(A(:, :, p)); end"},
        {0,
         {arrays.keep(standaloneCreateDoubleDims({20, 30, 4, 5}, {}, false))},
         "input 1 (image) is 20x30x4x5; pass one page at a time: for q = 1:size(A, 4), for p = 1:size(A, 3), "
         "B(:, :, p, q) = pyrHalve(A(:, :, p, q)); end, end"},
        {1,
         {arrays.keep(standaloneCreateDoubleDims({20, 30, 2, 1, 3}, {}, false))},
         "input 1 (image) is 20x30x2x1x3; pass one page at a time: for r = 1:size(A, 5), for q = 1:size(A, 4), "
         "for p = 1:size(A, 3), B(:, :, p, q, r) = pyrHalve(A(:, :, p, q, r)); end, end, end"},
        {2, {arrays.dbl(12, 12)}, "returns at most 1 output (B); 2 were asked for"},
        {1,
         {arrays.keep(standaloneCreateArray(12, 12, mxINT16_CLASS))},
         "input 1 (image) must be a real full double array; got an int16 array; convert it with double(A), or "
         "im2double(A) for values in [0, 1]"},
        {1,
         {arrays.keep(standaloneCreateArray(12, 12, mxDOUBLE_CLASS, mxCOMPLEX))},
         "input 1 (image) must be a real full double array; got a complex double array; pass real(A), or abs(A) for "
         "magnitudes"},
    };
    for (const auto& c : cases) {
        GatewayResult result = standaloneCall(mexFunction, c.nlhs, c.inputs);
        ASSERT_TRUE(result.refused);
        EXPECT_EQ(c.message, result.message);
    }
}

TEST(PyrHalveGateway, TrailingSingletonPagesAreAMatrix)
{
    // 13x12x1 is 13x12: the host drops trailing singletons, and so does the read.
    Arrays arrays;
    // The same values go in under both shapes, so the results must agree bit for bit. Both sides
    // are above 10, which takes the call through the filter and not the copy.
    const std::vector<double> values = randomValues(13 * 12, 14);
    Call flat(mexFunction, 1, {arrays.dbl(13, 12, values)});
    Call paged(mexFunction, 1, {arrays.keep(standaloneCreateDoubleDims({13, 12, 1}, values))});
    ASSERT_FALSE(paged.result.refused) << paged.result.message;
    EXPECT_TRUE(sameBits(dataOf(flat.output(0)), dataOf(paged.output(0))));
}

TEST(PyrHalveGateway, WorkingBlocksBeyondTheAddressSpaceAreRefused)
{
    // 40000x40000: 1.6e9 elements, which a 32-bit index reaches, but 6.4 GB
    // of single-precision working memory. A 32-bit size_t would wrap the
    // byte counts, so a 32-bit host refuses the call before anything
    // exists; a 64-bit one goes on and meets the host's own memory limit
    // when the 20000x20000 result is created.
    Arrays arrays;
    const mxArray* image = arrays.keep(standaloneCreateArray(40000, 40000, mxDOUBLE_CLASS, mxREAL, false, 0, false));
    // The width of size_t is known when the test is compiled, so one expectation is chosen and
    // used for both images.
    const std::string expected = sizeof(std::size_t) < 8 ? "mapmex:pyrHalve:tooLarge" : kHostOutOfMemory;
    EXPECT_TRUE(refusedWith(mexFunction, 1, {image}, expected));
    // Below 11 columns the image is copied: 2^31 - 1 doubles are 16 GiB.
    const mxArray* narrow =
        arrays.keep(standaloneCreateArray(214748364, 10, mxDOUBLE_CLASS, mxREAL, false, 0, false));
    // 214748364 by 10 is 2147483640 elements, which still fits an int, so the element limit lets
    // it through and the byte size decides. Ten columns means the copy case, where the result is
    // as large as the input.
    EXPECT_TRUE(refusedWith(mexFunction, 1, {narrow}, expected));
}

// ---- Fast paths ----------------------------------------------------------------

namespace {

// Random floats with the awkward values sprinkled in: NaN, infinities, -0,
// values whose pair sums overflow, and subnormals.
std::vector<float> awkwardFloats(std::size_t count, uint32_t seed)
{
    std::vector<float> values = toFloats(randomValues(count, seed, -1e6, 1e6));
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), -0.0f, 3e38f, -3e38f, 1e-40f, 16777216.0f};
    std::mt19937 generator(seed);
    // About one value in seven is replaced, fewer when a position is drawn twice. With count below
    // 7 the loop does not run, which also keeps the remainder by count away from a count of zero.
    for (std::size_t i = 0; i < count / 7; ++i) {
        values[generator() % count] = specials[generator() % 8];
    }
    return values;
}

}  // namespace

TEST(PyrHalvePaths, FilterPassesMatchThePlainPathBitForBit)
{
    // Sizes around and below the vector widths, both parities; an offset of
    // one element makes every load misaligned.
    const int sides[] = {2, 3, 4, 5, 6, 7, 8, 11, 15, 16, 17, 31, 32, 33, 34, 35, 47, 64, 67};
    for (SimdPath path : runnableFastPaths()) {
        for (int width : sides) {
            for (int height : sides) {
                for (int offset : {0, 1}) {
                    const std::vector<float> buffer = awkwardFloats(static_cast<std::size_t>(width) * height + offset,
                                                                    width * 100 + height);
                    const float* src = buffer.data() + offset;
                    // One element more than the output needs. It is the last one at offset 0 and
                    // the first one at offset 1, and because the whole buffers are compared, a
                    // store just past either end shows as a lost 7.
                    std::vector<float> plain(static_cast<std::size_t>(height) * (width / 2) + 1, 7.0f);
                    std::vector<float> fast(plain);
                    lowPass6xDecXOnPath(kPlainPath, src, plain.data() + offset, width, height);
                    lowPass6xDecXOnPath(path, src, fast.data() + offset, width, height);
                    // IEEE 754 leaves open which NaN comes out of adding two NaNs, and these
                    // inputs can bring several into one window, so asking for identical NaN bits
                    // would go beyond the rule.
                    EXPECT_TRUE(sameBitsAnyNaN(plain, fast)) << simdPathName(path) << " x pass " << width << "x" << height;
                    std::vector<float> plainY(static_cast<std::size_t>(height / 2) * width + 1, 7.0f);
                    std::vector<float> fastY(plainY);
                    lowPass6yDecYOnPath(kPlainPath, src, plainY.data() + offset, width, height);
                    lowPass6yDecYOnPath(path, src, fastY.data() + offset, width, height);
                    EXPECT_TRUE(sameBitsAnyNaN(plainY, fastY)) << simdPathName(path) << " y pass " << width << "x" << height;
                }
            }
        }
    }
}

TEST(PyrHalvePaths, ConversionsMatchThePlainPathBitForBit)
{
    // 301 values, one more than the largest count, so that reading 300 of them from offset 1 stays
    // inside the vector.
    std::vector<double> doubles = randomValues(301, 17, -1e40, 1e40);
    const double specials[] = {nanWithPayload(0x77), -0.0, 1e300, -1e300, 1e-320, 1.0 + std::ldexp(1.0, -24),
                               std::numeric_limits<double>::infinity(), 3.4028235677973366e38};
    for (std::size_t i = 0; i < doubles.size(); i += 5) {
        // A stride of 5 shares no factor with the usual vector widths, so the specials move
        // through all lanes; (i / 5) % 8 takes them in turn. The last one, 3.4028235677973366e38,
        // lies halfway between the largest float and 2^128 and rounds to infinity.
        doubles[i] = specials[(i / 5) % 8];
    }
    for (SimdPath path : runnableFastPaths()) {
        for (int count : {0, 1, 7, 8, 9, 15, 16, 17, 33, 300}) {
            for (int offset : {0, 1}) {
                std::vector<float> plain(count + 1, 5.0f), fast(count + 1, 5.0f);
                // The offset shifts the double side in both directions: the source here, the
                // destination on the way back. The floats stay at the start of their buffers, with
                // the extra element as a marker behind them.
                double2floatOnPath(kPlainPath, doubles.data() + offset, plain.data(), count);
                double2floatOnPath(path, doubles.data() + offset, fast.data(), count);
                EXPECT_TRUE(sameBits(plain, fast)) << simdPathName(path) << " to float, " << count;
                std::vector<double> plainBack(count + 1, 5.0), fastBack(count + 1, 5.0);
                float2doubleOnPath(kPlainPath, plain.data(), plainBack.data() + offset, count);
                float2doubleOnPath(path, plain.data(), fastBack.data() + offset, count);
                EXPECT_TRUE(sameBits(plainBack, fastBack)) << simdPathName(path) << " to double, " << count;
            }
        }
    }
}

// The filtered case as the gateway's steps list it: the separate passes over
// whole blocks, on the plain path.
static std::vector<double> separatePlainPasses(const std::vector<double>& image, int M, int N)
{
    const int hM = M / 2, hN = N / 2;
    std::vector<float> full(static_cast<std::size_t>(M) * N), mid(static_cast<std::size_t>(M) * hN),
        half(static_cast<std::size_t>(hM) * hN);
    std::vector<double> result(half.size());
    // The int products M * N and hM * hN must not overflow; callers keep the images small enough.
    double2floatOnPath(kPlainPath, image.data(), full.data(), M * N);
    // Width comes before height, so the call reads N, M. The y pass then gets hN as its width,
    // because the row pass has already halved the columns, while the height is still M.
    lowPass6xDecXOnPath(kPlainPath, full.data(), mid.data(), N, M);
    lowPass6yDecYOnPath(kPlainPath, mid.data(), half.data(), hN, M);
    float2doubleOnPath(kPlainPath, half.data(), result.data(), hM * hN);
    return result;
}

TEST(PyrHalvePaths, OneSweepGivesTheResultOfTheSeparatePasses)
{
    std::vector<SimdPath> paths = runnableFastPaths();
    // The plain path is added because its one-sweep version is a different order of work from the
    // separate passes, and has to be held against them as well.
    paths.insert(paths.begin(), kPlainPath);
    // Widths below, at and above the ring of converted columns, odd and even.
    const int ring = kSweepRingColumns;
    const std::pair<int, int> shapes[] = {{11, 11}, {4, 4},   {5, ring - 1}, {6, ring},   {7, ring + 1},
                                          {12, 13}, {33, 17}, {64, 64},      {67, 101},   {16, 40},
                                          {9, 2 * ring}, {10, 2 * ring + 1}, {8, ring - 2}};
    for (const auto& shape : shapes) {
        const int M = shape.first, N = shape.second, hM = M / 2, hN = N / 2;
        std::vector<double> image = randomValues(static_cast<std::size_t>(M) * N, M * 31 + N, -1e5, 1e5);
        // Specials go in the first half, the middle and the last column. Size 16, the smallest
        // here, still gives three different positions: 5, 8 and 14.
        image[image.size() / 3] = std::numeric_limits<double>::infinity();
        image[image.size() / 2] = -0.0;
        image[image.size() - 2] = std::numeric_limits<double>::quiet_NaN();
        const std::vector<double> result = separatePlainPasses(image, M, N);
        for (SimdPath path : paths) {
            // Blocks of exactly the gateway's sizes, so that the sanitizer
            // build catches any use beyond them.
            std::vector<float> sweptFull(static_cast<std::size_t>(M) * N), sweptMid(static_cast<std::size_t>(M) * hN),
                sweptHalf(static_cast<std::size_t>(hM) * hN);
            std::vector<double> sweptResult(result.size());
            halveImageOnPath(path, image.data(), sweptFull.data(), sweptMid.data(), sweptHalf.data(),
                             sweptResult.data(), M, N);
            const std::string where = std::string(simdPathName(path)) + " " + std::to_string(M) + "x" +
                                      std::to_string(N);
            EXPECT_TRUE(sameBitsAnyNaN(result, sweptResult)) << where;
        }
    }
}

namespace {

// An image whose result is just over (or, for `over` false, exactly at, the
// largest that is not streamed) the size from which the vector paths stream
// their stores, with `oddRows` / `oddColumns` sides; found from the size
// itself, so the images follow it when it moves.
std::pair<int, int> shapeAtStreamingSize(bool over, bool oddRows, bool oddColumns)
{
    // With 512 rows of doubles a result column takes 4096 bytes, so the threshold is divided into
    // whole columns. One column more or less then moves the result across it with the row count
    // fixed.
    const std::size_t hM = 512;
    const std::size_t columnBytes = hM * sizeof(double);
    const std::size_t hN = kStreamedResultBytes / columnBytes + (over ? 1 : 0);
    // An odd side adds one sample to the source but nothing to the result, since 1025 / 2 is still
    // 512. Parity can therefore vary without moving the result across the threshold.
    return {static_cast<int>(2 * hM) + (oddRows ? 1 : 0), static_cast<int>(2 * hN) + (oddColumns ? 1 : 0)};
}

}  // namespace

TEST(PyrHalvePaths, ResultsOnBothSidesOfTheStreamingSizeHaveTheSameBits)
{
    std::vector<SimdPath> paths = runnableFastPaths();
    paths.insert(paths.begin(), kPlainPath);
    const struct {
        bool over;
        bool oddRows;
        bool oddColumns;
    } sides[] = {{false, false, false}, {false, true, true}, {true, false, false}, {true, true, true}, {true, false, true}};
    for (const auto& side : sides) {
        const std::pair<int, int> shape = shapeAtStreamingSize(side.over, side.oddRows, side.oddColumns);
        const int M = shape.first, N = shape.second, hM = M / 2, hN = N / 2;
        const std::size_t count = static_cast<std::size_t>(hM) * hN;
        // Guards the construction: if the threshold moved so that the shapes no longer fell on
        // their intended sides, the test would stop here instead of passing without testing
        // streaming.
        ASSERT_EQ(side.over, count * sizeof(double) > kStreamedResultBytes) << M << "x" << N;
        std::vector<double> image = randomValues(static_cast<std::size_t>(M) * N, M + N, -1e5, 1e5);
        image[12345] = -std::numeric_limits<double>::infinity();
        image[image.size() - 3] = nanWithPayload(0x55);  // in the last output column
        const std::vector<double> expected = separatePlainPasses(image, M, N);
        std::vector<float> full(static_cast<std::size_t>(M) * N), mid(static_cast<std::size_t>(M) * hN),
            half(count);
        for (SimdPath path : paths) {
            // A result that starts `offset` doubles into its buffer, so that the
            // columns start at every alignment that streamed stores care about;
            // the doubles around it must keep their values.
            for (std::size_t offset : side.over ? std::vector<std::size_t>{0, 1, 3} : std::vector<std::size_t>{1}) {
                // Eight spare doubles are shared between the two ends. At offset 3 there are three
                // before the result and five behind it.
                std::vector<double> buffer(count + 8, 7.5);
                halveImageOnPath(path, image.data(), full.data(), mid.data(), half.data(), buffer.data() + offset, M,
                                 N);
                const std::vector<double> result(buffer.begin() + offset, buffer.begin() + offset + count);
                const std::string where = std::string(simdPathName(path)) + " " + std::to_string(M) + "x" +
                                          std::to_string(N) + " offset " + std::to_string(offset);
                EXPECT_TRUE(sameBitsAnyNaN(expected, result)) << where;
                for (std::size_t i = 0; i < offset; ++i) {
                    EXPECT_EQ(7.5, buffer[i]) << where;
                }
                for (std::size_t i = offset + count; i < buffer.size(); ++i) {
                    EXPECT_EQ(7.5, buffer[i]) << where;
                }
            }
        }
    }
}

namespace {

// Windows x[2k-2 .. 2k+3] of an interior output whose result lies on a tie of
// the final rounding, so that it shows the order in which the three double
// terms are added. One term is 32 times m, a midpoint between two floats
// (5t for an odd t with 5t of 25 bits); the other two are each 0.3125 of a
// double unit of it, so that added one after the other to the large term
// both are lost, and the tie goes to the even neighbour, while added to each
// other first they would tip the sum one unit over, and the result to the
// odd neighbour. Their sign points away from the even one.
struct TieWindow {
    // In window order x[2k-2] to x[2k+3]. Only the first three are set and their partners stay
    // zero, so the float sum of each pair is exact and rounding can only happen in double and at
    // the end.
    float x[6];
    float expected;   // the even neighbour of m: the rule's order
    float regrouped;  // the odd one: the two small terms added first
};

std::vector<TieWindow> interiorTieWindows()
{
    std::vector<TieWindow> windows;
    // For t = 3355445, m is 16777225, halfway between the floats 16777224 and 16777226. Half of
    // the lower one, 8388612, is even, so it wins the tie and the small terms are positive. For t
    // = 4194303, m is 20971515, the upper neighbour wins and the small terms are negative. The
    // windows therefore catch an error in either direction.
    for (double t : {3355445.0, 3500001.0, 4194303.0}) {
        const double m = 5.0 * t;  // in [2^24, 2^25), where floats are 2 apart
        const double lower = m - 1.0, upper = m + 1.0;
        const bool lowerEven = std::fmod(lower / 2.0, 2.0) == 0.0;
        const double sign = lowerEven ? 1.0 : -1.0;
        // Scaling by a power of two moves the exponents and leaves all roundings alike, so the tie
        // is also tried on very small and very large values.
        for (int scale : {-40, 0, 30}) {
            // The large term is 5 * (b + e) = 32m, or 10 * (c + d) = 32m.
            for (bool fiveIsLarge : {true, false}) {
                // Two of these make 0.625 of a unit and round up to a whole one, while each alone
                // is below half a unit and vanishes. Divided by 5 or by 10 it is a power of two,
                // so the samples made from it are exact floats.
                const double small = sign * std::ldexp(5.0, -27);  // a term of 0.3125 units (a unit is 2^-23)
                TieWindow w{};
                w.x[0] = static_cast<float>(std::ldexp(small, scale));  // the 1-pair, with x[5] = 0
                if (fiveIsLarge) {
                    w.x[1] = static_cast<float>(std::ldexp(32.0 * t, scale));
                    w.x[2] = static_cast<float>(std::ldexp(small / 10.0, scale));
                } else {
                    w.x[1] = static_cast<float>(std::ldexp(small / 5.0, scale));
                    w.x[2] = static_cast<float>(std::ldexp(16.0 * t, scale));
                }
                w.expected = static_cast<float>(std::ldexp(lowerEven ? lower : upper, scale));
                w.regrouped = static_cast<float>(std::ldexp(lowerEven ? upper : lower, scale));
                windows.push_back(w);
            }
        }
    }
    return windows;
}

// The window's output with the terms grouped otherwise: the large term last
// (small ones first) or the small ones added to each other before the large.
float regroupedInterior(const TieWindow& w)
{
    const double five = 5.0 * static_cast<double>(w.x[1] + w.x[4]);
    const double ten = 10.0 * static_cast<double>(w.x[2] + w.x[3]);
    const double one = static_cast<double>(w.x[0] + w.x[5]);
    // Which term is large depends on the window, so it is found by magnitude. The two remaining
    // terms are then added to each other first, which is the grouping that the windows are built
    // to expose.
    const bool fiveIsLarge = std::fabs(five) > std::fabs(ten);
    const double sum = fiveIsLarge ? five + (ten + one) : (five + one) + ten;
    // Multiplying by 1/32 is exact, like dividing by 32, so the only rounding that differs from
    // the rule's order is the one in the sum.
    return static_cast<float>(sum * (1.0 / 32.0));
}

}  // namespace

TEST(PyrHalvePaths, InteriorOutputsAddTheirTermsInTheRuleOrderInEveryLane)
{
    const std::vector<TieWindow> windows = interiorTieWindows();
    // The construction itself: the rule gives the even neighbour, the other
    // grouping the odd one.
    for (const TieWindow& w : windows) {
        ASSERT_EQ(bitsOf(w.regrouped), bitsOf(regroupedInterior(w)));
        const std::vector<float> line(w.x, w.x + 6);
        // Two zeros on each side make a line of ten samples, in which the window starts at x[2]
        // and belongs to output 2, an interior one.
        ASSERT_EQ(bitsOf(w.expected), bitsOf(referenceLine({0, 0, line[0], line[1], line[2], line[3], line[4],
                                                            line[5], 0, 0})[2]));
        ASSERT_NE(bitsOf(w.expected), bitsOf(w.regrouped));
    }
    std::vector<SimdPath> paths = runnableFastPaths();
    paths.insert(paths.begin(), kPlainPath);
    const int count = static_cast<int>(windows.size());
    for (SimdPath path : paths) {
        // x pass: every row holds a window at output column k, so that every
        // lane of the row vectors, and every tail, meets one.
        for (int width : {16, 17}) {
            // Output columns 1 and width / 2 - 2 are the first and the last interior ones; the
            // columns beside them follow the edge rules.
            for (int k : {1, 4, width / 2 - 2}) {
                for (int height : {1, 3, 5, 16, 37}) {
                    std::vector<float> image(static_cast<std::size_t>(width) * height, 0.0f);
                    for (int r = 0; r < height; ++r) {
                        for (int t = 0; t < 6; ++t) {
                            // There are 18 windows (three values of t, three scales, two choices
                            // of the large term), so at height 37 each of them comes up at least
                            // twice and in different rows.
                            image[r + static_cast<std::size_t>(2 * k - 2 + t) * height] = windows[r % count].x[t];
                        }
                    }
                    std::vector<float> out(static_cast<std::size_t>(width / 2) * height);
                    lowPass6xDecXOnPath(path, image.data(), out.data(), width, height);
                    for (int r = 0; r < height; ++r) {
                        EXPECT_EQ(bitsOf(windows[r % count].expected), bitsOf(out[r + static_cast<std::size_t>(k) * height]))
                            << simdPathName(path) << " x pass " << width << "x" << height << " k " << k << " row " << r;
                    }
                }
            }
        }
        // y pass: column c holds a window at output 1 + c % (h - 2), so that
        // every interior output, in every lane and in the tail, meets one.
        for (int height : {40, 41}) {
            const int h = height / 2;
            // For heights 40 and 41, h is 20 and the width 36, so each of the 18 interior outputs
            // 1 .. 18 is met in two columns.
            const int width = 2 * (h - 2);
            std::vector<float> image(static_cast<std::size_t>(width) * height, 0.0f);
            for (int c = 0; c < width; ++c) {
                const int k = 1 + c % (h - 2);
                for (int t = 0; t < 6; ++t) {
                    image[static_cast<std::size_t>(c) * height + 2 * k - 2 + t] = windows[c % count].x[t];
                }
            }
            std::vector<float> out(static_cast<std::size_t>(width) * h);
            lowPass6yDecYOnPath(path, image.data(), out.data(), width, height);
            for (int c = 0; c < width; ++c) {
                const int k = 1 + c % (h - 2);
                EXPECT_EQ(bitsOf(windows[c % count].expected), bitsOf(out[static_cast<std::size_t>(c) * h + k]))
                    << simdPathName(path) << " y pass " << width << "x" << height << " column " << c;
            }
        }
    }
}

TEST(PyrHalvePaths, TheSweepsInteriorStepAddsInTheRuleOrder)
{
    // Every row holds a tie window at an interior output column, which the
    // sweep forms together with the narrowing of its newest columns; the y
    // pass then carries any difference into the result.
    const std::vector<TieWindow> windows = interiorTieWindows();
    const int count = static_cast<int>(windows.size());
    std::vector<SimdPath> paths = runnableFastPaths();
    paths.insert(paths.begin(), kPlainPath);
    // Wider than the ring by 8 and by 9, so that the ring wraps around, with an even and an odd
    // number of columns.
    for (int N : {kSweepRingColumns + 8, kSweepRingColumns + 9}) {
        for (int M : {11, 37}) {
            for (int k : {1, 3}) {
                std::vector<double> image(static_cast<std::size_t>(M) * N, 0.0);
                for (int r = 0; r < M; ++r) {
                    for (int t = 0; t < 6; ++t) {
                        // The samples are floats stored in doubles, so narrowing them in the sweep
                        // is exact and the ties arrive intact. Adding k to the row shifts which
                        // window a row gets from one k to the next.
                        image[r + static_cast<std::size_t>(2 * k - 2 + t) * M] = windows[(r + k) % count].x[t];
                    }
                }
                // The expectation is the reference rule and not the plain path, which is itself
                // among the paths under test here.
                const std::vector<double> expected = referencePyramid(image, M, N);
                for (SimdPath path : paths) {
                    const int hM = M / 2, hN = N / 2;
                    std::vector<float> full(static_cast<std::size_t>(M) * N), mid(static_cast<std::size_t>(M) * hN),
                        half(static_cast<std::size_t>(hM) * hN);
                    std::vector<double> result(expected.size());
                    halveImageOnPath(path, image.data(), full.data(), mid.data(), half.data(), result.data(), M, N);
                    EXPECT_TRUE(sameBits(expected, result)) << simdPathName(path) << " " << M << "x" << N << " k " << k;
                }
            }
        }
    }
}

TEST(PyrHalveGateway, InputsPastTheFirstWarnOnceAndKeepTheBits)
{
    const int M = 14, N = 12;
    const std::vector<double> a = randomValues(M * N, 91);
    for (SimdPath path : runnablePaths()) {
        // The gateway takes no path argument, so the choice goes in through the environment before
        // each call.
        setEnvironment("MAPMEX_SIMD", simdPathName(path));
        Arrays arrays;
        const mxArray* image = arrays.dbl(M, N, a);
        Call plain(mexFunction, 1, {image});
        EXPECT_TRUE(warnedNothing(plain.result)) << simdPathName(path);
        // pyrHalve(A, 'symmetric'): an option it does not have.
        Call call(mexFunction, 1, {image, arrays.keep(standaloneCreateArray(1, 9, mxCHAR_CLASS))});
        EXPECT_TRUE(warnedOnce(call.result, "mapmex:pyrHalve:extraInputs",
                               "takes 1 input, as in B = pyrHalve(A); input 2 was ignored"))
            << simdPathName(path);
        // A refused call has no output to look at. The warning check above has then already
        // reported the failure.
        if (!call.result.refused) {
            EXPECT_TRUE(sameBits(referencePyramid(a, M, N), dataOf(call.output(0)))) << simdPathName(path);
        }
    }
    // Clears the choice again, as the environment belongs to the whole test program and would
    // otherwise steer later tests.
    setEnvironment("MAPMEX_SIMD", nullptr);
}

// ---- Stopping on request (Ctrl-C) ---------------------------------------------------

namespace {

// An image of several questions' worth of source elements.
constexpr int kLongRows = 3000;
// The odd column count brings the 31-divisor rule into the long runs, and 3001 / 2 still gives
// 1500 result columns, as many as the result has rows.
constexpr int kLongColumns = 3001;

// The sweep into blocks of the gateway's sizes; `stop` as for the kernel.
struct Sweep {
    // Members are initialised in the order of declaration. The result starts as -7777.0
    // throughout, so a column that was never stored can be told from a computed one.
    std::vector<float> full, mid, half;
    std::vector<double> result;
    Sweep(int M, int N)
        : full(static_cast<std::size_t>(M) * N), mid(static_cast<std::size_t>(M) * (N / 2)),
          half(static_cast<std::size_t>(M / 2) * (N / 2)), result(static_cast<std::size_t>(M / 2) * (N / 2), -7777.0)
    {
    }
};

}  // namespace

TEST(HalveImageStops, AStopThatNeverSaysStopLeavesTheBitsAndIsAsked)
{
    const int M = kLongRows, N = kLongColumns;
    const std::vector<double> image = randomValues(static_cast<std::size_t>(M) * N, 121, -1e5, 1e5);
    Sweep plain(M, N);
    halveImageOnPath(kPlainPath, image.data(), plain.full.data(), plain.mid.data(), plain.half.data(),
                     plain.result.data(), M, N);
    const std::int64_t work = static_cast<std::int64_t>(M) * N;
    for (SimdPath path : runnablePaths()) {
        // Set before each path, since the count of questions is shared; 0 is the setting in which
        // no question is answered with stop.
        resetStopAnswers(0);
        Sweep sweep(M, N);
        EXPECT_TRUE(halveImageUnlessStopped(path, image.data(), sweep.full.data(), sweep.mid.data(),
                                            sweep.half.data(), sweep.result.data(), M, N, stopAnswer));
        EXPECT_TRUE(sameBitsAnyNaN(plain.result, sweep.result)) << simdPathName(path);
        // The questions are held against the M * N = 9003000 source elements, so the kernel has to
        // ask as the work goes on and not just once.
        EXPECT_TRUE(askedAbout(work, kWorkPerStopCheck, 1)) << simdPathName(path);
    }
    resetStopAnswers(0);
}

TEST(HalveImageStops, StopsAtTheQuestionThatSaysStopAndAsksNoMore)
{
    const int M = kLongRows, N = kLongColumns;
    const std::vector<double> image = randomValues(static_cast<std::size_t>(M) * N, 122, -1e5, 1e5);
    for (SimdPath path : runnablePaths()) {
        for (int stopAt : {1, 2}) {
            resetStopAnswers(stopAt);
            Sweep sweep(M, N);
            // False reports the stop. Its result block then holds only part of the image, which is
            // why the return value has to be looked at before the data is used.
            EXPECT_FALSE(halveImageUnlessStopped(path, image.data(), sweep.full.data(), sweep.mid.data(),
                                                 sweep.half.data(), sweep.result.data(), M, N, stopAnswer))
                << simdPathName(path) << " stop at " << stopAt;
            // Exactly stopAt questions: the kernel must not go past the one that said stop, and
            // must not ask again on its way out.
            EXPECT_EQ(stopAt, stopAnswers().asked) << simdPathName(path);
            // Stopped early: the last column was never written.
            EXPECT_EQ(bitsOf(-7777.0), bitsOf(sweep.result.back())) << simdPathName(path) << " stop at " << stopAt;
        }
    }
    resetStopAnswers(0);
}

TEST(PyrHalveGateway, CtrlCStopsTheCallWithNoOutputAndTheImageUnchanged)
{
    // A filtered image and one under 11 rows, which is copied.
    const std::pair<int, int> shapes[] = {{kLongRows, kLongColumns}, {10, 900001}};
    for (const auto& shape : shapes) {
        const int M = shape.first, N = shape.second;
        const std::vector<double> values = randomValues(static_cast<std::size_t>(M) * N, 123, -1e5, 1e5);
        Arrays arrays;
        const mxArray* image = arrays.dbl(M, N, values);
        for (SimdPath path : runnablePaths()) {
            setEnvironment("MAPMEX_SIMD", simdPathName(path));
            for (int stopAt : {1, 2}) {
                // Stops at the first and at the second question, so the call is left once near its
                // start and once with part of the work done.
                EXPECT_TRUE(stoppedAtQuestion(mexFunction, 1, {image}, "mapmex:pyrHalve:interrupted", stopAt))
                    << simdPathName(path) << " " << M << "x" << N << " stop at " << stopAt;
                EXPECT_TRUE(sameBits(values, dataOf(image))) << simdPathName(path);
            }
            // Not stopped: the bits of the kernel, or of the image itself.
            resetStopAnswers(0);
            // From here on the host's interrupt question goes to stopAnswer, until the hook is
            // taken out again after the block below.
            standaloneSetInterruptHook(stopAnswer);
            {
                Call call(mexFunction, 1, {image});
                ASSERT_FALSE(call.result.refused) << call.result.message;
                // The row count alone tells the two shapes apart, because both have far more than
                // 11 columns. The copied image keeps its doubles unrounded, so it is compared with
                // the input itself.
                if (M >= 11) {
                    Sweep plain(M, N);
                    halveImageOnPath(kPlainPath, values.data(), plain.full.data(), plain.mid.data(),
                                     plain.half.data(), plain.result.data(), M, N);
                    EXPECT_TRUE(sameBitsAnyNaN(plain.result, dataOf(call.output(0)))) << simdPathName(path);
                } else {
                    EXPECT_TRUE(sameBits(values, dataOf(call.output(0)))) << simdPathName(path);
                }
                // Without at least one question the run would show nothing about stopping. The
                // copy of 10 by 900001 elements has to ask as well.
                EXPECT_GE(stopAnswers().asked, 1) << simdPathName(path);
            }
            // Removed once the Call has gone out of scope, so that later calls do not reach the
            // test's answers.
            standaloneSetInterruptHook(nullptr);
        }
    }
    Arrays arrays;
    // The message names the size of the result and not of the image: 3000 by 3001 halves to 1500
    // by 1500.
    EXPECT_TRUE(stoppedWithMessage(mexFunction, 1, {arrays.dbl(kLongRows, kLongColumns)}, 1,
                                   "stopped by Ctrl-C before the 1500x1500 result was complete; no result"));
    setEnvironment("MAPMEX_SIMD", nullptr);
    resetStopAnswers(0);
}
