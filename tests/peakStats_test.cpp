#include "simd.h"
#include "test_support.h"
#include "peakStats_kernels.h"

#include <algorithm>

using namespace mapmex;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Stats {
    double mean;
    int count;
    double sum;
};

// A map built from rows as they read, stored column-major.
struct Map {
    int M, N;
    std::vector<double> data;
    Map(int rows, int cols, double fill) : M(rows), N(cols), data(static_cast<std::size_t>(rows) * cols, fill) {}
    double& at(int row, int col) { return data[row + static_cast<std::size_t>(col) * M]; }
};

// The rule as written: every element in reading order (rows outer), interior
// only, the five non-strict tests; the mean tests the sum.
Stats referenceStats(const std::vector<double>& a, int M, int N, double t)
{
    Stats s{0.0, 0, 0.0};
    auto value = [&](int row, int col) { return a[row + static_cast<std::size_t>(col) * M]; };
    for (int row = 0; row < M; ++row) {
        for (int col = 0; col < N; ++col) {
            if (row < 1 || row > M - 2 || col < 1 || col > N - 2) {
                continue;
            }
            const double v = value(row, col);
            const bool peak = v >= t && v >= value(row, col - 1) && v >= value(row, col + 1) &&
                              v >= value(row + 1, col) && v >= value(row - 1, col);
            if (peak) {
                s.sum = s.sum + v;
                s.count = s.count + 1;
            }
        }
    }
    s.mean = s.sum > 0 ? s.sum / s.count : 0.0;
    return s;
}

// The kernel's results, with the gateway's mean rule on top.
Stats kernelStats(const std::vector<double>& a, int M, int N, double t)
{
    Stats s{0.0, -99, -99.0};  // both must be overwritten
    getLocalMaxima(a.empty() ? nullptr : a.data(), t, &s.count, &s.sum, N, M);
    s.mean = s.sum > 0 ? s.sum / s.count : 0.0;
    return s;
}

// The three outputs of the gateway, called for all three.
Stats gatewayStats(const std::vector<double>& a, int M, int N, double t)
{
    Arrays arrays;
    Call call(mexFunction, 3, {arrays.dbl(M, N, a), arrays.scalar(t)});
    EXPECT_FALSE(call.result.refused) << call.result.message;
    if (call.result.refused) {
        return {};
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(1u, mxGetM(call.output(i)));
        EXPECT_EQ(1u, mxGetN(call.output(i)));
    }
    const double count = dataOf(call.output(1))[0];
    EXPECT_EQ(count, static_cast<double>(static_cast<int>(count)));
    return {dataOf(call.output(0))[0], static_cast<int>(count), dataOf(call.output(2))[0]};
}

::testing::AssertionResult sameStats(const Stats& expected, const Stats& actual)
{
    if (bitsOf(expected.mean) != bitsOf(actual.mean) || expected.count != actual.count ||
        bitsOf(expected.sum) != bitsOf(actual.sum)) {
        return ::testing::AssertionFailure() << "expected mean " << expected.mean << " count " << expected.count
                                             << " sum " << expected.sum << "; got mean " << actual.mean
                                             << " count " << actual.count << " sum " << actual.sum;
    }
    return ::testing::AssertionSuccess();
}

// Checks a case through the kernel and the gateway against the same expectation.
::testing::AssertionResult bothGive(const Stats& expected, const Map& map, double t)
{
    ::testing::AssertionResult kernel = sameStats(expected, kernelStats(map.data, map.M, map.N, t));
    if (!kernel) {
        return kernel << " (kernel)";
    }
    ::testing::AssertionResult gateway = sameStats(expected, gatewayStats(map.data, map.M, map.N, t));
    if (!gateway) {
        return gateway << " (gateway)";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// ---- Kernels -----------------------------------------------------------------

TEST(GetVal, ReadsColumnXRowYWithTheRowCountAsStride)
{
    const double data[6] = {10, 11, 12, 20, 21, 22};  // 3 rows, 2 columns
    EXPECT_EQ(10.0, getVal(data, 0, 0, 2, 3));
    EXPECT_EQ(12.0, getVal(data, 0, 2, 2, 3));
    EXPECT_EQ(21.0, getVal(data, 1, 1, 2, 3));
    EXPECT_EQ(22.0, getVal(data, 1, 2, 999, 3));  // the column count is not used
}

TEST(PeakStats, WorkedExamples)
{
    Map centre(3, 3, 1.0);
    centre.at(1, 1) = 5.0;
    EXPECT_TRUE(bothGive({5.0, 1, 5.0}, centre, 2.0));
    EXPECT_TRUE(bothGive({5.0, 1, 5.0}, centre, 5.0));  // v >= t
    EXPECT_TRUE(bothGive({0.0, 0, 0.0}, centre, 5.5));

    EXPECT_TRUE(bothGive({2.0, 6, 12.0}, Map(4, 5, 2.0), 1.0));     // ties count
    EXPECT_TRUE(bothGive({0.0, 6, -12.0}, Map(4, 5, -2.0), -3.0));  // the mean tests the sum
    EXPECT_TRUE(bothGive({0.0, 0, 0.0}, Map(4, 5, 2.0), 2.5));
}

TEST(PeakStats, SumsInRowOrder)
{
    Map map(5, 5, -3e16);
    map.at(1, 1) = 1e16;
    map.at(1, 3) = 1.0;
    map.at(3, 1) = -1e16 + 4;
    EXPECT_TRUE(bothGive({4.0 / 3.0, 3, 4.0}, map, -2e16));
    // Column order would add 1e16 and -1e16 + 4 first, then 1: sum 5.
    EXPECT_EQ(5.0, (1e16 + (-1e16 + 4)) + 1.0);
}

TEST(PeakStats, BordersAndDiagonals)
{
    // The largest values sit on the border and are never peaks. Corners
    // neighbour no interior element; an edge value stops the one beside it.
    Map borders(4, 4, 1.0);
    borders.at(0, 0) = borders.at(0, 3) = borders.at(3, 0) = borders.at(3, 3) = 100.0;
    EXPECT_TRUE(bothGive({1.0, 4, 4.0}, borders, 0.0));
    borders.at(0, 1) = 100.0;
    EXPECT_TRUE(bothGive({1.0, 3, 3.0}, borders, 0.0));
    borders.at(2, 3) = 100.0;
    EXPECT_TRUE(bothGive({1.0, 2, 2.0}, borders, 0.0));

    // The centre is smaller than every diagonal neighbour, larger than the
    // edge ones: a peak. The four diagonals are on the border.
    Map diagonal(3, 3, 9.0);
    diagonal.at(1, 1) = 5.0;
    diagonal.at(0, 1) = diagonal.at(2, 1) = diagonal.at(1, 0) = diagonal.at(1, 2) = 4.0;
    EXPECT_TRUE(bothGive({5.0, 1, 5.0}, diagonal, 0.0));

    // Each edge neighbour alone, when larger, stops the peak.
    const int rows[4] = {1, 1, 2, 0}, cols[4] = {0, 2, 1, 1};
    for (int i = 0; i < 4; ++i) {
        Map one(3, 3, 0.0);
        one.at(1, 1) = 5.0;
        one.at(rows[i], cols[i]) = 5.0;  // a tie still passes
        EXPECT_TRUE(bothGive({5.0, 1, 5.0}, one, 0.0)) << i;
        one.at(rows[i], cols[i]) = std::nextafter(5.0, 6.0);
        EXPECT_TRUE(bothGive({0.0, 0, 0.0}, one, 0.0)) << i;
    }
}

TEST(PeakStats, NaNIsNeverAPeakAndStopsItsNeighbours)
{
    Map map(5, 6, 1.0);  // 3x4 interior, all ties
    map.at(2, 2) = kNaN;  // interior: itself and its 4 interior neighbours fail
    map.at(0, 4) = nanWithPayload();  // border: stops (1, 4)
    // Interior 12, minus the NaN and its 4 neighbours, minus (1, 4): 6 left.
    EXPECT_TRUE(bothGive({1.0, 6, 6.0}, map, 0.5));
    EXPECT_TRUE(sameStats(referenceStats(map.data, 5, 6, 0.5), kernelStats(map.data, 5, 6, 0.5)));

    EXPECT_TRUE(bothGive({0.0, 0, 0.0}, Map(4, 5, 2.0), kNaN));  // a NaN threshold: no peaks
}

TEST(PeakStats, InfinitiesCompareAsValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    Map map(4, 4, -inf);
    map.at(1, 1) = inf;
    EXPECT_TRUE(bothGive({inf, 1, inf}, map, 0.0));
    // All -inf: every interior element ties at -inf >= -inf.
    EXPECT_TRUE(bothGive({0.0, 4, -inf}, Map(4, 4, -inf), -inf));
}

TEST(PeakStats, MatchesTheRuleOnRandomMaps)
{
    const std::pair<int, int> shapes[] = {{3, 3}, {3, 17}, {17, 3}, {10, 12}, {31, 29}};
    for (const auto& shape : shapes) {
        const int M = shape.first, N = shape.second;
        // Few distinct values, so ties and plateaus are common.
        std::vector<double> a = randomValues(static_cast<std::size_t>(M) * N, M * 7 + N, -4.0, 4.0);
        for (double& v : a) {
            v = std::floor(v) * 0.75;
        }
        for (double t : {-10.0, -1.5, 0.0, 1.5, 10.0}) {
            const Stats expected = referenceStats(a, M, N, t);
            EXPECT_TRUE(sameStats(expected, kernelStats(a, M, N, t))) << M << "x" << N << " t " << t;
            EXPECT_TRUE(sameStats(expected, gatewayStats(a, M, N, t))) << M << "x" << N << " t " << t;
        }
    }
}

TEST(PeakStats, MapsWithoutAnInteriorReadNothing)
{
    const std::pair<int, int> shapes[] = {{0, 0}, {0, 5}, {5, 0}, {1, 9}, {9, 1}, {2, 9}, {9, 2}, {2, 2}, {-1, 5}};
    for (const auto& shape : shapes) {
        int count = 7;
        double sum = 7.0;
        getLocalMaxima(nullptr, -1.0, &count, &sum, shape.second, shape.first);  // a read would fault
        EXPECT_EQ(0, count);
        EXPECT_EQ(bitsOf(0.0), bitsOf(sum));
    }
    for (const auto& shape : {std::pair<int, int>{0, 0}, {0, 5}, {2, 9}, {9, 1}}) {
        const std::vector<double> a(static_cast<std::size_t>(shape.first) * shape.second, 5.0);
        EXPECT_TRUE(sameStats({0.0, 0, 0.0}, gatewayStats(a, shape.first, shape.second, 0.0)));
    }
}

// ---- Gateway -------------------------------------------------------------------

TEST(PeakStatsGateway, FillsOnlyTheSlotsTheHostSupplies)
{
    Map map(3, 3, 1.0);
    map.at(1, 1) = 3.0;
    const double expected[4] = {3.0, 1.0, 3.0, 5.0};  // the peak's place: row 2, column 2 of 3x3
    for (int nlhs : {0, 1, 2, 3, 4}) {
        Arrays arrays;
        const std::vector<const mxArray*> inputs = {arrays.dbl(3, 3, map.data), arrays.scalar(2.0),
                                                    arrays.scalar(1.0)};
        const std::size_t arraysBefore = standaloneLiveArrays();
        Call call(mexFunction, nlhs, inputs);
        ASSERT_FALSE(call.result.refused) << call.result.message;
        EXPECT_FALSE(call.result.slotOverrun) << "nlhs " << nlhs;
        const std::size_t slots = nlhs < 1 ? 1 : nlhs;
        ASSERT_EQ(slots, call.result.outputs.size());
        // Results without a slot are not created, so nothing is left unowned.
        EXPECT_EQ(slots, standaloneLiveArrays() - arraysBefore) << "nlhs " << nlhs;
        for (std::size_t i = 0; i < slots; ++i) {
            ASSERT_NE(nullptr, call.output(i));
            EXPECT_EQ(bitsOf(expected[i]), bitsOf(dataOf(call.output(i))[0])) << "slot " << i;
        }
    }
}

TEST(PeakStatsGateway, ReadsOnlyTheFirstThresholdElementAndLeavesTheMapAlone)
{
    Map map(3, 4, 0.0);
    map.at(1, 1) = 2.0;
    map.at(1, 2) = 4.0;
    Arrays arrays;
    const mxArray* input = arrays.dbl(3, 4, map.data);
    Call call(mexFunction, 3, {input, arrays.dbl(2, 2, {3.0, -100.0, -100.0, -100.0})});
    ASSERT_FALSE(call.result.refused);
    EXPECT_EQ(4.0, dataOf(call.output(0))[0]);
    EXPECT_EQ(1.0, dataOf(call.output(1))[0]);
    EXPECT_TRUE(sameBits(map.data, dataOf(input)));
}

TEST(PeakStatsGateway, RefusesCallsOutsideTheContract)
{
    Arrays arrays;
    const mxArray* map = arrays.dbl(3, 3, std::vector<double>(9, 1.0));
    const mxArray* threshold = arrays.scalar(0.0);
    const std::vector<Refusal> cases = {
        {"no input", {}, "notEnoughInputs"},
        {"no threshold", {map}, "notEnoughInputs"},
        {"single map", {arrays.keep(standaloneCreateArray(3, 3, mxSINGLE_CLASS)), threshold}, "notRealDouble"},
        {"uint8 map", {arrays.keep(standaloneCreateArray(3, 3, mxUINT8_CLASS)), threshold}, "notRealDouble"},
        {"struct map", {arrays.keep(standaloneCreateArray(1, 1, mxSTRUCT_CLASS)), threshold}, "notRealDouble"},
        {"complex map", {arrays.keep(standaloneCreateArray(3, 3, mxDOUBLE_CLASS, mxCOMPLEX)), threshold},
         "notRealDouble"},
        {"sparse map", {arrays.keep(standaloneCreateArray(3, 3, mxDOUBLE_CLASS, mxREAL, true, 2)), threshold},
         "notRealDouble"},
        {"2^31 elements",
         {arrays.keep(standaloneCreateArray(32768, 65536, mxDOUBLE_CLASS, mxREAL, false, 0, false)), threshold},
         "tooLarge"},
        {"empty threshold", {map, arrays.dbl(0, 0)}, "emptyParameter"},
        {"empty 0x3 threshold", {map, arrays.dbl(0, 3)}, "emptyParameter"},
        {"single threshold", {map, arrays.keep(standaloneCreateArray(1, 1, mxSINGLE_CLASS))}, "notRealDouble"},
        {"char threshold", {map, arrays.keep(standaloneCreateArray(1, 1, mxCHAR_CLASS))}, "notRealDouble"},
        {"complex threshold", {map, arrays.keep(standaloneCreateArray(1, 1, mxDOUBLE_CLASS, mxCOMPLEX))},
         "notRealDouble"},
        {"3x3x2 map", {arrays.keep(standaloneCreateDoubleDims({3, 3, 2})), threshold}, "notMatrix"},
        {"5x5x1x2 map", {arrays.keep(standaloneCreateDoubleDims({5, 5, 1, 2})), threshold}, "notMatrix"},
    };
    expectRefused(mexFunction, "peakStats", cases, {0, 1, 3, 4});
    const std::vector<Refusal> fiveOutputs = {
        {"five outputs", {map, threshold}, "outputNotSupported"},
        {"five outputs, no input", {}, "outputNotSupported"},
    };
    expectRefused(mexFunction, "peakStats", fiveOutputs, {5, 6});
}

TEST(PeakStatsGateway, RefusalsShowTheShapeAndTheLoopOverPages)
{
    Arrays arrays;
    const mxArray* threshold = arrays.scalar(0.5);
    const struct {
        int nlhs;
        std::vector<const mxArray*> inputs;
        const char* message;
    } cases[] = {
        {3,
         {arrays.keep(standaloneCreateDoubleDims({286, 489, 3}, {}, false)), threshold},
         "input 1 (map) is 286x489x3; pass one page at a time: for p = 1:size(A, 3), [m(p), n(p), s(p)] = "
         "peakStats(A(:, :, p), t); end"},
        {5, {arrays.dbl(3, 3), threshold}, "returns at most 4 outputs (mean, count, sum, idx); 5 were asked for"},
        {1,
         {arrays.keep(standaloneCreateArray(3, 3, mxUINT32_CLASS)), threshold},
         "input 1 (map) must be a real full double array; got a uint32 array; convert it with double(A)"},
        {1,
         {arrays.keep(standaloneCreateArray(3, 3, mxDOUBLE_CLASS, mxREAL, true, 2)), threshold},
         "input 1 (map) must be a real full double array; got a sparse double array; convert it with full(A)"},
    };
    for (const auto& c : cases) {
        GatewayResult result = standaloneCall(mexFunction, c.nlhs, c.inputs);
        ASSERT_TRUE(result.refused);
        EXPECT_EQ(c.message, result.message);
    }
}

// ---- Fast paths ------------------------------------------------------------------

namespace {

// One path's count and sum, with the map one element past the start of a
// larger buffer so that no vector load is aligned.
Stats pathStats(SimdPath path, const std::vector<double>& a, int M, int N, double t)
{
    std::vector<double> buffer(a.size() + 1, 0.0);
    std::copy(a.begin(), a.end(), buffer.begin() + 1);
    Stats s{0.0, -99, -99.0};
    getLocalMaximaOnPath(path, buffer.data() + 1, t, &s.count, &s.sum, N, M);
    return s;
}

// Values from a few levels (ties and plateaus), some scaled by `spread` so
// that the sum's rounding depends on its order, with NaNs of two payloads,
// infinities and both zeros scattered among them.
std::vector<double> awkwardMap(std::size_t count, uint32_t seed, double spread)
{
    std::mt19937 generator(seed);
    const double specials[] = {kNaN, nanWithPayload(0x777), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 0.0, -0.0};
    std::vector<double> a(count);
    for (double& v : a) {
        const unsigned r = generator() % 64;
        if (r == 0) {
            v = specials[generator() % 6];
        } else {
            v = static_cast<double>(static_cast<int>(generator() % 9) - 4) * (r % 8 == 1 ? spread : 1.0) +
                (r % 16 == 3 ? 0.1 : 0.0);
        }
    }
    return a;
}

}  // namespace

TEST(GetLocalMaximaPaths, EveryPathGivesThePlainCountAndSumOnAwkwardMaps)
{
    // Heights around the vector widths and the band of 16 rows (and its last
    // band of one row), widths around the groups of eight columns.
    const std::pair<int, int> shapes[] = {{3, 3},  {3, 40}, {4, 9},  {5, 17}, {6, 8},   {9, 10},  {10, 9},
                                          {11, 3}, {17, 5}, {18, 7}, {19, 33}, {20, 16}, {33, 11}, {34, 12},
                                          {35, 9}, {50, 41}, {64, 64}, {67, 23}, {130, 3}};
    for (const auto& shape : shapes) {
        const int M = shape.first, N = shape.second;
        for (double spread : {1.0, 1e17}) {
            const std::vector<double> a = awkwardMap(static_cast<std::size_t>(M) * N, M * 97 + N, spread);
            for (double t : {-std::numeric_limits<double>::infinity(), -2.0, 0.0, 1.0, kNaN}) {
                const Stats plain = pathStats(kPlainPath, a, M, N, t);
                const Stats expected = referenceStats(a, M, N, t);
                ASSERT_EQ(expected.count, plain.count) << M << "x" << N << " t " << t;
                ASSERT_EQ(bitsOf(expected.sum), bitsOf(plain.sum)) << M << "x" << N << " t " << t;
                for (SimdPath path : runnablePaths()) {
                    const Stats fast = pathStats(path, a, M, N, t);
                    EXPECT_EQ(plain.count, fast.count) << simdPathName(path) << " " << M << "x" << N << " t " << t;
                    EXPECT_EQ(bitsOf(plain.sum), bitsOf(fast.sum))
                        << simdPathName(path) << " " << M << "x" << N << " t " << t << ": " << plain.sum
                        << " vs " << fast.sum;
                }
            }
        }
    }
}

TEST(GetLocalMaximaPaths, EveryPathAddsTwoNeighbouringRowsInTheirOrder)
{
    // Row r holds 1e16 and then 1.0, row r + 1 holds -1e16 + 4, all peaks
    // over a floor of -3e16. Row by row: 1e16 + 1 rounds to 1e16, then the
    // sum is 4; taking row r + 1 before row r gives 5. Every pair of
    // neighbouring rows, so each place of a pair in a band (and across two
    // bands) is met, on narrow maps and on maps wider than 64 columns.
    struct Case {
        int M, N;
        int big, one, last;  // the columns of 1e16 and 1.0 in row r, of -1e16 + 4 in row r + 1
    };
    const Case cases[] = {{40, 12, 1, 3, 5}, {37, 140, 1, 130, 70}, {21, 9, 7, 5, 1}};
    for (const Case& c : cases) {
        for (int r = 1; r + 1 <= c.M - 2; ++r) {
            Map map(c.M, c.N, -3e16);
            map.at(r, c.big) = 1e16;
            map.at(r, c.one) = 1.0;
            map.at(r + 1, c.last) = -1e16 + 4;
            // With 1.0 left of 1e16 the row still gives 1e16 (1.0 + 1e16 rounds), so 4 as well.
            const Stats expected{4.0 / 3.0, 3, 4.0};
            const Stats reference = referenceStats(map.data, c.M, c.N, -2e16);
            ASSERT_EQ(bitsOf(expected.sum), bitsOf(reference.sum)) << c.M << "x" << c.N << " row " << r;
            for (SimdPath path : runnablePaths()) {
                const Stats fast = pathStats(path, map.data, c.M, c.N, -2e16);
                EXPECT_EQ(3, fast.count) << simdPathName(path) << " " << c.M << "x" << c.N << " row " << r;
                EXPECT_EQ(bitsOf(4.0), bitsOf(fast.sum))
                    << simdPathName(path) << " " << c.M << "x" << c.N << " row " << r << ": " << fast.sum;
            }
        }
    }
}

TEST(GetLocalMaximaPaths, EveryPathAddsInRowOrderOnLargeRandomMaps)
{
    // Magnitudes from 1e-3 to 1e13, so that adding the peaks in any other
    // order than row by row changes the sum's last bits.
    struct Case {
        int M, N;
        double t;
    };
    const Case cases[] = {{200, 301, 0.0}, {257, 130, 1e6}, {1000, 37, 0.0}, {37, 1000, 1e9}};
    for (const Case& c : cases) {
        std::vector<double> a = randomValues(static_cast<std::size_t>(c.M) * c.N, c.M + c.N, -3.0, 13.0);
        for (double& v : a) {
            v = std::pow(10.0, v) * 1.0000001;
        }
        const Stats plain = pathStats(kPlainPath, a, c.M, c.N, c.t);
        ASSERT_GT(plain.count, 100);
        for (SimdPath path : runnablePaths()) {
            const Stats fast = pathStats(path, a, c.M, c.N, c.t);
            EXPECT_EQ(plain.count, fast.count) << simdPathName(path) << " " << c.M << "x" << c.N;
            EXPECT_EQ(bitsOf(plain.sum), bitsOf(fast.sum)) << simdPathName(path) << " " << c.M << "x" << c.N;
        }
    }
}

TEST(GetLocalMaximaPaths, EveryPathHandlesRowsWithMorePeaksThanTheirListsHold)
{
    // Rows with hundreds of peaks, so that they fill their lists and finish
    // their columns by the plain test: a flat map (every interior element
    // ties); columns of one value each, high ones between low ones (every
    // high interior element is a peak); and rows of one value each, every
    // third one high, so that rows of one band fill up at different columns
    // or not at all. The high values differ, so the sum depends on its order.
    enum Kind { kFlat, kHighColumns, kHighRows };
    struct Case {
        int M, N;
        Kind kind;
    };
    const Case cases[] = {{20, 1000, kFlat},       {40, 460, kFlat},        {19, 1200, kHighColumns},
                          {17, 3000, kHighColumns}, {34, 900, kHighColumns}, {35, 1000, kHighRows},
                          {50, 2100, kHighRows}};
    for (const Case& c : cases) {
        std::vector<double> a(static_cast<std::size_t>(c.M) * c.N, 3.0);
        std::mt19937 generator(static_cast<uint32_t>(c.N + c.kind));
        auto high = [&generator] {
            return 1e9 * (1.0 + static_cast<double>(generator() % 1000) * 1.37e-7) + 0.3;
        };
        int expectedCount = 0;
        for (int col = 0; col < c.N; ++col) {
            const double columnLevel = col % 2 == 0 ? high() : 1.0;
            for (int row = 0; row < c.M; ++row) {
                double& v = a[row + static_cast<std::size_t>(col) * c.M];
                if (c.kind == kHighColumns) {
                    v = columnLevel;
                } else if (c.kind == kHighRows) {
                    // Rising along the row, so that each element also beats
                    // its left neighbour; the right neighbour is tested with
                    // ties, and a tie at the top of each row keeps the last.
                    v = row % 3 == 1 ? 1e9 + static_cast<double>(col / 2) * 0.37 : 1.0;
                }
                const bool interior = row >= 1 && row <= c.M - 2 && col >= 1 && col <= c.N - 2;
                if (interior && (c.kind == kFlat || (c.kind == kHighColumns && col % 2 == 0))) {
                    ++expectedCount;
                }
            }
        }
        const Stats plain = pathStats(kPlainPath, a, c.M, c.N, 0.5);
        if (c.kind != kHighRows) {
            ASSERT_EQ(expectedCount, plain.count) << c.M << "x" << c.N;
        }
        ASSERT_EQ(referenceStats(a, c.M, c.N, 0.5).count, plain.count) << c.M << "x" << c.N;
        ASSERT_GT(plain.count, 450) << c.M << "x" << c.N;
        for (SimdPath path : runnablePaths()) {
            const Stats fast = pathStats(path, a, c.M, c.N, 0.5);
            EXPECT_EQ(plain.count, fast.count) << simdPathName(path) << " " << c.M << "x" << c.N;
            EXPECT_EQ(bitsOf(plain.sum), bitsOf(fast.sum)) << simdPathName(path) << " " << c.M << "x" << c.N;
        }
    }
}

TEST(GetLocalMaximaPaths, EveryPathReadsNothingOfMapsWithoutAnInterior)
{
    const std::pair<int, int> shapes[] = {{0, 0}, {0, 5}, {5, 0}, {2, 40}, {40, 2}, {1, 1}};
    for (SimdPath path : runnablePaths()) {
        for (const auto& shape : shapes) {
            int count = 7;
            double sum = 7.0;
            getLocalMaximaOnPath(path, nullptr, -1.0, &count, &sum, shape.second, shape.first);
            EXPECT_EQ(0, count) << simdPathName(path);
            EXPECT_EQ(bitsOf(0.0), bitsOf(sum)) << simdPathName(path);
        }
    }
}

TEST(GetLocalMaximaPaths, EveryPathGivesThePlainResultOnBothSidesOfTheBandAndListSizes)
{
    // Interior heights on both sides of one and two bands, with awkward maps;
    // then rows whose peaks number on both sides of what a list holds (and of
    // that less a group of eight columns, where the fast paths look), in maps
    // of high columns between low ones. All from the sizes themselves.
    const int band = kPeakBandRows;
    const std::vector<int> interiors = {band - 1, band, band + 1, 2 * band - 1, 2 * band + 1};
    for (int interior : interiors) {
        for (int N : {3, 10, 17}) {
            const int M = interior + 2;
            const std::vector<double> a = awkwardMap(static_cast<std::size_t>(M) * N, M * 31 + N, 1e17);
            const Stats plain = pathStats(kPlainPath, a, M, N, -2.0);
            ASSERT_EQ(bitsOf(referenceStats(a, M, N, -2.0).sum), bitsOf(plain.sum)) << M << "x" << N;
            for (SimdPath path : runnablePaths()) {
                const Stats fast = pathStats(path, a, M, N, -2.0);
                EXPECT_EQ(plain.count, fast.count) << simdPathName(path) << " " << M << "x" << N;
                EXPECT_EQ(bitsOf(plain.sum), bitsOf(fast.sum)) << simdPathName(path) << " " << M << "x" << N;
            }
        }
    }
    const int capacity = kPeakListCapacity;
    for (int peaksPerRow : {capacity - 9, capacity - 8, capacity - 7, capacity - 1, capacity, capacity + 1,
                            capacity + 9}) {
        for (int interior : {band - 1, band + 1}) {
            // Columns 2, 4, ..., 2 * peaksPerRow are high: each of their
            // interior elements is a peak.
            const int M = interior + 2, N = 2 * peaksPerRow + 2;
            std::vector<double> a(static_cast<std::size_t>(M) * N, 1.0);
            std::mt19937 generator(static_cast<uint32_t>(peaksPerRow * 7 + M));
            for (int col = 2; col <= N - 2; col += 2) {
                const double high = 1e9 * (1.0 + static_cast<double>(generator() % 1000) * 1.37e-7) + 0.3;
                std::fill(a.begin() + static_cast<std::ptrdiff_t>(col) * M,
                          a.begin() + static_cast<std::ptrdiff_t>(col + 1) * M, high);
            }
            const Stats plain = pathStats(kPlainPath, a, M, N, 0.5);
            ASSERT_EQ(peaksPerRow * interior, plain.count) << M << "x" << N;
            for (SimdPath path : runnablePaths()) {
                const Stats fast = pathStats(path, a, M, N, 0.5);
                EXPECT_EQ(plain.count, fast.count) << simdPathName(path) << " " << M << "x" << N;
                EXPECT_EQ(bitsOf(plain.sum), bitsOf(fast.sum)) << simdPathName(path) << " " << M << "x" << N;
            }
        }
    }
}

// ---- The peaks' places -------------------------------------------------------------

namespace {

// The rule as written, for places: rows outer, columns inner, interior only,
// the five non-strict tests; each peak's linear index counted from 1.
std::vector<double> referencePlaces(const std::vector<double>& a, int M, int N, double t)
{
    std::vector<double> places;
    auto value = [&](int row, int col) { return a[row + static_cast<std::size_t>(col) * M]; };
    for (int row = 1; row <= M - 2; ++row) {
        for (int col = 1; col <= N - 2; ++col) {
            const double v = value(row, col);
            if (v >= t && v >= value(row, col - 1) && v >= value(row, col + 1) && v >= value(row + 1, col) &&
                v >= value(row - 1, col)) {
                places.push_back(static_cast<double>(row + static_cast<std::size_t>(col) * M + 1));
            }
        }
    }
    return places;
}

// A path's places, written into a buffer with a guard after them; the count
// it returns must be the number written.
std::vector<double> pathPlaces(SimdPath path, const std::vector<double>& a, int M, int N, double t)
{
    const int count = getPeakPlacesOnPath(path, a.empty() ? nullptr : a.data(), t, nullptr, 0, N, M);
    std::vector<double> places(static_cast<std::size_t>(count) + 1, -7.0);
    EXPECT_EQ(count, getPeakPlacesOnPath(path, a.empty() ? nullptr : a.data(), t, places.data(), count, N, M));
    EXPECT_EQ(bitsOf(-7.0), bitsOf(places.back())) << "written past the capacity";
    places.pop_back();
    return places;
}

// The values at the places, added one at a time in their order.
double sumAt(const std::vector<double>& a, const std::vector<double>& places)
{
    double sum = 0.0;
    for (double place : places) {
        sum = sum + a[static_cast<std::size_t>(place) - 1];
    }
    return sum;
}

// Every path's places equal the reference's, and the values at them added
// in order give every path's sum, bit for bit.
void expectPlacesOnEveryPath(const std::vector<double>& a, int M, int N, double t, const std::string& what)
{
    const std::vector<double> expected = referencePlaces(a, M, N, t);
    for (SimdPath path : runnablePaths()) {
        const std::vector<double> places = pathPlaces(path, a, M, N, t);
        EXPECT_TRUE(sameBits(expected, places)) << simdPathName(path) << " " << what << " t " << t;
        const Stats stats = pathStats(path, a, M, N, t);
        EXPECT_EQ(stats.count, static_cast<int>(places.size())) << simdPathName(path) << " " << what;
        EXPECT_EQ(bitsOf(stats.sum), bitsOf(sumAt(a, places))) << simdPathName(path) << " " << what << " t " << t;
    }
}

}  // namespace

namespace {

// A copy of a map that starts `offset` doubles past a 64-byte line, so that
// the fast paths' first band (shortened to make later bands start on a line)
// takes each of its lengths.
struct PlacedMap {
    std::vector<double> buffer;
    const double* data;
    PlacedMap(const std::vector<double>& a, int offset) : buffer(a.size() + 16, -9.0)
    {
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(buffer.data());
        const std::size_t toLine = (64 - start % 64) % 64 / sizeof(double);
        double* begin = buffer.data() + toLine + offset;
        std::copy(a.begin(), a.end(), begin);
        data = begin;
    }
};

// Interior heights on both sides of every band length a path takes: the
// bands of each target, a whole number of strips, and the first band, which
// is up to seven rows shorter.
std::vector<int> interiorHeightsAroundTheBands()
{
    std::vector<int> heights = {1, 2, 3};
    for (int band : {kPeakBandRows, kPeakBandRowsAvx512}) {
        for (int multiple = 1; multiple <= 3; ++multiple) {
            for (int below = 9; below >= -2; --below) {
                heights.push_back(multiple * band - below);
            }
        }
        for (int strip = kPeakStripRows; strip < band; strip += kPeakStripRows) {
            heights.push_back(strip - 1);
            heights.push_back(strip);
            heights.push_back(strip + 1);
        }
    }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    return heights;
}

}  // namespace

TEST(GetLocalMaximaPaths, EveryPathGivesTheRuleOnEveryBandLengthAndLineOffset)
{
    // Maps at each offset from a line, of interior heights around every band
    // and strip length, and of widths around a group of eight columns (one
    // whole group, one more column, one fewer, two groups): awkward values
    // (ties, NaN, infinities) with magnitudes that make the sum's bits depend
    // on its order. The count, sum and places against the rule itself.
    const std::vector<int> heights = interiorHeightsAroundTheBands();
    for (int offset = 0; offset < 8; ++offset) {
        for (int interior : heights) {
            for (int N : {3, 9, 10, 11, 18, 19}) {
                const int M = interior + 2;
                const std::vector<double> a =
                    awkwardMap(static_cast<std::size_t>(M) * N, static_cast<uint32_t>(M * 131 + N * 7 + offset), 1e17);
                const PlacedMap placed(a, offset);
                for (double t : {-2.0, 1.0}) {
                    const Stats expected = referenceStats(a, M, N, t);
                    const std::vector<double> expectedPlaces = referencePlaces(a, M, N, t);
                    for (SimdPath path : runnablePaths()) {
                        Stats s{0.0, -99, -99.0};
                        getLocalMaximaOnPath(path, placed.data, t, &s.count, &s.sum, N, M);
                        EXPECT_EQ(expected.count, s.count)
                            << simdPathName(path) << " " << M << "x" << N << " offset " << offset << " t " << t;
                        EXPECT_EQ(bitsOf(expected.sum), bitsOf(s.sum))
                            << simdPathName(path) << " " << M << "x" << N << " offset " << offset << " t " << t;
                        std::vector<double> places(expectedPlaces.size() + 1, -7.0);
                        EXPECT_EQ(static_cast<int>(expectedPlaces.size()),
                                  getPeakPlacesOnPath(path, placed.data, t, places.data(),
                                                      static_cast<int>(expectedPlaces.size()), N, M));
                        EXPECT_EQ(bitsOf(-7.0), bitsOf(places.back()));
                        places.pop_back();
                        EXPECT_TRUE(sameBits(expectedPlaces, places))
                            << simdPathName(path) << " " << M << "x" << N << " offset " << offset << " t " << t;
                    }
                }
            }
        }
    }
}

TEST(GetLocalMaximaPaths, EveryPathAddsFullRowsInOrderAcrossBands)
{
    // Several bands whose rows fill their lists at different columns or not
    // at all, so that the rest of a full row, taken by the plain test while
    // the next band is scanned, must come between its row's list and the
    // next row: high columns between low ones, the high ones rising, with
    // every fifth row low throughout (no peaks there) and every seventh
    // column of the left half low in rows 3 mod 4 (fewer peaks there).
    for (int offset : {0, 3}) {
        for (int M : {kPeakBandRowsAvx512 * 3 + 5, kPeakBandRows * 2 + 2}) {
            // Wider than the longest lists: rows of more peaks than a list
            // holds beside rows of fewer.
            const int N = 2 * kPeakListCapacityMost + 41;
            std::vector<double> a(static_cast<std::size_t>(M) * N, 1.0);
            for (int col = 0; col < N; ++col) {
                for (int row = 0; row < M; ++row) {
                    double& v = a[row + static_cast<std::size_t>(col) * M];
                    const bool high = col % 2 == 0 && row % 5 != 0 && !(col < N / 2 && col % 7 == 0 && row % 4 == 3);
                    v = high ? 1e9 + col * 0.37 + row * 1e-3 : 1.0;
                }
            }
            const PlacedMap placed(a, offset);
            const Stats expected = referenceStats(a, M, N, 0.5);
            const std::vector<double> expectedPlaces = referencePlaces(a, M, N, 0.5);
            // Rows that fill their lists and rows that do not, in one map.
            std::vector<int> peaksInRow(static_cast<std::size_t>(M), 0);
            for (double place : expectedPlaces) {
                ++peaksInRow[(static_cast<std::size_t>(place) - 1) % static_cast<std::size_t>(M)];
            }
            ASSERT_GE(std::count_if(peaksInRow.begin(), peaksInRow.end(),
                                    [](int n) { return n > kPeakListCapacityMost; }),
                      M / 4);
            ASSERT_GE(std::count_if(peaksInRow.begin(), peaksInRow.end(),
                                    [](int n) { return n > 0 && n < kPeakListCapacityMost - 8; }),
                      M / 8);
            for (SimdPath path : runnablePaths()) {
                Stats s{0.0, -99, -99.0};
                getLocalMaximaOnPath(path, placed.data, 0.5, &s.count, &s.sum, N, M);
                EXPECT_EQ(expected.count, s.count) << simdPathName(path) << " " << M << "x" << N;
                EXPECT_EQ(bitsOf(expected.sum), bitsOf(s.sum)) << simdPathName(path) << " " << M << "x" << N;
                std::vector<double> places(expectedPlaces.size());
                EXPECT_EQ(static_cast<int>(places.size()),
                          getPeakPlacesOnPath(path, placed.data, 0.5, places.data(), static_cast<int>(places.size()),
                                              N, M));
                EXPECT_TRUE(sameBits(expectedPlaces, places)) << simdPathName(path) << " " << M << "x" << N;
            }
        }
    }
}

TEST(GetLocalMaximaPaths, EveryPathGivesTheRuleAroundBothListLengths)
{
    // A map of up to kPeakListCapacity interior columns keeps its lists on
    // the stack, a wider one takes lists as long as its interior rows, at
    // most kPeakListCapacityMost, from the heap; a row whose list comes
    // within a group of eight columns of its end takes the rest by the plain
    // test. So: flat maps (every interior element a peak, each row's list
    // filling up) of interior widths on both sides of each length, and maps
    // of high columns between low ones with a number of peaks a row on both
    // sides of the longest lists; awkward maps on both sides of the switch
    // from the stack to the heap. Count, sum and places against the rule.
    struct Case {
        const char* what;
        int M, N;
        bool highColumns;
    };
    std::vector<Case> cases;
    for (int interior : {kPeakBandRows - 1, kPeakBandRows + 1}) {
        const int M = interior + 2;
        for (int width : {kPeakListCapacity - 9, kPeakListCapacity - 8, kPeakListCapacity - 7, kPeakListCapacity,
                          kPeakListCapacity + 1, kPeakListCapacityMost - 8, kPeakListCapacityMost,
                          kPeakListCapacityMost + 1}) {
            cases.push_back({"flat", M, width + 2, false});
        }
        for (int peaksPerRow : {kPeakListCapacityMost - 9, kPeakListCapacityMost - 8, kPeakListCapacityMost,
                                kPeakListCapacityMost + 1, kPeakListCapacityMost + 9}) {
            cases.push_back({"high columns", M, 2 * peaksPerRow + 2, true});
        }
    }
    for (const Case& c : cases) {
        std::vector<double> a(static_cast<std::size_t>(c.M) * c.N, 3.0);
        if (c.highColumns) {
            // Columns 2, 4, ..., N - 2 high, rising, so the sum depends on its order.
            for (int col = 0; col < c.N; ++col) {
                const double level = col % 2 == 0 && col >= 2 && col <= c.N - 2 ? 1e9 + col * 0.37 : 1.0;
                std::fill(a.begin() + static_cast<std::ptrdiff_t>(col) * c.M,
                          a.begin() + static_cast<std::ptrdiff_t>(col + 1) * c.M, level);
            }
        }
        const Stats expected = referenceStats(a, c.M, c.N, 0.5);
        const std::vector<double> expectedPlaces = referencePlaces(a, c.M, c.N, 0.5);
        ASSERT_EQ(static_cast<std::size_t>(c.M - 2) * (c.highColumns ? (c.N - 2) / 2 : c.N - 2),
                  expectedPlaces.size())
            << c.what << " " << c.M << "x" << c.N;
        for (SimdPath path : runnablePaths()) {
            const Stats fast = pathStats(path, a, c.M, c.N, 0.5);
            EXPECT_EQ(expected.count, fast.count) << simdPathName(path) << " " << c.what << " " << c.M << "x" << c.N;
            EXPECT_EQ(bitsOf(expected.sum), bitsOf(fast.sum))
                << simdPathName(path) << " " << c.what << " " << c.M << "x" << c.N;
            EXPECT_TRUE(sameBits(expectedPlaces, pathPlaces(path, a, c.M, c.N, 0.5)))
                << simdPathName(path) << " " << c.what << " " << c.M << "x" << c.N;
        }
    }
    for (int width : {kPeakListCapacity, kPeakListCapacity + 1}) {
        for (int M : {kPeakBandRows + 2, 2 * kPeakBandRows + 5}) {
            const int N = width + 2;
            const std::vector<double> a = awkwardMap(static_cast<std::size_t>(M) * N, M * 3 + N, 1e17);
            for (double t : {-2.0, 1.0}) {
                const Stats expected = referenceStats(a, M, N, t);
                const std::vector<double> expectedPlaces = referencePlaces(a, M, N, t);
                for (SimdPath path : runnablePaths()) {
                    const Stats fast = pathStats(path, a, M, N, t);
                    EXPECT_EQ(expected.count, fast.count) << simdPathName(path) << " " << M << "x" << N;
                    EXPECT_EQ(bitsOf(expected.sum), bitsOf(fast.sum)) << simdPathName(path) << " " << M << "x" << N;
                    EXPECT_TRUE(sameBits(expectedPlaces, pathPlaces(path, a, M, N, t)))
                        << simdPathName(path) << " " << M << "x" << N;
                }
            }
        }
    }
}

TEST(PeakPlaces, WorkedExamples)
{
    // 3x3 with 5 at the centre: element (2, 2), linear index 5.
    Map centre(3, 3, 1.0);
    centre.at(1, 1) = 5.0;
    for (SimdPath path : runnablePaths()) {
        EXPECT_TRUE(sameBits(std::vector<double>{5.0}, pathPlaces(path, centre.data, 3, 3, 2.0)));
        EXPECT_TRUE(sameBits(std::vector<double>{}, pathPlaces(path, centre.data, 3, 3, 5.5)));
        // 4x5 of 2: the six interior elements, row by row: (2,2) (2,3) (2,4)
        // then (3,2) (3,3) (3,4), at 4 * (column - 1) + row.
        EXPECT_TRUE(
            sameBits(std::vector<double>{6, 10, 14, 7, 11, 15}, pathPlaces(path, Map(4, 5, 2.0).data, 4, 5, 1.0)))
            << simdPathName(path);
    }
    // The sum-order map: the three peaks in row order, and their sum is 4.
    Map order(5, 5, -3e16);
    order.at(1, 1) = 1e16;
    order.at(1, 3) = 1.0;
    order.at(3, 1) = -1e16 + 4;
    for (SimdPath path : runnablePaths()) {
        const std::vector<double> places = pathPlaces(path, order.data, 5, 5, -2e16);
        EXPECT_TRUE(sameBits(std::vector<double>{7, 17, 9}, places)) << simdPathName(path);
        EXPECT_EQ(4.0, sumAt(order.data, places));
    }
}

TEST(PeakPlaces, EdgeMapsOnEveryPath)
{
    // Plateaus, NaN inside and on the border, borders holding the largest
    // values, infinities, and maps with no interior or a tiny one.
    Map plateau(6, 7, 2.0);
    Map nan(5, 6, 1.0);
    nan.at(2, 2) = kNaN;
    nan.at(0, 4) = nanWithPayload();
    Map borders(4, 4, 1.0);
    borders.at(0, 0) = borders.at(0, 1) = borders.at(3, 3) = borders.at(2, 3) = 100.0;
    Map infinities(4, 5, -std::numeric_limits<double>::infinity());
    infinities.at(1, 2) = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        Map map;
        std::vector<double> thresholds;
    } cases[] = {
        {"plateau", plateau, {2.0, 2.5, kNaN}},
        {"NaN", nan, {0.5}},
        {"borders", borders, {0.0}},
        {"infinities", infinities, {0.0, -std::numeric_limits<double>::infinity()}},
        {"0x0", Map(0, 0, 1.0), {0.0}},
        {"1x9", Map(1, 9, 1.0), {0.0}},
        {"9x2", Map(9, 2, 1.0), {0.0}},
        {"2x2", Map(2, 2, 1.0), {0.0}},
        {"3x3", Map(3, 3, 1.0), {0.0}},
        {"3x40", Map(3, 40, 1.0), {0.0}},
        {"40x3", Map(40, 3, 1.0), {0.0}},
    };
    for (const auto& c : cases) {
        for (double t : c.thresholds) {
            expectPlacesOnEveryPath(c.map.data, c.map.M, c.map.N, t, c.what);
        }
    }
    // No interior: nothing is read.
    for (SimdPath path : runnablePaths()) {
        double place = -7.0;
        EXPECT_EQ(0, getPeakPlacesOnPath(path, nullptr, 0.0, &place, 1, 9, 2));
        EXPECT_EQ(bitsOf(-7.0), bitsOf(place));
    }
}

TEST(PeakPlaces, AwkwardAndDenseMapsOnEveryPath)
{
    // The shapes of the band and group sizes, with ties, NaN and infinities;
    // then rows with more peaks than a list holds.
    const std::pair<int, int> shapes[] = {{3, 3},  {4, 9},   {5, 17},  {9, 10},  {17, 5},  {18, 7},
                                          {19, 33}, {33, 11}, {34, 12}, {50, 41}, {67, 23}, {130, 3}};
    for (const auto& shape : shapes) {
        const int M = shape.first, N = shape.second;
        const std::vector<double> a = awkwardMap(static_cast<std::size_t>(M) * N, M * 97 + N, 1e17);
        for (double t : {-std::numeric_limits<double>::infinity(), -2.0, 1.0}) {
            expectPlacesOnEveryPath(a, M, N, t, std::to_string(M) + "x" + std::to_string(N));
        }
    }
    const int capacity = kPeakListCapacity;
    for (int peaksPerRow : {capacity - 8, capacity, capacity + 1, capacity + 9}) {
        const int M = kPeakBandRows + 3, N = 2 * peaksPerRow + 2;
        std::vector<double> a(static_cast<std::size_t>(M) * N, 1.0);
        for (int col = 2; col <= N - 2; col += 2) {
            std::fill(a.begin() + static_cast<std::ptrdiff_t>(col) * M,
                      a.begin() + static_cast<std::ptrdiff_t>(col + 1) * M, 1e9 + col * 0.37);
        }
        expectPlacesOnEveryPath(a, M, N, 0.5, "dense " + std::to_string(peaksPerRow));
        expectPlacesOnEveryPath(std::vector<double>(static_cast<std::size_t>(M) * N, 3.0), M, N, 0.5, "flat");
    }
}

TEST(PeakPlaces, ACapacityBelowTheCountWritesThatManyAndReturnsTheCount)
{
    const std::vector<double> flat(20 * 30, 1.0);  // 18 * 28 peaks
    const std::vector<double> expected = referencePlaces(flat, 20, 30, 0.0);
    for (SimdPath path : runnablePaths()) {
        for (int capacity : {0, 1, 17, 503}) {
            std::vector<double> places(static_cast<std::size_t>(capacity) + 1, -7.0);
            EXPECT_EQ(18 * 28, getPeakPlacesOnPath(path, flat.data(), 0.0, places.data(), capacity, 30, 20));
            EXPECT_TRUE(sameBits(expected.data(), places.data(), static_cast<std::size_t>(capacity)))
                << simdPathName(path) << " capacity " << capacity;
            EXPECT_EQ(bitsOf(-7.0), bitsOf(places[static_cast<std::size_t>(capacity)]))
                << simdPathName(path) << " capacity " << capacity;
        }
    }
}

TEST(PeakStatsGateway, TheFourthOutputIsAColumnOfThePlacesInTheOrderOfTheSum)
{
    for (SimdPath path : runnablePaths()) {
        setEnvironment("MAPMEX_SIMD", simdPathName(path));
        for (const auto& shape : {std::pair<int, int>{37, 29}, {3, 3}, {2, 9}, {0, 0}, {40, 1000}}) {
            const int M = shape.first, N = shape.second;
            const std::vector<double> a = awkwardMap(static_cast<std::size_t>(M) * N, M + N, 1e17);
            Arrays arrays;
            const mxArray* map = arrays.dbl(M, N, a);
            Call call(mexFunction, 4, {map, arrays.scalar(-2.0)});
            ASSERT_FALSE(call.result.refused) << call.result.message;
            const std::vector<double> expected = referencePlaces(a, M, N, -2.0);
            ASSERT_EQ(expected.size(), mxGetM(call.output(3))) << simdPathName(path);
            EXPECT_EQ(1u, mxGetN(call.output(3)));
            EXPECT_TRUE(sameBits(expected, dataOf(call.output(3)))) << simdPathName(path) << " " << M << "x" << N;
            EXPECT_EQ(static_cast<double>(expected.size()), dataOf(call.output(1))[0]);
            EXPECT_EQ(bitsOf(dataOf(call.output(2))[0]), bitsOf(sumAt(a, expected))) << simdPathName(path);
            EXPECT_TRUE(sameBits(a, dataOf(map)));
            EXPECT_TRUE(call.result.guardsIntact);
        }
    }
    setEnvironment("MAPMEX_SIMD", nullptr);
}

TEST(PeakStatsGateway, InputsPastTheSecondWarnOnceAndKeepTheBits)
{
    const int M = 11, N = 13;
    const std::vector<double> a = randomValues(M * N, 93);
    const Stats expected = referenceStats(a, M, N, 0.25);
    for (SimdPath path : runnablePaths()) {
        setEnvironment("MAPMEX_SIMD", simdPathName(path));
        Arrays arrays;
        const mxArray* map = arrays.dbl(M, N, a);
        Call plain(mexFunction, 3, {map, arrays.scalar(0.25)});
        EXPECT_TRUE(warnedNothing(plain.result)) << simdPathName(path);
        // peakStats(A, 0.25, 8): a neighbourhood it does not take.
        Call call(mexFunction, 3, {map, arrays.scalar(0.25), arrays.scalar(8)});
        EXPECT_TRUE(warnedOnce(call.result, "mapmex:peakStats:extraInputs",
                               "takes 2 inputs, as in [mean, count, sum] = peakStats(A, t); input 3 was ignored"))
            << simdPathName(path);
        if (!call.result.refused) {
            EXPECT_EQ(bitsOf(expected.mean), bitsOf(mxGetPr(call.output(0))[0]));
            EXPECT_EQ(static_cast<double>(expected.count), mxGetPr(call.output(1))[0]);
            EXPECT_EQ(bitsOf(expected.sum), bitsOf(mxGetPr(call.output(2))[0]));
        }
    }
    setEnvironment("MAPMEX_SIMD", nullptr);
}

// ---- Stopping on request (Ctrl-C) ---------------------------------------------------

namespace {

// Maps of a few times the elements between two questions, each taking a
// road of its own through the kernels: a square map (bands across many
// columns), 3 rows (one band of one row, whose list fills up, so that
// nearly all of it goes by the plain test) and 3 columns (many bands of
// one column each).
struct LongMap {
    const char* what;
    int M, N;
};

const LongMap kLongMaps[] = {
    {"square", 2050, 2050},
    {"3 rows", 3, 4200002},
    {"3 columns", 4200002, 3},
};

std::int64_t interiorOf(const LongMap& c)
{
    return static_cast<std::int64_t>(c.M - 2) * (c.N - 2);
}

}  // namespace

TEST(PeakStatsStops, AStopThatNeverSaysStopLeavesTheBitsAndIsAsked)
{
    for (const LongMap& c : kLongMaps) {
        ASSERT_GT(interiorOf(c), 3 * kPeakWorkPerCheck) << c.what;
        const std::vector<double> a = randomValues(static_cast<std::size_t>(c.M) * c.N, 61, -1.0, 1.0);
        const Stats expected = referenceStats(a, c.M, c.N, 0.25);
        const std::vector<double> expectedPlaces = referencePlaces(a, c.M, c.N, 0.25);
        for (SimdPath path : runnablePaths()) {
            resetStopAnswers(0);
            Stats s{0.0, -99, -99.0};
            EXPECT_TRUE(
                getLocalMaximaUnlessStopped(path, a.data(), 0.25, &s.count, &s.sum, c.N, c.M, stopAnswer));
            EXPECT_EQ(expected.count, s.count) << simdPathName(path) << " " << c.what;
            EXPECT_EQ(bitsOf(expected.sum), bitsOf(s.sum)) << simdPathName(path) << " " << c.what;
            // About once per kPeakWorkPerCheck elements tested (a fast path
            // tests the columns of a full row twice, at most).
            EXPECT_GE(stopAnswers().asked, interiorOf(c) / kPeakWorkPerCheck - 1) << simdPathName(path) << " " << c.what;
            EXPECT_LE(stopAnswers().asked, 2 * interiorOf(c) / kPeakWorkPerCheck + 1) << simdPathName(path) << " " << c.what;

            resetStopAnswers(0);
            std::vector<double> places(expectedPlaces.size());
            int peaks = -1;
            EXPECT_TRUE(getPeakPlacesUnlessStopped(path, a.data(), 0.25, places.data(), static_cast<int>(places.size()),
                                                   c.N, c.M, &peaks, stopAnswer));
            EXPECT_EQ(static_cast<int>(expectedPlaces.size()), peaks) << simdPathName(path) << " " << c.what;
            EXPECT_TRUE(sameBits(expectedPlaces, places)) << simdPathName(path) << " " << c.what;
            EXPECT_GE(stopAnswers().asked, interiorOf(c) / kPeakWorkPerCheck - 1) << simdPathName(path) << " " << c.what;
            EXPECT_LE(stopAnswers().asked, 2 * interiorOf(c) / kPeakWorkPerCheck + 1) << simdPathName(path) << " " << c.what;
        }
    }
    resetStopAnswers(0);
}

TEST(PeakStatsStops, StopsAtTheQuestionThatSaysStopAndAsksNoMore)
{
    for (const LongMap& c : kLongMaps) {
        const std::vector<double> a = randomValues(static_cast<std::size_t>(c.M) * c.N, 67, -1.0, 1.0);
        for (SimdPath path : runnablePaths()) {
            for (int stopAt : {1, 2}) {
                resetStopAnswers(stopAt);
                Stats s{0.0, -99, -99.0};
                EXPECT_FALSE(getLocalMaximaUnlessStopped(path, a.data(), 0.25, &s.count, &s.sum, c.N, c.M,
                                                         stopAnswer))
                    << simdPathName(path) << " " << c.what;
                EXPECT_EQ(stopAt, stopAnswers().asked) << simdPathName(path) << " " << c.what;
                EXPECT_EQ(0, s.count) << simdPathName(path) << " " << c.what;
                EXPECT_EQ(bitsOf(0.0), bitsOf(s.sum)) << simdPathName(path) << " " << c.what;

                resetStopAnswers(stopAt);
                std::vector<double> places(static_cast<std::size_t>(c.M) * c.N / 2, -7.0);
                int peaks = -1;
                EXPECT_FALSE(getPeakPlacesUnlessStopped(path, a.data(), 0.25, places.data(),
                                                        static_cast<int>(places.size()), c.N, c.M, &peaks,
                                                        stopAnswer))
                    << simdPathName(path) << " " << c.what;
                EXPECT_EQ(stopAt, stopAnswers().asked) << simdPathName(path) << " " << c.what;
                EXPECT_EQ(0, peaks) << simdPathName(path) << " " << c.what;
            }
        }
    }
    resetStopAnswers(0);
}

TEST(PeakStatsStops, ShortCallsAndNoStopFunctionAreNeverStopped)
{
    const int M = 300, N = 300;
    const std::vector<double> a = randomValues(static_cast<std::size_t>(M) * N, 71, -1.0, 1.0);
    const Stats expected = referenceStats(a, M, N, 0.0);
    const std::vector<double> expectedPlaces = referencePlaces(a, M, N, 0.0);
    for (SimdPath path : runnablePaths()) {
        resetStopAnswers(1);
        Stats s{0.0, -99, -99.0};
        EXPECT_TRUE(getLocalMaximaUnlessStopped(path, a.data(), 0.0, &s.count, &s.sum, N, M, stopAnswer));
        EXPECT_EQ(expected.count, s.count) << simdPathName(path);
        EXPECT_EQ(bitsOf(expected.sum), bitsOf(s.sum)) << simdPathName(path);
        std::vector<double> places(expectedPlaces.size());
        int peaks = -1;
        EXPECT_TRUE(getPeakPlacesUnlessStopped(path, a.data(), 0.0, places.data(), static_cast<int>(places.size()), N,
                                               M, &peaks, stopAnswer));
        EXPECT_TRUE(sameBits(expectedPlaces, places)) << simdPathName(path);
        EXPECT_EQ(0, stopAnswers().asked) << simdPathName(path);
        EXPECT_TRUE(getLocalMaximaUnlessStopped(path, a.data(), 0.0, &s.count, &s.sum, N, M, nullptr));
        EXPECT_EQ(expected.count, s.count) << simdPathName(path);
    }
    resetStopAnswers(0);
}

TEST(PeakStatsGateway, CtrlCStopsTheCallWithNoOutputAndTheMapUnchanged)
{
    const LongMap& c = kLongMaps[0];
    const std::vector<double> a = randomValues(static_cast<std::size_t>(c.M) * c.N, 73, -1.0, 1.0);
    const Stats expected = referenceStats(a, c.M, c.N, 0.25);
    const std::vector<double> expectedPlaces = referencePlaces(a, c.M, c.N, 0.25);
    for (SimdPath path : runnablePaths()) {
        setEnvironment("MAPMEX_SIMD", simdPathName(path));
        // The questions the count and sum ask: a stop at the next one comes
        // in the places' pass.
        Arrays arrays;
        const mxArray* map = arrays.dbl(c.M, c.N, a);
        resetStopAnswers(0);
        standaloneSetInterruptHook(stopAnswer);
        {
            Call whole(mexFunction, 3, {map, arrays.scalar(0.25)});
            ASSERT_FALSE(whole.result.refused) << whole.result.message;
        }
        const int statsQuestions = stopAnswers().asked;
        ASSERT_GE(statsQuestions, 2) << simdPathName(path);
        for (int nlhs : {1, 3, 4}) {
            std::vector<int> stops = {1, statsQuestions};
            if (nlhs == 4) {
                stops.push_back(statsQuestions + 1);
                stops.push_back(2 * statsQuestions);
            }
            for (int stopAt : stops) {
                EXPECT_TRUE(stoppedAtQuestion(mexFunction, nlhs, {map, arrays.scalar(0.25)},
                                              "mapmex:peakStats:interrupted", stopAt))
                    << simdPathName(path) << " nlhs " << nlhs << " stop at " << stopAt;
                EXPECT_TRUE(sameBits(a, dataOf(map))) << simdPathName(path);
            }
        }
        // The message says what happened, in each pass, and no slot holds a result.
        for (int stopAt : {1, statsQuestions + 1}) {
            EXPECT_TRUE(stoppedWithMessage(
                mexFunction, 4, {map, arrays.scalar(0.25)}, stopAt,
                stopAt == 1 ? "stopped by Ctrl-C before the 2050x2050 map was scanned; no result"
                            : "stopped by Ctrl-C before the 2050x2050 map's peaks were placed; no result"))
                << simdPathName(path);
        }
        // Not stopped: the bits of the rule.
        Call call(mexFunction, 4, {map, arrays.scalar(0.25)});
        ASSERT_FALSE(call.result.refused) << call.result.message;
        EXPECT_EQ(bitsOf(expected.mean), bitsOf(dataOf(call.output(0))[0])) << simdPathName(path);
        EXPECT_EQ(static_cast<double>(expected.count), dataOf(call.output(1))[0]) << simdPathName(path);
        EXPECT_EQ(bitsOf(expected.sum), bitsOf(dataOf(call.output(2))[0])) << simdPathName(path);
        EXPECT_TRUE(sameBits(expectedPlaces, dataOf(call.output(3)))) << simdPathName(path);
    }
    setEnvironment("MAPMEX_SIMD", nullptr);
    resetStopAnswers(0);
}
