#include "simd.h"
#include "test_support.h"
#include "windowVariance_kernels.h"

#include <algorithm>
#include <cstdint>

using namespace mapmex;

namespace {

// The rule as written: every position of the full (2h+1) square, tested
// against the image; columns outer, rows inner; K counted in steps of 1.
// Indices are 64-bit so that the test itself never overflows.
std::vector<double> referenceVariance(const std::vector<double>& a, int M, int N, int h)
{
    std::vector<double> out(static_cast<std::size_t>(M) * N);
    for (int64_t c = 0; c < N; ++c) {
        for (int64_t r = 0; r < M; ++r) {
            double s1 = 0.0, s2 = 0.0, k = 0.0;
            for (int64_t kc = c - h; kc <= c + h; ++kc) {
                for (int64_t l = r - h; l <= r + h; ++l) {
                    if (kc >= 0 && kc < N && l >= 0 && l < M) {
                        const double v = a[l + kc * M];
                        s1 = s1 + v;
                        s2 = s2 + v * v;
                        k = k + 1.0;
                    }
                }
            }
            double result = 0.0;
            if (k != 0.0) {
                const double m = s1 / k;
                double p = k * m;
                p = p * m;
                result = (s2 - p) / k;
            }
            out[r + c * M] = result;
        }
    }
    return out;
}

// Population variance of the whole image, its elements in memory order.
double wholeImageVariance(const std::vector<double>& a)
{
    double s1 = 0.0, s2 = 0.0, k = 0.0;
    for (double v : a) {
        s1 = s1 + v;
        s2 = s2 + v * v;
        k = k + 1.0;
    }
    const double m = s1 / k;
    double p = k * m;
    p = p * m;
    return (s2 - p) / k;
}

std::vector<double> runKernel(const std::vector<double>& a, int M, int N, int h)
{
    std::vector<double> out(a.size(), 12345.0);  // every element must be written
    localVariance(a.data(), out.data(), M, N, h);
    return out;
}

// The map the gateway returns for image a (M x N) and width w.
std::vector<double> runGateway(const std::vector<double>& a, int M, int N, double w)
{
    Arrays arrays;
    Call call(mexFunction, 1, {arrays.dbl(M, N, a), arrays.scalar(w)});
    EXPECT_FALSE(call.result.refused) << call.result.message;
    if (call.result.refused) {
        return {};
    }
    EXPECT_EQ(static_cast<std::size_t>(M), mxGetM(call.output(0)));
    EXPECT_EQ(static_cast<std::size_t>(N), mxGetN(call.output(0)));
    EXPECT_TRUE(call.result.guardsIntact);
    return dataOf(call.output(0));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// ---- Kernel ------------------------------------------------------------------

TEST(LocalVariance, WorkedExamples)
{
    // 3x3 with rows (1 2 3), (4 5 6), (7 8 9); column-major.
    const std::vector<double> a = {1, 4, 7, 2, 5, 8, 3, 6, 9};
    const double corner = 2.5, topMiddle = 35.0 / 12.0, sideMiddle = 6.25, centre = 20.0 / 3.0;
    const std::vector<double> expected = {corner,    sideMiddle, corner,    topMiddle, centre,
                                          topMiddle, corner,     sideMiddle, corner};
    EXPECT_TRUE(sameBits(expected, runKernel(a, 3, 3, 1)));

    // 1x3 (1 3 5): the ends see two values, the middle three.
    EXPECT_TRUE(sameBits(std::vector<double>{1.0, 8.0 / 3.0, 1.0}, runKernel({1, 3, 5}, 1, 3, 1)));
    // The same line as a column.
    EXPECT_TRUE(sameBits(std::vector<double>{1.0, 8.0 / 3.0, 1.0}, runKernel({1, 3, 5}, 3, 1, 1)));
}

TEST(LocalVariance, OperationOrderLeavesTheRoundingNegativeAtTheCentreOfPointThrees)
{
    const std::vector<double> out = runKernel(std::vector<double>(9, 0.3), 3, 3, 1);
    // S2 - p is exactly -2^-53 at the centre; the result is that over 9.
    const double centre = -std::ldexp(1.0, -53) / 9.0;
    std::vector<double> expected(9, 0.0);
    expected[4] = centre;
    EXPECT_TRUE(sameBits(expected, out));
    EXPECT_LT(out[4], 0.0);
}

TEST(LocalVariance, MatchesTheFullSquareScanOnRandomImages)
{
    const std::pair<int, int> shapes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 3}, {5, 7}, {8, 8}, {13, 4}};
    for (const auto& shape : shapes) {
        const int M = shape.first, N = shape.second;
        const std::vector<double> a = randomValues(static_cast<std::size_t>(M) * N, M * 31 + N, -1e3, 1e3);
        for (int h : {0, 1, 2, 3, 6, 12, 20}) {
            EXPECT_TRUE(sameBits(referenceVariance(a, M, N, h), runKernel(a, M, N, h)))
                << M << "x" << N << " h " << h;
        }
    }
}

TEST(LocalVariance, HalfWidthZeroGivesZeroUnlessTheSquareOverflows)
{
    // (v*v - (1*v)*v) / 1 is 0 while v*v is finite; where v*v overflows,
    // and for infinities and NaN, it is inf - inf or NaN: NaN.
    const double big = 1e300, edge = 1.3407807929942596e154;  // edge^2 < DBL_MAX < (2 edge)^2
    const std::vector<double> a = {1.5,  -0.0, edge, -edge, 2 * edge, big, std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(), kNaN, nanWithPayload(), 7.0,
                                   std::numeric_limits<double>::denorm_min()};
    const std::vector<double> out = runKernel(a, 3, 4, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::isfinite(a[i] * a[i])) {
            EXPECT_EQ(bitsOf(0.0), bitsOf(out[i])) << i;
        } else {
            EXPECT_TRUE(std::isnan(out[i])) << i;
        }
    }
    EXPECT_TRUE(std::isfinite(edge * edge));
    EXPECT_TRUE(std::isnan(out[5]));  // 1e300 is finite, yet its variance is NaN
}

TEST(LocalVariance, NegativeHalfWidthsGiveAllZeros)
{
    const std::vector<double> a = {kNaN, kInf, -3.0, 1e300, 2.0, -0.0};
    for (int h : {-1, -2, -1073741824, INT32_MIN}) {
        EXPECT_TRUE(sameBits(std::vector<double>(6, 0.0), runKernel(a, 3, 2, h))) << "h " << h;
    }
}

TEST(LocalVariance, AWindowCoveringTheImageGivesItsVarianceEverywhere)
{
    const int M = 7, N = 5;
    const std::vector<double> a = randomValues(M * N, 77, -10.0, 10.0);
    const std::vector<double> whole(M * N, wholeImageVariance(a));
    // From the smallest covering half-width up to those whose window bounds
    // would overflow a 32-bit index if they were formed.
    for (int h : {6, 7, 100, 1073741823, 2147483646, INT32_MAX}) {
        EXPECT_TRUE(sameBits(whole, runKernel(a, M, N, h))) << "h " << h;
    }
    // Rows covered, columns not: not the whole-image value.
    EXPECT_TRUE(sameBits(referenceVariance(a, M, N, 4), runKernel(a, M, N, 4)));
    EXPECT_NE(bitsOf(whole[0]), bitsOf(runKernel(a, M, N, 4)[0]));
}

TEST(LocalVariance, ANaNSpoilsExactlyTheWindowsThatHoldIt)
{
    const int M = 6, N = 7, h = 1;
    std::vector<double> a = randomValues(M * N, 5, 0.0, 1.0);
    const int nanRow = 0, nanColumn = 3;  // on the border
    a[nanRow + nanColumn * M] = kNaN;
    const std::vector<double> out = runKernel(a, M, N, h);
    for (int c = 0; c < N; ++c) {
        for (int r = 0; r < M; ++r) {
            const bool holds = std::abs(r - nanRow) <= h && std::abs(c - nanColumn) <= h;
            EXPECT_EQ(holds, std::isnan(out[r + c * M])) << r << "," << c;
        }
    }
}

TEST(LocalVariance, ConstantSmallIntegerImagesGiveExactZeros)
{
    for (double v : {0.0, 1.0, -3.0, 7.0}) {
        for (int h : {0, 1, 2, 5}) {
            EXPECT_TRUE(sameBits(std::vector<double>(20, 0.0), runKernel(std::vector<double>(20, v), 4, 5, h)));
        }
    }
}

TEST(LocalVariance, EmptyImagesTouchNeitherBuffer)
{
    // A null image: any read would fault (and the sanitizers report it).
    std::vector<double> untouched(4, 42.0);
    const std::pair<int, int> shapes[] = {{0, 5}, {5, 0}, {0, 0}, {-3, 4}, {4, -3}};
    for (const auto& shape : shapes) {
        for (int h : {-1, 0, 2}) {
            localVariance(nullptr, untouched.data(), shape.first, shape.second, h);
        }
    }
    EXPECT_TRUE(sameBits(std::vector<double>(4, 42.0), untouched));
}

// ---- Gateway -------------------------------------------------------------------

TEST(WindowVarianceGateway, WidthsMapToHalfWidthsByTruncatingThenHalving)
{
    const int M = 6, N = 5;
    const std::vector<double> a = randomValues(M * N, 21, -5.0, 5.0);
    struct Case {
        double width;
        int h;
    };
    const Case cases[] = {
        {3.0, 1},  {3.9, 1},  {2.0, 1},   {2.5, 1},  {4.0, 2},   {5.0, 2},  {5.9, 2},   {6.0, 3},
        {1.9, 0},  {1.0, 0},  {0.5, 0},   {0.0, 0},  {-0.0, 0},  {-0.5, 0}, {-1.0, 0},  {-1.9, 0},
        {-2.0, -1}, {-2.9, -1}, {-3.0, -1}, {-4.0, -2}, {-100.5, -50},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(sameBits(referenceVariance(a, M, N, c.h), runGateway(a, M, N, c.width))) << "w " << c.width;
    }
}

TEST(WindowVarianceGateway, ExtremeWidthsOnASevenByFiveImage)
{
    const int M = 7, N = 5;
    std::vector<double> a = randomValues(M * N, 75, -100.0, 100.0);
    const std::vector<double> whole(M * N, wholeImageVariance(a));
    const std::vector<double> zeros(M * N, 0.0);
    // 2147483647 halves to 1073741823, whose window bounds r + h and c + h
    // are at the edge of the 32-bit range: every window is the whole image.
    EXPECT_TRUE(sameBits(whole, runGateway(a, M, N, 2147483647.0)));
    EXPECT_TRUE(sameBits(whole, runGateway(a, M, N, 2147483646.5)));
    // The most negative integer, as every width of -2 and below: an empty
    // window everywhere.
    for (double w : {-2147483648.0, -2147483648.9, -3.0, -2.0}) {
        EXPECT_TRUE(sameBits(zeros, runGateway(a, M, N, w))) << "w " << w;
    }
    a[10] = kNaN;  // an all-zero map ignores even NaN
    EXPECT_TRUE(sameBits(zeros, runGateway(a, M, N, -2.0)));
}

TEST(WindowVarianceGateway, RefusesWidthsWithNoThirtyTwoBitValue)
{
    // These would truncate to the most negative integer and give an all-zero
    // map that looks like a flat image.
    struct Case {
        double width;
        const char* shown;
    };
    const Case cases[] = {
        {kNaN, "NaN"},          {kInf, "Inf"},           {-kInf, "-Inf"},
        {1e300, "1e+300"},      {-1e300, "-1e+300"},     {2147483648.0, "2147483648"},
        {-2147483649.0, "-2147483649"}, {4e9, "4000000000"},
    };
    const std::vector<double> a = randomValues(35, 76);
    for (const Case& c : cases) {
        Arrays arrays;
        const mxArray* image = arrays.dbl(7, 5, a);
        const mxArray* width = arrays.scalar(c.width);
        for (int nlhs : {0, 1}) {
            const GatewayResult result = standaloneCall(mexFunction, nlhs, {image, width});
            EXPECT_TRUE(result.refused) << c.shown;
            EXPECT_EQ("mapmex:windowVariance:badSize", result.identifier) << c.shown;
            EXPECT_EQ(std::string("input 2 (width) is ") + c.shown +
                          "; a width must be finite and truncate to a 32-bit integer (-2147483648 to 2147483647)",
                      result.message);
            EXPECT_EQ(0u, result.arraysLeftOnRefusal);
            EXPECT_TRUE(result.warnings.empty());
        }
        EXPECT_TRUE(sameBits(a, dataOf(image)));
        EXPECT_EQ(bitsOf(c.width), bitsOf(mxGetPr(width)[0]));
    }
}

TEST(WindowVarianceGateway, OnlyTheFirstWidthElementAndTheFirstTwoInputsCount)
{
    Arrays arrays;
    const std::vector<double> a = randomValues(20, 8);
    const mxArray* image = arrays.dbl(4, 5, a);
    for (int nlhs : {0, 1}) {
        Call call(mexFunction, nlhs, {image, arrays.dbl(1, 3, {3.0, 9.0, -7.0}), arrays.scalar(1.0), arrays.dbl(0, 0)});
        ASSERT_FALSE(call.result.refused) << call.result.message;
        EXPECT_FALSE(call.result.slotOverrun);
        EXPECT_TRUE(sameBits(referenceVariance(a, 4, 5, 1), dataOf(call.output(0))));
    }
    EXPECT_TRUE(sameBits(a, dataOf(image)));  // the input is only read
}

TEST(WindowVarianceGateway, EmptyImagesGiveEmptyMapsOfTheSameShape)
{
    const std::pair<int, int> shapes[] = {{0, 0}, {0, 4}, {3, 0}};
    for (const auto& shape : shapes) {
        Arrays arrays;
        Call call(mexFunction, 1, {arrays.dbl(shape.first, shape.second), arrays.scalar(3.0)});
        ASSERT_FALSE(call.result.refused) << call.result.message;
        EXPECT_EQ(static_cast<std::size_t>(shape.first), mxGetM(call.output(0)));
        EXPECT_EQ(static_cast<std::size_t>(shape.second), mxGetN(call.output(0)));
    }
}

TEST(WindowVarianceGateway, RefusesCallsOutsideTheContract)
{
    Arrays arrays;
    const mxArray* image = arrays.dbl(3, 3, std::vector<double>(9, 1.0));
    const mxArray* width = arrays.scalar(3.0);
    const std::vector<Refusal> cases = {
        {"no input", {}, "notEnoughInputs"},
        {"no width", {image}, "notEnoughInputs"},
        {"single image", {arrays.keep(standaloneCreateArray(3, 3, mxSINGLE_CLASS)), width}, "notRealDouble"},
        {"int32 image", {arrays.keep(standaloneCreateArray(3, 3, mxINT32_CLASS)), width}, "notRealDouble"},
        {"char image", {arrays.keep(standaloneCreateArray(1, 3, mxCHAR_CLASS)), width}, "notRealDouble"},
        {"complex image", {arrays.keep(standaloneCreateArray(3, 3, mxDOUBLE_CLASS, mxCOMPLEX)), width},
         "notRealDouble"},
        {"sparse image", {arrays.keep(standaloneCreateArray(3, 3, mxDOUBLE_CLASS, mxREAL, true, 2)), width},
         "notRealDouble"},
        {"2^31 elements",
         {arrays.keep(standaloneCreateArray(65536, 32768, mxDOUBLE_CLASS, mxREAL, false, 0, false)), width},
         "tooLarge"},
        {"empty width", {image, arrays.dbl(0, 0)}, "emptyParameter"},
        {"empty 1x0 width", {image, arrays.dbl(1, 0)}, "emptyParameter"},
        {"int32 width", {image, arrays.keep(standaloneCreateArray(1, 1, mxINT32_CLASS))}, "notRealDouble"},
        {"logical width", {image, arrays.keep(standaloneCreateArray(1, 1, mxLOGICAL_CLASS))}, "notRealDouble"},
        {"complex width", {image, arrays.keep(standaloneCreateArray(1, 1, mxDOUBLE_CLASS, mxCOMPLEX))},
         "notRealDouble"},
        {"cell width", {image, arrays.keep(standaloneCreateArray(1, 1, mxCELL_CLASS))}, "notRealDouble"},
        {"3x3x3 image", {arrays.keep(standaloneCreateDoubleDims({3, 3, 3})), width}, "notMatrix"},
        {"1x1x2 image", {arrays.keep(standaloneCreateDoubleDims({1, 1, 2})), width}, "notMatrix"},
        {"3x0x2 image", {arrays.keep(standaloneCreateDoubleDims({3, 0, 2})), width}, "notMatrix"},
        {"3x3x3 image, empty width", {arrays.keep(standaloneCreateDoubleDims({3, 3, 3})), arrays.dbl(0, 0)},
         "notMatrix"},
    };
    expectRefused(mexFunction, "windowVariance", cases, {0, 1});
    const std::vector<Refusal> twoOutputs = {
        {"two outputs", {image, width}, "outputNotSupported"},
        {"two outputs, no input", {}, "outputNotSupported"},
    };
    expectRefused(mexFunction, "windowVariance", twoOutputs, {2, 4});
}

TEST(WindowVarianceGateway, RefusalsShowTheShapeAndTheLoopOverPages)
{
    Arrays arrays;
    const mxArray* width = arrays.scalar(5.0);
    const struct {
        int nlhs;
        std::vector<const mxArray*> inputs;
        const char* message;
    } cases[] = {
        {1,
         {arrays.keep(standaloneCreateDoubleDims({286, 489, 3}, {}, false)), width},
         "input 1 (image) is 286x489x3; pass one page at a time: for p = 1:size(A, 3), V(:, :, p) = "
         "windowVariance(A(:, :, p), w); end"},
        {2, {arrays.dbl(3, 3), width}, "returns at most 1 output (V); 2 were asked for"},
        {1,
         {arrays.dbl(3, 3), arrays.keep(standaloneCreateArray(1, 1, mxINT64_CLASS))},
         "input 2 (width) must be a real full double array; got an int64 array; convert it with double(A)"},
        {1,
         {arrays.dbl(3, 3), arrays.keep(standaloneCreateArray(1, 1, mxLOGICAL_CLASS))},
         "input 2 (width) must be a real full double array; got a logical array; convert it with double(A)"},
    };
    for (const auto& c : cases) {
        GatewayResult result = standaloneCall(mexFunction, c.nlhs, c.inputs);
        ASSERT_TRUE(result.refused);
        EXPECT_EQ(c.message, result.message);
    }
}

// ---- Fast paths ------------------------------------------------------------------

namespace {

// Random values with special values scattered among them. With `mixed`,
// NaNs of two payloads, infinities (whose sums make NaNs of a third) and
// values whose squares overflow; otherwise NaNs of one payload only, so that
// every NaN result carries that payload.
std::vector<double> awkwardValues(std::size_t count, uint32_t seed, bool mixed)
{
    std::vector<double> a = randomValues(count, seed, -1e3, 1e3);
    const double single[] = {nanWithPayload(0x777), -0.0, 0.0, 1e-310, 1e150, -3e150};
    const double several[] = {kNaN, nanWithPayload(0x777), kInf, -kInf, -0.0, 1e300, -1e200, 1e-310};
    std::mt19937 generator(seed + 1);
    for (double& v : a) {
        if (generator() % 23 == 0) {
            v = mixed ? several[generator() % 8] : single[generator() % 6];
        }
    }
    return a;
}


// Runs one path with the image and the map both one element past the start
// of a larger buffer, so that vectors start off their natural alignment, and
// checks that the elements just outside the map are left alone.
std::vector<double> runOnPath(SimdPath path, const std::vector<double>& a, int M, int N, int h)
{
    const std::size_t count = static_cast<std::size_t>(M) * N;
    // Built up rather than copied into a sized vector: g++ 14 cannot rule out
    // that count + 2 wraps to zero and warns of a copy out of bounds.
    std::vector<double> in;
    in.reserve(count + 2);
    in.push_back(0.0);
    in.insert(in.end(), a.begin(), a.end());
    in.push_back(0.0);
    std::vector<double> out(count + 2, 12345.0);
    localVarianceOnPath(path, in.data() + 1, out.data() + 1, M, N, h);
    EXPECT_EQ(bitsOf(12345.0), bitsOf(out.front())) << simdPathName(path);
    EXPECT_EQ(bitsOf(12345.0), bitsOf(out.back())) << simdPathName(path);
    return std::vector<double>(out.begin() + 1, out.end() - 1);
}

// Two images of M x N from one seed, one with NaNs of a single payload and
// one with mixed special values: every path must give the plain path's bits
// (any NaN for the mixed one), and the plain path the reference's.
void expectEveryPathGivesThePlainBits(int M, int N, int h, uint32_t seed)
{
    const std::vector<double> one = awkwardValues(static_cast<std::size_t>(M) * N, seed, false);
    const std::vector<double> mixed = awkwardValues(static_cast<std::size_t>(M) * N, seed, true);
    const std::vector<double> plain = runOnPath(kPlainPath, one, M, N, h);
    ASSERT_TRUE(sameBits(referenceVariance(one, M, N, h), plain)) << M << "x" << N << " h " << h;
    const std::vector<double> plainMixed = runOnPath(kPlainPath, mixed, M, N, h);
    for (SimdPath path : runnablePaths()) {
        EXPECT_TRUE(sameBits(plain, runOnPath(path, one, M, N, h)))
            << simdPathName(path) << " " << M << "x" << N << " h " << h;
        EXPECT_TRUE(sameBitsAnyNaN(plainMixed, runOnPath(path, mixed, M, N, h)))
            << simdPathName(path) << " " << M << "x" << N << " h " << h << " mixed";
    }
}

}  // namespace

TEST(LocalVariancePaths, EveryPathGivesThePlainBitsOnAwkwardImages)
{
    // Heights around and below the vector widths (4 and 8 rows) and their
    // multiples of four, beside half-widths whose borders take every share of
    // the column, up to windows wider than the image.
    const std::pair<int, int> shapes[] = {{1, 1},  {1, 7},  {2, 3},  {3, 5},  {4, 4},  {5, 3},  {7, 2},
                                          {8, 3},  {9, 4},  {11, 3}, {15, 2}, {16, 3}, {17, 5}, {23, 3},
                                          {31, 2}, {32, 3}, {33, 4}, {40, 3}, {47, 2}, {64, 2}, {65, 3},
                                          {100, 4}, {131, 2}};
    for (const auto& shape : shapes) {
        const int M = shape.first, N = shape.second;
        for (int h : {0, 1, 2, 3, 4, 5, 7, 8, 12, 15, 16, 20, 33, 70}) {
            expectEveryPathGivesThePlainBits(M, N, h, static_cast<uint32_t>(M * 131 + N));
        }
    }
}

TEST(LocalVariancePaths, EveryPathGivesThePlainBitsOnWideWindowsAndPlainImages)
{
    struct Case {
        int M, N, h;
        double low, high;  // the range of the values
    };
    const Case cases[] = {
        {200, 9, 15, -1.0, 1.0},          // the benchmark's widest window, borders inside the column
        {77, 40, 2, 1e150, 1e155},        // squares near the top of the range, some overflowing
        {57, 6, 3, -1e-160, 1e-160},      // squares that underflow to subnormals and zero
        {45, 5, 1, 0.3, 0.3},             // constant: rounding leaves tiny negative variances
        {37, 3, 1073741823, -5.0, 5.0},   // every window the whole image, bounds near 2^31
        {19, 4, INT32_MAX, -5.0, 5.0},
        {300, 1, 149, -1.0, 1.0},         // a single column, window one row short of covering it
        {1, 300, 40, -1.0, 1.0},          // a single row
    };
    for (const Case& c : cases) {
        const uint32_t seed = static_cast<uint32_t>(c.M) * 7u + static_cast<uint32_t>(c.h);
        const std::vector<double> a = randomValues(static_cast<std::size_t>(c.M) * c.N, seed, c.low, c.high);
        const std::vector<double> plain = runOnPath(kPlainPath, a, c.M, c.N, c.h);
        for (SimdPath path : runnablePaths()) {
            EXPECT_TRUE(sameBits(plain, runOnPath(path, a, c.M, c.N, c.h)))
                << simdPathName(path) << " " << c.M << "x" << c.N << " h " << c.h;
        }
    }
}

TEST(LocalVariancePaths, EveryPathHandlesEmptyImagesAndEmptyWindowsAsPlainDoes)
{
    const std::vector<double> a = awkwardValues(60, 3, true);
    for (SimdPath path : runnablePaths()) {
        for (int h : {-1, -2, INT32_MIN}) {
            EXPECT_TRUE(sameBits(std::vector<double>(60, 0.0), runOnPath(path, a, 12, 5, h))) << simdPathName(path);
        }
        std::vector<double> untouched(4, 42.0);
        for (const auto& shape : {std::pair<int, int>{0, 5}, {5, 0}, {-8, 3}, {3, -8}}) {
            localVarianceOnPath(path, nullptr, untouched.data(), shape.first, shape.second, 2);
        }
        EXPECT_TRUE(sameBits(std::vector<double>(4, 42.0), untouched)) << simdPathName(path);
    }
}

TEST(LocalVariancePaths, EveryPathGivesThePlainBitsOnBothSidesOfEachRowBlockSize)
{
    // Interior row counts (rows with unclipped windows) on both sides of each
    // size at which the fast paths change how they cover a column: a vector,
    // the singles a group's leftover may take, a group, a group and its
    // singles; from the sizes themselves, for both vector widths on every path.
    std::vector<int> interiors;
    struct RowBlock {
        int lanes, groupVectors, singles;
    };
    for (const RowBlock& block : {RowBlock{kVarianceLanesAvx2, kVarianceGroupVectorsAvx2, kVarianceSinglesAvx2},
                                  RowBlock{kVarianceLanesAvx512, kVarianceGroupVectorsAvx512, kVarianceSinglesAvx512},
                                  RowBlock{kVarianceLanesNeon, kVarianceGroupVectorsNeon, kVarianceSinglesNeon}}) {
        const int lanes = block.lanes;
        const int singles = block.singles * lanes;
        // A block of columns (h = 3 below) and a column on its own (h = 0, 1).
        for (int groupVectors : {block.groupVectors, kVarianceGroupVectorsOneColumn}) {
            const int group = groupVectors * lanes;
            for (int size : {lanes, singles, group, group + singles, 2 * group}) {
                for (int rows : {size - 1, size, size + 1}) {
                    if (rows >= 1) {
                        interiors.push_back(rows);
                    }
                }
            }
        }
    }
    for (int interior : interiors) {
        for (int h : {0, 1, 3}) {
            const int M = interior + 2 * h;
            expectEveryPathGivesThePlainBits(M, 3, h, static_cast<uint32_t>(M * 17 + h));
        }
    }
}

TEST(LocalVariancePaths, EveryPathGivesThePlainBitsOnBothSidesOfEachColumnBlock)
{
    // Column counts on both sides of one and two blocks of output columns
    // (each target's block width, and the narrow blocks of small windows),
    // with half-widths on both sides of the one from which blocks are taken
    // and of the one from which the narrow blocks give way to the target's
    // own (h = 1 and 2 for AVX-512), and windows clipped at one side, at both,
    // or wider than the image; heights that give the interior groups, singles
    // and border rows.
    std::vector<int> columnCounts;
    for (int block : {kVarianceColumnsAvx2, kVarianceColumnsAvx512, kVarianceColumnsNeon, kVarianceColumnsNarrow}) {
        for (int n : {block - 1, block, block + 1, 2 * block - 1, 2 * block, 2 * block + 1}) {
            if (n >= 1) {
                columnCounts.push_back(n);
            }
        }
    }
    // The tallest group of any target, so that every target has interior
    // groups and what they leave over.
    const int groupRows = std::max({kVarianceGroupVectorsAvx2 * kVarianceLanesAvx2,
                                    kVarianceGroupVectorsAvx512 * kVarianceLanesAvx512,
                                    kVarianceGroupVectorsNeon * kVarianceLanesNeon});
    for (int N : columnCounts) {
        for (int h : {kVarianceBlockMinHalfWidth - 1, kVarianceBlockMinHalfWidth, kVarianceBlockMinHalfWidth + 1, 4,
                      9}) {
            if (h < 0) {
                continue;
            }
            for (int M : {2 * h + groupRows + kVarianceLanesAvx512 + 3, 2 * h + kVarianceLanesNeon}) {
                expectEveryPathGivesThePlainBits(M, N, h, static_cast<uint32_t>(N * 1000 + h * 10 + M));
            }
        }
    }
}

TEST(LocalVariancePaths, EveryPathGivesThePlainBitsOnBlocksWithNoWindowClipped)
{
    // Images wide enough for blocks of output columns whose windows all lie
    // inside the image (the fast paths take those without searching the
    // columns' ranges), beside blocks clipped at either side; heights with
    // interior groups, singles and border rows, and a window only just
    // narrower than the image.
    const int groupRows = std::max({kVarianceGroupVectorsAvx2 * kVarianceLanesAvx2,
                                    kVarianceGroupVectorsAvx512 * kVarianceLanesAvx512,
                                    kVarianceGroupVectorsNeon * kVarianceLanesNeon});
    for (int block : {kVarianceColumnsAvx2, kVarianceColumnsAvx512, kVarianceColumnsNeon, kVarianceColumnsNarrow}) {
        for (int h : {kVarianceBlockMinHalfWidth, kVarianceBlockMinHalfWidth + 1, 5, 9}) {
            for (int N : {2 * h + block, 2 * h + 2 * block + 1, 2 * h + 3 * block + 2, 4 * h + 3 * block}) {
                for (int M : {2 * h + groupRows + kVarianceLanesAvx512 + 3, 2 * h + kVarianceLanesAvx2 + 1}) {
                    const uint32_t seed = static_cast<uint32_t>(block * 7919 + N * 101 + h * 11 + M);
                    expectEveryPathGivesThePlainBits(M, N, h, seed);
                }
            }
        }
    }
}

// ---- Widths around zero on images holding infinities and NaN ----------------------

namespace {

// Small images with an infinity or a NaN, and their maps worked by hand for
// each half-width a width from -3 to 3 gives. A window of side 1 (h = 0) is
// the element alone: (v*v - (1*v)*v) / 1 is 0 for a finite v and NaN for an
// infinite one (Inf - Inf) or a NaN. Every window of side 3 (h = 1) that holds
// an infinity or a NaN is NaN; h < 0 gives the empty window everywhere, 0.
struct SpecialImage {
    const char* what;
    int M, N;
    std::vector<double> values;    // column-major
    std::vector<double> halfZero;  // h = 0
    std::vector<double> halfOne;   // h = 1
};

const std::vector<SpecialImage>& specialImages()
{
    static const std::vector<SpecialImage> images = {
        // [1 Inf; 2 3]: every 3x3 window covers the whole image.
        {"[1 Inf; 2 3]", 2, 2, {1, 2, kInf, 3}, {0, 0, kNaN, 0}, {kNaN, kNaN, kNaN, kNaN}},
        // (1 NaN 2 3 4 5 -Inf): the windows {2, 3, 4} and {3, 4, 5} are
        // finite, S2 - p = 29 - 27 and 50 - 48, so 2/3 each.
        {"row (1 NaN 2 3 4 5 -Inf)", 1, 7, {1, kNaN, 2, 3, 4, 5, -kInf}, {0, kNaN, 0, 0, 0, 0, kNaN},
         {kNaN, kNaN, kNaN, 2.0 / 3.0, 2.0 / 3.0, kNaN, kNaN}},
        {"column (1 NaN 2 3 4 5 -Inf)", 7, 1, {1, kNaN, 2, 3, 4, 5, -kInf}, {0, kNaN, 0, 0, 0, 0, kNaN},
         {kNaN, kNaN, kNaN, 2.0 / 3.0, 2.0 / 3.0, kNaN, kNaN}},
    };
    return images;
}

const std::vector<double>& specialMap(const SpecialImage& image, int h)
{
    static const std::vector<double> none;
    return h == 0 ? image.halfZero : h == 1 ? image.halfOne : none;
}

// Widths from -3 to 3 and the half-widths trunc(w) / 2, halved toward zero,
// give: -1 and -1.9 truncate to -1, which halves to 0, not -1.
struct WidthCase {
    double width;
    int h;
};

const WidthCase kWidthsAroundZero[] = {
    {-3.9, -1}, {-3.0, -1}, {-2.5, -1}, {-2.0, -1}, {-1.9, 0}, {-1.5, 0}, {-1.0, 0}, {-0.5, 0}, {-0.0, 0},
    {0.0, 0},   {0.5, 0},   {1.0, 0},   {1.9, 0},   {2.0, 1},  {2.9, 1},  {3.0, 1},  {3.9, 1},
};

}  // namespace

TEST(LocalVariancePaths, HalfWidthsAroundZeroOnImagesWithInfinitiesAndNaN)
{
    for (const SpecialImage& image : specialImages()) {
        const std::vector<double> zeros(image.values.size(), 0.0);
        for (SimdPath path : runnablePaths()) {
            for (int h : {-2, -1}) {
                EXPECT_TRUE(sameBits(zeros, runOnPath(path, image.values, image.M, image.N, h)))
                    << simdPathName(path) << " " << image.what << " h " << h;
            }
            for (int h : {0, 1}) {
                EXPECT_TRUE(sameBitsAnyNaN(specialMap(image, h), runOnPath(path, image.values, image.M, image.N, h)))
                    << simdPathName(path) << " " << image.what << " h " << h;
            }
        }
    }
}

TEST(WindowVarianceGateway, WidthsAroundZeroOnImagesWithInfinitiesAndNaNOnEveryPath)
{
    // windowVariance([1 Inf; 2 3], -1) is [0 NaN; 0 0]: -1 halves to 0, a
    // window of side 1, and Inf alone gives Inf - Inf. A larger image with
    // every kind of special value, against the full-square reference.
    std::vector<double> mixed = randomValues(9 * 5, 19, -10.0, 10.0);
    mixed[0] = kInf;
    mixed[12] = -kInf;
    mixed[22] = kNaN;
    mixed[40] = 1e300;  // finite, but its square is not
    for (SimdPath path : runnablePaths()) {
        setEnvironment("MAPMEX_SIMD", simdPathName(path));
        ASSERT_EQ(path, bestSimdPath());
        for (const WidthCase& c : kWidthsAroundZero) {
            for (const SpecialImage& image : specialImages()) {
                const std::vector<double> expected =
                    c.h < 0 ? std::vector<double>(image.values.size(), 0.0) : specialMap(image, c.h);
                const std::vector<double> out = runGateway(image.values, image.M, image.N, c.width);
                if (c.h < 0) {
                    EXPECT_TRUE(sameBits(expected, out)) << simdPathName(path) << " " << image.what << " w " << c.width;
                } else {
                    EXPECT_TRUE(sameBitsAnyNaN(expected, out))
                        << simdPathName(path) << " " << image.what << " w " << c.width;
                }
            }
            EXPECT_TRUE(sameBitsAnyNaN(referenceVariance(mixed, 9, 5, c.h), runGateway(mixed, 9, 5, c.width)))
                << simdPathName(path) << " 9x5 w " << c.width;
        }
    }
    setEnvironment("MAPMEX_SIMD", nullptr);
}

TEST(WindowVarianceGateway, EmptyImagesWithASideEitherSideOfTwoToTheThirtyOne)
{
    // An empty image holds no element yet claims its sides: 2147483647 rows
    // or columns are a 32-bit count and give an empty map of that shape;
    // 2^31 is none, and is refused before anything exists.
    Arrays arrays;
    const mxArray* width = arrays.scalar(3.0);
    for (const auto& shape : {std::pair<std::size_t, std::size_t>{2147483647, 0}, {0, 2147483647}}) {
        Call call(mexFunction, 1, {arrays.dbl(shape.first, shape.second), width});
        ASSERT_FALSE(call.result.refused) << call.result.message;
        EXPECT_EQ(shape.first, mxGetM(call.output(0)));
        EXPECT_EQ(shape.second, mxGetN(call.output(0)));
    }
    const struct {
        std::size_t rows, columns;
        const char* message;
    } refused[] = {
        {2147483648u, 0, "input 1 (image) is 2147483648x0; rows and columns must each be at most 2147483647"},
        {0, 2147483648u, "input 1 (image) is 0x2147483648; rows and columns must each be at most 2147483647"},
    };
    for (const auto& r : refused) {
        const std::vector<const mxArray*> inputs = {arrays.dbl(r.rows, r.columns), width};
        EXPECT_TRUE(refusedWith(mexFunction, 1, inputs, "mapmex:windowVariance:tooLarge")) << r.message;
        EXPECT_EQ(r.message, standaloneCall(mexFunction, 1, inputs).message);
    }
}

// ---- Windows that hold whole columns or whole rows ----------------------------------

TEST(LocalVariancePaths, WindowsHoldingWholeColumnsOrRowsOnBothSidesOfEachThreshold)
{
    // From h = M - 1 every window holds whole columns, from h = N - 1 whole
    // rows: the elements sharing a clipped window share its value. Tall,
    // wide and square images, heights around the vector widths, each half-
    // width one below, at and one above each threshold; every path against
    // the full-square reference.
    const std::pair<int, int> shapes[] = {{23, 5}, {5, 23}, {9, 9}, {40, 3}, {3, 40}, {17, 16}, {2, 9}, {9, 2},
                                          {1, 6}, {6, 1}, {1, 1}};
    for (const auto& shape : shapes) {
        const int M = shape.first, N = shape.second;
        for (int threshold : {M - 1, N - 1}) {
            for (int h : {threshold - 1, threshold, threshold + 1}) {
                if (h >= 0) {
                    expectEveryPathGivesThePlainBits(M, N, h, static_cast<uint32_t>(M * 1000 + N * 10 + h));
                }
            }
        }
    }
}

// ---- Stopping on request (Ctrl-C) ---------------------------------------------------

namespace {

// Images whose work is several times the work between two questions, on
// each road through the kernel: the general one, windows of whole rows
// (column 0 only, copied), windows of whole columns (one sum per distinct
// window). `positions` is what that road sums, at least.
struct LongCase {
    const char* what;
    int M, N, h;
    std::int64_t positions;
};

const LongCase kLongCases[] = {
    {"general", 300, 200, 12, 250ll * 190 * 25 * 25},
    {"whole rows", 20000, 20, 25, 19000ll * 51 * 20},
    {"whole columns", 20, 200000, 19, 190000ll * 39 * 20},
};

// The work of the general scan over the whole image: what any road charges,
// at most.
std::int64_t positionsAtMost(const LongCase& c)
{
    const std::int64_t side = 2 * static_cast<std::int64_t>(c.h) + 1;
    return static_cast<std::int64_t>(c.M) * c.N * std::min<std::int64_t>(side, c.M) *
           std::min<std::int64_t>(side, c.N);
}

}  // namespace

TEST(LocalVarianceStops, AStopThatNeverSaysStopLeavesTheBitsAndIsAsked)
{
    for (const LongCase& c : kLongCases) {
        ASSERT_GT(c.positions, 4 * kVarianceWorkPerCheck) << c.what;
        const std::vector<double> a = randomValues(static_cast<std::size_t>(c.M) * c.N, 41, -2.0, 2.0);
        const std::vector<double> plain = runOnPath(kPlainPath, a, c.M, c.N, c.h);
        for (SimdPath path : runnablePaths()) {
            resetStopAnswers(0);
            std::vector<double> out(a.size(), 12345.0);
            EXPECT_TRUE(localVarianceUnlessStopped(path, a.data(), out.data(), c.M, c.N, c.h, stopAnswer));
            EXPECT_TRUE(sameBits(plain, out)) << simdPathName(path) << " " << c.what;
            EXPECT_GE(stopAnswers().asked, c.positions / kVarianceWorkPerCheck / 2) << simdPathName(path) << " " << c.what;
            // Not asked far more often than once per kVarianceWorkPerCheck.
            EXPECT_LE(stopAnswers().asked, 2 * positionsAtMost(c) / kVarianceWorkPerCheck + 2)
                << simdPathName(path) << " " << c.what;
        }
    }
}

TEST(LocalVarianceStops, StopsAtTheQuestionThatSaysStopAndAsksNoMore)
{
    for (const LongCase& c : kLongCases) {
        const std::vector<double> a = randomValues(static_cast<std::size_t>(c.M) * c.N, 43, -2.0, 2.0);
        for (SimdPath path : runnablePaths()) {
            resetStopAnswers(1);
            std::vector<double> out(a.size(), 12345.0);
            EXPECT_FALSE(
                localVarianceUnlessStopped(path, a.data(), out.data(), c.M, c.N, c.h, stopAnswer))
                << simdPathName(path) << " " << c.what;
            EXPECT_EQ(1, stopAnswers().asked) << simdPathName(path) << " " << c.what;
            // Stopped early: the last element was never written.
            EXPECT_EQ(bitsOf(12345.0), bitsOf(out.back())) << simdPathName(path) << " " << c.what;
        }
    }
    resetStopAnswers(0);
}

TEST(LocalVarianceStops, ShortCallsAndNoStopFunctionAreNeverStopped)
{
    const std::vector<double> a = randomValues(64 * 64, 47, -2.0, 2.0);
    for (SimdPath path : runnablePaths()) {
        resetStopAnswers(1);
        std::vector<double> out(a.size());
        EXPECT_TRUE(localVarianceUnlessStopped(path, a.data(), out.data(), 64, 64, 2, stopAnswer));
        EXPECT_EQ(0, stopAnswers().asked) << simdPathName(path);
        EXPECT_TRUE(sameBits(referenceVariance(a, 64, 64, 2), out)) << simdPathName(path);
        EXPECT_TRUE(localVarianceUnlessStopped(path, a.data(), out.data(), 64, 64, 2, nullptr));
    }
    resetStopAnswers(0);
}

TEST(WindowVarianceGateway, CtrlCStopsTheCallWithNoOutputAndTheInputUnchanged)
{
    const LongCase& c = kLongCases[0];
    const std::vector<double> a = randomValues(static_cast<std::size_t>(c.M) * c.N, 53, -2.0, 2.0);
    const double w = 2 * c.h + 1;
    for (SimdPath path : runnablePaths()) {
        setEnvironment("MAPMEX_SIMD", simdPathName(path));
        for (int stopAt : {1, 2}) {
            Arrays arrays;
            const mxArray* image = arrays.dbl(c.M, c.N, a);
            EXPECT_TRUE(stoppedAtQuestion(mexFunction, 1, {image, arrays.scalar(w)},
                                          "mapmex:windowVariance:interrupted", stopAt))
                << simdPathName(path) << " stop at " << stopAt;
            EXPECT_TRUE(sameBits(a, dataOf(image))) << simdPathName(path);
            GatewayResult result = standaloneCall(mexFunction, 1, {image, arrays.scalar(w)});
            ASSERT_FALSE(result.refused) << result.message;
            EXPECT_TRUE(sameBits(referenceVariance(a, c.M, c.N, c.h), dataOf(result.outputs[0])));
            standaloneFreeOutputs(result);
        }
        // The message says what happened.
        Arrays arrays;
        EXPECT_TRUE(stoppedWithMessage(mexFunction, 1, {arrays.dbl(c.M, c.N, a), arrays.scalar(w)}, 1,
                                       "stopped by Ctrl-C before the 300x200 map was complete; no result"))
            << simdPathName(path);
    }
    setEnvironment("MAPMEX_SIMD", nullptr);
    resetStopAnswers(0);
}

TEST(WindowVarianceGateway, InputsPastTheSecondWarnOnceAndKeepTheBits)
{
    const int M = 9, N = 7;
    const std::vector<double> a = randomValues(M * N, 92);
    for (SimdPath path : runnablePaths()) {
        setEnvironment("MAPMEX_SIMD", simdPathName(path));
        Arrays arrays;
        const mxArray* image = arrays.dbl(M, N, a);
        Call plain(mexFunction, 1, {image, arrays.scalar(3)});
        EXPECT_TRUE(warnedNothing(plain.result)) << simdPathName(path);
        Call call(mexFunction, 1, {image, arrays.scalar(3), arrays.scalar(1), arrays.scalar(2)});
        EXPECT_TRUE(warnedOnce(call.result, "mapmex:windowVariance:extraInputs",
                               "takes 2 inputs, as in V = windowVariance(A, w); inputs 3 to 4 were ignored"))
            << simdPathName(path);
        if (!call.result.refused) {
            EXPECT_TRUE(sameBits(referenceVariance(a, M, N, 1), dataOf(call.output(0)))) << simdPathName(path);
        }
    }
    setEnvironment("MAPMEX_SIMD", nullptr);
}
