#include "test_support.h"

void spreadToBins(const double* values, int K, const double* table, int B, double* result);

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
    struct Case {
        const char* what;
        std::vector<const mxArray*> inputs;
        const char* reason;
    };
    const Case cases[] = {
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
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(refusedWith(mexFunction, 1, c.inputs, std::string("mapmex:binSpread:") + c.reason)) << c.what;
    }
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
}
