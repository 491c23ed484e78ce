/*
 * Exercises the flattening of a stack of equal R-by-C slots, each with a smaller column-major map
 * in its top left corner, into one dense column. The kernels are compared with hand-listed element
 * numbers and with a plain reference loop, the fast paths with the plain path, and calls through
 * mexFunction by their output, refusal or warning. Size tables are written as rows, turned
 * column-major by tableOf, and their first row sets the slot size. Tests that set MAPMEX_SIMD, the
 * stop answers or the interrupt hook change state that outlives them, so they put it back before
 * they end.
 */
#include "simd.h"
#include "test_support.h"
#include "stackFlatten_kernels.h"

using namespace mapmex;

namespace {

// Stack elements 100, 101, ...: a result element names the stack element it came from.
std::vector<double> numberedStack(std::size_t count)
{
    std::vector<double> stack(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Starting at 100 keeps the elements apart from the 0.0 of unfilled result places and from
        // the -7777.0 sentinels, so a wrong source, a gap and a stray write look different in a
        // failure. Whole numbers of this size are exact in a double.
        stack[i] = 100.0 + static_cast<double>(i);
    }
    return stack;
}

// Builds an expected result from zero-based stack positions: {0, 1, 4} on a numbered stack gives
// 100, 101, 104. The positions must lie inside the stack; the -1 that WorkedStacks uses for an
// unfilled place is handled there, not here.
std::vector<double> fromStack(const std::vector<double>& stack, const std::vector<int>& elements)
{
    std::vector<double> out;
    for (int e : elements) {
        out.push_back(stack[e]);
    }
    return out;
}

// Column-major K-by-2 table from its rows.
std::vector<double> tableOf(const std::vector<std::pair<double, double>>& rows)
{
    std::vector<double> table(rows.size() * 2);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // Row k keeps its row count at [k] and its column count at [K + k], the layout the kernels
        // are handed. The rows {3, 2}, {1, 4} become 3, 1, 2, 4.
        table[k] = rows[k].first;
        table[rows.size() + k] = rows[k].second;
    }
    return table;
}

// Runs both kernels into a zero-filled buffer followed by sentinels, checks
// that nothing past the length was written, and returns the result.
std::vector<double> flatten(const std::vector<double>& stack, const std::vector<double>& table, int K)
{
    const int N = packedLength(table.data(), K);
    EXPECT_GE(N, 0);
    const double sentinel = -7777.0;
    std::vector<double> buffer(static_cast<std::size_t>(N) + 4, sentinel);
    // Zeros must be in place first, because fractional sizes can make the length larger than the
    // number of elements copied. One map of 2.5 by 2 has length 5 but 2 * 2 = 4 copied elements,
    // and the fifth is expected to read 0.
    std::fill(buffer.begin(), buffer.begin() + N, 0.0);
    packMaps(stack.data(), table.data(), K, buffer.data());
    for (std::size_t i = N; i < buffer.size(); ++i) {
        EXPECT_EQ(sentinel, buffer[i]) << "written past the result at " << i;
    }
    // The sentinels go only after they were checked, so callers compare exactly N values and a
    // wrong length shows as a mismatch too.
    buffer.resize(N);
    return buffer;
}

// Drops the fraction toward zero: 2.9 gives 2 and 8.41 gives 8. Since trunc has already made the
// value whole, lrint has nothing left to round and the current rounding mode cannot change the
// answer.
int trunc32(double x)
{
    return static_cast<int>(std::lrint(std::trunc(x)));  // test inputs stay well inside the 32-bit range
}

// The rule as a plain loop: length from truncated products, copy from
// truncated factors, every slot R*C elements after the previous one.
std::vector<double> referenceFlatten(const std::vector<double>& stack, const std::vector<double>& table, int K)
{
    // The sum is kept in 64 bits, so adding several 32-bit products cannot overflow it.
    long long N = 0;
    for (int k = 0; k < K; ++k) {
        // The product is truncated here, while the copy below truncates the factors. For
        // nonnegative sizes the copied count trunc(a) * trunc(b) is at most trunc(a * b), so o
        // stays within out, and whatever is left over remains 0 at the very end.
        N += trunc32(table[k] * table[K + k]);
    }
    std::vector<double> out(N, 0.0);
    // Row 1 sets the slot for the whole stack; later rows only say how much of their own slot is
    // used.
    const int R = trunc32(table[0]);
    const int C = trunc32(table[K]);
    std::size_t o = 0;
    for (int k = 0; k < K; ++k) {
        for (int j = 0; j < trunc32(table[K + k]); ++j) {
            for (int i = 0; i < trunc32(table[k]); ++i) {
                // The source position is computed afresh from slot, column and row, while o just
                // counts up, which is what drops the padding. With 3-by-2 slots, k = 1, j = 1, i =
                // 0 reads 6 + 3 + 0 = 9; a second map of 2 rows has read 6 and 7 before that, and
                // 8 is skipped. The casts come first so that the products are formed in size_t,
                // not int.
                out[o++] = stack[static_cast<std::size_t>(k) * R * C + static_cast<std::size_t>(j) * R + i];
            }
        }
    }
    return out;
}

}  // namespace

// ---- Kernels -------------------------------------------------------------------

TEST(PackedLength, SumsTruncatedProducts)
{
    const struct {
        std::vector<std::pair<double, double>> rows;
        int expected;
    } cases[] = {
        {{{3, 2}, {2, 2}}, 10},
        {{{2.5, 2}}, 5},          // the product is truncated, not the factors
        {{{2.9, 2.9}}, 8},        // 8.41
        {{{2, 2}, {0, 2}, {1, 1}}, 5},
        {{{4, 3}, {0.5, 3}, {3, 0.5}}, 14},  // 12 + 1 + 1
        {{{1e4, 1e5}}, 1000000000},
    };
    // The row count comes from the case itself. In the row of three maps the middle one, 0 by 2,
    // adds nothing: 4 + 0 + 1 = 5.
    for (const auto& c : cases) {
        const std::vector<double> table = tableOf(c.rows);
        EXPECT_EQ(c.expected, packedLength(table.data(), static_cast<int>(c.rows.size())));
    }
    // A null table with no rows, or a negative count, must give 0, so the count has to be looked
    // at before the table is.
    EXPECT_EQ(0, packedLength(nullptr, 0));
    EXPECT_EQ(0, packedLength(nullptr, -3));
}

// Hand-worked results that don't rest on referenceFlatten. In the last case the slots are 2 by 2
// and the length is trunc(5) + trunc(3.8) = 8. Map 1 copies elements 0 to 3, and map 2, one row by
// two columns, copies 4 and 6. The two missing values come as zeros after both maps, not one after
// each, because the maps are packed without gaps.
TEST(PackMaps, WorkedStacks)
{
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> rows;
        std::size_t stackElements;
        std::vector<int> expectedElements;  // -1: left at 0
    } cases[] = {
        {"one map filling its slot", {{3, 4}}, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"3x2x2, padding row of slot 1 skipped", {{3, 2}, {2, 2}}, 12, {0, 1, 2, 3, 4, 5, 6, 7, 9, 10}},
        {"empty map still advances a slot", {{2, 2}, {0, 2}, {1, 1}}, 12, {0, 1, 2, 3, 8}},
        {"map with rows but no columns", {{2, 2}, {2, 0}, {2, 1}}, 12, {0, 1, 2, 3, 8, 9}},
        {"sizes 2.5 and 2", {{2.5, 2}}, 4, {0, 1, 2, 3, -1}},
        {"fractional sizes leave zeros at the very end", {{2.5, 2}, {1.9, 2}}, 8, {0, 1, 2, 3, 4, 6, -1, -1}},
    };
    for (const auto& c : cases) {
        const std::vector<double> stack = numberedStack(c.stackElements);
        std::vector<double> expected;
        for (int e : c.expectedElements) {
            // A -1 can't index the stack, so it is turned into the 0.0 that the buffer held before
            // packing.
            expected.push_back(e < 0 ? 0.0 : stack[e]);
        }
        EXPECT_TRUE(sameBits(expected, flatten(stack, tableOf(c.rows), static_cast<int>(c.rows.size()))))
            << c.what;
    }
}

// The kernels must move values without arithmetic. A NaN payload, the sign of zero, an infinity
// and the smallest denormal sit at positions that are copied: slot 1 is elements 0 to 3, and the
// second map's single column is 4 and 5.
TEST(PackMaps, CopiesBitPatterns)
{
    std::vector<double> stack = numberedStack(8);
    stack[0] = nanWithPayload(0xBEEF);
    stack[1] = -0.0;
    stack[4] = -std::numeric_limits<double>::infinity();
    stack[5] = std::numeric_limits<double>::denorm_min();
    const std::vector<double> result = flatten(stack, tableOf({{2, 2}, {2, 1}}), 2);
    // Bits are compared because == would fail on the NaN even when it is copied exactly, and would
    // let -0.0 pass for 0.0.
    EXPECT_TRUE(sameBits(fromStack(stack, {0, 1, 2, 3, 4, 5}), result));
    EXPECT_EQ(bitsOf(-0.0), bitsOf(result[1]));
}

TEST(PackMaps, ColumnsPastTheSecondAndAnEmptyTableAreNotRead)
{
    const std::vector<double> stack = numberedStack(12);
    // A 2-by-4 table: columns 3 and 4 hold what would change the result if read.
    const std::vector<double> wide = {3, 2, 2, 2, 1e9, -5, std::numeric_limits<double>::quiet_NaN(), 7};
    // K is passed as 2 although the table holds eight values. The first four are the rows {3, 2}
    // and {2, 2}, so the answer is the 10 elements of the worked 3x2x2 stack; reading on would
    // bring in 1e9, -5 or NaN.
    EXPECT_EQ(10, packedLength(wide.data(), 2));
    EXPECT_TRUE(sameBits(fromStack(stack, {0, 1, 2, 3, 4, 5, 6, 7, 9, 10}), flatten(stack, wide, 2)));

    double untouched[2] = {42.0, 42.0};
    // With no rows the stack and table may be null and the output must stay as it was. The two
    // 42.0 values would show a write, and a read through either null pointer would crash the test.
    packMaps(nullptr, nullptr, 0, untouched);
    packMaps(nullptr, nullptr, -1, untouched);
    EXPECT_EQ(42.0, untouched[0]);
    EXPECT_EQ(42.0, untouched[1]);
}

TEST(PackMaps, RandomStacksFollowThePlainLoop)
{
    std::mt19937 generator(2024);
    for (int trial = 0; trial < 300; ++trial) {
        // From 1 to 6 maps. Row and column counts run from 0 to 6, so empty slots and empty stacks
        // come up as well. The 0.75 and the 0.5 have different periods, 3 and 5, so the slot is
        // fractional in its rows alone, its columns alone, both or neither.
        const int K = 1 + static_cast<int>(generator() % 6);
        const double rows0 = static_cast<double>(generator() % 7) + (trial % 3 == 0 ? 0.75 : 0.0);
        const double cols0 = static_cast<double>(generator() % 7) + (trial % 5 == 0 ? 0.5 : 0.0);
        const int R = trunc32(rows0), C = trunc32(cols0);
        std::vector<double> table(2 * K);
        table[0] = rows0;
        table[K] = cols0;
        for (int k = 1; k < K; ++k) {
            // Up to the slot, sometimes with a fraction that truncates back into it.
            table[k] = static_cast<double>(generator() % (R + 1)) + (generator() % 4 == 0 ? 0.9 : 0.0);
            // The modulus C + 1 makes the full slot width reachable and stays valid when C is 0.
            table[K + k] = static_cast<double>(generator() % (C + 1)) + (generator() % 4 == 0 ? 0.3 : 0.0);
            // Caps the map at the slot's size as written in row 1. With rows0 = 3, a draw of 3.9
            // becomes 3; with rows0 = 3.75 it becomes 3.75, which still truncates to 3.
            table[k] = std::min(table[k], rows0);
            table[K + k] = std::min(table[K + k], cols0);
        }
        // Whole slots, padding included, are filled with random values, so copying a padding
        // element by mistake changes the result. Using the trial number as seed lets a failing
        // trial be rebuilt from its message.
        const std::vector<double> stack = randomValues(static_cast<std::size_t>(K) * R * C, trial);
        EXPECT_TRUE(sameBits(referenceFlatten(stack, table, K), flatten(stack, table, K))) << "trial " << trial;
    }
}

// ---- Fast paths ----------------------------------------------------------------

namespace {

// Runs packMaps on a path with the stack and the result starting `offset`
// elements into their buffers; the result buffer carries sentinels past N.
std::vector<double> packedOnPath(SimdPath path, const std::vector<double>& stack, const std::vector<double>& table,
                                 int K, int offset)
{
    const int N = packedLength(table.data(), K);
    // Elements placed before the stack hold -1.0, so a read that starts too early brings a
    // recognisable value into the result. An offset of 1 moves both source and target by 8 bytes
    // and thereby changes how they are aligned for vector loads and stores.
    std::vector<double> from(offset, -1.0);
    from.insert(from.end(), stack.begin(), stack.end());
    std::vector<double> buffer(static_cast<std::size_t>(offset) + N + 5, -7777.0);
    std::fill(buffer.begin() + offset, buffer.begin() + offset + N, 0.0);
    packMapsOnPath(path, from.data() + offset, table.data(), K, buffer.data() + offset);
    // The whole buffer is returned, not just the N results. Comparing two of these therefore also
    // compares the element in front and the five sentinels behind, which exposes a path that
    // writes a full vector where a partial one was due.
    return buffer;
}

}  // namespace

TEST(PackMapsPaths, EveryPathGivesThePlainResultForEveryStack)
{
    // Slot shapes and the maps in them: maps as tall as their slot (one run
    // per map, and one across maps that fill their slots), short columns
    // around the vector widths, long columns, empty maps in between and
    // fractional sizes.
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> rows;
    } cases[] = {
        {"full maps, one run across all", {{5, 3}, {5, 3}, {5, 3}}},
        {"full, empty, full", {{6, 2}, {0, 2}, {6, 2}, {6, 0}, {6, 2}}},
        {"as tall as the slot, narrower", {{7, 4}, {7, 2}, {7, 4}, {7, 1}}},
        {"columns of 1 to 3 rows", {{3, 5}, {1, 5}, {2, 4}, {3, 5}}},
        // A short map last: its final columns end at the result's end, where
        // a partial vector stored whole would run past it.
        {"short columns at the end", {{9, 7}, {3, 7}, {1, 7}}},
        {"columns of 3 and 10 rows at the end", {{12, 6}, {10, 6}, {3, 6}}},
        {"columns of 4, 7, 8, 9 rows", {{9, 6}, {4, 6}, {7, 5}, {8, 6}, {9, 6}}},
        {"columns of 15, 16, 17 rows", {{18, 3}, {15, 3}, {16, 2}, {17, 3}, {18, 3}}},
        {"long columns", {{64, 4}, {63, 4}, {33, 4}, {64, 3}}},
        // Either side of the longest column copied inline, from its own size.
        {"columns around the inline copy's limit",
         {{kShortColumn + 2.0, 3}, {kShortColumn - 1.0, 3}, {kShortColumn + 0.0, 3}, {kShortColumn + 1.0, 2},
          {kShortColumn + 2.0, 3}, {kShortColumn + 0.0, 1}}},
        {"fractional sizes", {{9.5, 3.5}, {8.9, 3.2}, {9.99, 3.0}, {4.5, 1.5}}},
        {"one map", {{13, 7}}},
    };
    for (const auto& c : cases) {
        const int K = static_cast<int>(c.rows.size());
        const std::vector<double> table = tableOf(c.rows);
        const int R = trunc32(table[0]), C = trunc32(table[K]);
        std::vector<double> stack = randomValues(static_cast<std::size_t>(K) * R * C, K * R * C);
        // Both special values need a stack with at least one element, which holds because no case
        // here has an empty slot. Element 0 belongs to the first map and is copied in each case,
        // so the NaN reaches the results.
        stack[0] = nanWithPayload(0x99);
        stack[stack.size() / 2] = -0.0;
        for (int offset : {0, 1}) {
            // The plain path at the same offset is the yardstick, so the two buffers have the same
            // length and the same surroundings and can be compared whole.
            const std::vector<double> expected = packedOnPath(kPlainPath, stack, table, K, offset);
            for (SimdPath path : runnablePaths()) {
                EXPECT_TRUE(sameBits(expected, packedOnPath(path, stack, table, K, offset)))
                    << simdPathName(path) << ", " << c.what << ", offset " << offset;
            }
        }
    }
}

TEST(PackMapsPaths, EveryPathGivesThePlainResultForRandomStacks)
{
    std::mt19937 generator(77);
    for (int trial = 0; trial < 200; ++trial) {
        const int K = 1 + static_cast<int>(generator() % 7);
        // Up to 39 rows, to go through many column lengths, and up to 5 columns. Either can be 0,
        // which gives an empty stack and an empty result.
        const int R = static_cast<int>(generator() % 40), C = static_cast<int>(generator() % 6);
        std::vector<double> table(2 * K);
        table[0] = R;
        table[K] = C;
        for (int k = 1; k < K; ++k) {
            // Often a full map or a map as tall as the slot, so that runs join.
            const unsigned pick = generator() % 4;
            // A pick of 0 gives the full R-by-C map, a pick of 1 a random height at full width,
            // and 2 or 3 a random height and width. Taking the remainder by R + 1 allows the full
            // height and avoids dividing by zero when R is 0.
            table[k] = pick == 0 ? R : static_cast<double>(generator() % (R + 1));
            table[K + k] = pick <= 1 ? C : static_cast<double>(generator() % (C + 1));
        }
        const std::vector<double> stack = randomValues(static_cast<std::size_t>(K) * R * C, 900 + trial);
        // Alternating the offset covers both alignments over the trials without running each stack
        // twice.
        const int offset = trial % 2;
        const std::vector<double> expected = packedOnPath(kPlainPath, stack, table, K, offset);
        for (SimdPath path : runnablePaths()) {
            EXPECT_TRUE(sameBits(expected, packedOnPath(path, stack, table, K, offset)))
                << simdPathName(path) << ", trial " << trial;
        }
    }
}

// ---- Gateway -------------------------------------------------------------------

TEST(StackFlattenGateway, GivesAColumnOfTheTableLength)
{
    Arrays arrays;
    const std::vector<double> stack = numberedStack(12);
    // A 3x2x2 stack arrives with its pages side by side: data order is all that counts.
    const mxArray* stackArray = arrays.dbl(3, 4, stack);
    const mxArray* table = arrays.dbl(2, 2, tableOf({{3, 2}, {2, 2}}));
    // MATLAB can call with nlhs 0 and still take the first output as ans, so the result must be
    // there for 0 as well as for 1. The third input in these calls must not lead to a refusal.
    for (int nlhs : {0, 1}) {
        Call call(mexFunction, nlhs, {stackArray, table, arrays.scalar(1.0)});
        ASSERT_FALSE(call.result.refused) << call.result.message;
        EXPECT_EQ(10u, mxGetM(call.output(0)));
        EXPECT_EQ(1u, mxGetN(call.output(0)));
        EXPECT_TRUE(sameBits(fromStack(stack, {0, 1, 2, 3, 4, 5, 6, 7, 9, 10}), dataOf(call.output(0))));
    }
    EXPECT_TRUE(sameBits(stack, dataOf(stackArray)));  // the stack is only read

    // The same zero tail as in the kernel tests, now from the output array the gateway makes: 2.5
    // * 2 gives length 5, elements 100 to 103 are copied and the last value is 0.
    Call fractional(mexFunction, 1, {arrays.dbl(2, 2, numberedStack(4)), arrays.dbl(1, 2, {2.5, 2})});
    EXPECT_TRUE(sameBits(std::vector<double>{100, 101, 102, 103, 0}, dataOf(fractional.output(0))));
}

TEST(StackFlattenGateway, ATableWithNoRowsGivesZeroByOneAndReadsNothing)
{
    Arrays arrays;
    // An unbacked stack: any read of it would show in the guards and sanitizers.
    const mxArray* unreadStack = arrays.keep(standaloneCreateArray(5, 5, mxDOUBLE_CLASS, mxREAL, false, 0, false));
    // What matters is that there are no rows: 0-by-0 lacks the two columns demanded of other
    // tables, and 0-by-7 has more than two, yet both are accepted with a 0-by-1 result.
    for (const mxArray* table : {arrays.dbl(0, 2), arrays.dbl(0, 0), arrays.dbl(0, 7)}) {
        Call call(mexFunction, 1, {unreadStack, table});
        ASSERT_FALSE(call.result.refused) << call.result.message;
        EXPECT_EQ(0u, mxGetM(call.output(0)));
        EXPECT_EQ(1u, mxGetN(call.output(0)));
        EXPECT_TRUE(call.result.guardsIntact);
    }
    // Maps that are all empty: a 0-by-1 result too, from an empty stack.
    Call empty(mexFunction, 1, {arrays.dbl(0, 0), arrays.dbl(2, 2, tableOf({{0, 3}, {0, 0}}))});
    ASSERT_FALSE(empty.result.refused) << empty.result.message;
    EXPECT_EQ(0u, mxGetM(empty.output(0)));
    EXPECT_EQ(1u, mxGetN(empty.output(0)));
}

TEST(StackFlattenGateway, RefusesCallsOutsideTheContract)
{
    Arrays arrays;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const mxArray* stack12 = arrays.dbl(12, 1, numberedStack(12));
    const mxArray* table = arrays.dbl(2, 2, tableOf({{3, 2}, {2, 2}}));
    // Claims 2^31 elements without holding any; refused before its data is touched.
    const mxArray* hugeStack = arrays.keep(standaloneCreateArray(65536, 32767, mxDOUBLE_CLASS, mxREAL, false, 0, false));
    auto sizes = [&](const std::vector<std::pair<double, double>>& rows) {
        return arrays.dbl(rows.size(), 2, tableOf(rows));
    };
    // The reasons also pin how sizes are judged. -0.5 is a bad size although it truncates to 0,
    // and 2^31 rows by 0 columns is too large although the map is empty. Two slots of 46340 by
    // 46340 need 4294791200 stack elements and are refused, though the result alone, 2147395600,
    // would fit.
    const std::vector<Refusal> cases = {
        {"no input", {}, "notEnoughInputs"},
        {"one input", {stack12}, "notEnoughInputs"},
        {"single stack", {arrays.keep(standaloneCreateArray(12, 1, mxSINGLE_CLASS)), table}, "notRealDouble"},
        {"int32 table", {stack12, arrays.keep(standaloneCreateArray(2, 2, mxINT32_CLASS))}, "notRealDouble"},
        {"complex table", {stack12, arrays.keep(standaloneCreateArray(2, 2, mxDOUBLE_CLASS, mxCOMPLEX))},
         "notRealDouble"},
        {"sparse stack", {arrays.keep(standaloneCreateArray(12, 1, mxDOUBLE_CLASS, mxREAL, true, 2)), table},
         "notRealDouble"},
        {"single-column table", {stack12, arrays.dbl(2, 1, {3, 2})}, "tooFewElements"},
        {"negative rows", {stack12, sizes({{3, 2}, {-1, 2}})}, "badSize"},
        {"rows -0.5", {stack12, sizes({{3, 2}, {-0.5, 2}})}, "badSize"},
        {"NaN columns", {stack12, sizes({{3, 2}, {2, nan}})}, "badSize"},
        {"infinite first row", {stack12, sizes({{inf, 2}})}, "badSize"},
        {"-inf columns", {stack12, sizes({{3, -inf}})}, "badSize"},
        {"rows 2^31", {stack12, sizes({{2147483648.0, 0}})}, "tooLarge"},
        {"map taller than slot", {stack12, sizes({{3, 2}, {4, 1}})}, "mapExceedsSlot"},
        {"map wider than slot", {stack12, sizes({{3, 2}, {1, 3}})}, "mapExceedsSlot"},
        {"product 2^31", {hugeStack, sizes({{65536, 32768}})}, "tooLarge"},
        {"products summing to 2^31", {hugeStack, sizes({{32768, 32768}, {32768, 32768}})}, "tooLarge"},
        {"two slots beyond 2^31 - 1", {hugeStack, sizes({{46340, 46340}, {0, 0}})}, "tooLarge"},
        {"stack one element short", {arrays.dbl(11, 1, numberedStack(11)), table}, "tooFewElements"},
        {"empty stack", {arrays.dbl(0, 0), sizes({{1, 1}})}, "tooFewElements"},
    };
    expectRefused(mexFunction, "stackFlatten", cases, {0, 1});
    // Asking for too many outputs must be reported even when the inputs are missing too, so the
    // output count is judged before the input count.
    const std::vector<Refusal> twoOutputs = {
        {"two outputs", {stack12, table}, "outputNotSupported"},
        {"two outputs, no input", {}, "outputNotSupported"},
    };
    expectRefused(mexFunction, "stackFlatten", twoOutputs, {2, 3});
}

TEST(StackFlattenGateway, ResultsBeyondTheAddressSpaceAreRefused)
{
    // Two 20000x15000 maps are 600000000 elements, 4.8 GB: a 32-bit host
    // refuses them before anything exists; a 64-bit one finds the stack short.
    Arrays arrays;
    // 4.8 GB is more than the 4294967296 bytes a 32-bit size can count, hence the two reasons. The
    // table's four values are column-major: both maps have 20000 rows and 15000 columns.
    const std::string expected = sizeof(std::size_t) < 8 ? "tooLarge" : "tooFewElements";
    EXPECT_TRUE(refusedWith(mexFunction, 1, {arrays.dbl(2, 3), arrays.dbl(2, 2, {20000, 20000, 15000, 15000})},
                            "mapmex:stackFlatten:" + expected));
    // The next two messages also check the singular wording: "1 element", "1 slot", "1 row".
    GatewayResult oneShort = standaloneCall(mexFunction, 1, {arrays.dbl(1, 1), arrays.dbl(1, 2, {1, 2})});
    EXPECT_EQ("input 1 (stack) has 1 element; 1 slot of 2 elements needs 2", oneShort.message);
    GatewayResult shortTable = standaloneCall(mexFunction, 1, {arrays.dbl(1, 1), arrays.dbl(1, 1, {1})});
    EXPECT_EQ("input 2 (size table) has 1 element; its 1 row needs two columns, 2 elements", shortTable.message);
}

TEST(StackFlattenGateway, RefusalsNameTheEntryCountedFromOne)
{
    Arrays arrays;
    const mxArray* stack = arrays.dbl(12, 1, numberedStack(12));
    // The first two rows fit, so the message must name the third, which is index 2 in the code's
    // own counting. Its single row fits the slot and its 3 columns don't.
    GatewayResult slot = standaloneCall(mexFunction, 1, {stack, arrays.dbl(3, 2, tableOf({{3, 2}, {2, 2}, {1, 3}}))});
    EXPECT_EQ("input 2 (size table) row 3, counted from 1, gives a 1-by-3 map; it must fit the 3-by-2 slot set by row 1",
              slot.message);
    GatewayResult size = standaloneCall(mexFunction, 1, {stack, arrays.dbl(2, 2, tableOf({{3, 2}, {2, -4}}))});
    EXPECT_EQ("input 2 (size table) entry (2, 2), counted from 1, is -4; sizes must be finite and not negative",
              size.message);
    // The stack must hold whole slots, not just what gets copied. These maps give 10 values and
    // the last one is read from element 10, yet 2 * 6 = 12 elements are demanded.
    GatewayResult shortStack = standaloneCall(mexFunction, 1, {arrays.dbl(1, 5), arrays.dbl(2, 2, tableOf({{3, 2}, {2, 2}}))});
    EXPECT_EQ("input 1 (stack) has 5 elements; 2 slots of 6 elements need 12", shortStack.message);
}

TEST(StackFlattenGateway, SizesOutsideThirtyTwoBitsAreRefusedInEveryPlace)
{
    // Each extreme as the slot's rows or columns (row 1) and as a later map's:
    // what has no count is a bad size, what truncates past 2^31 - 1 is too large.
    Arrays arrays;
    const mxArray* stack12 = arrays.dbl(12, 1, numberedStack(12));
    std::vector<Refusal> cases;
    // A map size past 2^31 - 1 is also larger than the 3-by-2 slot. The test still wants the
    // reason for the size itself, so sizes have to be judged before they are compared with the
    // slot.
    for (const ExtremeCount& e : extremeCounts()) {
        const double x = e.value;
        cases.push_back({"slot rows", {stack12, arrays.dbl(2, 2, tableOf({{x, 2}, {1, 1}}))}, e.reason});
        cases.push_back({"slot columns", {stack12, arrays.dbl(2, 2, tableOf({{3, x}, {1, 1}}))}, e.reason});
        cases.push_back({"map rows", {stack12, arrays.dbl(2, 2, tableOf({{3, 2}, {x, 1}}))}, e.reason});
        cases.push_back({"map columns", {stack12, arrays.dbl(2, 2, tableOf({{3, 2}, {1, x}}))}, e.reason});
    }
    expectRefused(mexFunction, "stackFlatten", cases);
}

// ---- Size checks at the edge of 32 bits ----------------------------------------------

namespace {

// A size table, the result's length when the call is accepted (or -1), and
// else the identifier's reason and the whole message of its refusal.
struct SizeEdge {
    const char* what;
    std::vector<std::pair<double, double>> rows;
    // Looked at only when reason is null, that is, when the call should be accepted.
    int length;
    // The last part of the identifier; expectSizeEdges puts "mapmex:stackFlatten:" in front. Null
    // means the call is accepted, and message is then not looked at.
    const char* reason;
    std::string message;
};

void expectSizeEdges(const std::vector<SizeEdge>& cases)
{
    Arrays arrays;
    // One element is enough because accepted cases here have empty slots, and large slots should
    // be refused for this very shortage once their sizes have passed the other checks. No case
    // needs gigabytes of memory.
    const mxArray* stack = arrays.dbl(1, 1, {5.0});
    for (const SizeEdge& c : cases) {
        const std::vector<const mxArray*> inputs = {stack, arrays.dbl(c.rows.size(), 2, tableOf(c.rows))};
        if (c.reason == nullptr) {
            Call call(mexFunction, 1, inputs);
            // A fatal assertion leaves this function, so a wrongly refused case also ends the
            // cases after it. It has to, since there would be no output to measure.
            ASSERT_FALSE(call.result.refused) << c.what << ": " << call.result.message;
            EXPECT_EQ(static_cast<std::size_t>(c.length), mxGetM(call.output(0))) << c.what;
            EXPECT_EQ(1u, mxGetN(call.output(0))) << c.what;
            continue;
        }
        // A refused call is made twice, once for its identifier and once for the exact text of its
        // message.
        EXPECT_TRUE(refusedWith(mexFunction, 1, inputs, std::string("mapmex:stackFlatten:") + c.reason)) << c.what;
        EXPECT_EQ(c.message, standaloneCall(mexFunction, 1, inputs).message) << c.what;
    }
}

}  // namespace

// The other factor is 0, so the slots and the result need no elements and the size check stands
// alone. A map of 2147483647.9999998 rows is accepted in a slot of 2147483647.5, although it is
// the larger number: both truncate to 2147483647, and the fit is judged on the truncated sizes.
TEST(StackFlattenGateway, SizesEitherSideOfTwoToTheThirtyOne)
{
    // A size below 2^31 truncates to a 32-bit count and is accepted, however
    // close it comes (2147483647.5, 2147483647.9999998); 2^31 is refused.
    // At the other end -0 is a size, not a negative one. Maps with no
    // elements keep the results empty.
    expectSizeEdges({
        {"slot rows 2147483647.5", {{2147483647.5, 0}}, 0, nullptr, ""},
        {"slot columns 2147483647.5", {{0, 2147483647.5}}, 0, nullptr, ""},
        {"map rows just below 2^31", {{2147483647.5, 0}, {2147483647.9999998, 0}}, 0, nullptr, ""},
        {"map columns 2147483647", {{0, 2147483647.5}, {0, 2147483647}}, 0, nullptr, ""},
        {"-0 is not negative", {{-0.0, 2147483647.5}, {0, -0.0}}, 0, nullptr, ""},
        {"slot rows 2^31", {{2147483648.0, 0}}, -1, "tooLarge",
         "input 2 (size table) entry (1, 1), counted from 1, is 2147483648; sizes must be below 2147483648"},
        {"slot columns 2^31", {{0, 2147483648.0}}, -1, "tooLarge",
         "input 2 (size table) entry (1, 2), counted from 1, is 2147483648; sizes must be below 2147483648"},
        {"map rows 2^31 + 0.5", {{2147483647.5, 0}, {2147483648.5, 0}}, -1, "tooLarge",
         "input 2 (size table) entry (2, 1), counted from 1, is 2147483648.5; sizes must be below 2147483648"},
        {"map columns 2^31", {{0, 2147483647}, {0, 2147483648.0}}, -1, "tooLarge",
         "input 2 (size table) entry (2, 2), counted from 1, is 2147483648; sizes must be below 2147483648"},
    });
}

TEST(StackFlattenGateway, AMapOfTwoToTheThirtyOneElementsIsRefusedByItsOwnRow)
{
    // Each row's product is formed in double and checked before it is
    // truncated: 715827882.6666666 * 3 is 2^31 - 2^-23, which rounds to 2^31,
    // though its truncated factors give 2147483646. The next double down,
    // 715827882.6666665, gives 2147483647.9999995, which counts 2147483647:
    // the per-row check accepts it, and the call then finds the one-element
    // stack short of the slot (on a 32-bit host, the result's bytes too many).
    const bool narrow = sizeof(std::size_t) < 8;
    // Shared by the two cases that get past the per-row check on a 32-bit host, where 2147483647
    // doubles take 17179869176 bytes. In the first of them the result counts 2147483647 but the
    // slot 715827882 * 3 = 2147483646, which is why the two hosts' messages differ by one.
    const std::string inAll = "result elements in all; their bytes pass what this process addresses";
    expectSizeEdges({
        {"product rounding to 2^31", {{715827882.6666666, 3}}, -1, "tooLarge",
         "input 2 (size table) row 1, counted from 1, gives 2147483648 elements; at most 2147483647 are supported"},
        {"product exactly 2^31", {{65536, 32768}}, -1, "tooLarge",
         "input 2 (size table) row 1, counted from 1, gives 2147483648 elements; at most 2147483647 are supported"},
        // 65536.75 * 32767.75 is exactly 2147491839.8125; row 1 gives 2147450880.
        {"a later map past 2^31", {{65536, 32767.5}, {65536.75, 32767.75}}, -1, "tooLarge",
         "input 2 (size table) row 2, counted from 1, gives 2147491839.8125 elements; at most 2147483647 are "
         "supported"},
        {"product just below 2^31", {{715827882.6666665, 3}}, -1, narrow ? "tooLarge" : "tooFewElements",
         narrow ? "input 2 (size table) gives 2147483647 " + inAll
                : "input 1 (stack) has 1 element; 1 slot of 2147483646 elements needs 2147483646"},
        {"product 2^31 - 1", {{2147483647, 1}}, -1, narrow ? "tooLarge" : "tooFewElements",
         narrow ? "input 2 (size table) gives 2147483647 " + inAll
                : "input 1 (stack) has 1 element; 1 slot of 2147483647 elements needs 2147483647"},
    });
}

TEST(StackFlattenGateway, TheResultAndTheSlotsEitherSideOfTwoToTheThirtyOne)
{
    // The length sums the truncated products: 1073741824.5 and 1073741823.75
    // count 2147483647 in all, accepted; twice 1073741824.5 counts 2^31. The
    // stack's K slots of R*C elements: 7 of 306783378 need 2147483646, 8 of
    // 2^28 need 2^31; the maps past the first are empty.
    const bool narrow = sizeof(std::size_t) < 8;
    std::vector<std::pair<double, double>> sevenSlots(7, {0, 0}), eightSlots(8, {0, 0});
    // Only the first map has elements, so the result stays small enough for a 32-bit host too:
    // 306783378 doubles are 2454267024 bytes. What decides these two cases is therefore the number
    // of slots times their size, and they need no narrow variant.
    sevenSlots[0] = {306783378, 1};
    eightSlots[0] = {268435456, 1};
    expectSizeEdges({
        {"2^31 - 1 in all", {{357913941.5, 3}, {357913941.25, 3}}, -1, narrow ? "tooLarge" : "tooFewElements",
         narrow ? "input 2 (size table) gives 2147483647 result elements in all; their bytes pass what this process "
                  "addresses"
                : "input 1 (stack) has 1 element; 2 slots of 1073741823 elements need 2147483646"},
        {"2^31 in all", {{357913941.5, 3}, {357913941.5, 3}}, -1, "tooLarge",
         "input 2 (size table) gives 2147483648 result elements in all; at most 2147483647 are supported"},
        {"slots needing 2147483646", sevenSlots, -1, "tooFewElements",
         "input 1 (stack) has 1 element; 7 slots of 306783378 elements need 2147483646"},
        {"slots needing 2^31", eightSlots, -1, "tooLarge",
         "input 2 (size table) sets 8 slots of 268435456 elements, 2147483648 in all; at most 2147483647 are "
         "supported"},
    });
}

TEST(StackFlattenGateway, SizesWithNoCountAreWrittenAlikeOnEveryPlatform)
{
    // NaN of either sign, Inf and -Inf read "NaN", "Inf" and "-Inf", not the
    // C library's "nan", "-nan" or "inf", in every entry of the table.
    std::vector<WrittenNumber> values = nonFiniteNumbers();
    // A finite value is added to show that negative sizes get the same sentence, and that the sign
    // is judged before truncation would turn -0.5 into 0.
    values.push_back({-0.5, "-0.5"});
    std::vector<SizeEdge> cases;
    for (const auto& v : values) {
        const double x = v.value;
        // The part of the message after the entry's position, the same for the four places the
        // value is put in. The positions count rows first, so (2, 1) is the second map's row
        // count.
        const std::string tail = std::string(", counted from 1, is ") + v.text + "; sizes must be finite and not negative";
        cases.push_back({"slot rows", {{x, 2}, {1, 1}}, -1, "badSize", "input 2 (size table) entry (1, 1)" + tail});
        cases.push_back({"slot columns", {{3, x}, {1, 1}}, -1, "badSize", "input 2 (size table) entry (1, 2)" + tail});
        cases.push_back({"map rows", {{3, 2}, {x, 1}}, -1, "badSize", "input 2 (size table) entry (2, 1)" + tail});
        cases.push_back({"map columns", {{3, 2}, {1, x}}, -1, "badSize", "input 2 (size table) entry (2, 2)" + tail});
    }
    expectSizeEdges(cases);
}

// ---- Calls that are accepted but rarely meant ------------------------------

TEST(StackFlattenGateway, AStackWhosePagesAreNotTheSlotsWarnsOnceAndKeepsItsBits)
{
    struct Case {
        const char* what;
        // The first two dimensions are the shape of a page and the product of the others is the
        // number of pages, so {9, 8, 2, 2} is four pages of 9 by 8.
        std::vector<std::size_t> dims;
        std::vector<std::pair<double, double>> rows;
        const char* reason;  // nullptr: no warning
        // The expected message or a telling part of it; it is not used when reason is null.
        const char* text;
    };
    // In the first case the three slots of 64 elements are elements 0 to 191, all inside the first
    // page of 256, so maps 2 and 3 don't come from pages 2 and 3. The advice differs by case: an
    // 8-by-8 corner can be cut from a 16x16 page but not from one of 4 rows. No warning is due
    // when the pages have the truncated slot shape, when there is a single page, or when the slots
    // are empty.
    const Case cases[] = {
        {"pyramid levels in pages twice their size", {16, 16, 3}, {{8, 8}, {4, 4}, {2, 2}}, "pagesNotSlots",
         "input 1 (stack) has 16x16 pages, but its slots are shaped like map 1, 8-by-8, and are read one after "
         "another from its elements, not page by page; to read page k as map k, pass stack(1:8, 1:8, :)"},
        {"pages wider but shorter than the slots", {4, 40, 3}, {{8, 8}, {4, 4}}, "pagesNotSlots",
         "input 1 (stack) has 4x40 pages, but its slots are shaped like map 1, 8-by-8, and are read one after "
         "another from its elements, not page by page; to read page k as map k, pass a stack of 8-by-8 pages"},
        {"pages of four dimensions", {9, 8, 2, 2}, {{8, 8}, {8, 4}}, "pagesNotSlots", "has 9x8 pages"},
        {"fractional sizes whose truncation is not the page", {8, 8, 2}, {{7.9, 8}, {2, 2}}, "pagesNotSlots",
         "shaped like map 1, 7-by-8"},
        {"pages that are the slots", {8, 8, 3}, {{8, 8}, {4, 4}, {2, 2}}, nullptr, ""},
        {"fractional sizes that truncate to the page", {8, 8, 2}, {{8.5, 8.9}, {2, 2}}, nullptr, ""},
        {"pages of four dimensions that are the slots", {8, 8, 2, 2}, {{8, 8}, {8, 4}, {1, 1}}, nullptr, ""},
        {"a 2-D stack", {64, 3}, {{8, 8}, {4, 4}, {2, 2}}, nullptr, ""},
        {"a column stack", {192, 1}, {{8, 8}, {4, 4}, {2, 2}}, nullptr, ""},
        {"one trailing page", {8, 8, 1}, {{8, 8}}, nullptr, ""},
        {"empty slots", {4, 4, 2}, {{0, 8}, {0, 3}}, nullptr, ""},
        {"more pages than slots", {8, 8, 4}, {{8, 8}, {4, 4}}, nullptr, ""},
    };
    for (SimdPath path : runnablePaths()) {
        // Selects the path by its name for the calls of this pass; it stays set until it is
        // cleared after the loop.
        setEnvironment("MAPMEX_SIMD", simdPathName(path));
        for (const Case& c : cases) {
            std::size_t count = 1;
            for (std::size_t d : c.dims) {
                count *= d;
            }
            const std::vector<double> stack = numberedStack(count);
            const std::vector<double> table = tableOf(c.rows);
            const int K = static_cast<int>(c.rows.size());
            Arrays arrays;
            const mxArray* stackArray = arrays.keep(standaloneCreateDoubleDims(c.dims, stack));
            Call call(mexFunction, 1, {stackArray, arrays.dbl(c.rows.size(), 2, table)});
            const std::string where = std::string(c.what) + ", " + simdPathName(path);
            if (c.reason == nullptr) {
                EXPECT_TRUE(warnedNothing(call.result)) << where;
            } else {
                EXPECT_TRUE(warnedOnce(call.result, std::string("mapmex:stackFlatten:") + c.reason, c.text)) << where;
            }
            // A warning must not alter the answer: a call that warned is held to the same
            // reference as one that did not. The check is skipped after a refusal because there is
            // no output to read then.
            if (!call.result.refused) {
                EXPECT_TRUE(sameBits(referenceFlatten(stack, table, K), dataOf(call.output(0)))) << where;
            }
            EXPECT_TRUE(sameBits(stack, dataOf(stackArray))) << where;
        }
    }
    // Clears the variable so that later tests don't inherit the last path of the loop.
    setEnvironment("MAPMEX_SIMD", nullptr);
}

TEST(StackFlattenGateway, InputsPastTheSecondWarnOnce)
{
    const std::vector<double> stack = numberedStack(12);
    const std::vector<double> table = tableOf({{2, 3}, {1, 2}});
    // The table without rows gives an empty result early, and the warning about the third input
    // must still come exactly once.
    for (std::size_t rows : {2u, 0u}) {  // with no table rows, nothing is read
        Arrays arrays;
        Call call(mexFunction, 1, {arrays.dbl(12, 1, stack), arrays.dbl(rows, 2, rows == 0 ? std::vector<double>{} : table),
                                   arrays.scalar(3)});
        EXPECT_TRUE(warnedOnce(call.result, "mapmex:stackFlatten:extraInputs",
                               "takes 2 inputs, as in v = stackFlatten(stack, sizes); input 3 was ignored"));
        if (!call.result.refused) {
            EXPECT_TRUE(sameBits(rows == 0 ? std::vector<double>{} : referenceFlatten(stack, table, 2),
                                 dataOf(call.output(0))));
        }
    }
}

// ---- Stopping on request (Ctrl-C) ---------------------------------------------------

namespace {

// Stacks of several questions' worth of elements, on each road through the
// fast paths: maps that fill their slots (one long run), a map of short
// columns (at most kShortColumn rows), a map of longer columns.
struct LongStack {
    const char* what;
    // The first map is also the slot shape, as in any size table, and stackFor relies on that to
    // size the stack.
    std::vector<std::pair<double, double>> maps;
};

// The first stack is one unbroken run of 12000000 elements. In the other two the second map is one
// row shorter than its slot, so its columns can't be joined and are copied one by one, with
// kShortColumn rows in one stack and 99 in the other.
const LongStack kLongStacks[] = {
    {"whole slots", {{3000, 1000}, {3000, 1000}, {3000, 1000}, {3000, 1000}}},
    {"short columns", {{kShortColumn + 1, 200000}, {kShortColumn, 200000}}},
    {"long columns", {{100, 50000}, {99, 50000}}},
};

std::vector<double> stackFor(const LongStack& c, uint32_t seed)
{
    const std::size_t slot = static_cast<std::size_t>(c.maps[0].first * c.maps[0].second);
    return randomValues(slot * c.maps.size(), seed);
}

}  // namespace

TEST(PackMapsStops, AStopThatNeverSaysStopLeavesTheBitsAndIsAsked)
{
    for (const LongStack& c : kLongStacks) {
        const int K = static_cast<int>(c.maps.size());
        const std::vector<double> stack = stackFor(c, 101);
        const std::vector<double> table = tableOf(c.maps);
        const std::vector<double> expected = referenceFlatten(stack, table, K);
        const std::int64_t N = static_cast<std::int64_t>(expected.size());
        // The stop tests need more than two questions' worth of work; otherwise a stop at the
        // second question might never come up. A larger kWorkPerStopCheck fails here first and
        // calls for larger stacks.
        ASSERT_GT(N, 2 * kWorkPerStopCheck) << c.what;
        for (SimdPath path : runnablePaths()) {
            resetStopAnswers(0);
            // One extra element at the end shows a write past the result. It is checked and then
            // removed, so that the sizes match for the comparison.
            std::vector<double> out(expected.size() + 1, -7777.0);
            EXPECT_TRUE(packMapsUnlessStopped(path, stack.data(), table.data(), K, out.data(), stopAnswer));
            // This check has to come before pop_back, which discards the sentinel.
            EXPECT_EQ(bitsOf(-7777.0), bitsOf(out.back())) << simdPathName(path) << " " << c.what;
            out.pop_back();
            EXPECT_TRUE(sameBits(expected, out)) << simdPathName(path) << " " << c.what;
            EXPECT_TRUE(askedAbout(N, kWorkPerStopCheck, 1)) << simdPathName(path) << " " << c.what;
        }
    }
    resetStopAnswers(0);
}

TEST(PackMapsStops, StopsAtTheQuestionThatSaysStopAndAsksNoMore)
{
    for (const LongStack& c : kLongStacks) {
        const int K = static_cast<int>(c.maps.size());
        const std::vector<double> stack = stackFor(c, 102);
        const std::vector<double> table = tableOf(c.maps);
        const int N = packedLength(table.data(), K);
        for (SimdPath path : runnablePaths()) {
            // Stopping at the first question and at the second shows that the answer is heeded in
            // mid-copy and not just at the start.
            for (int stopAt : {1, 2}) {
                resetStopAnswers(stopAt);
                std::vector<double> out(static_cast<std::size_t>(N), -7777.0);
                EXPECT_FALSE(packMapsUnlessStopped(path, stack.data(), table.data(), K, out.data(), stopAnswer))
                    << simdPathName(path) << " " << c.what;
                // Equal counts mean that nothing was asked after the stop, so no further stretch
                // of copying was begun that would have led to another question.
                EXPECT_EQ(stopAt, stopAnswers().asked) << simdPathName(path) << " " << c.what;
                // Stopped early: the last value was never written.
                EXPECT_EQ(bitsOf(-7777.0), bitsOf(out.back())) << simdPathName(path) << " " << c.what;
            }
        }
    }
    resetStopAnswers(0);
}

TEST(StackFlattenGateway, CtrlCStopsTheCallWithNoOutputAndTheInputsUnchanged)
{
    // The stack with short columns; the count in the message checked at the end of this test
    // belongs to it.
    const LongStack& c = kLongStacks[1];
    const int K = static_cast<int>(c.maps.size());
    const std::vector<double> stack = stackFor(c, 103);
    const std::vector<double> table = tableOf(c.maps);
    Arrays arrays;
    const mxArray* stackArray = arrays.dbl(stack.size(), 1, stack);
    const mxArray* tableArray = arrays.dbl(K, 2, table);
    for (SimdPath path : runnablePaths()) {
        setEnvironment("MAPMEX_SIMD", simdPathName(path));
        for (int stopAt : {1, 2}) {
            EXPECT_TRUE(stoppedAtQuestion(mexFunction, 1, {stackArray, tableArray},
                                          "mapmex:stackFlatten:interrupted", stopAt))
                << simdPathName(path) << " stop at " << stopAt;
            // The inputs are compared after each stop, because an interrupted call must leave the
            // caller's arrays as they were.
            EXPECT_TRUE(sameBits(stack, dataOf(stackArray))) << simdPathName(path);
            EXPECT_TRUE(sameBits(table, dataOf(tableArray))) << simdPathName(path);
        }
        // Not stopped: the rule's bits.
        resetStopAnswers(0);
        // The hook is set by hand here because this call must run to its end while still being
        // asked; the answers were reset to 0 just before, so none of them says stop.
        standaloneSetInterruptHook(stopAnswer);
        {
            Call call(mexFunction, 1, {stackArray, tableArray});
            ASSERT_FALSE(call.result.refused) << call.result.message;
            EXPECT_TRUE(sameBits(referenceFlatten(stack, table, K), dataOf(call.output(0)))) << simdPathName(path);
            // Without this, the run would also pass if the hook were not consulted at all.
            EXPECT_GE(stopAnswers().asked, 1) << simdPathName(path);
        }
        // The inner block has ended the call's lifetime by now, so the hook is taken away only
        // when the call is over.
        standaloneSetInterruptHook(nullptr);
    }
    // The count follows from kLongStacks[1]: (kShortColumn + 1 + kShortColumn) * 200000 is
    // 13000000 when kShortColumn is 32. Changing that constant or the 200000 columns means
    // changing this text.
    EXPECT_TRUE(stoppedWithMessage(mexFunction, 1, {stackArray, tableArray}, 1,
                                   "stopped by Ctrl-C before the 13000000 values were complete; no result"));
    // Both settings are put back for the tests that follow: no path named and no stop pending.
    setEnvironment("MAPMEX_SIMD", nullptr);
    resetStopAnswers(0);
}
