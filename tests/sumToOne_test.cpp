/*
 * Checks an in-place kernel that divides each column of a column-major double matrix by that
 * column's sum, and the MEX entry point around it. A plain scalar reference supplies the expected
 * bits, and most comparisons are bit for bit, because the order of addition and the use of true
 * division are part of the result. Kernel tests copy the input, run the kernel on the copy and
 * compare; path tests repeat this for each SIMD path the machine can run. Gateway tests go through
 * the standalone host, which reports refusals, warnings and guard damage. The stop tests share one
 * global set of prepared answers, so they reset it before each run and again at the end.
 */
#include "simd.h"
#include "test_support.h"
#include "sumToOne_kernels.h"

#include <cmath>
#include <limits>

using namespace mapmex;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each column summed from 0.0 in row order, then every element divided by it.
std::vector<double> referenceScaled(const std::vector<double>& a, int M, int N)
{
    // Sums are read from the untouched input and quotients go to this copy, so the reference
    // cannot divide by a sum that already includes scaled elements.
    std::vector<double> out(a);
    for (int c = 0; c < N; ++c) {
        // Starting from +0.0 makes a column of only negative zeros sum to +0.0, since 0.0 + -0.0
        // is +0.0; its elements then become NaN through 0/0.
        double sum = 0.0;
        for (int r = 0; r < M; ++r) {
            sum = sum + a[r + static_cast<std::size_t>(c) * M];
        }
        // The division waits until the sum is complete. For [3; Inf; -2; 0] the sum is Inf, so the
        // quotients are 0, NaN, -0 and 0.
        for (int r = 0; r < M; ++r) {
            out[r + static_cast<std::size_t>(c) * M] = a[r + static_cast<std::size_t>(c) * M] / sum;
        }
    }
    return out;
}

// The by-value parameter gives the in-place kernel a private copy, so a caller can compare its own
// vector with the result afterwards. M and N are passed on unchecked, which lets the size tests
// hand over zero and negative counts.
std::vector<double> scaled(std::vector<double> a, int M, int N)
{
    scaleToUnitSum(a.data(), M, N);
    return a;
}


}  // namespace

// ---- Kernel ------------------------------------------------------------------

TEST(ScaleToUnitSum, WorkedColumns)
{
    // Each row is one column, written as input and expected output. The subnormal row divides the
    // smallest double by twice itself, giving exactly 0.5: flushing subnormals to zero would yield
    // NaN, and multiplying by a reciprocal would overflow to infinity.
    const struct {
        const char* what;
        std::vector<double> in;
        std::vector<double> out;
    } cases[] = {
        {"[1; 3]", {1.0, 3.0}, {0.25, 0.75}},
        {"sum 1 is unchanged", {2.0, -1.0}, {2.0, -1.0}},
        {"negative sum", {-1.0, -3.0}, {0.25, 0.75}},
        {"zero sum, non-zero elements", {1.0, -1.0}, {kInf, -kInf}},
        {"zeros", {0.0, 0.0, -0.0}, {kNaN, kNaN, kNaN}},
        {"a NaN", {1.0, kNaN, 2.0}, {kNaN, kNaN, kNaN}},
        {"an infinity", {3.0, kInf, -2.0, 0.0}, {0.0, kNaN, -0.0, 0.0}},
        {"+Inf and -Inf", {kInf, -kInf}, {kNaN, kNaN}},
        {"one element", {-4.5}, {1.0}},
        {"negative zero sum", {-0.0, -0.0, 5.0, -5.0}, {kNaN, kNaN, kInf, -kInf}},
        {"subnormal", {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::denorm_min()},
         {0.5, 0.5}},
    };
    for (const auto& c : cases) {
        const int M = static_cast<int>(c.in.size());
        EXPECT_TRUE(sameBitsAnyNaN(c.out, scaled(c.in, M, 1))) << c.what;
    }
}

// Chooses inputs whose sum changes with the order of addition, so a kernel that reorders rows or
// adds partial sums gives other bits. The assertions ahead of each comparison confirm that the
// arithmetic on this machine really shows the difference.
TEST(ScaleToUnitSum, SumsInRowOrderBeforeAnyElementChanges)
{
    // (0.1 + 0.2) + 0.3 is one unit in the last place above 0.6; any other
    // order of addition gives 0.6 itself.
    const double s = ((0.0 + 0.1) + 0.2) + 0.3;
    ASSERT_NE(0.6, s);
    ASSERT_EQ(0.6, (0.3 + 0.2) + 0.1);
    // The quotients are computed at run time from s rather than written as decimals, so they carry
    // the rounding of the row-order sum.
    EXPECT_TRUE(sameBits({0.1 / s, 0.2 / s, 0.3 / s}, scaled({0.1, 0.2, 0.3}, 3, 1)));
    // Near 1e16 the doubles lie 2 apart, and a tie rounds to even: a 1 added
    // to 1e16 is lost, while 1 + 1 added first survives. In reverse order
    // the second column would sum to 1.
    ASSERT_EQ(2.0, ((1.0 + 1.0) + 1e16) + -1e16);
    // This is the second column below: both ones are lost against 1e16, the sum is +0.0, and the
    // expected quotients are therefore infinities with the sign of each element.
    ASSERT_EQ(0.0, ((1.0 + 1e16) + 1.0) + -1e16);
    ASSERT_EQ(1.0, ((-1e16 + 1.0) + 1e16) + 1.0);
    EXPECT_TRUE(sameBits({0.5, 0.5, 5e15, -5e15, kInf, kInf, kInf, -kInf},
                         scaled({1.0, 1.0, 1e16, -1e16, 1.0, 1e16, 1.0, -1e16}, 4, 2)));
}

TEST(ScaleToUnitSum, RandomMatricesFollowTheRuleColumnByColumn)
{
    // The shapes include a single element, a single row, a single column and 33 columns, which
    // leaves one column over after groups of four or eight.
    const std::pair<int, int> shapes[] = {{1, 1}, {1, 9}, {7, 1}, {3, 4}, {64, 33}, {1000, 3}};
    for (const auto& shape : shapes) {
        const int M = shape.first, N = shape.second;
        const std::vector<double> a = randomValues(static_cast<std::size_t>(M) * N, 17 + M * N, 0.0, 1000.0);
        EXPECT_TRUE(sameBits(referenceScaled(a, M, N), scaled(a, M, N))) << M << "x" << N;
    }
}

TEST(ScaleToUnitSum, ADivisionIsNotAReciprocalMultiply)
{
    // Columns [x; 3 - x]: 1/3 is not exact, so x * (1/3) and x / 3 part for
    // many x. Every element must be the quotient.
    std::vector<double> a;
    // Counts the inputs for which the two formulas disagree. If none did, the comparison below
    // could not tell a division from a reciprocal multiply, so the test insists on at least one.
    int differing = 0;
    for (int i = 1; i <= 50; ++i) {
        // Multiples of 1/16 keep both x and 3 - x exact, so each column sums to exactly 3. For i =
        // 50 the column is [3.125; -0.125].
        const double x = i * 0.0625;
        a.push_back(x);
        a.push_back(3.0 - x);
        differing += x / 3.0 != x * (1.0 / 3.0) ? 1 : 0;
    }
    ASSERT_GT(differing, 0);
    const std::vector<double> out = scaled(a, 2, 50);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(bitsOf(a[2 * i] / 3.0), bitsOf(out[2 * i])) << "column " << i;
        EXPECT_EQ(bitsOf(a[2 * i + 1] / 3.0), bitsOf(out[2 * i + 1])) << "column " << i;
    }
}

// With one row each element is its own sum: a finite non-zero value gives x / x = 1, even for the
// smallest subnormal and 1e308, while zeros, infinities and NaN give NaN. Nine columns fill an
// eight-lane group and leave one over.
TEST(ScaleToUnitSum, ASingleRowBecomesOnesAndNaNs)
{
    const double tiny = std::numeric_limits<double>::denorm_min();
    const std::vector<double> row = {2.0, -3.0, 0.0, kInf, -kInf, kNaN, tiny, -0.0, 1e308};
    const std::vector<double> out = {1.0, 1.0, kNaN, kNaN, kNaN, kNaN, 1.0, kNaN, 1.0};
    EXPECT_TRUE(sameBitsAnyNaN(out, scaled(row, 1, static_cast<int>(row.size()))));
}

TEST(ScaleToUnitSum, EmptyAndNegativeSizesTouchNothing)
{
    // The buffer holds three real elements whatever the shape claims. A negative count converted
    // to an unsigned size would become huge, so the kernel has to return before using either count
    // as a loop bound or an index.
    const std::vector<double> sentinel = {4.0, 5.0, 6.0};
    const std::pair<int, int> shapes[] = {{0, 3}, {3, 0}, {-1, 3}, {3, -1}, {0, 0}};
    for (const auto& shape : shapes) {
        EXPECT_TRUE(sameBits(sentinel, scaled(sentinel, shape.first, shape.second)))
            << shape.first << "x" << shape.second;
    }
}

// ---- Gateway -----------------------------------------------------------------

TEST(SumToOneGateway, RescalesTheInputsOwnDataAndCreatesNothing)
{
    const int M = 5, N = 4;
    std::vector<double> a = randomValues(M * N, 23, -10.0, 10.0);
    // With five rows, index 3 lies in the first column, which turns wholly NaN, and indexes 7 and
    // 8 lie in the second. The last two columns stay ordinary.
    a[3] = kNaN;
    a[7] = 0.0;
    a[8] = -0.0;
    Arrays arrays;
    mxArray* matrix = arrays.mutableDbl(M, N, a);
    // Kept to show after the call that the matrix still owns the same storage: the values must
    // change in place, not through a replaced data pointer.
    const double* before = mxGetPr(matrix);
    GatewayResult result = standaloneCall(mexFunction, 0, {matrix, arrays.scalar(3.0)});  // extra input ignored
    ASSERT_FALSE(result.refused) << result.message;
    EXPECT_EQ(nullptr, result.outputs.at(0)) << "no output is created";
    EXPECT_FALSE(result.slotOverrun);
    EXPECT_TRUE(result.guardsIntact);
    EXPECT_EQ(before, mxGetPr(matrix));
    EXPECT_TRUE(sameBits(referenceScaled(a, M, N), dataOf(matrix)));
}

TEST(SumToOneGateway, EmptyMatricesAreAccepted)
{
    // A matrix may be empty in its rows, its columns or both; the statement form must accept each
    // one rather than treat it as a bad argument.
    const std::pair<std::size_t, std::size_t> shapes[] = {{0, 0}, {0, 7}, {7, 0}};
    for (const auto& shape : shapes) {
        Arrays arrays;
        GatewayResult result = standaloneCall(mexFunction, 0, {arrays.dbl(shape.first, shape.second)});
        EXPECT_FALSE(result.refused) << result.message;
        EXPECT_TRUE(result.guardsIntact);
    }
}

TEST(SumToOneGateway, RefusesCallsOutsideTheContractBeforeWritingAnything)
{
    Arrays arrays;
    const std::vector<double> data = {1.0, 3.0, 2.0, 2.0};
    mxArray* matrix = arrays.mutableDbl(2, 2, data);
    // Builds a 2x2 array of the given class and hands it to `arrays`, which is declared first and
    // so outlives the table that stores the pointers.
    auto of = [&](mxClassID id) { return arrays.keep(standaloneCreateArray(2, 2, id)); };
    struct Case {
        const char* what;
        // A 0 here means the row is tried with both 0 and 1 requested outputs; other counts are
        // used as they stand.
        int nlhs;
        std::vector<const mxArray*> inputs;
        const char* reason;
    };
    // The row with two outputs and no input breaks two rules and expects the output error, which
    // fixes the order of the checks. The size rows hold 65536 * 32768 = 2^31 elements, one more
    // than a signed 32-bit int can count, as does 1024 * 1024 * 2048.
    const Case cases[] = {
        {"two outputs requested", 2, {matrix}, "outputNotSupported"},
        {"three outputs requested", 3, {matrix}, "outputNotSupported"},
        {"two outputs and no input", 2, {}, "outputNotSupported"},
        {"no input", 0, {}, "notEnoughInputs"},
        {"single", 0, {of(mxSINGLE_CLASS)}, "notRealDouble"},
        {"int32", 0, {of(mxINT32_CLASS)}, "notRealDouble"},
        {"logical", 0, {of(mxLOGICAL_CLASS)}, "notRealDouble"},
        {"char", 0, {of(mxCHAR_CLASS)}, "notRealDouble"},
        {"cell", 0, {of(mxCELL_CLASS)}, "notRealDouble"},
        {"struct", 0, {of(mxSTRUCT_CLASS)}, "notRealDouble"},
        {"complex", 0, {arrays.keep(standaloneCreateArray(2, 2, mxDOUBLE_CLASS, mxCOMPLEX))}, "notRealDouble"},
        {"sparse", 0, {arrays.keep(standaloneCreateArray(2, 2, mxDOUBLE_CLASS, mxREAL, true, 2))}, "notRealDouble"},
        {"2^31 elements",
         0,
         {arrays.keep(standaloneCreateArray(65536, 32768, mxDOUBLE_CLASS, mxREAL, false, 0, false))},
         "tooLarge"},
        {"2^31 elements in three dimensions",
         0,
         {arrays.keep(standaloneCreateDoubleDims({1024, 1024, 2048}, {}, false))},
         "tooLarge"},
    };
    for (const Case& c : cases) {
        // The value form (one output) is refused alike.
        for (int nlhs : c.nlhs == 0 ? std::vector<int>{0, 1} : std::vector<int>{c.nlhs}) {
            EXPECT_TRUE(refusedWith(mexFunction, nlhs, c.inputs, std::string("mapmex:sumToOne:") + c.reason))
                << c.what << ", nlhs " << nlhs;
            // Checked after each refusal, including those whose input is another array, so a
            // partial write in one row is reported against that row.
            EXPECT_TRUE(sameBits(data, dataOf(matrix))) << c.what << ": the matrix changed";
        }
    }
    // The table checks identifiers only; these two calls pin the full wording, including the
    // requested count and the class name that are filled in.
    GatewayResult result = standaloneCall(mexFunction, 2, {matrix});
    EXPECT_EQ("returns at most 1 output (B, a scaled copy of A); 2 were asked for", result.message);
    result = standaloneCall(mexFunction, 0, {of(mxINT8_CLASS)});
    EXPECT_EQ("input 1 (matrix) must be a real full double array; got an int8 array; convert it with double(A)", result.message);
}

TEST(SumToOneGateway, RefusesARowCountBeyondThirtyTwoBitsWithNoColumns)
{
    if (sizeof(std::size_t) < 8) {
        GTEST_SKIP() << "a 4294967298-row array needs a 64-bit size_t";
    }
    Arrays arrays;
    // This is 2^32 + 2, so cut to 32 bits it would read as 2 rows. With no columns the element
    // count is 0 and a limit on elements alone would let it through; the row count needs its own
    // check.
    const uint64_t rows = 4294967298u;
    const mxArray* matrix = arrays.keep(standaloneCreateArray(static_cast<std::size_t>(rows), 0, mxDOUBLE_CLASS));
    for (int nlhs : {0, 1}) {
        EXPECT_TRUE(refusedWith(mexFunction, nlhs, {matrix}, "mapmex:sumToOne:tooLarge"));
    }
}

TEST(SumToOneGateway, OneOutputReturnsAScaledCopyAndLeavesTheInput)
{
    // Any shape, N-D included: the copy keeps A's dimensions and holds the
    // bits the in-place form writes; A and a view sharing its data stay.
    const std::vector<std::vector<std::size_t>> shapes = {{5, 4}, {1, 6}, {6, 1}, {3, 2, 4}, {2, 3, 1, 2}, {0, 3},
                                                          {3, 0}, {2, 0, 3}};
    uint32_t seed = 60;
    for (const auto& dims : shapes) {
        std::size_t count = 1;
        for (std::size_t d : dims) {
            count *= d;
        }
        // A new seed per shape gives each one different data; for a shape with a zero dimension
        // the count is 0 and the vector is empty.
        std::vector<double> a = randomValues(count, ++seed, -10.0, 10.0);
        if (count > 3) {
            a[1] = kNaN;
            a[2] = -0.0;
        }
        const std::size_t M = dims[0];
        // Trailing dimensions fold into columns: 3x2x4 has 24 elements and is scaled as 3 rows by
        // 8 columns. The test for M == 0 avoids an integer division by zero.
        const std::size_t N = M == 0 ? 0 : count / M;
        Arrays arrays;
        mxArray* matrix = standaloneCreateDoubleDims(dims, a);
        arrays.owned.push_back(matrix);
        const mxArray* sharing = arrays.keep(standaloneCreateView(matrix, 0, dims));
        Call value(mexFunction, 1, {matrix});
        ASSERT_FALSE(value.result.refused) << value.result.message;
        const mxArray* copy = value.output(0);
        ASSERT_NE(nullptr, copy);
        EXPECT_NE(mxGetPr(copy), mxGetPr(matrix));
        // Must hold before the loop below, which indexes both dimension lists by the input's
        // count.
        ASSERT_EQ(mxGetNumberOfDimensions(matrix), mxGetNumberOfDimensions(copy));
        for (std::size_t d = 0; d < mxGetNumberOfDimensions(matrix); ++d) {
            EXPECT_EQ(mxGetDimensions(matrix)[d], mxGetDimensions(copy)[d]) << "dimension " << d;
        }
        EXPECT_TRUE(sameBits(a, dataOf(matrix))) << "the input changed";
        EXPECT_TRUE(sameBits(a, dataOf(sharing))) << "data shared with the input changed";
        EXPECT_TRUE(sameBits(referenceScaled(a, static_cast<int>(M), static_cast<int>(N)), dataOf(copy)));
        // The statement form overwrites the matrix, so it runs only after the checks that the
        // value form left the input alone.
        GatewayResult statement = standaloneCall(mexFunction, 0, {matrix});
        ASSERT_FALSE(statement.refused) << statement.message;
        EXPECT_TRUE(sameBits(dataOf(copy), dataOf(matrix))) << "the in-place bits differ";
        EXPECT_TRUE(sameBits(dataOf(matrix), dataOf(sharing))) << "in place, every sharer sees the change";
    }
}

// ---- Fast paths ----------------------------------------------------------------

namespace {

// Columns whose sums depend on the order of addition (random signs and
// magnitudes from 2^-30 to 2^30), with specials placed in some of them. With
// `manySpecials` false a column holds at most one special, so no addition
// meets two NaNs: the NaN payload of such a sum would depend on the operand
// order the compiler picks for the commutative addition.
std::vector<double> trickyMatrix(int M, int N, uint32_t seed, bool manySpecials)
{
    // NaNs with distinct payloads and signs show whether a path keeps the same NaN bits as the
    // plain one. The values of 1e308 strain the range, and the smallest subnormal would vanish if
    // flushed to zero.
    const double specials[] = {kNaN, nanWithPayload(0x5A5A), -nanWithPayload(0x17), kInf, -kInf, -0.0, 0.0,
                               1e308, -1e308, std::numeric_limits<double>::denorm_min()};
    std::mt19937 generator(seed);
    std::vector<double> a = randomValues(static_cast<std::size_t>(M) * N, seed, -1.0, 1.0);
    for (double& x : a) {
        // The remainder runs from 0 to 60, so the exponent shift runs from -30 to 30.
        x = std::ldexp(x, static_cast<int>(generator() % 61) - 30);
    }
    for (int c = 0; c < N; ++c) {
        double* column = a.data() + static_cast<std::size_t>(c) * M;
        switch (generator() % 6) {
        case 0:  // a zero sum: +/- infinities and NaNs from the division
            for (int r = 0; r < M; ++r) {
                // Pairs of 1.5 and -1.5 cancel exactly; an odd row count ends in 0.0 so that
                // nothing is left unpaired. Three rows give 1.5, -1.5, 0.0.
                column[r] = r + 1 < M || r % 2 == 1 ? (r % 2 == 0 ? 1.5 : -1.5) : 0.0;
            }
            break;
        case 1:  // signed zeros only
            for (int r = 0; r < M; ++r) {
                column[r] = generator() % 2 == 0 ? -0.0 : 0.0;
            }
            break;
        case 2:
        case 3: {
            // Several picks may fall on the same row, so the count is an upper bound on the
            // specials in the column. Two infinities of opposite sign also make a NaN during the
            // sum.
            const int count = manySpecials ? 1 + static_cast<int>(generator() % 3) : 1;
            for (int i = 0; i < count; ++i) {
                column[generator() % M] = specials[generator() % (sizeof specials / sizeof specials[0])];
            }
            break;
        }
        // Remainders 4 and 5 leave the random values as they are, so ordinary columns sit beside
        // special ones in the same vector group.
        default:
            break;
        }
    }
    return a;
}

}  // namespace

TEST(ScaleToUnitSumPaths, EveryPathGivesThePlainBitsForEveryShape)
{
    // Row and column counts around and below the vector widths (4 and 8
    // lanes), tall and wide shapes, and data that starts one element into a
    // larger buffer; the elements after the matrix must stay as they were.
    std::vector<std::pair<int, int>> shapes;
    for (int M : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33}) {
        for (int N : {1, 2, 3, 4, 5, 7, 8, 9, 12, 17}) {
            shapes.emplace_back(M, N);
        }
    }
    shapes.insert(shapes.end(), {{2003, 3}, {1000, 9}, {3, 1001}, {4, 250}, {1, 300}, {64, 64}});
    // More elements than the widest vector has lanes, so a full eight-lane store that begins right
    // after the matrix still lands inside the compared buffer.
    const int guard = 9;
    for (bool manySpecials : {false, true}) {
        for (const auto& shape : shapes) {
            const int M = shape.first, N = shape.second;
            for (int offset : {0, 1}) {
                std::vector<double> buffer = randomValues(static_cast<std::size_t>(M) * N + offset + guard, 3);
                const std::vector<double> a = trickyMatrix(M, N, 1000 * M + N, manySpecials);
                std::copy(a.begin(), a.end(), buffer.begin() + offset);
                // The reference starts from the whole buffer, not just the matrix. Comparing whole
                // buffers afterwards also covers the element before an offset matrix and the
                // elements behind it.
                std::vector<double> expected = buffer;
                scaleToUnitSumOnPath(kPlainPath, expected.data() + offset, M, N);
                for (SimdPath path : runnablePaths()) {
                    std::vector<double> actual = buffer;
                    scaleToUnitSumOnPath(path, actual.data() + offset, M, N);
                    // Columns with several specials may add two NaNs, whose resulting payload is
                    // not fixed, so there any NaN matches; otherwise payloads must agree as well.
                    EXPECT_TRUE(manySpecials ? sameBitsAnyNaN(expected, actual) : sameBits(expected, actual))
                        << simdPathName(path) << " " << M << "x" << N << " offset " << offset
                        << (manySpecials ? ", several specials per column" : "");
                }
            }
        }
    }
}

TEST(ScaleToUnitSumPaths, EveryPathSumsInRowOrderAndDivides)
{
    // The worked columns of the plain rule, eight of them side by side so
    // that each lands in its own lane, on every path.
    const double s = ((0.0 + 0.1) + 0.2) + 0.3;
    const std::vector<double> orderColumn = {0.1, 0.2, 0.3};
    const std::vector<double> orderScaled = {0.1 / s, 0.2 / s, 0.3 / s};
    const std::vector<double> cancelColumn = {1.0, 1.0, 1e16, -1e16};  // sums to 2 in row order only
    for (SimdPath path : runnablePaths()) {
        std::vector<double> a;
        std::vector<double> expected;
        // Nine columns give each of eight lanes the same work and leave one column for whatever
        // handles the remainder, at both four and eight lanes.
        for (int c = 0; c < 9; ++c) {
            a.insert(a.end(), orderColumn.begin(), orderColumn.end());
            expected.insert(expected.end(), orderScaled.begin(), orderScaled.end());
        }
        scaleToUnitSumOnPath(path, a.data(), 3, 9);
        EXPECT_TRUE(sameBits(expected, a)) << simdPathName(path);
        std::vector<double> b;
        for (int c = 0; c < 9; ++c) {
            b.insert(b.end(), cancelColumn.begin(), cancelColumn.end());
        }
        scaleToUnitSumOnPath(path, b.data(), 4, 9);
        for (int c = 0; c < 9; ++c) {
            // Columns are compared one at a time so that a failure names the column, and with it
            // the lane, that added out of order. The sum is 2, so 1e16 becomes 5e15.
            EXPECT_TRUE(sameBits(std::vector<double>{0.5, 0.5, 5e15, -5e15}, std::vector<double>(b.begin() + 4 * c, b.begin() + 4 * c + 4)))
                << simdPathName(path) << " column " << c;
        }
    }
}

TEST(SumToOneGateway, InputsPastTheFirstWarnOnceAndKeepTheBits)
{
    const int M = 5, N = 6;
    const std::vector<double> a = randomValues(M * N, 94, 0.0, 4.0);
    for (SimdPath path : runnablePaths()) {
        setEnvironment("MAPMEX_SIMD", simdPathName(path));
        for (int nlhs : {0, 1}) {
            Arrays arrays;
            // Built anew for each call, because the form without outputs rescales it in place and
            // would feed scaled data to the next round.
            mxArray* matrix = arrays.mutableDbl(M, N, a);
            // sumToOne(A, 2): a dimension, which it does not take.
            Call call(mexFunction, nlhs, {matrix, arrays.scalar(2)});
            EXPECT_TRUE(warnedOnce(call.result, "mapmex:sumToOne:extraInputs",
                                   "takes 1 input, as in B = sumToOne(A); input 2 was ignored"))
                << simdPathName(path);
            if (!call.result.refused) {
                // The result lies in the output when one was requested and in the input matrix
                // otherwise.
                EXPECT_TRUE(sameBits(referenceScaled(a, M, N), dataOf(nlhs == 1 ? call.output(0) : matrix)))
                    << simdPathName(path);
            }
            // The same data without the extra input must give no warning, which ties the warning
            // to that input and shows it does not carry over from the previous call.
            mxArray* again = arrays.mutableDbl(M, N, a);
            Call plain(mexFunction, nlhs, {again});
            EXPECT_TRUE(warnedNothing(plain.result)) << simdPathName(path);
        }
    }
    setEnvironment("MAPMEX_SIMD", nullptr);
}

// ---- Stopping on request (Ctrl-C) ---------------------------------------------------

namespace {

// Matrices of about 9M elements, several questions' worth of work, on each
// road through the kernel: tall columns asked piece by piece, columns of
// 3 rows (groups of short columns on the wider vectors), and ordinary ones.
struct LongShape {
    const char* what;
    int M, N;
};

// The tall shape has three full pieces and 5 rows more. The other two column counts, 3000001 and
// 9001, both leave one column over after groups of four or eight.
const LongShape kLongShapes[] = {
    {"tall", 3 * kSumRowsPerCheck + 5, 3},
    {"short", 3, 3000001},
    {"ordinary", 1000, 9001},
};

std::size_t elementsOf(const LongShape& shape)
{
    return static_cast<std::size_t>(shape.M) * shape.N;
}

}  // namespace

TEST(ScaleToUnitSumStops, AStopThatNeverSaysStopLeavesTheBitsAndIsAsked)
{
    for (const LongShape& shape : kLongShapes) {
        const std::vector<double> a = randomValues(elementsOf(shape), 81, 0.5, 2.0);
        // One reference serves all paths of a shape, since being asked whether to stop must not
        // change a single bit.
        const std::vector<double> expected = referenceScaled(a, shape.M, shape.N);
        // Each element is charged once per pass.
        const std::int64_t work = 2 * static_cast<std::int64_t>(elementsOf(shape));
        for (SimdPath path : runnablePaths()) {
            resetStopAnswers(0);
            std::vector<double> data = a;
            // A fresh check for each path, because the object carries state from one kernel call
            // to the next.
            StopCheck check{stopAnswer, 0, false};
            EXPECT_TRUE(scaleToUnitSumUnlessStopped(path, data.data(), shape.M, shape.N, &check));
            EXPECT_TRUE(sameBits(expected, data)) << simdPathName(path) << " " << shape.what;
            EXPECT_TRUE(askedAbout(work, kWorkPerStopCheck, 2)) << simdPathName(path) << " " << shape.what;
        }
    }
    resetStopAnswers(0);
}

TEST(ScaleToUnitSumStops, StopsAtTheQuestionThatSaysStopAndAsksNoMore)
{
    for (const LongShape& shape : kLongShapes) {
        const std::vector<double> a = randomValues(elementsOf(shape), 83, 0.5, 2.0);
        for (SimdPath path : runnablePaths()) {
            // Makes the first question answer stop, where 0 above means that no question does.
            resetStopAnswers(1);
            std::vector<double> data = a;
            StopCheck check{stopAnswer, 0, false};
            EXPECT_FALSE(scaleToUnitSumUnlessStopped(path, data.data(), shape.M, shape.N, &check))
                << simdPathName(path) << " " << shape.what;
            EXPECT_EQ(1, stopAnswers().asked) << simdPathName(path) << " " << shape.what;
            // Stopped early: the last column was never divided.
            EXPECT_EQ(bitsOf(a.back()), bitsOf(data.back())) << simdPathName(path) << " " << shape.what;
            // A check that has said stop stops the next call at once.
            EXPECT_FALSE(scaleToUnitSumUnlessStopped(path, data.data(), 2, 1, &check));
            EXPECT_EQ(1, stopAnswers().asked) << simdPathName(path) << " " << shape.what;
        }
    }
    resetStopAnswers(0);
}

TEST(SumToOneGateway, CtrlCStopsTheValueFormWithNoOutputAndTheInputUnchanged)
{
    // A matrix (scaled block by block) and an N-D array (a copy, scaled).
    const std::vector<std::vector<std::size_t>> shapes = {{1000, 9001}, {1000, 3001, 3}};
    for (const auto& dims : shapes) {
        std::size_t count = 1;
        for (std::size_t d : dims) {
            count *= d;
        }
        // One input serves all paths and stop points of a shape: the value form must leave it
        // unchanged, and the check after each call would show if it did not.
        const std::vector<double> a = randomValues(count, 85, 0.5, 2.0);
        Arrays arrays;
        mxArray* matrix = standaloneCreateDoubleDims(dims, a);
        arrays.owned.push_back(matrix);
        for (SimdPath path : runnablePaths()) {
            setEnvironment("MAPMEX_SIMD", simdPathName(path));
            // Stopping at the second question covers a call that was first told to go on and has
            // more work behind it when it is abandoned.
            for (int stopAt : {1, 2}) {
                EXPECT_TRUE(stoppedAtQuestion(mexFunction, 1, {matrix}, "mapmex:sumToOne:interrupted", stopAt))
                    << simdPathName(path) << " " << dims.size() << "-D, stop at " << stopAt;
                EXPECT_TRUE(sameBits(a, dataOf(matrix))) << simdPathName(path) << " " << dims.size() << "-D";
            }
        }
    }
    Arrays arrays;
    EXPECT_TRUE(stoppedWithMessage(
        mexFunction, 1, {arrays.dbl(1000, 9001, randomValues(9001000, 86))}, 1,
        "stopped by Ctrl-C before the 1000x9001 result was complete; no result, and A unchanged"));
    // The path setting and the prepared answers are shared by the whole test program, so both are
    // put back for the tests that follow.
    setEnvironment("MAPMEX_SIMD", nullptr);
    resetStopAnswers(0);
}

TEST(SumToOneGateway, TheValueFormNotStoppedAndTheStatementFormGiveTheRuleBits)
{
    // A host that never says stop leaves the value form's bits; the
    // statement form scales in place and so is never stopped, even when
    // every question would say stop: it is not asked, and completes.
    const int M = 1000, N = 9001;
    const std::vector<double> a = randomValues(static_cast<std::size_t>(M) * N, 87, 0.5, 2.0);
    const std::vector<double> expected = referenceScaled(a, M, N);
    Arrays arrays;
    const mxArray* matrix = arrays.dbl(M, N, a);
    resetStopAnswers(0);
    // Installed after the answers are reset, so the count starts from zero for the value form.
    standaloneSetInterruptHook(stopAnswer);
    {
        Call value(mexFunction, 1, {matrix});
        ASSERT_FALSE(value.result.refused) << value.result.message;
        EXPECT_TRUE(sameBits(expected, dataOf(value.output(0))));
        // Shows that the hook is live and reaches the gateway; without this, the count of 0
        // expected below for the statement form would prove nothing.
        EXPECT_GE(stopAnswers().asked, 1);
    }
    resetStopAnswers(1);
    mxArray* inPlace = arrays.mutableDbl(M, N, a);
    GatewayResult statement = standaloneCall(mexFunction, 0, {inPlace});
    // Removed before the assertion that can leave the test early, so a failure here does not leave
    // the hook installed for later tests.
    standaloneSetInterruptHook(nullptr);
    ASSERT_FALSE(statement.refused) << statement.message;
    EXPECT_EQ(0, stopAnswers().asked);
    EXPECT_TRUE(sameBits(expected, dataOf(inPlace)));
    resetStopAnswers(0);
}
