#include "mapmex.h"
#include "simd.h"
#include "test_support.h"
#include "binSpread_kernels.h"
#include "binSpread_seams.h"

#include <algorithm>
#include <climits>

using namespace mapmex;

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A spread table from its rows (first column, count, bins...), padded with
// `filler` to the widest row and laid out column-major with stride K.
std::vector<double> tableOf(const std::vector<std::vector<double>>& rows, double filler = 0.0)
{
    std::size_t width = 0;
    for (const auto& row : rows) {
        width = std::max(width, row.size());
    }
    const std::size_t K = rows.size();
    std::vector<double> table(K * width, filler);
    for (std::size_t k = 0; k < K; ++k) {
        for (std::size_t m = 0; m < rows[k].size(); ++m) {
            table[m * K + k] = rows[k][m];
        }
    }
    return table;
}

// The kernel into a buffer that starts out holding junk, so the reset shows.
std::vector<double> spread(const std::vector<double>& values, const std::vector<double>& table, int B)
{
    std::vector<double> result(B, nanWithPayload(0xDEAD));
    if (B > 1) {
        result[1] = -0.0;
    }
    spreadToBins(values.data(), static_cast<int>(values.size()), table.data(), B, result.data());
    return result;
}

int trunc32(double x)
{
    return static_cast<int>(std::lrint(std::trunc(x)));  // test inputs stay well inside the 32-bit range
}

// The rule as a plain loop over the rows.
std::vector<double> referenceSpread(const std::vector<double>& values, const std::vector<double>& table, int B)
{
    const std::size_t K = values.size();
    std::vector<double> totals(B, 0.0);
    for (std::size_t k = 0; k < K; ++k) {
        const int c = trunc32(table[K + k]);
        for (int j = 0; j < c; ++j) {
            const double share = values[k] / c;
            totals[trunc32(table[(2 + j) * K + k])] += share;
        }
    }
    return totals;
}

}  // namespace

// ---- Kernel --------------------------------------------------------------------

TEST(SpreadToBins, WorkedCases)
{
    const struct {
        const char* what;
        std::vector<double> values;
        std::vector<std::vector<double>> rows;
        int B;
        std::vector<double> expected;
    } cases[] = {
        {"values 4 and 6", {4, 6}, {{0, 2, 0, 1}, {0, 3, 1, 2, 3}}, 5, {2, 4, 2, 2, 0}},
        {"counts 0, -1 and 0.7 add nothing", {5, 7, 9, 1}, {{0, 0, 0}, {0, -1, 1}, {0, 0.7, 2}, {0, 1, 3}}, 4,
         {0, 0, 0, 1}},
        // Count 2.9 is 2: halves go to the third and fourth columns; the fifth (bin 2) is not read.
        {"count 2.9", {6}, {{0, 2.9, 0, 1, 2}}, 3, {3, 3, 0}},
        {"bins 3.7 and -0.5", {8}, {{0, 2, 3.7, -0.5}}, 4, {4, 0, 0, 4}},
        {"a bin listed twice gets two shares", {9}, {{0, 3, 1, 0, 1}}, 2, {3, 6}},
        {"the first column is not read", {4, 6}, {{kNaN, 2, 0, 1}, {1e300, 3, 1, 2, 3}}, 5, {2, 4, 2, 2, 0}},
        {"no bins reached keep +0", {1}, {{0, 1, 2}}, 3, {0, 0, 1}},
        {"no values", {}, {}, 3, {0, 0, 0}},
        {"no bins", {2}, {{0, 0}}, 0, {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> table = tableOf(c.rows, 99.0);
        EXPECT_TRUE(sameBits(c.expected, spread(c.values, table, c.B))) << c.what;
    }
}

TEST(SpreadToBins, SharesDivideOnceAndAddInValueOrder)
{
    // Three additions of the double nearest 1/3 give exactly 1.
    EXPECT_TRUE(sameBits(std::vector<double>{1.0}, spread({1}, tableOf({{0, 3, 0, 0, 0}}), 1)));

    // ((0 + 0.1) + 0.2) + 0.3 is one unit in the last place above 0.6; the
    // reverse order would give 0.6 itself.
    const double forward = ((0.0 + 0.1) + 0.2) + 0.3;
    ASSERT_EQ(bitsOf(0.6) + 1, bitsOf(forward));
    ASSERT_EQ(bitsOf(0.6), bitsOf(((0.0 + 0.3) + 0.2) + 0.1));
    const std::vector<double> ordered = spread({0.1, 0.2, 0.3}, tableOf({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}), 1);
    EXPECT_EQ(bitsOf(forward), bitsOf(ordered[0]));

    // A bin listed twice takes the share twice, one addition each: 1e16 + 1
    // rounds back to 1e16 both times, so -1e16 leaves 0. Adding 2 at once, or
    // -1e16 before value 2, would leave 2.
    const std::vector<double> withinRow =
        spread({1e16, 2, -1e16}, tableOf({{0, 1, 0}, {0, 2, 0, 0}, {0, 1, 0}}), 1);
    EXPECT_EQ(bitsOf(0.0), bitsOf(withinRow[0]));

    // The share is a division by the truncated count: 5 / 3, not 5 * (1/3).
    const double quotient = 5.0 / 3.0;
    ASSERT_NE(bitsOf(quotient), bitsOf(5.0 * (1.0 / 3.0)));
    EXPECT_EQ(bitsOf(quotient), bitsOf(spread({5}, tableOf({{0, 3.5, 1, 2, 3}}), 4)[2]));
}

TEST(SpreadToBins, NonFiniteValuesReachTheirBinsOnly)
{
    const std::vector<double> values = {kNaN, kInf, -kInf, 2};
    const std::vector<double> table = tableOf({{0, 2, 0, 1}, {0, 2, 2, 3}, {0, 1, 3}, {0, 2, 4, 1}});
    const std::vector<double> result = spread(values, table, 6);
    EXPECT_TRUE(std::isnan(result[0]));
    EXPECT_TRUE(std::isnan(result[1]));
    EXPECT_EQ(kInf, result[2]);
    EXPECT_TRUE(std::isnan(result[3]));  // +inf meets -inf
    EXPECT_EQ(1.0, result[4]);
    EXPECT_EQ(bitsOf(0.0), bitsOf(result[5]));
}

TEST(SpreadToBins, RandomTablesFollowThePlainLoop)
{
    std::mt19937 generator(77);
    for (int trial = 0; trial < 200; ++trial) {
        const int K = static_cast<int>(generator() % 9);
        const int B = 1 + static_cast<int>(generator() % 7);
        const int width = 2 + 6;
        std::vector<double> table(static_cast<std::size_t>(K) * width);
        for (int k = 0; k < K; ++k) {
            table[k] = randomValues(1, trial * 31 + k)[0];
            table[K + k] = static_cast<double>(generator() % 9) * 0.75 - 1.0;  // -1 .. 5, fractions included
            for (int m = 2; m < width; ++m) {
                table[static_cast<std::size_t>(m) * K + k] = static_cast<double>(generator() % B) + 0.5 * (m % 2);
            }
        }
        const std::vector<double> values = randomValues(K, trial + 500, -1e6, 1e6);
        EXPECT_TRUE(sameBits(referenceSpread(values, table, B), spread(values, table, B))) << "trial " << trial;
    }
}

// ---- Gateway -------------------------------------------------------------------

TEST(BinSpreadGateway, ReturnsTheBinTotalsAsAColumn)
{
    Arrays arrays;
    const mxArray* values = arrays.dbl(2, 1, {4, 6});
    const mxArray* table = arrays.dbl(2, 5, tableOf({{0, 2, 0, 1, 0}, {0, 3, 1, 2, 3}}));
    for (int nlhs : {0, 1}) {
        Call call(mexFunction, nlhs, {values, table, arrays.scalar(5.9), arrays.dbl(0, 0)});
        ASSERT_FALSE(call.result.refused) << call.result.message;
        EXPECT_EQ(5u, mxGetM(call.output(0)));
        EXPECT_EQ(1u, mxGetN(call.output(0)));
        EXPECT_TRUE(sameBits(std::vector<double>{2, 4, 2, 2, 0}, dataOf(call.output(0))));
    }
    // Only the first element of the bin count is read.
    Call matrixCount(mexFunction, 1, {values, table, arrays.dbl(1, 3, {4, -1, 9})});
    EXPECT_TRUE(sameBits(std::vector<double>{2, 4, 2, 2}, dataOf(matrixCount.output(0))));
    // A row vector of values is a single value: K is the row count.
    Call row(mexFunction, 1, {arrays.dbl(1, 3, {5, 7, 9}), arrays.dbl(1, 3, {0, 1, 1}), arrays.scalar(2)});
    EXPECT_TRUE(sameBits(std::vector<double>{0, 5}, dataOf(row.output(0))));
}

TEST(BinSpreadGateway, EmptyValuesOrBinsReadNoTable)
{
    Arrays arrays;
    const mxArray* unreadTable = arrays.keep(standaloneCreateArray(4, 4, mxDOUBLE_CLASS, mxREAL, false, 0, false));
    {
        Call call(mexFunction, 1, {arrays.dbl(0, 1), unreadTable, arrays.scalar(3)});
        ASSERT_FALSE(call.result.refused) << call.result.message;
        EXPECT_TRUE(sameBits(std::vector<double>{0, 0, 0}, dataOf(call.output(0))));
        EXPECT_TRUE(call.result.guardsIntact);
    }
    // B = 0 (also from -0.5) with counts that ask for nothing gives a 0-by-1 result.
    for (double b : {0.0, -0.5, 0.99}) {
        Call call(mexFunction, 1, {arrays.dbl(2, 1, {1, 2}), arrays.dbl(2, 2, {0, 0, 0, -3}), arrays.scalar(b)});
        ASSERT_FALSE(call.result.refused) << call.result.message;
        EXPECT_EQ(0u, mxGetM(call.output(0)));
        EXPECT_EQ(1u, mxGetN(call.output(0)));
    }
}

TEST(BinSpreadGateway, RefusesCallsOutsideTheContract)
{
    Arrays arrays;
    const mxArray* values = arrays.dbl(2, 1, {4, 6});
    const mxArray* table = arrays.dbl(2, 5, tableOf({{0, 2, 0, 1, 0}, {0, 3, 1, 2, 3}}));
    const mxArray* five = arrays.scalar(5);
    auto rows = [&](const std::vector<std::vector<double>>& r) {
        return arrays.dbl(r.size(), r.empty() ? 0 : tableOf(r).size() / r.size(), tableOf(r));
    };
    const std::vector<Refusal> cases = {
        {"no input", {}, "notEnoughInputs"},
        {"two inputs", {values, table}, "notEnoughInputs"},
        {"single values", {arrays.keep(standaloneCreateArray(2, 1, mxSINGLE_CLASS)), table, five}, "notRealDouble"},
        {"sparse table", {values, arrays.keep(standaloneCreateArray(2, 5, mxDOUBLE_CLASS, mxREAL, true, 4)), five},
         "notRealDouble"},
        {"logical bin count", {values, table, arrays.keep(standaloneCreateArray(1, 1, mxLOGICAL_CLASS))},
         "notRealDouble"},
        {"complex bin count", {values, table, arrays.keep(standaloneCreateArray(1, 1, mxDOUBLE_CLASS, mxCOMPLEX))},
         "notRealDouble"},
        {"empty bin count", {values, table, arrays.dbl(0, 0)}, "emptyParameter"},
        {"B = -1", {values, table, arrays.scalar(-1)}, "badSize"},
        {"B NaN", {values, table, arrays.scalar(kNaN)}, "badSize"},
        {"B inf", {values, table, arrays.scalar(kInf)}, "badSize"},
        {"B 2^31", {values, table, arrays.scalar(2147483648.0)}, "tooLarge"},
        {"values 3-by-0", {arrays.dbl(3, 0), table, five}, "tooFewElements"},
        {"table without a count column", {values, arrays.dbl(2, 1, {0, 0}), five}, "tooFewElements"},
        {"table short for a count", {values, rows({{0, 2, 0, 1}, {0, 4, 1, 2}}), five}, "tooFewElements"},
        {"huge count", {values, rows({{0, 2147483647.0, 0}, {0, 0, 0}}), five}, "tooFewElements"},
        {"bin B", {values, rows({{0, 1, 5}, {0, 0, 0}}), five}, "outOfRange"},
        {"bin -1", {values, rows({{0, 1, 0}, {0, 2, 1, -1}}), five}, "outOfRange"},
        {"bin 5.5", {values, rows({{0, 1, 5.5}, {0, 0, 0}}), five}, "outOfRange"},
        {"bin NaN", {values, rows({{0, 1, kNaN}, {0, 0, 0}}), five}, "outOfRange"},
        {"bin with no bins", {values, table, arrays.scalar(0)}, "outOfRange"},
        // A count that does not truncate to 32 bits would add nothing.
        {"count 1e10", {values, rows({{0, 1e10, 0, 1, 0}, {0, 3, 1, 2, 3}}), five}, "badSize"},
        {"count 2^31", {values, rows({{0, 1, 0}, {0, 2147483648.0, 1}}), five}, "badSize"},
        {"count -2^31 - 1", {values, rows({{0, -2147483649.0, 0}, {0, 1, 1}}), five}, "badSize"},
        {"count NaN", {values, rows({{0, kNaN, 0}, {0, 1, 1}}), five}, "badSize"},
        {"count Inf", {values, rows({{0, 1, 0}, {0, kInf, 1}}), five}, "badSize"},
        {"count -Inf", {values, rows({{0, -kInf, 0}, {0, 1, 1}}), five}, "badSize"},
        {"count NaN with no bins", {values, rows({{0, kNaN, 0}, {0, 0, 0}}), arrays.scalar(0)}, "badSize"},
        {"count NaN before a short table", {values, arrays.dbl(2, 2, {0, 0, kNaN, 9}), five}, "badSize"},
    };
    expectRefused(mexFunction, "binSpread", cases, {0, 1});
    const std::vector<Refusal> twoOutputs = {
        {"two outputs", {values, table, five}, "outputNotSupported"},
        {"two outputs, no input", {}, "outputNotSupported"},
    };
    expectRefused(mexFunction, "binSpread", twoOutputs, {2, 3});
}

TEST(BinSpreadGateway, CountsThatTruncateStillAddAsBefore)
{
    // Counts below 1 add nothing, fractions truncate, and -2^31 (also from
    // -2^31 - 0.5, which truncates to it) is a count below 1.
    Arrays arrays;
    const mxArray* values = arrays.dbl(4, 1, {4, 6, 8, 10});
    const mxArray* table = arrays.dbl(4, 4,
                                      tableOf({{0, 2.99, 0, 1},
                                               {0, -2147483648.0, 7, 7},
                                               {0, -2147483648.5, 7, 7},
                                               {0, 0.999, 7, 7}}));
    Call call(mexFunction, 1, {values, table, arrays.scalar(3)});
    ASSERT_FALSE(call.result.refused) << call.result.message;
    EXPECT_TRUE(sameBits(std::vector<double>{2, 2, 0}, dataOf(call.output(0))));
}

TEST(BinSpreadGateway, OutputsBeyondTheAddressSpaceAreRefused)
{
    // 600000000 bins are 4.8 GB of totals: a 32-bit host refuses them before
    // anything exists; a 64-bit one meets its memory limit creating them.
    Arrays arrays;
    const std::string expected = sizeof(std::size_t) < 8 ? "mapmex:binSpread:tooLarge" : kHostOutOfMemory;
    EXPECT_TRUE(refusedWith(mexFunction, 1, {arrays.dbl(0, 1), arrays.dbl(0, 0), arrays.scalar(6e8)}, expected));
}

TEST(BinSpreadGateway, RefusalsNameTheValueAndItsPlaceCountedFromOne)
{
    Arrays arrays;
    const mxArray* values = arrays.dbl(4, 1, {1, 2, 3, 4});
    // 4-by-3: value 3's count of 2 reaches column 4, element 15, one past the end.
    const mxArray* shortTable = arrays.dbl(4, 3, tableOf({{0, 1, 0}, {0, 0, 0}, {0, 2, 1}, {0, 1, 2}}));
    GatewayResult tooShort = standaloneCall(mexFunction, 1, {values, shortTable, arrays.scalar(4)});
    EXPECT_EQ("input 2 (spread table) has 12 elements; value 3 lists bins up to column 4 (counted from 1), which "
              "needs 15",
              tooShort.message);
    const mxArray* badBin = arrays.dbl(4, 4, tableOf({{0, 1, 0, 0}, {0, 0, 0, 0}, {0, 2, 1, 4.5}, {0, 1, 2, 0}}));
    GatewayResult outside = standaloneCall(mexFunction, 1, {values, badBin, arrays.scalar(4)});
    EXPECT_EQ("input 2 (spread table) entry (3, 4), counted from 1, is bin 2 of value 3 and holds 4.5; bins are "
              "offsets from 0 to 3",
              outside.message);
    const mxArray* hugeCount = arrays.dbl(2, 5, tableOf({{0, 1e10, 0, 1, 0}, {0, 3, 1, 2, 3}}));
    GatewayResult huge = standaloneCall(mexFunction, 1, {arrays.dbl(2, 1, {4, 6}), hugeCount, arrays.scalar(5)});
    EXPECT_EQ("input 2 (spread table) entry (1, 2), counted from 1, is the bin count of value 1 and holds "
              "10000000000; a bin count must be finite and truncate to a 32-bit integer (-2147483648 to 2147483647)",
              huge.message);
    const mxArray* nanCount = arrays.dbl(2, 3, tableOf({{0, 1, 0}, {0, -kNaN, 0}}));
    GatewayResult notANumber = standaloneCall(mexFunction, 1, {arrays.dbl(2, 1, {4, 6}), nanCount, arrays.scalar(5)});
    EXPECT_EQ("input 2 (spread table) entry (2, 2), counted from 1, is the bin count of value 2 and holds NaN; a bin "
              "count must be finite and truncate to a 32-bit integer (-2147483648 to 2147483647)",
              notANumber.message);
    GatewayResult oneRow = standaloneCall(mexFunction, 1, {arrays.dbl(1, 0), badBin, arrays.scalar(4)});
    EXPECT_EQ("input 1 (values) has 1 row but 0 elements; 1 value is read", oneRow.message);
    GatewayResult oneElement = standaloneCall(mexFunction, 1, {arrays.dbl(1, 1), arrays.dbl(1, 1), arrays.scalar(4)});
    EXPECT_EQ("input 2 (spread table) has 1 element; the bin counts of 1 value in column 2 need 2",
              oneElement.message);
    GatewayResult two = standaloneCall(mexFunction, 2, {values, badBin, arrays.scalar(4)});
    EXPECT_EQ("returns at most 1 output (totals); 2 were asked for", two.message);
}

// ---- Fast paths ----------------------------------------------------------------

namespace {

// How the counts of a random table are drawn.
enum CountPattern {
    kCountsZeroToFour,  // 0..4, with fractions, negatives and non-finite counts among them
    kOneEach,           // every value one bin
    kTwoEach,
    kFiveEach,          // more bins than the vector stage truncates
    kRunsOfCounts,      // the same count over long stretches, changing between them
    kOnesAndOneWide,    // one bin each, one value with nine
    kNoneAdd,           // counts that truncate to 0 or less
};

const double kAwkwardCounts[] = {0.0, -0.0, 0.7, -0.5, -1.0, -3.0, 1.0, 1.5, 2.0, 2.9, 3.0, 4.0, 3.99,
                                 kNaN, kInf, -kInf, 2147483648.0, -2147483649.0, -2147483648.0, 1e300};

double drawCount(CountPattern pattern, int k, int K, std::mt19937& generator)
{
    switch (pattern) {
    case kCountsZeroToFour:
        return kAwkwardCounts[generator() % (sizeof kAwkwardCounts / sizeof kAwkwardCounts[0])];
    case kOneEach: return 1.0;
    case kTwoEach: return 2.5;
    case kFiveEach: return 5.0;
    case kRunsOfCounts: return static_cast<double>((k / 100) % 6);
    case kOnesAndOneWide: return k == K / 2 ? 9.0 : 1.0;
    case kNoneAdd: return k % 2 == 0 ? -0.0 : 0.99;
    }
    return 0.0;
}

// Values with NaN, infinities, -0, huge and subnormal ones sprinkled in.
std::vector<double> awkwardValues(int K, uint32_t seed)
{
    std::vector<double> values = randomValues(K, seed, -1e6, 1e6);
    const double specials[] = {kNaN, nanWithPayload(0x777), -kNaN, kInf, -kInf, -0.0, 1.7e308, -1.7e308, 4e-320};
    std::mt19937 generator(seed);
    for (int i = 0; i < K / 5; ++i) {
        values[generator() % K] = specials[generator() % 9];
    }
    return values;
}

// A K-row table of `width` columns whose read bins all lie in 0..B-1, some
// fractional (3.7 is bin 3, -0.5 is bin 0); entries that are not read hold
// junk that would be out of range.
std::vector<double> randomTable(int K, int B, CountPattern pattern, uint32_t seed, int* width)
{
    std::mt19937 generator(seed);
    std::vector<double> counts(K);
    int widest = 0;
    for (int k = 0; k < K; ++k) {
        counts[k] = drawCount(pattern, k, K, generator);
        const double c = std::trunc(counts[k]);
        if (c >= 1 && c < 100) {
            widest = std::max(widest, static_cast<int>(c));
        }
    }
    *width = 2 + widest;
    std::vector<double> table(static_cast<std::size_t>(K) * *width, -7.0);
    for (int k = 0; k < K; ++k) {
        table[k] = randomValues(1, seed + k)[0];
        table[static_cast<std::size_t>(K) + k] = counts[k];
        const double c = std::trunc(counts[k]);
        for (int j = 0; j < widest && j < c; ++j) {
            const double bin = static_cast<double>(generator() % B);
            const double fraction[] = {0.0, 0.7, 0.999};
            double entry = bin + fraction[generator() % 3];
            if (bin == 0 && generator() % 2 == 0) {
                entry = -0.5;
            }
            table[static_cast<std::size_t>(2 + j) * K + k] = entry;
        }
    }
    return table;
}

// Elements up to and including the last entry that is read (at least the
// count column), as the gateway's length check counts them.
std::size_t elementsRead(const std::vector<double>& table, int K)
{
    std::size_t needs = 2 * static_cast<std::size_t>(K);
    for (int k = 0; k < K; ++k) {
        const double c = std::trunc(table[static_cast<std::size_t>(K) + k]);
        if (c >= 1 && c < 100) {
            needs = std::max(needs, (1 + static_cast<std::size_t>(c)) * K + k + 1);
        }
    }
    return needs;
}

}  // namespace

TEST(SpreadToBins, TruncationGivesIntMinForWhatDoesNotFit)
{
    // Counts and bins truncate toward zero; NaN, infinities and values out of
    // range give -2147483648 (a count below 1). The fast paths' vector
    // truncation is held to the same table in tests/vector_layer_test.cpp.
    const struct {
        double value;
        int expected;
    } cases[] = {
        {kNaN, INT_MIN},           {-kNaN, INT_MIN},          {nanWithPayload(5), INT_MIN},
        {kInf, INT_MIN},           {-kInf, INT_MIN},          {2147483648.0, INT_MIN},
        {-2147483649.0, INT_MIN},  {1e300, INT_MIN},          {-1e300, INT_MIN},
        {2147483647.0, INT_MAX},   {2147483647.9, INT_MAX},   {-2147483648.0, INT_MIN},
        {-2147483648.9, INT_MIN},  {2.9, 2},                  {-2.9, -2},
        {0.999, 0},                {-0.5, 0},                 {-0.0, 0},
        {4e-320, 0},               {255.5, 255},              {-1.0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, truncToInt32(c.value)) << c.value;
    }
}

TEST(SpreadToBinsPaths, EveryPathGivesThePlainBits)
{
    // Sizes around and below the vector widths and the runs the fast paths
    // take; an offset of one element makes every load misaligned.
    const int sizes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 127, 128, 129, 135, 257, 1000, 1031};
    const CountPattern patterns[] = {kCountsZeroToFour, kOneEach,        kTwoEach, kFiveEach,
                                     kRunsOfCounts,     kOnesAndOneWide, kNoneAdd};
    const int binCounts[] = {1, 3, 256};
    uint32_t seed = 1;
    for (SimdPath path : runnablePaths()) {
        for (int K : sizes) {
            for (CountPattern pattern : patterns) {
                for (int B : binCounts) {
                    ++seed;
                    int width = 0;
                    const std::vector<double> table = randomTable(K, B, pattern, seed, &width);
                    const std::vector<double> values = awkwardValues(K, seed);
                    // The table ends right after its last entry that is read, so
                    // a fast path that reads past it shows under the sanitizers.
                    const std::size_t needs = elementsRead(table, K);
                    for (int offset : {0, 1}) {
                        std::vector<double> tableAt(needs + offset, -9.0);
                        std::copy(table.begin(), table.begin() + needs, tableAt.begin() + offset);
                        std::vector<double> valuesAt(values.size() + 1, 0.0);
                        std::copy(values.begin(), values.end(), valuesAt.begin() + offset);
                        std::vector<double> plain(B + 1, nanWithPayload(0xBAD));
                        std::vector<double> fast(B + 1, nanWithPayload(0xBAD));
                        spreadToBinsOnPath(kPlainPath, valuesAt.data() + offset, K, tableAt.data() + offset, B,
                                           plain.data() + offset);
                        spreadToBinsOnPath(path, valuesAt.data() + offset, K, tableAt.data() + offset, B,
                                           fast.data() + offset);
                        ASSERT_TRUE(sameBitsAnyNaN(plain, fast))
                            << simdPathName(path) << " K " << K << " pattern " << pattern << " B " << B
                            << " offset " << offset;
                    }
                }
            }
        }
    }
}

TEST(SpreadToBinsPaths, EveryPathAddsInValueOrder)
{
    // Sums whose rounding shows the order: for each of 40 values with one
    // bin, 1e16 then 1 twice (lost each time), so bin 0 ends at 0 only when
    // every share is added alone, in order, and the tail past the vectors too.
    for (SimdPath path : runnablePaths()) {
        for (int K : {3, 8, 13, 40, 129, 300}) {
            std::vector<double> values(K, 1.0);
            std::vector<std::vector<double>> rows(K, std::vector<double>{0, 1, 0});
            values[0] = 1e16;
            values[K - 1] = -1e16;
            std::vector<double> result(1, 5.0);
            const std::vector<double> table = tableOf(rows);
            spreadToBinsOnPath(path, values.data(), K, table.data(), 1, result.data());
            EXPECT_EQ(bitsOf(0.0), bitsOf(result[0])) << simdPathName(path) << " K " << K;
        }
    }
}

namespace {

// Value counts for tables in which every value has the same count: each of
// the counts the fast paths add without a branch per value, the first past
// them, and counts past a vector of values.
std::vector<int> uniformCounts()
{
    std::vector<int> counts;
    for (int c = 1; c <= kSpreadVectorBins + 1; ++c) {
        counts.push_back(c);
    }
    counts.push_back(kSpreadBlockValues + 1);
    counts.push_back(2 * kSpreadBlockValues + 3);
    return counts;
}

// Lengths below a vector of values, one vector, and on both sides of a run
// and of two runs, all from the fast paths' own sizes.
std::vector<int> uniformLengths()
{
    const int block = kSpreadBlockValues;
    const int run = kSpreadRunValues;
    return {1, block - 1, block, block + 1, run - block, run - 1, run, run + 1, run + block, 2 * run - 1,
            2 * run + block + 3};
}

// A K-row table in which every value has `count` bins (written with a
// fraction in half the rows, which truncates away), bins spread over 0..B-1;
// one column past the last read holds out-of-range junk.
std::vector<double> uniformTable(int K, int count, int B, uint32_t seed)
{
    std::mt19937 generator(seed);
    const int width = 2 + count + 1;
    std::vector<double> table(static_cast<std::size_t>(K) * width, -1.0);
    for (int k = 0; k < K; ++k) {
        table[k] = 1e300;
        table[static_cast<std::size_t>(K) + k] = count + (k % 2 == 0 ? 0.0 : 0.75);
        for (int j = 0; j < count; ++j) {
            table[static_cast<std::size_t>(2 + j) * K + k] = static_cast<double>(generator() % B) + 0.5 * (j % 2);
        }
    }
    return table;
}

}  // namespace

TEST(SpreadToBinsPaths, RunsInWhichEveryValueHasTheSameCount)
{
    // The fast paths add a run whose values share one count in code of its
    // own; every bin of every value must still get its share, in order.
    uint32_t seed = 7000;
    for (SimdPath path : runnablePaths()) {
        for (int count : uniformCounts()) {
            for (int K : uniformLengths()) {
                for (int B : {1, 5, 300}) {
                    ++seed;
                    const std::vector<double> table = uniformTable(K, count, B, seed);
                    const std::vector<double> values = awkwardValues(K, seed);
                    std::vector<double> result(B, nanWithPayload(0xBAD));
                    spreadToBinsOnPath(path, values.data(), K, table.data(), B, result.data());
                    ASSERT_TRUE(sameBitsAnyNaN(referenceSpread(values, table, B), result))
                        << simdPathName(path) << " count " << count << " K " << K << " B " << B;
                }
            }
        }
    }
}

TEST(BinSpreadGateway, RunsInWhichEveryValueHasTheSameCountOnEveryPath)
{
    // The same through the gateway, its path capped by MAPMEX_SIMD.
    Arrays arrays;
    uint32_t seed = 8000;
    for (SimdPath path : runnablePaths()) {
        setEnvironment("MAPMEX_SIMD", simdPathName(path));
        ASSERT_EQ(path, bestSimdPath());
        for (int count : uniformCounts()) {
            for (int K : {kSpreadBlockValues, kSpreadRunValues - 1, kSpreadRunValues + 1, 2 * kSpreadRunValues + 3}) {
                const int B = 37;
                const std::vector<double> table = uniformTable(K, count, B, ++seed);
                const std::vector<double> values = randomValues(K, seed, -1e3, 1e3);
                Call call(mexFunction, 1,
                          {arrays.dbl(K, 1, values), arrays.dbl(K, table.size() / K, table), arrays.scalar(B)});
                ASSERT_FALSE(call.result.refused) << call.result.message;
                EXPECT_TRUE(sameBits(referenceSpread(values, table, B), dataOf(call.output(0))))
                    << simdPathName(path) << " count " << count << " K " << K;
            }
        }
    }
    setEnvironment("MAPMEX_SIMD", nullptr);
}

namespace {

// The path named by a gateway's extra last input.
SimdPath pathInput(const mxArray* input)
{
    return static_cast<SimdPath>(truncToInt32(mxGetPr(input)[0]));
}

// The table check alone, as a gateway: inputs are the table, K, B and the
// path; the output is 1 when the table is accepted.
void checkOnly(int, mxArray* plhs[], int, const mxArray* prhs[])
{
    const bool fine = checkTableOnPath(pathInput(prhs[3]), prhs[0], truncToInt32(mxGetPr(prhs[1])[0]),
                                       truncToInt32(mxGetPr(prhs[2])[0]));
    plhs[0] = mxCreateDoubleMatrix_700(1, 1, mxREAL);
    mxGetPr(plhs[0])[0] = fine ? 1.0 : 0.0;
}

// The whole call on the path its fourth input names (a call ignores inputs
// past its third).
void callOnPath(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    binSpreadOnPath(pathInput(prhs[3]), nlhs, plhs, nrhs, prhs);
}

// Runs the check and the whole call on a path and on the plain path and
// compares verdicts, identifiers, messages and results. Returns whether the
// plain check accepted.
bool sameVerdicts(SimdPath path, const std::vector<double>& table, std::size_t tableRows, int K, int B,
                  const std::string& what)
{
    Arrays arrays;
    const std::size_t columns = tableRows == 0 ? 0 : table.size() / tableRows;
    const mxArray* tableArray = arrays.dbl(tableRows, columns, table);
    const mxArray* kArray = arrays.scalar(K);
    const mxArray* bArray = arrays.scalar(B);
    const mxArray* plainPath = arrays.scalar(kPlainPath);
    const mxArray* fastPath = arrays.scalar(path);
    GatewayResult plain = standaloneCall(checkOnly, 1, {tableArray, kArray, bArray, plainPath});
    GatewayResult fast = standaloneCall(checkOnly, 1, {tableArray, kArray, bArray, fastPath});
    EXPECT_EQ(plain.refused, fast.refused) << what;
    EXPECT_EQ(plain.identifier, fast.identifier) << what;
    EXPECT_EQ(plain.message, fast.message) << what;
    if (!plain.refused && !fast.refused) {
        EXPECT_EQ(1.0, dataOf(plain.outputs[0])[0]) << what;
        EXPECT_EQ(1.0, dataOf(fast.outputs[0])[0]) << what;
    }
    const bool accepted = !plain.refused;
    standaloneFreeOutputs(plain);
    standaloneFreeOutputs(fast);

    const mxArray* values = arrays.dbl(K, 1, randomValues(K, 3));
    GatewayResult plainCall = standaloneCall(callOnPath, 1, {values, tableArray, bArray, plainPath});
    GatewayResult fastCall = standaloneCall(callOnPath, 1, {values, tableArray, bArray, fastPath});
    EXPECT_EQ(plainCall.message, fastCall.message) << what;
    if (!plainCall.refused && !fastCall.refused) {
        EXPECT_TRUE(sameBits(dataOf(plainCall.outputs[0]), dataOf(fastCall.outputs[0]))) << what;
    }
    standaloneFreeOutputs(plainCall);
    standaloneFreeOutputs(fastCall);
    return accepted;
}

}  // namespace

TEST(BinSpreadPaths, TheFastCheckAcceptsWhatTheScanAccepts)
{
    const int sizes[] = {1, 3, 7, 8, 9, 16, 17, 63, 100, 1031};
    const CountPattern patterns[] = {kCountsZeroToFour, kOneEach, kFiveEach, kRunsOfCounts, kOnesAndOneWide,
                                     kNoneAdd};
    uint32_t seed = 900;
    for (SimdPath path : runnablePaths()) {
        for (int K : sizes) {
            for (CountPattern pattern : patterns) {
                const int B = 1 + static_cast<int>(++seed % 40);
                int width = 0;
                const std::vector<double> table = randomTable(K, B, pattern, seed, &width);
                const std::string what = std::string(simdPathName(path)) + " K " + std::to_string(K) + " pattern " +
                                         std::to_string(pattern);
                // A count that does not truncate to 32 bits is refused.
                bool countsTruncate = true;
                for (int k = 0; k < K; ++k) {
                    const double count = table[static_cast<std::size_t>(K) + k];
                    countsTruncate = countsTruncate && count > -2147483649.0 && count < 2147483648.0;
                }
                EXPECT_EQ(countsTruncate, sameVerdicts(path, table, K, K, B, what)) << what;
                // Trimmed after the last entry that is read: the length check
                // goes value by value.
                const std::size_t needs = elementsRead(table, K);
                const std::vector<double> trimmed(table.begin(), table.begin() + needs);
                EXPECT_EQ(countsTruncate, sameVerdicts(path, trimmed, needs, K, B, what + " trimmed")) << what;
                // One element fewer takes the last value's bins past the end,
                // unless no value reads a bin.
                if (needs > 2 * static_cast<std::size_t>(K)) {
                    const std::vector<double> short1(table.begin(), table.begin() + needs - 1);
                    EXPECT_FALSE(sameVerdicts(path, short1, needs - 1, K, B, what + " one short")) << what;
                }
            }
        }
    }
}

TEST(BinSpreadPaths, ACountThatDoesNotTruncateIsRefusedOnEveryPath)
{
    // One bad count in an otherwise valid table, at every place of a block
    // and of the tail: no fast check may clear it, and every path gives the
    // scan's refusal. Counts that do truncate to -2^31 stay accepted.
    const double badCounts[] = {kNaN, -nanWithPayload(0x42), kInf, -kInf, 2147483648.0, -2147483649.0, 1e10,
                                -1e300, 4294967297.0};
    const double fineCounts[] = {-2147483648.0, -2147483648.75, 0.5, -0.0};
    const int K = 2 * kSpreadBlockValues + 3;
    const int B = 4;
    std::vector<double> valid(static_cast<std::size_t>(K) * 3, 0.0);
    for (int k = 0; k < K; ++k) {
        valid[static_cast<std::size_t>(K) + k] = 1.0;
        valid[static_cast<std::size_t>(2) * K + k] = static_cast<double>(k % B);
    }
    for (SimdPath path : runnablePaths()) {
        ASSERT_TRUE(sameVerdicts(path, valid, K, K, B, "valid"));
        for (int k = 0; k < K; ++k) {
            for (double count : badCounts) {
                std::vector<double> table = valid;
                table[static_cast<std::size_t>(K) + k] = count;
                const std::string what = std::string(simdPathName(path)) + " value " + std::to_string(k + 1) +
                                         " count " + std::to_string(count);
                EXPECT_FALSE(sameVerdicts(path, table, K, K, B, what)) << what;
                Arrays arrays;
                GatewayResult result = standaloneCall(
                    callOnPath, 1, {arrays.dbl(K, 1), arrays.dbl(K, 3, table), arrays.scalar(B), arrays.scalar(path)});
                EXPECT_EQ("mapmex:binSpread:badSize", result.identifier) << what;
                EXPECT_NE(std::string::npos,
                          result.message.find("entry (" + std::to_string(k + 1) + ", 2), counted from 1"))
                    << what << ": " << result.message;
            }
            for (double count : fineCounts) {
                std::vector<double> table = valid;
                table[static_cast<std::size_t>(K) + k] = count;
                EXPECT_TRUE(sameVerdicts(path, table, K, K, B, "a count below 1")) << simdPathName(path) << " " << k;
            }
        }
    }
}

TEST(BinSpreadPaths, TheFirstFaultInRowOrderIsReportedOnEveryPath)
{
    // A valid table with one or two bad entries planted; the scan's order is
    // value by value, so a fault in an early value's later bin comes before
    // a fault in a later value's first bin.
    const double badBins[] = {-1.0, 17.0, 17.5, -1.5, kNaN, kInf, -kInf, 2147483648.0, -2147483649.0, 1e300};
    const int K = 43;  // five vector blocks and a tail of three
    const int B = 17;
    const int width = 2 + 6;
    std::mt19937 generator(4242);
    std::vector<double> valid(static_cast<std::size_t>(K) * width, -1.0);  // unread entries out of range
    for (int k = 0; k < K; ++k) {
        const int c = 1 + static_cast<int>(generator() % 6);
        valid[static_cast<std::size_t>(K) + k] = c + 0.5;
        for (int j = 0; j < c; ++j) {
            valid[static_cast<std::size_t>(2 + j) * K + k] = static_cast<double>(generator() % B) + 0.25;
        }
    }
    auto countOf = [&](int k) { return static_cast<int>(valid[static_cast<std::size_t>(K) + k]); };
    auto at = [&](int k, int j) { return static_cast<std::size_t>(2 + j) * K + k; };
    for (SimdPath path : runnablePaths()) {
        ASSERT_TRUE(sameVerdicts(path, valid, K, K, B, "valid"));
        int planted = 0;
        for (int k : {0, 1, 7, 8, 12, 39, 40, 42}) {
            for (int j = 0; j < countOf(k); ++j) {
                std::vector<double> table = valid;
                table[at(k, j)] = badBins[(planted++) % 10];
                const std::string what = std::string(simdPathName(path)) + " bad (" + std::to_string(k) + ", " +
                                         std::to_string(j) + ")";
                EXPECT_FALSE(sameVerdicts(path, table, K, K, B, what)) << what;
                // A second fault later in column order but earlier in row
                // order: in the first bin of an earlier value.
                if (k > 0 && countOf(k - 1) > 0) {
                    table[at(k - 1, countOf(k - 1) - 1)] = B;
                    EXPECT_FALSE(sameVerdicts(path, table, K, K, B, what + " and its neighbour")) << what;
                }
            }
        }
        // A count raised past the table's width: a length fault, reported
        // before a bin fault in a later value and after one in an earlier value.
        for (int k : {0, 9, 41}) {
            std::vector<double> table = valid;
            table[static_cast<std::size_t>(K) + k] = width - 1;
            EXPECT_FALSE(sameVerdicts(path, table, K, K, B, "too wide at " + std::to_string(k)));
            table[at(K - 1, 0)] = -1.0;
            EXPECT_FALSE(sameVerdicts(path, table, K, K, B, "too wide with a later bad bin"));
            if (k > 0) {
                table[at(k - 1, 0)] = -1.0;
                EXPECT_FALSE(sameVerdicts(path, table, K, K, B, "too wide with an earlier bad bin"));
            }
        }
        // No bins at all, counts that ask for some; a table without its count column.
        EXPECT_FALSE(sameVerdicts(path, valid, K, K, 0, "B = 0"));
        const std::vector<double> countsOnly(valid.begin(), valid.begin() + 2 * K - 1);
        EXPECT_FALSE(sameVerdicts(path, countsOnly, 2 * K - 1, K, B, "count column one short"));
    }
}

TEST(BinSpreadPaths, WithNoBinsOnlyTablesThatReadNoBinAreAccepted)
{
    // B = 0: a table whose counts all truncate to 0 or less is fine, in
    // blocks and in the tail alike; one value that lists a bin, wherever it
    // stands, is refused, and so is a table of nothing but such values.
    const int K = 2 * kSpreadBlockValues + 3;
    const double belowOne[] = {0.0, -0.0, 0.5, 0.99, -1.0, -7.5, -2147483648.0};
    std::vector<double> table(static_cast<std::size_t>(K) * 3, 0.0);
    for (int k = 0; k < K; ++k) {
        table[static_cast<std::size_t>(K) + k] = belowOne[k % 7];
    }
    for (SimdPath path : runnablePaths()) {
        const std::string name = simdPathName(path);
        EXPECT_TRUE(sameVerdicts(path, table, K, K, 0, name + " no value reads a bin"));
        for (int k = 0; k < K; ++k) {
            std::vector<double> oneReads = table;
            oneReads[static_cast<std::size_t>(K) + k] = 1.5;
            EXPECT_FALSE(sameVerdicts(path, oneReads, K, K, 0, name + " value " + std::to_string(k + 1) + " reads"));
        }
        std::vector<double> allRead = table;
        std::fill(allRead.begin() + K, allRead.begin() + 2 * K, 1.0);
        EXPECT_FALSE(sameVerdicts(path, allRead, K, K, 0, name + " every value reads"));
    }
}

TEST(BinSpreadGateway, BinCountsOutsideThirtyTwoBitsAreRefused)
{
    // What has no count is a bad size, what truncates past 2^31 - 1 is too large.
    Arrays arrays;
    const mxArray* values = arrays.dbl(2, 1, {4, 6});
    const mxArray* table = arrays.dbl(2, 5, tableOf({{0, 2, 0, 1, 0}, {0, 3, 1, 2, 3}}));
    const struct {
        double value;
        const char* reason;
    } extremes[] = {
        {kNaN, "badSize"}, {kInf, "badSize"}, {-kInf, "badSize"}, {1e300, "tooLarge"}, {-1e300, "badSize"},
        {2147483648.0, "tooLarge"}, {-2147483649.0, "badSize"}, {-2147483648.0, "badSize"},
    };
    std::vector<Refusal> cases;
    for (const auto& e : extremes) {
        cases.push_back({"B", {values, table, arrays.scalar(e.value)}, e.reason});
    }
    expectRefused(mexFunction, "binSpread", cases);
}

// ---- Size checks at the edge of 32 bits, and how their values are written ----------

namespace {

// A call refused with the identifier's reason and exactly this message.
struct WrittenRefusal {
    const char* what;
    std::vector<const mxArray*> inputs;
    const char* reason;
    std::string message;
};

// Each refusal on every path this CPU runs, the path capped by MAPMEX_SIMD.
void expectWrittenRefusals(const std::vector<WrittenRefusal>& cases)
{
    for (SimdPath path : runnablePaths()) {
        setEnvironment("MAPMEX_SIMD", simdPathName(path));
        for (const WrittenRefusal& c : cases) {
            EXPECT_TRUE(refusedWith(mexFunction, 1, c.inputs, std::string("mapmex:binSpread:") + c.reason))
                << simdPathName(path) << ", " << c.what;
            EXPECT_EQ(c.message, standaloneCall(mexFunction, 1, c.inputs).message)
                << simdPathName(path) << ", " << c.what;
        }
    }
    setEnvironment("MAPMEX_SIMD", nullptr);
}

}  // namespace

TEST(BinSpreadGateway, BinCountsAndCountsEitherSideOfTwoToTheThirtyOne)
{
    // A bin count of 2147483647.5 truncates to B = 2147483647: accepted, as
    // the refusal of a bin past the last shows with its range (a 32-bit host
    // refuses the totals' bytes first); 2^31 is refused. A table's count of
    // 2147483647.5 truncates to 2147483647 bins, which a one-row table cannot
    // hold; 2^31 does not truncate.
    Arrays arrays;
    const bool narrow = sizeof(std::size_t) < 8;
    const mxArray* one = arrays.dbl(1, 1, {1.0});
    const mxArray* pastLast = arrays.dbl(1, 3, {0, 1, 1e10});
    const mxArray* five = arrays.scalar(5);
    const std::string countRule = "; a bin count must be finite and truncate to a 32-bit integer (-2147483648 to "
                                  "2147483647)";
    std::vector<WrittenRefusal> cases;
    for (double b : {2147483647.0, 2147483647.5, 2147483647.9999998}) {
        cases.push_back({"B just below 2^31", {one, pastLast, arrays.scalar(b)}, narrow ? "tooLarge" : "outOfRange",
                         narrow ? "input 3 (bin count) is 2147483647; the totals' bytes pass what this process addresses"
                                : "input 2 (spread table) entry (1, 3), counted from 1, is bin 1 of value 1 and holds "
                                  "1e+10; bins are offsets from 0 to 2147483646"});
    }
    cases.push_back({"B 2^31", {one, pastLast, arrays.scalar(2147483648.0)}, "tooLarge",
                     "input 3 (bin count) is 2147483648; at most 2147483647 bins are supported"});
    cases.push_back({"B 2^31 + 0.5", {one, pastLast, arrays.scalar(2147483648.5)}, "tooLarge",
                     "input 3 (bin count) is 2147483648.5; at most 2147483647 bins are supported"});
    cases.push_back({"B -1", {one, pastLast, arrays.scalar(-1.0)}, "badSize",
                     "input 3 (bin count) is -1; expected a finite count, not negative"});
    for (double count : {2147483647.5, 2147483647.9999998}) {
        cases.push_back({"count just below 2^31", {one, arrays.dbl(1, 3, {0, count, 0}), five}, "tooFewElements",
                         "input 2 (spread table) has 3 elements; value 1 lists bins up to column 2147483649 (counted "
                         "from 1), which needs 2147483649"});
    }
    cases.push_back({"count 2^31", {one, arrays.dbl(1, 3, {0, 2147483648.0, 0}), five}, "badSize",
                     "input 2 (spread table) entry (1, 2), counted from 1, is the bin count of value 1 and holds "
                     "2147483648" + countRule});
    cases.push_back({"count -2^31 - 1", {one, arrays.dbl(1, 3, {0, -2147483649.0, 0}), five}, "badSize",
                     "input 2 (spread table) entry (1, 2), counted from 1, is the bin count of value 1 and holds "
                     "-2147483649" + countRule});
    expectWrittenRefusals(cases);
}

TEST(BinSpreadGateway, ValuesWithNoCountAreWrittenAlikeOnEveryPlatform)
{
    // NaN of either sign, Inf and -Inf read "NaN", "Inf" and "-Inf", not the
    // C library's "nan", "-nan" or "inf": as the bin count, as a value's count
    // in the table, and as a bin.
    Arrays arrays;
    const mxArray* one = arrays.dbl(1, 1, {1.0});
    const mxArray* five = arrays.scalar(5);
    const struct {
        double value;
        const char* text;
    } values[] = {{kNaN, "NaN"}, {-kNaN, "NaN"}, {nanWithPayload(), "NaN"}, {kInf, "Inf"}, {-kInf, "-Inf"}};
    std::vector<WrittenRefusal> cases;
    for (const auto& v : values) {
        const std::string text = v.text;
        cases.push_back({"bin count", {one, arrays.dbl(1, 3, {0, 1, 0}), arrays.scalar(v.value)}, "badSize",
                         "input 3 (bin count) is " + text + "; expected a finite count, not negative"});
        cases.push_back({"a value's count", {one, arrays.dbl(1, 3, {0, v.value, 0}), five}, "badSize",
                         "input 2 (spread table) entry (1, 2), counted from 1, is the bin count of value 1 and holds " +
                             text + "; a bin count must be finite and truncate to a 32-bit integer (-2147483648 to "
                                    "2147483647)"});
        cases.push_back({"a bin", {one, arrays.dbl(1, 3, {0, 1, v.value}), five}, "outOfRange",
                         "input 2 (spread table) entry (1, 3), counted from 1, is bin 1 of value 1 and holds " + text +
                             "; bins are offsets from 0 to 4"});
        cases.push_back({"a bin with no bins", {one, arrays.dbl(1, 3, {0, 1, v.value}), arrays.scalar(0)},
                         "outOfRange",
                         "input 2 (spread table) entry (1, 3), counted from 1, is bin 1 of value 1 and holds " + text +
                             "; input 3 asks for no bins, so no bin exists"});
    }
    expectWrittenRefusals(cases);
}

// ---- Calls that are accepted but rarely meant ------------------------------

TEST(BinSpreadGateway, ShapesThatAreReadAsSomethingElseWarnOnceAndKeepTheirBits)
{
    struct Case {
        const char* what;
        std::size_t valueRows, valueCols;
        std::size_t tableRows, tableCols;
        std::vector<double> table;  // column-major
        const char* reason;         // nullptr: no warning
        const char* text;
    };
    // Rows (first column, count, bin): value k goes whole to bin k - 1.
    const std::vector<double> ownBins = tableOf({{0, 1, 0}, {0, 1, 1}, {0, 1, 2}});
    const Case cases[] = {
        {"a row of values with a table of a row each", 1, 3, 3, 3, ownBins, "tableRowsNotValues",
         "input 2 (spread table) has 3 rows, but input 1 (values) is a 1x3 row, read as 1 value (a value per row), "
         "so the table is read as 1 row per column; pass the values as a column, values(:)"},
        {"two values with a table of three rows", 2, 1, 3, 3, ownBins, "tableRowsNotValues",
         "input 2 (spread table) has 3 rows, but input 1 (values) has 2, so the table is read as 2 rows per "
         "column, not by its rows; pass a row per value, table(1:2, :)"},
        {"three values with a table of two rows", 3, 1, 2, 5, std::vector<double>(10, 0.0), "tableRowsNotValues",
         "input 2 (spread table) has 2 rows, but input 1 (values) has 3, so the table is read as 3 rows per "
         "column, not by its rows; pass a table with a row per value"},
        {"a row of values with a one-row table", 1, 3, 1, 3, {0, 1, 2}, "rowOfValues",
         "input 1 (values) is a 1x3 row; values are read one per row, so only the first is read; pass them as a "
         "column, values(:), with a table row for each"},
        {"a row of values with a one-column table", 1, 2, 3, 1, {0, 1, 0}, "rowOfValues", "is a 1x2 row"},
        {"a value per table row", 3, 1, 3, 3, ownBins, nullptr, ""},
        {"a one-column table", 3, 1, 9, 1, ownBins, nullptr, ""},
        {"one value, one row", 1, 1, 1, 3, {0, 1, 2}, nullptr, ""},
        {"no values", 0, 1, 3, 3, ownBins, nullptr, ""},
    };
    for (SimdPath path : runnablePaths()) {
        for (const Case& c : cases) {
            const std::vector<double> values = randomValues(c.valueRows * c.valueCols, 81, 1.0, 9.0);
            Arrays arrays;
            const mxArray* tableArray = arrays.dbl(c.tableRows, c.tableCols, c.table);
            setEnvironment("MAPMEX_SIMD", simdPathName(path));
            Call call(mexFunction, 1, {arrays.dbl(c.valueRows, c.valueCols, values), tableArray, arrays.scalar(3)});
            const std::string where = std::string(c.what) + ", " + simdPathName(path);
            if (c.reason == nullptr) {
                EXPECT_TRUE(warnedNothing(call.result)) << where;
            } else {
                EXPECT_TRUE(warnedOnce(call.result, std::string("mapmex:binSpread:") + c.reason, c.text)) << where;
            }
            if (!call.result.refused) {
                // The values read are the first row count of them.
                const std::vector<double> read(values.begin(),
                                               values.begin() + static_cast<std::ptrdiff_t>(c.valueRows));
                EXPECT_TRUE(sameBits(referenceSpread(read, c.table, 3), dataOf(call.output(0)))) << where;
            }
            EXPECT_TRUE(sameBits(c.table, dataOf(tableArray))) << where;
        }
    }
    setEnvironment("MAPMEX_SIMD", nullptr);
}

TEST(BinSpreadGateway, InputsPastTheThirdWarnOnce)
{
    const std::vector<double> table = tableOf({{0, 2, 0, 1}});
    Arrays arrays;
    Call call(mexFunction, 1, {arrays.scalar(4.0), arrays.dbl(1, 4, table), arrays.scalar(2), arrays.scalar(1),
                               arrays.scalar(1)});
    EXPECT_TRUE(warnedOnce(call.result, "mapmex:binSpread:extraInputs",
                           "takes 3 inputs, as in totals = binSpread(values, table, B); inputs 4 to 5 were ignored"));
    if (!call.result.refused) {
        EXPECT_TRUE(sameBits(std::vector<double>{2.0, 2.0}, dataOf(call.output(0))));
    }
}

// ---- Stopping on request (Ctrl-C) ---------------------------------------------------

namespace {

// Tables of several questions' worth of work (a unit per value, per bin
// added and per total cleared), on each road through the kernel: many
// values of one bin (uniform runs), values of many bins (bins past the
// vector-truncated ones), values of millions of bins (asked within a value,
// alone or in a run), and millions of totals to clear.
struct LongSpread {
    const char* what;
    int K;      // values
    int count;  // bins of every value
    int B;      // totals
};

const LongSpread kLongSpreads[] = {
    {"one bin each", 5000000, 1, 1000},
    {"many bins each", 1000, 9000, 1000},
    {"one value of many bins", 1, 9000000, 1000},
    {"runs of values of many bins", 16, 600000, 1000},
    {"many totals", 8, 1, 9000000},
};

std::int64_t workOf(const LongSpread& s)
{
    return static_cast<std::int64_t>(s.B) + static_cast<std::int64_t>(s.K) * (1 + s.count);
}

// Column-major: an unread column, the counts, then `count` columns of bins.
std::vector<double> longTable(const LongSpread& s, uint32_t seed)
{
    const std::size_t K = static_cast<std::size_t>(s.K);
    std::vector<double> table = randomValues(K * (2 + static_cast<std::size_t>(s.count)), seed, 0.0, s.B - 0.5);
    for (std::size_t k = 0; k < K; ++k) {
        table[K + k] = s.count;
    }
    return table;
}

}  // namespace

TEST(SpreadToBinsStops, AStopThatNeverSaysStopLeavesTheBitsAndIsAsked)
{
    for (const LongSpread& s : kLongSpreads) {
        const std::vector<double> values = randomValues(s.K, 131, -4.0, 4.0);
        const std::vector<double> table = longTable(s, 132);
        std::vector<double> plain(s.B, 99.0);
        spreadToBinsOnPath(kPlainPath, values.data(), s.K, table.data(), s.B, plain.data());
        for (SimdPath path : runnablePaths()) {
            resetStopAnswers(0);
            std::vector<double> totals(s.B, 99.0);
            StopCheck check{stopAnswer, 0, false};
            EXPECT_TRUE(spreadToBinsUnlessStopped(path, values.data(), s.K, table.data(), s.B, totals.data(), &check));
            EXPECT_TRUE(sameBits(plain, totals)) << simdPathName(path) << " " << s.what;
            EXPECT_TRUE(askedAbout(workOf(s), kWorkPerStopCheck, 2)) << simdPathName(path) << " " << s.what;
        }
    }
    resetStopAnswers(0);
}

TEST(SpreadToBinsStops, StopsAtTheQuestionThatSaysStopAndAsksNoMore)
{
    for (const LongSpread& s : kLongSpreads) {
        const std::vector<double> values = randomValues(s.K, 133, 1.0, 4.0);
        const std::vector<double> table = longTable(s, 134);
        std::vector<double> plain(s.B, 99.0);
        spreadToBinsOnPath(kPlainPath, values.data(), s.K, table.data(), s.B, plain.data());
        for (SimdPath path : runnablePaths()) {
            resetStopAnswers(1);
            std::vector<double> totals(s.B, 99.0);
            StopCheck check{stopAnswer, 0, false};
            EXPECT_FALSE(spreadToBinsUnlessStopped(path, values.data(), s.K, table.data(), s.B, totals.data(), &check))
                << simdPathName(path) << " " << s.what;
            EXPECT_EQ(1, stopAnswers().asked) << simdPathName(path) << " " << s.what;
            // Stopped early: some of the work was never done.
            EXPECT_FALSE(sameBits(plain, totals)) << simdPathName(path) << " " << s.what;
            // A check that has said stop stops the next call at once.
            EXPECT_FALSE(spreadToBinsUnlessStopped(path, values.data(), s.K, table.data(), s.B, totals.data(), &check));
            EXPECT_EQ(1, stopAnswers().asked) << simdPathName(path) << " " << s.what;
        }
    }
    resetStopAnswers(0);
}

TEST(BinSpreadGateway, CtrlCStopsTheCheckOrTheSpreadWithNoOutputAndTheInputsUnchanged)
{
    // The check and the spread each ask about twice for this table: the
    // first question falls in the check, the third in the spread.
    const LongSpread& s = kLongSpreads[1];
    const std::vector<double> values = randomValues(s.K, 135, -4.0, 4.0);
    const std::vector<double> table = longTable(s, 136);
    Arrays arrays;
    const mxArray* valuesArray = arrays.dbl(s.K, 1, values);
    const mxArray* tableArray = arrays.dbl(s.K, 2 + s.count, table);
    const mxArray* bins = arrays.scalar(s.B);
    std::vector<double> plain(s.B);
    spreadToBinsOnPath(kPlainPath, values.data(), s.K, table.data(), s.B, plain.data());
    const struct {
        int stopAt;
        const char* message;
    } stops[] = {{1, "stopped by Ctrl-C while the table was checked; no result"},
                 {3, "stopped by Ctrl-C before the 1000 totals were complete; no result"}};
    for (SimdPath path : runnablePaths()) {
        const mxArray* pathArray = arrays.scalar(path);
        for (const auto& stop : stops) {
            EXPECT_TRUE(stoppedAtQuestion(callOnPath, 1, {valuesArray, tableArray, bins, pathArray},
                                          "mapmex:binSpread:interrupted", stop.stopAt))
                << simdPathName(path) << " stop at " << stop.stopAt;
            EXPECT_TRUE(sameBits(values, dataOf(valuesArray))) << simdPathName(path);
            EXPECT_TRUE(sameBits(table, dataOf(tableArray))) << simdPathName(path);
            EXPECT_TRUE(stoppedWithMessage(callOnPath, 1, {valuesArray, tableArray, bins, pathArray}, stop.stopAt,
                                           stop.message))
                << simdPathName(path);
        }
        // Not stopped: the plain bits.
        resetStopAnswers(0);
        standaloneSetInterruptHook(stopAnswer);
        {
            Call call(callOnPath, 1, {valuesArray, tableArray, bins, pathArray});
            ASSERT_FALSE(call.result.refused) << call.result.message;
            EXPECT_TRUE(sameBits(plain, dataOf(call.output(0)))) << simdPathName(path);
            EXPECT_GE(stopAnswers().asked, 3) << simdPathName(path);
        }
        standaloneSetInterruptHook(nullptr);
    }
    resetStopAnswers(0);
}

TEST(SpreadToBinsStops, AValueOfMillionsOfBinsInARunAsksWithinTheValue)
{
    // Value 0 of a run of kSpreadBlockValues has more bins past the vector
    // ones than one question covers; the others have one bin each.
    const int K = kSpreadBlockValues, B = 1000;
    const int many = static_cast<int>(kWorkPerStopCheck) + kSpreadVectorBins + 100;
    std::vector<double> table(static_cast<std::size_t>(K) * (2 + many), 0.0);
    std::vector<double> bins = randomValues(static_cast<std::size_t>(many), 137, 0.0, B - 0.5);
    for (int k = 0; k < K; ++k) {
        table[K + k] = k == 0 ? many : 1;
    }
    for (int j = 0; j < many; ++j) {
        table[static_cast<std::size_t>(2 + j) * K] = bins[j];
    }
    for (int k = 1; k < K; ++k) {
        table[2 * K + k] = k;
    }
    const std::vector<double> values = randomValues(K, 138, 1.0, 4.0);
    std::vector<double> plain(B);
    spreadToBinsOnPath(kPlainPath, values.data(), K, table.data(), B, plain.data());
    for (SimdPath path : runnablePaths()) {
        resetStopAnswers(0);
        std::vector<double> totals(B, 99.0);
        StopCheck never{stopAnswer, 0, false};
        EXPECT_TRUE(spreadToBinsUnlessStopped(path, values.data(), K, table.data(), B, totals.data(), &never));
        EXPECT_TRUE(sameBits(plain, totals)) << simdPathName(path);
        EXPECT_GE(stopAnswers().asked, 1) << simdPathName(path);
        // Stopped at the first question: value 0's last bins and the values
        // after it were never added.
        resetStopAnswers(1);
        std::fill(totals.begin(), totals.end(), 99.0);
        StopCheck check{stopAnswer, 0, false};
        EXPECT_FALSE(spreadToBinsUnlessStopped(path, values.data(), K, table.data(), B, totals.data(), &check))
            << simdPathName(path);
        EXPECT_EQ(1, stopAnswers().asked) << simdPathName(path);
        EXPECT_FALSE(sameBits(plain, totals)) << simdPathName(path);
    }
    resetStopAnswers(0);
}
