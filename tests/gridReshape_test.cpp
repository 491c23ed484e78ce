/*
 * Checks a column-major reshape at three levels: the copy kernel alone, the kernel on the runnable
 * SIMD paths, and the MEX gateway run inside the standalone host. The kernel tests hand over raw
 * buffers and compare bits, so that NaN payloads and the sign of zero count. The gateway tests
 * build inputs through an Arrays object, run mexFunction through Call or standaloneCall, and look
 * at the output array or at the identifier and text of the refusal. The last group counts how
 * often a long copy asks whether to stop; those answers are shared state, so the tests reset them
 * around their runs.
 */
#include "simd.h"
#include "test_support.h"
#include "gridReshape_kernels.h"

using namespace mapmex;

namespace {

// Consecutive values differ from one another, so an element that lands in the wrong place shows in
// a comparison: counting(6) is 1 to 6.
std::vector<double> counting(std::size_t count, double first = 1.0)
{
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = first + static_cast<double>(i);
    }
    return values;
}

}  // namespace

// ---- Kernel --------------------------------------------------------------------

TEST(CopyToGrid, CopiesTheLeadingElementsBitForBit)
{
    // Nine elements for a 2x3 copy leave three that must stay behind. The four special values need
    // a comparison of bits: a NaN is unequal even to itself, and -0.0 compares equal to 0.0.
    std::vector<double> source = counting(9);
    source[0] = nanWithPayload(0xABCDE);
    source[1] = -0.0;
    source[2] = -std::numeric_limits<double>::infinity();
    source[3] = std::numeric_limits<double>::denorm_min();
    const double sentinel = -5555.0;
    // Slots 6 and 7 are what a copy rounded up to a whole vector of four doubles would overwrite.
    std::vector<double> destination(8, sentinel);
    copyToGrid(source.data(), 2, 3, destination.data());
    EXPECT_TRUE(sameBits(source.data(), destination.data(), 6));
    EXPECT_EQ(sentinel, destination[6]);  // elements past M*N are neither read nor written
    EXPECT_EQ(sentinel, destination[7]);
}

TEST(CopyToGrid, EmptyShapesTouchNothing)
{
    double untouched[2] = {42.0, 42.0};
    // One side zero, the other zero, then both: the element count is 0 in all three even where one
    // side is positive.
    const std::pair<int, int> shapes[] = {{0, 5}, {4, 0}, {0, 0}};
    for (const auto& shape : shapes) {
        // With a null source, reading a single element would fault; the pair of 42.0 values shows
        // a store.
        copyToGrid(nullptr, shape.first, shape.second, untouched);
    }
    EXPECT_EQ(42.0, untouched[0]);
    EXPECT_EQ(42.0, untouched[1]);
}

// ---- Paths -----------------------------------------------------------------------

TEST(CopyToGridPaths, EveryPathCopiesTheLeadingElements)
{
    // Shapes around the vector widths and an empty one, from a longer
    // source, with both buffers starting one element into larger ones.
    const std::pair<int, int> shapes[] = {{1, 1}, {3, 1}, {1, 7}, {3, 3}, {4, 4}, {5, 3}, {17, 9}, {0, 6}};
    // The counts are 1, 3, 7, 9, 16, 15, 153 and 0: 16 fills whole vectors of two or four doubles,
    // while the odd ones leave a remainder.
    for (const auto& shape : shapes) {
        // Casting the first factor makes the product a size_t rather than an int.
        const std::size_t count = static_cast<std::size_t>(shape.first) * shape.second;
        // The eight extra elements also keep the writes to indices 1 and 2 in bounds when count is
        // 0.
        std::vector<double> source = randomValues(count + 8, static_cast<uint32_t>(count));
        // Index 1 is the first element copied, because the source is passed one element in. The
        // NaN is therefore copied for any count above 0, and the -0.0 for any count above 1.
        source[1] = nanWithPayload(0x3C3C);
        source[2] = -0.0;
        for (SimdPath path : runnablePaths()) {
            // One sentinel lies before the copied range, at index 0, and three after it, at count
            // + 1 to count + 3. Comparing the whole vector below catches a stray store on either
            // side.
            std::vector<double> destination(count + 4, -5555.0);
            copyToGridOnPath(path, source.data() + 1, shape.first, shape.second, destination.data() + 1);
            std::vector<double> expected(count + 4, -5555.0);
            std::copy(source.begin() + 1, source.begin() + 1 + count, expected.begin() + 1);
            EXPECT_TRUE(sameBits(expected, destination))
                << simdPathName(path) << " " << shape.first << "x" << shape.second;
        }
    }
}

// ---- Gateway -------------------------------------------------------------------

TEST(GridReshapeGateway, ASourceWithPagesIsReadAsItsElementsInOrder)
{
    // Only the matrix readers refuse pages; here a 2x3x2 source is its 12
    // elements, as a 2x6 one is.
    Arrays arrays;
    const std::vector<double> values = randomValues(12, 77);
    Call call(mexFunction, 1, {arrays.keep(standaloneCreateDoubleDims({2, 3, 2}, values)), arrays.dbl(1, 2, {3, 4})});
    ASSERT_FALSE(call.result.refused) << call.result.message;
    // The requested size alone decides the shape: 3 * 4 = 12 uses up the source, and its third
    // dimension leaves no trace in the result.
    EXPECT_EQ(3u, mxGetM(call.output(0)));
    EXPECT_EQ(4u, mxGetN(call.output(0)));
    EXPECT_TRUE(sameBits(values, dataOf(call.output(0))));
}

// Source and result are both stored by columns, so a reshape keeps the linear order and the
// expected data is simply the first M*N elements of the source.
TEST(GridReshapeGateway, LaysTheSourceOutColumnByColumn)
{
    Arrays arrays;
    const struct {
        const char* what;
        std::size_t sourceRows, sourceCols;
        std::vector<double> size;
        // Hands the size over as n-by-1 instead of 1-by-n; its first two elements are M and N
        // either way.
        bool sizeAsColumn;
        // The expected sides after truncation toward zero: 2.7 gives 2, 3.2 gives 3 and -0.5 gives
        // 0, which is an empty result and not a negative size.
        std::size_t M, N;
    } cases[] = {
        {"size [2.7, 3.2] from a longer source", 1, 10, {2.7, 3.2}, false, 2, 3},
        {"a 2x3 source read in its own order", 2, 3, {3, 2}, false, 3, 2},
        {"only two elements of the size count", 4, 4, {2, 2, 99, -1}, false, 2, 2},
        {"size as a column", 6, 1, {1, 6}, true, 1, 6},
        {"-0.5 truncates to 0", 3, 3, {-0.5, 3}, false, 0, 3},
    };
    for (const auto& c : cases) {
        const std::vector<double> source = counting(c.sourceRows * c.sourceCols);
        const mxArray* sourceArray = arrays.dbl(c.sourceRows, c.sourceCols, source);
        const mxArray* size = c.sizeAsColumn ? arrays.dbl(c.size.size(), 1, c.size) : arrays.dbl(1, c.size.size(), c.size);
        Call call(mexFunction, 1, {sourceArray, size});
        ASSERT_FALSE(call.result.refused) << c.what << ": " << call.result.message;
        EXPECT_EQ(c.M, mxGetM(call.output(0))) << c.what;
        EXPECT_EQ(c.N, mxGetN(call.output(0))) << c.what;
        // For the size [2, 2, 99, -1] this is the first 4 of 16 elements. The -1 would be refused
        // as a side, so acceptance shows that it is not looked at.
        const std::vector<double> expected(source.begin(), source.begin() + c.M * c.N);
        EXPECT_TRUE(sameBits(expected, dataOf(call.output(0)))) << c.what;
        EXPECT_TRUE(sameBits(source, dataOf(sourceArray)));  // only read
    }
    // The 3x2 result of the 2x3 source: first column 1, 2, 3 and second 4, 5, 6.
    Call call(mexFunction, 1, {arrays.dbl(2, 3, {1, 2, 3, 4, 5, 6}), arrays.dbl(1, 2, {3, 2})});
    const std::vector<double> out = dataOf(call.output(0));
    // Filling by rows would give the columns 1, 3, 5 and 2, 4, 6, and so 5 and 2 at these two
    // indices.
    EXPECT_EQ(3.0, out[2]);  // (row 3, column 1)
    EXPECT_EQ(4.0, out[3]);  // (row 1, column 2)
}

TEST(GridReshapeGateway, EmptyShapesReadNoSource)
{
    Arrays arrays;
    // The last argument leaves the array unbacked: it claims 3x3, but its payload is zero bytes
    // long between two guard zones. Reading an element would land in a guard, which
    // AddressSanitizer reports.
    const mxArray* unreadSource = arrays.keep(standaloneCreateArray(3, 3, mxDOUBLE_CLASS, mxREAL, false, 0, false));
    // The last shape has a side at the largest 32-bit count, yet its product is still 0, so it
    // needs neither source elements nor memory for a result.
    const std::pair<double, double> shapes[] = {{0, 5}, {4, 0}, {0, 0}, {0, 2147483647.0}};
    for (const auto& shape : shapes) {
        // The 0x0 source has no elements at all, which is enough for a result of none; a 1x1
        // result from it is refused in a later test.
        for (const mxArray* source : {unreadSource, arrays.dbl(0, 0)}) {
            Call call(mexFunction, 1, {source, arrays.dbl(1, 2, {shape.first, shape.second})});
            ASSERT_FALSE(call.result.refused) << call.result.message;
            EXPECT_EQ(static_cast<std::size_t>(shape.first), mxGetM(call.output(0)));
            EXPECT_EQ(static_cast<std::size_t>(shape.second), mxGetN(call.output(0)));
            EXPECT_TRUE(call.result.guardsIntact);
        }
    }
}

TEST(GridReshapeGateway, ExtraInputsAndOutputCountsDoNotMatter)
{
    Arrays arrays;
    const mxArray* source = arrays.dbl(1, 4, {1, 2, 3, 4});
    // The host hands over one output slot for nlhs 0 as well as for 1, so the result is there to
    // read in both rounds.
    for (int nlhs : {0, 1}) {
        // The fourth input is empty, which would be refused if it were the size; the call succeeds
        // because inputs past the second are not checked.
        Call call(mexFunction, nlhs, {source, arrays.dbl(1, 2, {2, 2}), arrays.scalar(7), arrays.dbl(0, 0)});
        ASSERT_FALSE(call.result.refused) << call.result.message;
        EXPECT_TRUE(sameBits(std::vector<double>{1, 2, 3, 4}, dataOf(call.output(0))));
        // A store to plhs[1] would hit one of the host's spare marker slots and set this flag.
        EXPECT_FALSE(call.result.slotOverrun);
    }
}

TEST(GridReshapeGateway, RefusesCallsOutsideTheContract)
{
    Arrays arrays;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const mxArray* source = arrays.dbl(1, 6, counting(6));
    auto size = [&](double M, double N) { return arrays.dbl(1, 2, {M, N}); };
    // Some cases pin the order of the checks. M = 2^31 with N = 0 has an empty product and is
    // still too large, because the sides are judged before the product. For the product, 46340
    // squared is 2147395600 and fits below 2^31, while 46341 squared is 2147488281 and does not.
    const std::vector<Refusal> cases = {
        {"no input", {}, "notEnoughInputs"},
        {"one input", {source}, "notEnoughInputs"},
        {"single source", {arrays.keep(standaloneCreateArray(1, 6, mxSINGLE_CLASS)), size(2, 3)}, "notRealDouble"},
        {"int32 size", {source, arrays.keep(standaloneCreateArray(1, 2, mxINT32_CLASS))}, "notRealDouble"},
        {"complex source", {arrays.keep(standaloneCreateArray(1, 6, mxDOUBLE_CLASS, mxCOMPLEX)), size(2, 3)},
         "notRealDouble"},
        {"sparse size", {source, arrays.keep(standaloneCreateArray(1, 2, mxDOUBLE_CLASS, mxREAL, true, 2))},
         "notRealDouble"},
        {"size of one element", {source, arrays.scalar(6)}, "tooFewElements"},
        {"empty size", {source, arrays.dbl(0, 0)}, "emptyParameter"},
        {"empty size, zero by two", {source, arrays.dbl(0, 2)}, "emptyParameter"},
        {"M = -1", {source, size(-1, 3)}, "badSize"},
        {"N = -2.5", {source, size(2, -2.5)}, "badSize"},
        {"M NaN", {source, size(nan, 3)}, "badSize"},
        {"N inf", {source, size(2, inf)}, "badSize"},
        {"M -inf", {source, size(-inf, 0)}, "badSize"},
        {"M 2^31", {source, size(2147483648.0, 0)}, "tooLarge"},
        {"N 1e300", {source, size(0, 1e300)}, "tooLarge"},
        {"M*N 2^31", {source, size(65536, 32768)}, "tooLarge"},
        {"M*N just past the limit", {source, size(46341, 46341)}, "tooLarge"},
        {"source one short", {source, size(7, 1)}, "tooFewElements"},
        {"source empty", {arrays.dbl(0, 0), size(1, 1)}, "tooFewElements"},
    };
    expectRefused(mexFunction, "gridReshape", cases, {0, 1});
    // The case without inputs shows that outputs are counted before inputs: it would otherwise
    // give notEnoughInputs.
    const std::vector<Refusal> twoOutputs = {
        {"two outputs", {source, size(2, 3)}, "outputNotSupported"},
        {"two outputs, no input", {}, "outputNotSupported"},
    };
    expectRefused(mexFunction, "gridReshape", twoOutputs, {2, 3});
    // The message quotes the truncated size: 2.5 is written as 2, and 2 * 4 = 8 is more than the 6
    // elements there are.
    GatewayResult shortSource = standaloneCall(mexFunction, 1, {source, size(2.5, 4)});
    EXPECT_EQ("input 1 (source) has 6 elements; a 2-by-4 result needs 8", shortSource.message);
    // A count of one takes the singular "element", hence a separate check of the text.
    GatewayResult oneShort = standaloneCall(mexFunction, 1, {arrays.dbl(1, 1), size(1, 2)});
    EXPECT_EQ("input 1 (source) has 1 element; a 1-by-2 result needs 2", oneShort.message);
    GatewayResult two = standaloneCall(mexFunction, 2, {source, size(2, 3)});
    EXPECT_EQ("returns at most 1 output (G); 2 were asked for", two.message);
}

TEST(GridReshapeGateway, ResultsBeyondTheAddressSpaceAreRefused)
{
    // 600000000 elements reach a 32-bit index but are 4.8 GB: a 32-bit host
    // refuses them before anything exists; a 64-bit one finds the source short.
    Arrays arrays;
    // 20000 * 30000 = 600000000 is below 2^31, so the count passes. Times 8 it is 4800000000
    // bytes, more than the 4294967295 a 32-bit size_t can hold, so there the size check speaks
    // before the source's 6 elements are compared.
    const std::string expected = sizeof(std::size_t) < 8 ? "tooLarge" : "tooFewElements";
    EXPECT_TRUE(refusedWith(mexFunction, 1, {arrays.dbl(2, 3), arrays.dbl(1, 2, {20000, 30000})},
                            "mapmex:gridReshape:" + expected));
}

TEST(GridReshapeGateway, SizesOutsideThirtyTwoBitsAreRefusedInEitherPlace)
{
    // Each extreme as M (with N = 1) and as N (with M = 1): what has no count
    // is a bad size, what truncates past 2^31 - 1 is too large.
    Arrays arrays;
    const mxArray* source = arrays.dbl(1, 6, counting(6));
    std::vector<Refusal> cases;
    for (const ExtremeCount& e : extremeCounts()) {
        // The same e.reason is expected in both places, since M and N go by the same rules.
        cases.push_back({"as M", {source, arrays.dbl(1, 2, {e.value, 1})}, e.reason});
        cases.push_back({"as N", {source, arrays.dbl(1, 2, {1, e.value})}, e.reason});
    }
    expectRefused(mexFunction, "gridReshape", cases);
}

TEST(GridReshapeGateway, SidesAndProductsEitherSideOfTwoToTheThirtyOne)
{
    // A side truncates first: 2147483647.5 is the count 2147483647, accepted;
    // 2147483648 has no 32-bit count. Empty results show the acceptance
    // cheaply; a product of 2^31 - 1 elements is accepted by the size checks
    // and then finds the source short (on a 32-bit host, its bytes too many).
    Arrays arrays;
    const bool narrow = sizeof(std::size_t) < 8;
    const mxArray* source = arrays.dbl(1, 6, counting(6));
    // 2147483647.9999998 is read as the largest double below 2^31, so it is the last value that
    // still truncates to an accepted side. In the final row 1073741824.9 and 2.5 become 2^30 and
    // 2, whose product is 2^31, one past the limit.
    const struct {
        double M, N;
        std::size_t rows, columns;  // the result, when accepted
        const char* reason;         // nullptr: accepted
        // A refused side is quoted as it was given (2147483648.5), while a refused product is
        // quoted with its truncated sides (1073741824-by-2).
        std::string message;
    } cases[] = {
        {0, 2147483647.5, 0, 2147483647, nullptr, ""},
        {2147483647.5, 0, 2147483647, 0, nullptr, ""},
        {0, 2147483647.9999998, 0, 2147483647, nullptr, ""},
        {-0.9999999999, 2147483647.5, 0, 2147483647, nullptr, ""},
        {0, 2147483648.0, 0, 0, "tooLarge",
         "input 2 (size) element 2 (columns N) is 2147483648; expected a count below 2147483648"},
        {2147483648.0, 0, 0, 0, "tooLarge",
         "input 2 (size) element 1 (rows M) is 2147483648; expected a count below 2147483648"},
        {2147483648.5, 0, 0, 0, "tooLarge",
         "input 2 (size) element 1 (rows M) is 2147483648.5; expected a count below 2147483648"},
        {1, 2147483647.5, 0, 0, narrow ? "tooLarge" : "tooFewElements",
         narrow ? "input 2 (size) asks for 1-by-2147483647, 2147483647 elements; their bytes pass what this process "
                  "addresses"
                : "input 1 (source) has 6 elements; a 1-by-2147483647 result needs 2147483647"},
        {2147483647.5, 1, 0, 0, narrow ? "tooLarge" : "tooFewElements",
         narrow ? "input 2 (size) asks for 2147483647-by-1, 2147483647 elements; their bytes pass what this process "
                  "addresses"
                : "input 1 (source) has 6 elements; a 2147483647-by-1 result needs 2147483647"},
        {2, 1073741824, 0, 0, "tooLarge",
         "input 2 (size) asks for 2-by-1073741824, 2147483648 elements; at most 2147483647 are supported"},
        {1073741824.9, 2.5, 0, 0, "tooLarge",
         "input 2 (size) asks for 1073741824-by-2, 2147483648 elements; at most 2147483647 are supported"},
    };
    for (const auto& c : cases) {
        // std::to_string keeps six decimals, so 2147483647.9999998 appears in this label as
        // 2147483648.000000; the label serves failure output and is not compared.
        const std::string what = "size [" + std::to_string(c.M) + ", " + std::to_string(c.N) + "]";
        const std::vector<const mxArray*> inputs = {source, arrays.dbl(1, 2, {c.M, c.N})};
        if (c.reason == nullptr) {
            Call call(mexFunction, 1, inputs);
            ASSERT_FALSE(call.result.refused) << what << ": " << call.result.message;
            EXPECT_EQ(c.rows, mxGetM(call.output(0))) << what;
            EXPECT_EQ(c.columns, mxGetN(call.output(0))) << what;
            // The checks below append c.reason to a string and so must not be reached with a null
            // one.
            continue;
        }
        EXPECT_TRUE(refusedWith(mexFunction, 1, inputs, std::string("mapmex:gridReshape:") + c.reason)) << what;
        // The call is made again to get at its text, as refusedWith gives a verdict on the
        // identifier.
        EXPECT_EQ(c.message, standaloneCall(mexFunction, 1, inputs).message) << what;
    }
}

TEST(GridReshapeGateway, SizesWithNoCountAreWrittenAlikeOnEveryPlatform)
{
    // NaN of either sign, Inf and -Inf read "NaN", "Inf" and "-Inf", not the
    // C library's "nan", "-nan" or "inf".
    Arrays arrays;
    const mxArray* source = arrays.dbl(1, 6, counting(6));
    std::vector<WrittenNumber> values = nonFiniteNumbers();
    // These two are finite but negative, and get the same wording as the non-finite ones. They
    // also fix how plain numbers are written: "-1" without decimals, "-2.5" with the one it needs.
    values.push_back({-1.0, "-1"});
    values.push_back({-2.5, "-2.5"});
    for (const auto& v : values) {
        const std::string text = v.text;
        // The other side is 1, a valid count, so the message can only be about the value under
        // test.
        const struct {
            std::vector<double> size;
            std::string message;
        } places[] = {
            {{v.value, 1}, "input 2 (size) element 1 (rows M) is " + text + "; expected a finite count, not negative"},
            {{1, v.value}, "input 2 (size) element 2 (columns N) is " + text + "; expected a finite count, not negative"},
        };
        for (const auto& p : places) {
            const std::vector<const mxArray*> inputs = {source, arrays.dbl(1, 2, p.size)};
            EXPECT_TRUE(refusedWith(mexFunction, 1, inputs, "mapmex:gridReshape:badSize")) << p.message;
            EXPECT_EQ(p.message, standaloneCall(mexFunction, 1, inputs).message);
        }
    }
}

TEST(GridReshapeGateway, InputsPastTheSecondWarnOnceAndKeepTheBits)
{
    const std::vector<double> source = counting(12);
    for (SimdPath path : runnablePaths()) {
        // The gateway takes no path argument as the kernel does, so the path is named through the
        // environment.
        setEnvironment("MAPMEX_SIMD", simdPathName(path));
        Arrays arrays;
        // The same call with two inputs comes first as a control: it must warn of nothing, so the
        // warning below is due to the third input.
        Call plain(mexFunction, 1, {arrays.dbl(1, 12, source), arrays.dbl(1, 2, {3, 4})});
        EXPECT_TRUE(warnedNothing(plain.result)) << simdPathName(path);
        Call call(mexFunction, 1, {arrays.dbl(1, 12, source), arrays.dbl(1, 2, {3, 4}), arrays.scalar(1)});
        EXPECT_TRUE(warnedOnce(call.result, "mapmex:gridReshape:extraInputs",
                               "takes 2 inputs, as in G = gridReshape(source, [M, N]); input 3 was ignored"))
            << simdPathName(path);
        // A refusal skips just this comparison. An ASSERT would leave the test here, before
        // MAPMEX_SIMD is put back at the end.
        if (!call.result.refused) {
            EXPECT_TRUE(sameBits(source, dataOf(call.output(0)))) << simdPathName(path);
        }
    }
    // The environment belongs to the whole process; without this the last path's name would stay
    // set for the tests that follow.
    setEnvironment("MAPMEX_SIMD", nullptr);
}

// ---- Stopping on request (Ctrl-C) ---------------------------------------------------

namespace {

// A copy of several questions' worth of elements, not a whole number of them.
constexpr int kLongRows = 3001;
// 3001 * 4001 = 12007001 elements, about 96 MB of doubles, which is well inside the host's limit
// of 2^30 bytes for one allocation.
constexpr int kLongColumns = 4001;

}  // namespace

TEST(CopyToGridStops, AStopThatNeverSaysStopCopiesEveryBitAndIsAsked)
{
    const std::size_t count = static_cast<std::size_t>(kLongRows) * kLongColumns;
    const std::vector<double> source = randomValues(count, 91);
    // With 0 no question is answered with a stop; a positive number names the question that is.
    resetStopAnswers(0);
    std::vector<double> destination(count, -5555.0);
    EXPECT_TRUE(copyToGridUnlessStopped(kPlainPath, source.data(), kLongRows, kLongColumns, destination.data(),
                                        stopAnswer));
    EXPECT_TRUE(sameBits(source, destination));
    // Asked once per whole kWorkPerStopCheck elements.
    EXPECT_EQ(static_cast<int>(count / kWorkPerStopCheck), stopAnswers().asked);
    resetStopAnswers(0);
}

TEST(CopyToGridStops, StopsAtTheQuestionThatSaysStopAndAsksNoMore)
{
    const std::size_t count = static_cast<std::size_t>(kLongRows) * kLongColumns;
    const std::vector<double> source = randomValues(count, 92);
    // Question 1 comes before anything is copied and question 2 after one piece, so the copied
    // lengths are 0 and kWorkPerStopCheck.
    for (int stopAt : {1, 2}) {
        resetStopAnswers(stopAt);
        std::vector<double> destination(count, -5555.0);
        EXPECT_FALSE(copyToGridUnlessStopped(kPlainPath, source.data(), kLongRows, kLongColumns, destination.data(),
                                             stopAnswer));
        EXPECT_EQ(stopAt, stopAnswers().asked);
        // The pieces before the question are copied, nothing after.
        const std::size_t copied = static_cast<std::size_t>(stopAt - 1) * kWorkPerStopCheck;
        // For a stop at question 1 this compares no elements; the check of destination[copied],
        // then element 0, carries that round.
        EXPECT_TRUE(sameBits(source.data(), destination.data(), copied)) << "stop at " << stopAt;
        EXPECT_EQ(bitsOf(-5555.0), bitsOf(destination[copied])) << "stop at " << stopAt;
        EXPECT_EQ(bitsOf(-5555.0), bitsOf(destination.back())) << "stop at " << stopAt;
    }
    resetStopAnswers(0);
}

TEST(GridReshapeGateway, CtrlCStopsTheCallWithNoOutputAndTheSourceUnchanged)
{
    const std::size_t count = static_cast<std::size_t>(kLongRows) * kLongColumns;
    const std::vector<double> source = randomValues(count, 93);
    Arrays arrays;
    const mxArray* sourceArray = arrays.dbl(count, 1, source);
    const mxArray* size = arrays.dbl(1, 2, {double(kLongRows), double(kLongColumns)});
    // At question 2 a first piece has already been copied, so this round stops a call whose result
    // is partly filled.
    for (int stopAt : {1, 2}) {
        EXPECT_TRUE(stoppedAtQuestion(mexFunction, 1, {sourceArray, size}, "mapmex:gridReshape:interrupted", stopAt))
            << "stop at " << stopAt;
        EXPECT_TRUE(sameBits(source, dataOf(sourceArray)));
    }
    // The text spells out kLongRows and kLongColumns, so it must change along with them.
    EXPECT_TRUE(stoppedWithMessage(mexFunction, 1, {sourceArray, size}, 1,
                                   "stopped by Ctrl-C before the 3001x4001 result was complete; no result"));
    // Not stopped: every bit of the source, asked as the kernel is.
    resetStopAnswers(0);
    // The hook goes in after the reset, so the count checked below starts from zero and belongs to
    // this one call.
    standaloneSetInterruptHook(stopAnswer);
    {
        Call call(mexFunction, 1, {sourceArray, size});
        ASSERT_FALSE(call.result.refused) << call.result.message;
        EXPECT_TRUE(sameBits(source, dataOf(call.output(0))));
        // The same number as for the kernel alone: the gateway adds no questions before or after
        // the copy.
        EXPECT_EQ(static_cast<int>(count / kWorkPerStopCheck), stopAnswers().asked);
    }
    standaloneSetInterruptHook(nullptr);
    resetStopAnswers(0);
}
