// The vector layer of every target this build compiles and this CPU runs,
// operation by operation, against the scalar operation on edge values: NaNs
// with payloads, infinities, signed zeros, subnormals, ties for the
// conversions, the int32 limits, and partial loads and stores of every length
// next to memory that faults when touched.
//
// The per-target part at the end is written once over the layer and read once
// per target, as a module's vector section is (see vec_targets.h); each
// operation it wraps has one table of its targets, which the tests index by
// path.
#if !defined(MAPMEX_VEC_TARGET)
#include "test_support.h"
#include "vec_targets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Both enums stand ahead of the per-target passes because the wrapped operations take them as
// parameters. Being declared once, outside those passes, they give each target's function the same
// signature, so that the functions fit one table.
enum BinaryOp { kAdd, kSub, kMul, kDiv };
// kLeBothWays is handled by compareSelectOp alone, through its default branch. compareBitsOp has
// no case for it and would answer with isNaN, so leave it out of calls through kCompareBits.
enum CompareOp { kEq, kLt, kLe, kIsNaN, kLeBothWays };

}  // namespace

// The name this source includes itself by. On such a read MAPMEX_VEC_TARGET is defined, so the
// branch at the top skips the tests and the operations at the end are compiled. It must follow the
// file's name if that changes.
#define MAPMEX_VEC_SELF "vector_layer_test.cpp"
#include "vec_passes_begin.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

namespace {

using mapmex::SimdPath;

// One table per operation of the layer, indexed by SimdPath: the operation
// as each target of this build compiles it (see the vector section at the
// end), each entry working on one vector of the target's lanes.
template <typename Signature>
using PerTarget = Signature* const[];

// The one table whose entries are tested for null: targetsToTest drops a path without an entry
// here, and the tests then call the other tables for the remaining paths with no check. An
// operation added to the layer tests therefore needs an entry for the same targets.
constexpr PerTarget<int()> kLanes = MAPMEX_VEC_TABLE(nullptr, lanesOp);
// store(out, add/sub/mul/div(load(a), load(b)))
constexpr PerTarget<void(BinaryOp op, const double* a, const double* b, double* out)> kBinary =
    MAPMEX_VEC_TABLE(nullptr, binaryOp);
constexpr PerTarget<void(const double* a, double* out)> kAbs = MAPMEX_VEC_TABLE(nullptr, absOp);
// add(mul(a, b), c)
constexpr PerTarget<void(const double* a, const double* b, const double* c, double* out)> kMulThenAdd =
    MAPMEX_VEC_TABLE(nullptr, mulThenAddOp);
// select(compare(a, b), a, b)
constexpr PerTarget<void(CompareOp op, const double* a, const double* b, double* out)> kCompareSelect =
    MAPMEX_VEC_TABLE(nullptr, compareSelectOp);
// select(firstN(count), 1.0, -1.0)
constexpr PerTarget<void(std::ptrdiff_t count, double* out)> kFirstLanes = MAPMEX_VEC_TABLE(nullptr, firstLanesOp);
// maskBits of a compare of a and b, and of firstN(count)
constexpr PerTarget<unsigned(CompareOp op, const double* a, const double* b)> kCompareBits =
    MAPMEX_VEC_TABLE(nullptr, compareBitsOp);
constexpr PerTarget<unsigned(std::ptrdiff_t count)> kFirstNBits = MAPMEX_VEC_TABLE(nullptr, firstNBitsOp);
// maskBits(maskedLe(lt(m, zero()), a, b))
constexpr PerTarget<unsigned(const double* a, const double* b, const double* m)> kMaskedLeBits =
    MAPMEX_VEC_TABLE(nullptr, maskedLeBitsOp);
// store(out, loadN(p, count)) and storeN(p, load(in), count); then the same
// for floats and for int32
constexpr PerTarget<void(const double* p, std::ptrdiff_t count, double* out)> kLoadN =
    MAPMEX_VEC_TABLE(nullptr, loadNOp);
constexpr PerTarget<void(const double* in, double* p, std::ptrdiff_t count)> kStoreN =
    MAPMEX_VEC_TABLE(nullptr, storeNOp);
constexpr PerTarget<void(const float* p, std::ptrdiff_t count, float* out)> kLoadNF =
    MAPMEX_VEC_TABLE(nullptr, loadNFOp);
constexpr PerTarget<void(const float* in, float* p, std::ptrdiff_t count)> kStoreNF =
    MAPMEX_VEC_TABLE(nullptr, storeNFOp);
constexpr PerTarget<void(const int32_t* p, std::ptrdiff_t count, int32_t* out)> kLoadNI =
    MAPMEX_VEC_TABLE(nullptr, loadNIOp);
constexpr PerTarget<void(const int32_t* in, int32_t* p, std::ptrdiff_t count)> kStoreNI =
    MAPMEX_VEC_TABLE(nullptr, storeNIOp);
// loadMasked(p, gtI(a, b))
constexpr PerTarget<void(const int32_t* a, const int32_t* b, const double* p, double* out)> kLoadMasked =
    MAPMEX_VEC_TABLE(nullptr, loadMaskedOp);
// loadEvenOddF of 2 * lanes floats, and storeF2(p, loadF(low), loadF(high))
constexpr PerTarget<void(const float* p, float* even, float* odd)> kLoadEvenOddF =
    MAPMEX_VEC_TABLE(nullptr, loadEvenOddFOp);
constexpr PerTarget<void(const float* low, const float* high, float* p)> kStoreF2 =
    MAPMEX_VEC_TABLE(nullptr, storeF2Op);
// stream(alignedOut, load(in)), then streamFence()
constexpr PerTarget<void(const double* in, double* alignedOut)> kStream = MAPMEX_VEC_TABLE(nullptr, streamOp);
// toFloat, toDouble of floats, truncToI32, toDouble of int32
constexpr PerTarget<void(const double* a, float* out)> kToFloat = MAPMEX_VEC_TABLE(nullptr, toFloatOp);
constexpr PerTarget<void(const float* a, double* out)> kToDoubleF = MAPMEX_VEC_TABLE(nullptr, toDoubleFOp);
constexpr PerTarget<void(const double* a, int32_t* out)> kTruncToI32 = MAPMEX_VEC_TABLE(nullptr, truncToI32Op);
constexpr PerTarget<void(const int32_t* a, double* out)> kToDoubleI = MAPMEX_VEC_TABLE(nullptr, toDoubleIOp);
// lookup(table, indexes(lanes)); lookup2 of two vectors; and
// lookup(table, indexesPlusOne(indexes(lanes), lt(a, b)))
constexpr PerTarget<void(const double* table, const int* lanes, double* out)> kLookup =
    MAPMEX_VEC_TABLE(nullptr, lookupOp);
constexpr PerTarget<void(const double* a, const double* b, const int* lanes, double* out)> kLookup2 =
    MAPMEX_VEC_TABLE(nullptr, lookup2Op);
constexpr PerTarget<void(const double* table, const int* lanes, const double* a, const double* b, double* out)>
    kLookupStepped = MAPMEX_VEC_TABLE(nullptr, lookupSteppedOp);
// transpose of lanes x lanes doubles, row after row
constexpr PerTarget<void(double* square)> kTranspose = MAPMEX_VEC_TABLE(nullptr, transposeOp);
// selectL(gtL(a, b), addL(a, b), maskedSubL(gtL(b, a), a, subL(b, a))), stored
constexpr PerTarget<void(const int64_t* a, const int64_t* b, int64_t* out)> kCounters =
    MAPMEX_VEC_TABLE(nullptr, countersOp);
// minI, maxI of a and b stored; extremes[0 .. 1] smallestI, largestI of a
constexpr PerTarget<void(const int32_t* a, const int32_t* b, int32_t* least, int32_t* most, int32_t* extremes)>
    kInt32Lanes = MAPMEX_VEC_TABLE(nullptr, int32LanesOp);
// set1I(x), stored
constexpr PerTarget<void(int32_t x, int32_t* out)> kSet1I = MAPMEX_VEC_TABLE(nullptr, set1IOp);
// addF(loadF(a), loadF(b)), stored
constexpr PerTarget<void(const float* a, const float* b, float* out)> kAddF = MAPMEX_VEC_TABLE(nullptr, addFOp);

// A target of this build that this CPU runs: its path, name and width.
struct Target {
    // Index into each of the tables above.
    SimdPath path;
    const char* name;
    // Doubles per vector. The float and int32 vectors have the same number of lanes, since the
    // conversions map lane i to lane i, so this one width sizes the loops for all element types.
    int lanes;
};

// Starts from the fast paths that the CPU supports, since calling an entry for another target
// could execute an instruction the CPU lacks. On a machine with only the plain path the list is
// empty and the loops over it check nothing.
std::vector<Target> targetsToTest()
{
    std::vector<Target> targets;
    for (SimdPath path : runnableFastPaths()) {
        // A path dropped here does not go unnoticed: the last test counts the supported paths
        // without looking at this table, and its total would then differ from the length of this
        // list.
        if (kLanes[path] != nullptr) {
            // The width is a constant inside each target's own section, so it is fetched by
            // calling that target's lanesOp.
            targets.push_back({path, mapmex::simdPathName(path), kLanes[path]()});
        }
    }
    return targets;
}

// Size of the stack buffers, in elements. It must be at least the widest target's lane count, and
// greater than it for the streamed store test, which reads the element just after the vector. The
// tests that build lane sets with 1u << lanes also need lanes below the bit width of unsigned.
constexpr int kMaxLanes = 16;

// The same bits, for doubles, floats and integers alike.
template <typename T>
bool sameRepresentation(const T& a, const T& b)
{
    // Compared as bytes because == would call 0.0 and -0.0 equal and a NaN unequal to itself, and
    // both have to be told apart by their bits here.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

double bitsToDouble(uint64_t bits)
{
    return doubleFromBits(bits);
}

float bitsToFloat(uint32_t bits)
{
    float value;
    // Copying the bytes is the defined way to reinterpret them; reading the integer through a
    // float pointer would break the aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Doubles where an operation that is not IEEE 754 per lane shows.
std::vector<double> edgeDoubles()
{
    const double inf = std::numeric_limits<double>::infinity();
    // Paired with one another these reach the special results: 1e308 + 1e308 overflows to
    // infinity, inf - inf and 0.0 * inf are invalid, 1.0 / 3.0 has to be rounded, and denorm_min *
    // 0.1 underflows. The NaNs have different bits so that a result shows which operand it came
    // from.
    return {0.0,
            -0.0,
            1.0,
            -1.0,
            1.5,
            3.0,
            0.1,
            1.0 + 0x1p-52,
            1e308,
            -1e308,
            std::numeric_limits<double>::max(),
            std::numeric_limits<double>::min(),
            std::numeric_limits<double>::denorm_min(),
            -3 * std::numeric_limits<double>::denorm_min(),
            bitsToDouble(0x000FFFFFFFFFFFFFull),  // the largest subnormal
            inf,
            -inf,
            bitsToDouble(0x7FF8000000000000ull),  // quiet NaN
            bitsToDouble(0xFFF8000000000777ull),  // negative, with a payload
            bitsToDouble(0x7FF80000DEAD0000ull),
            bitsToDouble(0x7FF0000000000001ull)};  // signalling
}

// The result of an operation on two NaNs: the hardware picks one of them
// (quieted), and which one the scalar code gets depends on the operand order
// the compiler chose. Either is right.
bool isOneOfTheNaNs(double result, double a, double b)
{
    // The top mantissa bit, which marks a NaN as quiet. Arithmetic sets it on a signalling operand
    // and keeps the rest: 0x7FF0000000000001 comes out as 0x7FF8000000000001. On a NaN that is
    // already quiet the OR changes nothing.
    const uint64_t quiet = 0x0008000000000000ull;
    const uint64_t r = bitsOf(result);
    return r == (bitsOf(a) | quiet) || r == (bitsOf(b) | quiet);
}

double scalarBinary(BinaryOp op, double a, double b)
{
    // The reference result, one lane at a time. The default branch is kDiv, as it is in binaryOp;
    // an operator added to the enum needs a case in both, or both would divide and the test would
    // still pass.
    switch (op) {
    case kAdd: return a + b;
    case kSub: return a - b;
    case kMul: return a * b;
    default: return a / b;
    }
}

const char* binaryName(BinaryOp op)
{
    switch (op) {
    case kAdd: return "add";
    case kSub: return "sub";
    case kMul: return "mul";
    default: return "div";
    }
}

// Every ordered pair of edge values, `lanes` pairs a call.
template <typename Check>
void forEveryPair(int lanes, Check check)
{
    // Lays the pairs out as two parallel arrays, then hands check a pointer into each. The
    // pointers are good for exactly `lanes` elements, and y varies fastest, so the lanes of one
    // call mostly share their a value and differ in b.
    const std::vector<double> edges = edgeDoubles();
    std::vector<double> a, b;
    for (double x : edges) {
        for (double y : edges) {
            a.push_back(x);
            b.push_back(y);
        }
    }
    // Fills up the last vector, so that check can always load whole ones. The 21 edge values make
    // 441 pairs: with 4 lanes three fillers bring that to 444, with 8 lanes seven bring it to 448.
    // The fillers are checked like any other pair.
    while (a.size() % lanes != 0) {
        a.push_back(2.0);
        b.push_back(-0.0);
    }
    for (std::size_t i = 0; i < a.size(); i += lanes) {
        check(a.data() + i, b.data() + i);
    }
}

TEST(VectorLayer, ArithmeticRoundsAsTheScalarOperationInEveryLane)
{
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        for (BinaryOp op : {kAdd, kSub, kMul, kDiv}) {
            forEveryPair(lanes, [&](const double* a, const double* b) {
                // Has room for any target; the operation writes the first `lanes` elements and
                // only those are read.
                double out[kMaxLanes];
                kBinary[target.path](op, a, b, out);
                for (int i = 0; i < lanes; ++i) {
                    const double expected = scalarBinary(op, a[i], b[i]);
                    // Only two NaN operands leave a choice of result. With one NaN, or with an
                    // invalid operation such as inf - inf, the other branch demands the scalar
                    // result bit for bit, sign and payload included.
                    if (std::isnan(a[i]) && std::isnan(b[i])) {
                        EXPECT_TRUE(isOneOfTheNaNs(out[i], a[i], b[i]))
                            << target.name << " " << binaryName(op) << " lane " << i;
                    } else {
                        EXPECT_EQ(bitsOf(expected), bitsOf(out[i]))
                            << target.name << " " << binaryName(op) << "(" << a[i] << ", "
                            << b[i] << ") lane " << i;
                    }
                }
            });
        }
    }
}

TEST(VectorLayer, AbsClearsTheSignBitOnly)
{
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        // Only the first operand is used, so each edge value is checked many times over and in
        // different lanes.
        forEveryPair(lanes, [&](const double* a, const double*) {
            double out[kMaxLanes];
            kAbs[target.path](a, out);
            for (int i = 0; i < lanes; ++i) {
                // The expectation is formed on the bits, so it covers NaNs too: 0xFFF8000000000777
                // must give 0x7FF8000000000777, and the signalling 0x7FF0000000000001 must come
                // back as it was, not quieted.
                EXPECT_EQ(bitsOf(a[i]) & ~(uint64_t(1) << 63), bitsOf(out[i]))
                    << target.name << " lane " << i;
            }
        });
    }
}

TEST(VectorLayer, AMultiplyThenAddRoundsTwice)
{
    // (1 + 2^-30)^2 = 1 + 2^-29 + 2^-60: the product rounds to 1 + 2^-29, so
    // adding -(1 + 2^-29) gives 0; one fused rounding would give 2^-60.
    for (const Target& target : targetsToTest()) {
        std::vector<double> a(target.lanes, 1.0 + 0x1p-30);
        std::vector<double> c(target.lanes, -(1.0 + 0x1p-29));
        // Starts at 7.0, a value the operation cannot give here, so a lane that was not written
        // fails the comparison.
        std::vector<double> out(target.lanes, 7.0);
        kMulThenAdd[target.path](a.data(), a.data(), c.data(), out.data());
        // The comparison is by bits, so the zero must be +0.0. That is what x + (-x) gives when
        // rounding to nearest.
        EXPECT_TRUE(sameBits(std::vector<double>(target.lanes, 0.0), out)) << target.name;
    }
}

TEST(VectorLayer, ComparesAreOrderedAndSelectCopiesEveryBit)
{
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        for (CompareOp op : {kEq, kLt, kLe, kIsNaN, kLeBothWays}) {
            forEveryPair(lanes, [&](const double* a, const double* b) {
                double out[kMaxLanes];
                kCompareSelect[target.path](op, a, b, out);
                for (int i = 0; i < lanes; ++i) {
                    const double x = a[i], y = b[i];
                    // Scalar comparisons with a NaN are false, which is what "ordered" asks of the
                    // vector ones: the lane then takes y. kIsNaN looks at x alone.
                    const bool holds = op == kEq      ? x == y
                                       : op == kLt    ? x < y
                                       : op == kLe    ? x <= y
                                       : op == kIsNaN ? std::isnan(x)
                                                      : x <= y && y <= x;
                    // For 0.0 and -0.0 kEq holds, so the result must be x with its own sign;
                    // checking bits shows that select took the right operand and did not merely
                    // return an equal number. A signalling NaN must pass through select without
                    // being quieted.
                    EXPECT_EQ(bitsOf(holds ? x : y), bitsOf(out[i]))
                        << target.name << " compare " << op << " (" << x << ", " << y
                        << ") lane " << i;
                }
            });
        }
    }
}

TEST(VectorLayer, FirstLanesCountsFromTheStart)
{
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        // Counts outside 0 .. lanes are part of the contract checked here: -1 must select no lane,
        // and lanes + 1 and lanes + 2 must select all of them.
        for (std::ptrdiff_t count = -1; count <= lanes + 2; ++count) {
            double out[kMaxLanes];
            kFirstLanes[target.path](count, out);
            for (int i = 0; i < lanes; ++i) {
                EXPECT_EQ(i < count ? 1.0 : -1.0, out[i])
                    << target.name << " count " << count << " lane " << i;
            }
        }
    }
}

// Pages on both sides of a readable and writable one that fault when touched:
// a partial load or store that reaches past its elements crashes the test.
struct GuardedPage {
    // Start of the accessible middle page, or null when no memory could be had. Tests assert on it
    // before they form pointers from it.
    unsigned char* page = nullptr;
    // Bytes in one page, as the system reports it; page + size is the first byte that faults.
    std::size_t size = 0;
    GuardedPage()
    {
#if defined(_WIN32)
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        size = info.dwPageSize;
        // Three pages are taken in one piece so that they are adjacent; the outer two then lose
        // all access. Adjacency is what makes the very next byte on either side of the middle page
        // fault.
        base = static_cast<unsigned char*>(VirtualAlloc(nullptr, 3 * size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base, size, PAGE_NOACCESS, &old);
        VirtualProtect(base + 2 * size, size, PAGE_NOACCESS, &old);
#else
        size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* mapped = mmap(nullptr, 3 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure with MAP_FAILED, which is not a null pointer, so it is translated
        // here for the null tests that follow.
        base = mapped == MAP_FAILED ? nullptr : static_cast<unsigned char*>(mapped);
        if (base != nullptr) {
            // Protection applies to whole pages, which is why the layout is built from the
            // system's page size and not from a fixed number.
            mprotect(base, size, PROT_NONE);
            mprotect(base + 2 * size, size, PROT_NONE);
        }
#endif
        // One page in from the base, just past the first guard.
        page = base == nullptr ? nullptr : base + size;
    }
    ~GuardedPage()
    {
        // Releases from base, the address the system returned, not from page, which lies inside
        // the mapping. VirtualFree with MEM_RELEASE requires a size of 0 and frees the whole
        // reservation, while munmap has to be given the full length.
        if (base != nullptr) {
#if defined(_WIN32)
            VirtualFree(base, 0, MEM_RELEASE);
#else
            munmap(base, 3 * size);
#endif
        }
    }
    // A copy would hold the same base, and both destructors would release it.
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;

private:
    // The default member initializers run before the constructor's body, so base is null until the
    // allocation has been made.
    unsigned char* base = nullptr;
};

// Partial loads and stores of elements of type T, of every count 0 .. lanes,
// at the very end and at the very start of a guarded page, and within it with
// guard values around that must stay as they were.
template <typename T, typename Load, typename Store>
void checkPartialAccess(const Target& target, const std::vector<T>& pattern, Load load, Store store)
{
    const int lanes = target.lanes;
    GuardedPage guarded;
    // A fatal assertion returns from this function only, so the calling test goes on with its next
    // element type.
    ASSERT_NE(nullptr, guarded.page);
    T* const pageStart = reinterpret_cast<T*>(guarded.page);
    T* const pageEnd = reinterpret_cast<T*>(guarded.page + guarded.size);
    // The pattern has kMaxLanes + 1 elements while at most kMaxLanes are loaded or stored, so its
    // last one is never among the data. A guard value found where data should be, or the reverse,
    // is therefore told apart.
    const T guard = pattern.back();
    for (int count = 0; count <= lanes; ++count) {
        // At the page's end a reach too far forward faults, at its start a reach backward does;
        // the third place, 32 elements in, has guard values on both sides. With count 0 the first
        // place is pageEnd itself, where touching even one element faults.
        for (T* at : {pageEnd - count, pageStart, pageStart + 2 * kMaxLanes}) {
            // Loads: lanes from `count` on read as zero (all bits).
            std::fill(pageStart, pageStart + 4 * kMaxLanes, guard);
            // The two filled stretches, the first 64 elements and the last 32, take in each of the
            // three places with at least 16 elements to spare wherever the page itself goes on.
            std::fill(pageEnd - 2 * kMaxLanes, pageEnd, guard);
            std::copy(pattern.begin(), pattern.begin() + count, at);
            T out[kMaxLanes];
            // Filled with the guard, which is not zero, so the lanes from `count` on pass only if
            // the load really wrote zeros there.
            std::fill(out, out + kMaxLanes, guard);
            load(at, count, out);
            for (int i = 0; i < lanes; ++i) {
                // Compared by representation, so a lane that was not loaded must be +0.0; -0.0
                // fails.
                EXPECT_TRUE(sameRepresentation(i < count ? pattern[i] : T(0), out[i]))
                    << target.name << " load of " << count << " at element " << (at - pageStart) << ", lane " << i;
            }
            // Stores: exactly `count` elements change.
            std::fill(pageStart, pageStart + 4 * kMaxLanes, guard);
            // The load part left pattern values at `at`. Without filling again, a store that wrote
            // nothing would find the right values already in place.
            std::fill(pageEnd - 2 * kMaxLanes, pageEnd, guard);
            store(pattern.data(), at, count);
            for (T* p : {pageStart, pageEnd - 2 * kMaxLanes}) {
                // The end is worked out once, while p is still the start of its stretch: 64
                // elements for the one at the page start, 32 for the one at the page end. After
                // that p itself moves through the stretch.
                for (T* const end = p + 2 * kMaxLanes * (p == pageStart ? 2 : 1); p < end; ++p) {
                    // With count 3 at the page's end, the written elements are pageEnd - 3 up to
                    // pageEnd - 1; anything else in either stretch must still hold the guard.
                    const bool written = p >= at && p < at + count;
                    EXPECT_TRUE(sameRepresentation(written ? pattern[p - at] : guard, *p))
                        << target.name << " store of " << count << " at element " << (at - pageStart) << ", element "
                        << (p - pageStart);
                }
            }
        }
    }
}

TEST(VectorLayer, PartialLoadsAndStoresTouchOnlyTheirElements)
{
    std::vector<double> doubles;
    std::vector<float> floats;
    std::vector<int32_t> ints;
    // Runs to kMaxLanes inclusive: the extra element is the guard value of checkPartialAccess.
    for (int i = 0; i <= kMaxLanes; ++i) {
        // The elements of each list all differ, so a lane that is shifted or stored twice shows.
        // Payload NaNs and the INT32_MIN group reveal an access that goes through arithmetic or a
        // conversion instead of copying the bits.
        doubles.push_back(i % 3 == 0 ? nanWithPayload(0x100 + i) : -1.25 * (i + 1));
        floats.push_back(i % 3 == 0 ? bitsToFloat(0xFFC00000u + i) : 0.5f * (i + 1));
        ints.push_back(i % 2 == 0 ? INT32_MIN + i : 1000 * i);
    }
    for (const Target& target : targetsToTest()) {
        // The load and the store of one target are checked together, for each of the three element
        // types it has partial accesses for.
        checkPartialAccess<double>(target, doubles, kLoadN[target.path], kStoreN[target.path]);
        checkPartialAccess<float>(target, floats, kLoadNF[target.path], kStoreNF[target.path]);
        checkPartialAccess<int32_t>(target, ints, kLoadNI[target.path], kStoreNI[target.path]);
    }
}

TEST(VectorLayer, DoublesNarrowToFloatsAsTheScalarConversion)
{
    // Ties go to even, in the normal and in the subnormal range; past the
    // largest float (and at its tie) to infinity; NaN payloads keep their
    // top bits.
    const double tie = 0x1p-24;
    // The tie is half the gap of 2^-23 between floats just above 1. Adding 2^-40 passes it, so
    // that value must round up, while 2^-151 lies below half the smallest subnormal and must give
    // 0. Narrowing drops 29 mantissa bits: NaN 0x7FF8000020000000 has bit 29 set, which becomes
    // the lowest bit of 0x7FC00001.
    const std::vector<double> values = {1.0 + tie,         1.0 + 3 * tie,      -(1.0 + tie),      1.0 + tie + 0x1p-40,
                                        0x1p-149,          1.5 * 0x1p-149,     2.5 * 0x1p-149,    0x1p-150,
                                        0x1p-151,          -0.0,               0.0,               3.4028235677973366e38,
                                        3.4028234663852886e38 + 0x1p103, 1e39, -1e39,            std::numeric_limits<double>::infinity(),
                                        bitsToDouble(0x7FF8000020000000ull), bitsToDouble(0xFFF4000000000000ull),
                                        bitsToDouble(0x7FF0000000000001ull), 0.1,
                                        std::numeric_limits<double>::denorm_min(), 16777217.0, 1e-40, -1e-45};
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        for (std::size_t start = 0; start < values.size(); start += lanes) {
            double in[kMaxLanes];
            for (int i = 0; i < lanes; ++i) {
                // Lanes beyond the end of the list get an ordinary value, so the operation always
                // has a full vector to load.
                in[i] = start + i < values.size() ? values[start + i] : 2.0;
            }
            float out[kMaxLanes];
            kToFloat[target.path](in, out);
            for (int i = 0; i < lanes; ++i) {
                // Expects what the compiler's own conversion gives in the current rounding mode;
                // the worked cases further down do not depend on it.
                const float expected = static_cast<float>(in[i]);
                EXPECT_EQ(bitsOf(expected), bitsOf(out[i]))
                    << target.name << " " << in[i] << " (0x" << std::hex << bitsOf(in[i]) << ")";
            }
        }
    }
    // The ties worked by hand.
    const struct {
        // The expected bits are constants, so an error that the scalar and the vector conversion
        // had in common would still be caught.
        double value;
        uint32_t bits;
    } cases[] = {
        {1.0 + tie, 0x3F800000u},         // halfway between 1 and its successor: to even, 1
        {1.0 + 3 * tie, 0x3F800002u},     // halfway above the successor: to even, 1 + 2^-22
        {1.5 * 0x1p-149, 0x00000002u},    // halfway between the two smallest subnormals: 2^-148
        {0x1p-150, 0x00000000u},          // halfway between 0 and 2^-149: 0
        {3.4028235677973366e38, 0x7F800000u},  // halfway past the largest float: infinity
    };
    for (const Target& target : targetsToTest()) {
        std::vector<double> in(target.lanes);
        std::vector<float> out(target.lanes);
        for (const auto& c : cases) {
            // Every lane gets the same value and the last one is checked, which a conversion that
            // handled only the low lanes would miss.
            std::fill(in.begin(), in.end(), c.value);
            kToFloat[target.path](in.data(), out.data());
            EXPECT_EQ(c.bits, bitsOf(out[target.lanes - 1])) << target.name << " " << c.value;
        }
    }
}

TEST(VectorLayer, FloatsAndInt32WidenExactly)
{
    // Widening moves a NaN's payload up by 29 bits, so 0x7FC00123 becomes 0x7FF8002460000000. The
    // last value is a signalling NaN, which the scalar conversion supplies the expected bits for.
    const std::vector<float> floats = {0.0f, -0.0f, 1.0f, 0.1f, std::numeric_limits<float>::denorm_min(),
                                       -std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
                                       bitsToFloat(0x7FC00123u), bitsToFloat(0xFFC00001u), bitsToFloat(0x7F800001u)};
    // 16777217 is 2^24 + 1, which no float can hold: a conversion that went through float would
    // give 16777216.
    const std::vector<int32_t> ints = {0, -1, 1, INT32_MIN, INT32_MAX, INT32_MIN + 1, 16777217, -16777217};
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        for (std::size_t start = 0; start < floats.size(); start += lanes) {
            float in[kMaxLanes];
            double out[kMaxLanes];
            for (int i = 0; i < lanes; ++i) {
                in[i] = start + i < floats.size() ? floats[start + i] : 3.0f;
            }
            kToDoubleF[target.path](in, out);
            for (int i = 0; i < lanes; ++i) {
                const double expected = static_cast<double>(in[i]);
                EXPECT_EQ(bitsOf(expected), bitsOf(out[i])) << target.name << " " << in[i];
            }
        }
        for (std::size_t start = 0; start < ints.size(); start += lanes) {
            int32_t in[kMaxLanes];
            double out[kMaxLanes];
            for (int i = 0; i < lanes; ++i) {
                in[i] = start + i < ints.size() ? ints[start + i] : 5;
            }
            kToDoubleI[target.path](in, out);
            for (int i = 0; i < lanes; ++i) {
                // A double has 53 significant bits, so every int32 is held exactly and the
                // expected value involves no rounding.
                EXPECT_EQ(bitsOf(static_cast<double>(in[i])), bitsOf(out[i]))
                    << target.name << " " << in[i];
            }
        }
    }
}

TEST(VectorLayer, TruncationToInt32GivesIntMinForWhatDoesNotFit)
{
    // Toward zero; NaN, infinities and anything whose truncation lies outside
    // the int32 range give INT32_MIN.
    const double inf = std::numeric_limits<double>::infinity();
    // The bounds are meant after truncation: 2147483647.999 still fits, while 2147483648.0 does
    // not. Keeping the low 32 bits of 4294967296.0 would give 0, so that case shows wrapping.
    // INT32_MIN is also the proper result for -2147483648.0, so the value alone does not tell a
    // caller that the input did not fit.
    const struct {
        double value;
        int32_t expected;
    } cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {0.5, 0},
        {-0.5, 0},
        {-1.5, -1},
        {2.5, 2},
        {-2.999, -2},
        {123456.99, 123456},
        {std::numeric_limits<double>::denorm_min(), 0},
        {2147483647.0, 2147483647},
        {2147483647.999, 2147483647},
        {2147483648.0, INT32_MIN},
        {4294967296.0, INT32_MIN},
        {1e300, INT32_MIN},
        {-2147483648.0, INT32_MIN},
        {-2147483648.999, INT32_MIN},
        {-2147483647.5, -2147483647},
        {-2147483649.0, INT32_MIN},
        {-1e10, INT32_MIN},
        {inf, INT32_MIN},
        {-inf, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
        {bitsToDouble(0xFFF8000000000777ull), INT32_MIN},
        {bitsToDouble(0x7FF0000000000001ull), INT32_MIN},
    };
    const int count = sizeof cases / sizeof cases[0];
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        // Each case in every lane, beside the others.
        for (int shift = 0; shift < lanes; ++shift) {
            for (int start = 0; start < count; start += lanes) {
                double in[kMaxLanes];
                int32_t out[kMaxLanes];
                int which[kMaxLanes];
                for (int i = 0; i < lanes; ++i) {
                    // Each shift moves every case one lane down, and the modulo wraps the end of
                    // the list round to its start. With 4 lanes, shift 0 puts case 1 in lane 1 and
                    // shift 1 puts it in lane 0, so over all the shifts each case visits each
                    // lane.
                    which[i] = (start + i + shift) % count;
                    in[i] = cases[which[i]].value;
                }
                kTruncToI32[target.path](in, out);
                for (int i = 0; i < lanes; ++i) {
                    EXPECT_EQ(cases[which[i]].expected, out[i])
                        << target.name << " " << in[i] << " lane " << i;
                }
            }
        }
    }
}

TEST(VectorLayer, LookupAndTransposeMoveWholeLanes)
{
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        double table[kMaxLanes];
        for (int i = 0; i < lanes; ++i) {
            // Each entry has its own payload, so a lane's bits tell which entry was picked.
            table[i] = nanWithPayload(0x1000 + i);  // NaN bits must come through unchanged
        }
        table[lanes - 1] = -0.0;
        // Seeded from the width alone, so a target gets the same picks on every run and a failure
        // can be repeated.
        std::mt19937 generator(static_cast<uint32_t>(lanes));
        for (int trial = 0; trial < 40; ++trial) {
            int picks[kMaxLanes];
            for (int i = 0; i < lanes; ++i) {
                // The first trials send one entry to all the lanes, for each entry in turn; the
                // later ones are random and may repeat an index within a vector.
                picks[i] = trial < lanes ? trial : static_cast<int>(generator() % lanes);
            }
            double out[kMaxLanes];
            kLookup[target.path](table, picks, out);
            for (int i = 0; i < lanes; ++i) {
                EXPECT_EQ(bitsOf(table[picks[i]]), bitsOf(out[i]))
                    << target.name << " lane " << i << " picks " << picks[i];
            }
        }
        // Two tables side by side: index i < Lanes names a's lane i, the
        // others b's lane i - Lanes.
        double pair[2 * kMaxLanes];
        for (int i = 0; i < 2 * lanes; ++i) {
            // A mix of payload NaNs, negative numbers and fractions, all different, so that an
            // index taken from the wrong table or the wrong lane cannot match.
            pair[i] = i % 3 == 0 ? nanWithPayload(0x2000 + i) : (i % 3 == 1 ? -1.0 - i : 1.0 / (i + 1));
        }
        for (int trial = 0; trial < 80; ++trial) {
            int picks[kMaxLanes];
            for (int i = 0; i < lanes; ++i) {
                // The first trials take consecutive indexes from every starting point, so the step
                // from one table to the other falls in each lane. With 4 lanes, trial 2 picks 2,
                // 3, 4, 5: lanes 2 and 3 of a, then 0 and 1 of b. Trial 6 picks 6, 7, 0, 1.
                picks[i] = trial < 2 * lanes ? (trial + i) % (2 * lanes) : static_cast<int>(generator() % (2 * lanes));
            }
            double out[kMaxLanes];
            // The halves of one array serve as the two tables, so pair[picks[i]] is the expected
            // entry whichever table it comes from.
            kLookup2[target.path](pair, pair + lanes, picks, out);
            for (int i = 0; i < lanes; ++i) {
                EXPECT_EQ(bitsOf(pair[picks[i]]), bitsOf(out[i])) << target.name << " lookup2 lane " << i << " picks " << picks[i];
            }
        }
        // Indexes stepped by one in the lanes where a < b.
        for (int trial = 0; trial < 40; ++trial) {
            int picks[kMaxLanes];
            double a[kMaxLanes], b[kMaxLanes];
            for (int i = 0; i < lanes; ++i) {
                // At most lanes - 2, because the step may add one and the result must still name a
                // lane. The modulo needs a target of at least two lanes.
                picks[i] = static_cast<int>(generator() % (lanes - 1));
                a[i] = static_cast<double>(generator() % 3);
                // In every fifth trial b is NaN, so a < b holds nowhere and no index may move.
                // Otherwise a and b come from 0 .. 2, which makes equal values frequent; those
                // must not step either.
                b[i] = trial % 5 == 0 ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(generator() % 3);
            }
            double out[kMaxLanes];
            kLookupStepped[target.path](table, picks, a, b, out);
            for (int i = 0; i < lanes; ++i) {
                const int index = picks[i] + (a[i] < b[i] ? 1 : 0);
                EXPECT_EQ(bitsOf(table[index]), bitsOf(out[i])) << target.name << " stepped lane " << i;
            }
        }
        std::vector<double> square(static_cast<std::size_t>(lanes) * lanes);
        for (int r = 0; r < lanes; ++r) {
            for (int c = 0; c < lanes; ++c) {
                // Off the diagonal an element spells its own place: row 2, column 1 holds 201 and
                // must end up in row 1, column 2. The diagonal stays where it is, and its NaNs
                // check that the bits are kept.
                square[r * lanes + c] = r == c ? nanWithPayload(0x77 + r) : 100.0 * r + c;
            }
        }
        // The operation works in place, so it is given a copy and the original is kept to compare
        // with.
        std::vector<double> transposed = square;
        kTranspose[target.path](transposed.data());
        for (int r = 0; r < lanes; ++r) {
            for (int c = 0; c < lanes; ++c) {
                EXPECT_EQ(bitsOf(square[c * lanes + r]), bitsOf(transposed[r * lanes + c]))
                    << target.name << " row " << r << " column " << c;
            }
        }
    }
}

TEST(VectorLayer, Int64CountersAddSubtractAndCompareAsSigned)
{
    // Per lane: a + b where a > b; a - (b - a) where a < b; a where equal.
    const int64_t big = int64_t(1) << 40;
    // 2^40 has all its low 32 bits clear, so arithmetic or a compare on the low halves only would
    // take it for 0. The sums and differences formed from these values stay far inside the int64
    // range, so the scalar expectation does not overflow.
    const std::vector<int64_t> values = {0, 1, -1, 7, big, -big, INT32_MAX, INT32_MIN, 3, 3};
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        for (int64_t x : values) {
            for (std::size_t start = 0; start < values.size(); start += lanes) {
                int64_t a[kMaxLanes], b[kMaxLanes], out[kMaxLanes];
                for (int i = 0; i < lanes; ++i) {
                    a[i] = x;
                    // Wraps round to the start of the list, so the last vector is full without a
                    // special filler.
                    b[i] = values[(start + i) % values.size()];
                }
                kCounters[target.path](a, b, out);
                for (int i = 0; i < lanes; ++i) {
                    // For example 7 and -1 give 6, while -1 and 7 give -1 - 8 = -9. Equal values
                    // give a itself.
                    const int64_t expected = a[i] > b[i] ? a[i] + b[i] : a[i] < b[i] ? a[i] - (b[i] - a[i]) : a[i];
                    EXPECT_EQ(expected, out[i]) << target.name << " " << a[i] << ", " << b[i];
                }
            }
        }
    }
}

TEST(VectorLayer, Int32LanesCompareAsSignedAndReduceToTheirExtremes)
{
    // Signed order is what counts here: compared as unsigned, -1 would be above 7 and INT32_MIN
    // above INT32_MAX.
    const std::vector<int32_t> values = {0, 1, -1, 7, -7, 3, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1, 3};
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        for (std::size_t shift = 0; shift < values.size(); ++shift) {
            for (std::size_t start = 0; start < values.size(); start += lanes) {
                int32_t a[kMaxLanes], b[kMaxLanes], least[kMaxLanes], most[kMaxLanes], extremes[2];
                for (int i = 0; i < lanes; ++i) {
                    a[i] = values[(start + i) % values.size()];
                    // b is the same list rotated by `shift`; with every rotation tried, each value
                    // meets each other value and itself.
                    b[i] = values[(start + i + shift) % values.size()];
                }
                kInt32Lanes[target.path](a, b, least, most, extremes);
                // The reductions are taken over a alone, as int32LanesOp passes only its first
                // vector to them.
                int32_t smallest = a[0], largest = a[0];
                for (int i = 0; i < lanes; ++i) {
                    EXPECT_EQ(a[i] < b[i] ? a[i] : b[i], least[i]) << target.name << " min " << a[i] << ", " << b[i];
                    EXPECT_EQ(a[i] > b[i] ? a[i] : b[i], most[i]) << target.name << " max " << a[i] << ", " << b[i];
                    smallest = a[i] < smallest ? a[i] : smallest;
                    largest = a[i] > largest ? a[i] : largest;
                }
                EXPECT_EQ(smallest, extremes[0]) << target.name << " smallest lane, from " << start;
                EXPECT_EQ(largest, extremes[1]) << target.name << " largest lane, from " << start;
            }
        }
        for (int32_t x : {0, -1, INT32_MIN, INT32_MAX, 12345}) {
            int32_t out[kMaxLanes];
            kSet1I[target.path](x, out);
            for (int i = 0; i < lanes; ++i) {
                EXPECT_EQ(x, out[i]) << target.name << " set1I lane " << i;
            }
        }
    }
}

TEST(VectorLayer, MaskedLoadsReadTheLanesASignedCompareSetsAndNoOthers)
{
    // Every subset of lanes, set by a > b on int32 edge values; the lanes
    // left out lie in a faulting page on either side, so touching one crashes.
    const int32_t yes[][2] = {{1, 0}, {0, -1}, {INT32_MAX, INT32_MIN}, {-1, INT32_MIN}, {INT32_MIN + 1, INT32_MIN}};
    // Pairs where a > b is false, equal ones included. Compared as unsigned, {-1, 0} and
    // {INT32_MIN, INT32_MAX} would count as greater and set a lane that must stay clear.
    const int32_t no[][2] = {{0, 0}, {-1, 0}, {INT32_MIN, INT32_MAX}, {INT32_MIN, -1}, {5, 5}};
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        GuardedPage guarded;
        ASSERT_NE(nullptr, guarded.page);
        double* const pageStart = reinterpret_cast<double*>(guarded.page);
        double* const pageEnd = reinterpret_cast<double*>(guarded.page + guarded.size);
        for (unsigned set = 0; set < (1u << lanes); ++set) {
            int32_t a[kMaxLanes], b[kMaxLanes];
            // These starting values stand for the empty set. Its first address is then pageEnd -
            // 0, so every lane lies in the faulting page and the load must touch none of them.
            int first = lanes, last = -1;
            for (int i = 0; i < lanes; ++i) {
                const bool on = (set >> i & 1u) != 0;
                // Which pair a lane gets depends on both the set and the lane, so all five pairs
                // of each kind come up in varying lanes.
                const int32_t(&pair)[2] = on ? yes[(set + i) % 5] : no[(set + i) % 5];
                a[i] = pair[0];
                b[i] = pair[1];
                if (on) {
                    // The lowest and highest set lanes decide the addresses. For lanes 1 and 2 of
                    // 4, first is 1 and last is 2: the vector starts at pageEnd - 3, which puts
                    // lane 3 in the upper guard page, and then at pageStart - 1, which puts lane 0
                    // in the lower one.
                    first = first < i ? first : i;
                    last = i;
                }
            }
            // Set lanes at the page's end, then at its start.
            for (double* at : {pageEnd - (last + 1), pageStart - (first == lanes ? 0 : first)}) {
                for (int i = 0; i < lanes; ++i) {
                    // Values are written for the set lanes only: the others may lie in a guard
                    // page, where the test's own write would fault.
                    if ((set >> i & 1u) != 0) {
                        at[i] = i == 1 ? nanWithPayload(0x5A5) : -1.25 - i;
                    }
                }
                double out[kMaxLanes];
                // Not zero, so a lane left out passes only if the load wrote a zero into it.
                std::fill(out, out + kMaxLanes, 9.0);
                kLoadMasked[target.path](a, b, at, out);
                for (int i = 0; i < lanes; ++i) {
                    const bool on = (set >> i & 1u) != 0;
                    // at[i] is read only when the lane is set, for the same reason as in the loop
                    // that fills it.
                    EXPECT_TRUE(sameRepresentation(on ? at[i] : 0.0, out[i])) << target.name << " lanes " << set << ", lane " << i;
                }
            }
        }
    }
}

TEST(VectorLayer, FloatAdditionRoundsAsTheScalarOneInEveryLane)
{
    // Ties to even (2^24 + 1 has no float), overflow past the largest float,
    // subnormal sums, cancellation to +0 and -0 + -0, infinities of either
    // sign, NaNs with payloads.
    const float inf = std::numeric_limits<float>::infinity();
    // The sums reach each kind of case: 1 + 2^-24 is a tie that goes to 1, (1 + 2^-23) + 2^-24 one
    // that goes up to 1 + 2^-22, 3e38 + 3e38 overflows, and the largest subnormal plus the
    // smallest gives the smallest normal float.
    const std::vector<float> edges = {0.0f, -0.0f, 1.0f, -1.0f, 16777216.0f, 3.0f, 0.1f, 1.0f + 0x1p-23f,
                                      0x1p-24f, 3e38f, -3e38f, std::numeric_limits<float>::max(),
                                      std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                                      bitsToFloat(0x007FFFFFu), -bitsToFloat(0x007FFFFFu), inf, -inf,
                                      bitsToFloat(0x7FC00000u), bitsToFloat(0xFFC00777u), bitsToFloat(0x7F800001u)};
    std::vector<float> a, b;
    for (float x : edges) {
        for (float y : edges) {
            a.push_back(x);
            b.push_back(y);
        }
    }
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        for (std::size_t start = 0; start < a.size(); start += lanes) {
            float x[kMaxLanes], y[kMaxLanes], out[kMaxLanes];
            for (int i = 0; i < lanes; ++i) {
                // Past the last pair the lanes hold 2.0 and -0.0, whose sum is 2.0, so the final
                // vector is complete and its fillers are checked too.
                x[i] = start + i < a.size() ? a[start + i] : 2.0f;
                y[i] = start + i < b.size() ? b[start + i] : -0.0f;
            }
            kAddF[target.path](x, y, out);
            for (int i = 0; i < lanes; ++i) {
                const float expected = x[i] + y[i];
                if (std::isnan(x[i]) && std::isnan(y[i])) {
                    // The float's quiet bit. As for doubles, the sum of two NaNs may be either
                    // operand with this bit set.
                    const uint32_t quiet = 0x00400000u;
                    EXPECT_TRUE(bitsOf(out[i]) == (bitsOf(x[i]) | quiet) || bitsOf(out[i]) == (bitsOf(y[i]) | quiet))
                        << target.name << " addF of two NaNs, lane " << i;
                } else {
                    EXPECT_EQ(bitsOf(expected), bitsOf(out[i]))
                        << target.name << " addF(" << x[i] << ", " << y[i] << ") lane " << i;
                }
            }
        }
    }
    // Worked by hand: the tie 2^24 + 1 goes to even, 2^24; 2^24 + 3 to 2^24 + 4.
    for (const Target& target : targetsToTest()) {
        std::vector<float> x(target.lanes, 16777216.0f), one(target.lanes, 1.0f),
            three(target.lanes, 3.0f), out(target.lanes);
        kAddF[target.path](x.data(), one.data(), out.data());
        // From 2^24 on floats are 2 apart, so 0x4B800000 is 2^24 and each step in the bits adds 2.
        // 2^24 + 3 lies halfway between ...01 and ...02 and goes to the even one, ...02, which is
        // 2^24 + 4.
        EXPECT_EQ(0x4B800000u, bitsOf(out[target.lanes - 1])) << target.name;
        kAddF[target.path](x.data(), three.data(), out.data());
        EXPECT_EQ(0x4B800002u, bitsOf(out[0])) << target.name;
    }
}

TEST(VectorLayer, EvenAndOddFloatsSplitWithoutReadingPastTheirEnd)
{
    // Exactly 2 * lanes floats at the very end and the very start of a page
    // between faulting ones; every bit of each sample comes through.
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        GuardedPage guarded;
        ASSERT_NE(nullptr, guarded.page);
        float* const pageStart = reinterpret_cast<float*>(guarded.page);
        float* const pageEnd = reinterpret_cast<float*>(guarded.page + guarded.size);
        // pageStart + 1 is off the vector's alignment by one float, so the load may not depend on
        // an aligned address.
        for (float* at : {pageEnd - 2 * lanes, pageStart, pageStart + 1}) {
            for (int i = 0; i < 2 * lanes; ++i) {
                // Neighbouring samples are of different kinds and every third is a NaN with its
                // index in the payload, so swapped or quieted samples show in the bits.
                at[i] = i % 3 == 0 ? bitsToFloat(0x7FC00100u + i) : (i % 3 == 1 ? -0.5f * i : 1000.0f + i);
            }
            float even[kMaxLanes], odd[kMaxLanes];
            kLoadEvenOddF[target.path](at, even, odd);
            for (int i = 0; i < lanes; ++i) {
                EXPECT_EQ(bitsOf(at[2 * i]), bitsOf(even[i])) << target.name << " even lane " << i;
                EXPECT_EQ(bitsOf(at[2 * i + 1]), bitsOf(odd[i])) << target.name << " odd lane " << i;
            }
        }
    }
}

TEST(VectorLayer, AFloatPairStoresLowThenHighAndNothingAround)
{
    // 2 * lanes floats at the very end and the very start of a page between
    // faulting ones, and inside a buffer whose neighbours must stay as they
    // were; every bit of each sample comes through, low half first.
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        float low[kMaxLanes], high[kMaxLanes];
        for (int i = 0; i < lanes; ++i) {
            // The two halves use different ranges, so exchanging them shows. The high half
            // includes negative subnormals, starting at 0x80000001, which would turn into zeros if
            // the store flushed them.
            low[i] = i % 2 == 0 ? bitsToFloat(0x7FC00200u + i) : -0.25f * (i + 1);
            high[i] = i % 2 == 0 ? bitsToFloat(0x80000001u + i) : 3000.0f + i;
        }
        GuardedPage guarded;
        ASSERT_NE(nullptr, guarded.page);
        float* const pageStart = reinterpret_cast<float*>(guarded.page);
        float* const pageEnd = reinterpret_cast<float*>(guarded.page + guarded.size);
        for (float* at : {pageEnd - 2 * lanes, pageStart, pageStart + 1}) {
            // At the page's end the 2 * lanes floats finish at its last byte, so a store wider
            // than the pair faults.
            kStoreF2[target.path](low, high, at);
            for (int i = 0; i < lanes; ++i) {
                EXPECT_EQ(bitsOf(low[i]), bitsOf(at[i])) << target.name << " low lane " << i;
                EXPECT_EQ(bitsOf(high[i]), bitsOf(at[lanes + i])) << target.name << " high lane " << i;
            }
        }
        const uint32_t kUntouched = 0x7FC12345u;
        // Room for the widest pair and one neighbour on each side.
        float buffer[2 * kMaxLanes + 2];
        for (float& x : buffer) {
            x = bitsToFloat(kUntouched);
        }
        // Fills elements 1 .. 2 * lanes, so the neighbours are element 0 and element 2 * lanes +
        // 1; with 4 lanes those are 0 and 9.
        kStoreF2[target.path](low, high, buffer + 1);
        EXPECT_EQ(kUntouched, bitsOf(buffer[0])) << target.name;
        EXPECT_EQ(kUntouched, bitsOf(buffer[2 * lanes + 1])) << target.name;
    }
}

TEST(VectorLayer, MaskBitsSetBitIWhereLaneIIsSet)
{
    // maskBits of ordered compares on every pair of edge values, of a single
    // lane set in turn, and of firstN of every count around the width.
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        for (CompareOp op : {kEq, kLt, kLe, kIsNaN}) {
            forEveryPair(lanes, [&](const double* a, const double* b) {
                unsigned expected = 0;
                for (int i = 0; i < lanes; ++i) {
                    const bool set = op == kEq ? a[i] == b[i] : op == kLt ? a[i] < b[i] : op == kLe ? a[i] <= b[i]
                                                                                                 : std::isnan(a[i]);
                    expected |= (set ? 1u : 0u) << i;
                }
                // Compares the whole word, so the bits from `lanes` up must be zero as well.
                EXPECT_EQ(expected, kCompareBits[target.path](op, a, b))
                    << target.name << " op " << op << " a[0] " << a[0];
            });
        }
        for (int k = 0; k < lanes; ++k) {
            double a[kMaxLanes], b[kMaxLanes];
            for (int i = 0; i < lanes; ++i) {
                a[i] = 0.0;
                // 0.0 < 1.0 holds in lane k alone, and 0.0 == -0.0 holds in all the others, so the
                // two compares give complementary masks. With 4 lanes and k = 2 they are 0100 and
                // 1011 in binary.
                b[i] = i == k ? 1.0 : -0.0;
            }
            EXPECT_EQ(1u << k, kCompareBits[target.path](kLt, a, b)) << target.name << " lane " << k;
            EXPECT_EQ(((1u << lanes) - 1u) & ~(1u << k), kCompareBits[target.path](kEq, a, b))
                << target.name << " lane " << k;
        }
        for (std::ptrdiff_t count = -2; count <= lanes + 2; ++count) {
            // Counts at or below zero and at or above the width are decided before the shift,
            // which is undefined for a negative count. In between, count 3 gives 0b111.
            const unsigned expected = count <= 0 ? 0u : count >= lanes ? (1u << lanes) - 1u : (1u << count) - 1u;
            EXPECT_EQ(expected, kFirstNBits[target.path](count)) << target.name << " count " << count;
        }
    }
}

TEST(VectorLayer, MaskedLeComparesOnlyWhereTheMaskIsSet)
{
    // Every subset of lanes as the mask (lane i set where m[i] < 0), over
    // every pair of edge values: a lane passes when it is set and a <= b.
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        for (unsigned set = 0; set < (1u << lanes); ++set) {
            double m[kMaxLanes];
            for (int i = 0; i < lanes; ++i) {
                // The mask travels as signs because maskedLeBitsOp builds it with m < 0; -0.0
                // would not set a lane.
                m[i] = ((set >> i) & 1u) != 0 ? -1.0 : 1.0;
            }
            forEveryPair(lanes, [&](const double* a, const double* b) {
                unsigned expected = 0;
                for (int i = 0; i < lanes; ++i) {
                    // An unset lane must give 0 even where a <= b holds, and a set lane gives 0
                    // when either value is a NaN.
                    expected |= (((set >> i) & 1u) != 0 && a[i] <= b[i] ? 1u : 0u) << i;
                }
                EXPECT_EQ(expected, kMaskedLeBits[target.path](a, b, m))
                    << target.name << " mask " << set << " a[0] " << a[0];
            });
        }
    }
}

TEST(VectorLayer, StreamedStoresArriveWhole)
{
    for (const Target& target : targetsToTest()) {
        const int lanes = target.lanes;
        std::vector<double> in(lanes);
        for (int i = 0; i < lanes; ++i) {
            in[i] = i == 1 ? nanWithPayload(0xABC) : -0.5 * i;
        }
        // Streaming stores need an address aligned to the vector. 64 bytes is enough for vectors
        // of up to 512 bits, which is 8 doubles.
        alignas(64) double out[kMaxLanes];
        std::fill(out, out + kMaxLanes, 9.0);
        kStream[target.path](in.data(), out);
        EXPECT_TRUE(sameBits(in.data(), out, lanes)) << target.name;
        // The element just past the vector must keep its fill, which shows that the store was no
        // wider than one vector.
        EXPECT_EQ(9.0, out[lanes]) << target.name;
    }
}

TEST(VectorLayer, EveryTargetOfThisBuildThatTheCpuRunsIsTested)
{
    // Counted from the compiled paths themselves and not from the operation tables, so that a
    // target missing from kLanes makes the numbers differ instead of quietly dropping out of every
    // test.
    int expected = 0;
    for (SimdPath path : mapmex::kCompiledPaths) {
        expected += path != mapmex::kPlainPath && mapmex::simdPathSupported(path) ? 1 : 0;
    }
    EXPECT_EQ(expected, static_cast<int>(targetsToTest().size()));
#if defined(__aarch64__)
    // NEON belongs to the AArch64 base architecture, so here the path has to be found, and it has
    // to be the only fast one.
    EXPECT_TRUE(mapmex::simdPathSupported(mapmex::kNeonPath));
    EXPECT_EQ(1, expected);
#endif
}

}  // namespace

#else  // MAPMEX_VEC_TARGET: one target's layer behind the entries of the tables above

#include "vec_pass_begin.h"

// The unqualified vector types and calls in this section resolve to the layer of the target being
// compiled, so the same text gives one function per target. The file is read anew for each, and
// the tables above collect the results.
static void binaryOp(BinaryOp op, const double* a, const double* b, double* out)
{
    const VecD x = load(a), y = load(b);
    switch (op) {
    case kAdd: store(out, add(x, y)); break;
    case kSub: store(out, sub(x, y)); break;
    case kMul: store(out, mul(x, y)); break;
    default: store(out, div(x, y)); break;
    }
}

static void absOp(const double* a, double* out) { store(out, abs(load(a))); }

static void mulThenAddOp(const double* a, const double* b, const double* c, double* out)
{
    // Two separate layer calls, so the product is rounded before the sum. Had they been fused, the
    // test's values would leave 2^-60 in place of 0.
    store(out, add(mul(load(a), load(b)), load(c)));
}

static void compareSelectOp(CompareOp op, const double* a, const double* b, double* out)
{
    const VecD x = load(a), y = load(b);
    MaskD m;
    switch (op) {
    case kEq: m = eq(x, y); break;
    case kLt: m = lt(x, y); break;
    case kLe: m = le(x, y); break;
    case kIsNaN: m = isNaN(x); break;
    // Equivalent to eq on ordered values, since a NaN fails both halves; it is there to run
    // andMask on two compare results.
    default: m = andMask(le(x, y), le(y, x)); break;
    }
    // Takes x where the mask is set and y elsewhere, so the stored vector shows both the mask and
    // the copying.
    store(out, select(m, x, y));
}

static void firstLanesOp(std::ptrdiff_t count, double* out) { store(out, select(firstN(count), set1(1.0), set1(-1.0))); }

// In these six wrappers only p is accessed partially. The other buffer is stored or loaded as a
// full vector, so it needs Lanes elements even when count is smaller.
static void loadNOp(const double* p, std::ptrdiff_t count, double* out) { store(out, loadN(p, count)); }
static void storeNOp(const double* in, double* p, std::ptrdiff_t count) { storeN(p, load(in), count); }
static void loadNFOp(const float* p, std::ptrdiff_t count, float* out) { storeF(out, loadNF(p, count)); }
static void storeNFOp(const float* in, float* p, std::ptrdiff_t count) { storeNF(p, loadF(in), count); }
static void loadNIOp(const int32_t* p, std::ptrdiff_t count, int32_t* out) { storeI(out, loadNI(p, count)); }
static void storeNIOp(const int32_t* in, int32_t* p, std::ptrdiff_t count) { storeNI(p, loadI(in), count); }

static void toFloatOp(const double* a, float* out) { storeF(out, toFloat(load(a))); }
static void toDoubleFOp(const float* a, double* out) { store(out, toDouble(loadF(a))); }
static void truncToI32Op(const double* a, int32_t* out) { storeI(out, truncToI32(load(a))); }
static void toDoubleIOp(const int32_t* a, double* out) { store(out, toDouble(loadI(a))); }

static void lookupOp(const double* table, const int* lanes, double* out)
{
    // The picks are plain ints, one per lane, each in 0 .. Lanes - 1; indexes turns them into the
    // form the target's lookup takes.
    store(out, lookup(load(table), indexes(lanes)));
}

static void lookup2Op(const double* a, const double* b, const int* lanes, double* out)
{
    store(out, lookup2(load(a), load(b), indexes(lanes)));
}

static void lookupSteppedOp(const double* table, const int* lanes, const double* a, const double* b, double* out)
{
    // The compare's mask adds one to an index only in the lanes where a < b, so a pick of Lanes -
    // 1 is allowed only where the compare is false.
    store(out, lookup(load(table), indexesPlusOne(indexes(lanes), lt(load(a), load(b)))));
}

static void transposeOp(double* square)
{
    VecD rows[Lanes];
    for (int i = 0; i < Lanes; ++i) {
        // All the rows are loaded before any is stored, so writing the result over the input loses
        // nothing.
        rows[i] = load(square + i * Lanes);
    }
    transpose(rows);
    for (int i = 0; i < Lanes; ++i) {
        store(square + i * Lanes, rows[i]);
    }
}

static void streamOp(const double* in, double* alignedOut)
{
    stream(alignedOut, load(in));
    // Comes after the stream because a fence orders the stores that precede it; the caller reads
    // the buffer once this has returned.
    streamFence();
}

static void countersOp(const int64_t* a, const int64_t* b, int64_t* out)
{
    const VecL x = loadL(a), y = loadL(b);
    // With x = 7 and y = -1 the first compare holds and the sum 6 is taken. With x = -1 and y = 7
    // the masked subtraction gives -1 - 8 = -9. When they are equal neither mask is set, so
    // maskedSubL passes x through unchanged.
    storeL(out, selectL(gtL(x, y), addL(x, y), maskedSubL(gtL(y, x), x, subL(y, x))));
}

static void int32LanesOp(const int32_t* a, const int32_t* b, int32_t* least, int32_t* most, int32_t* extremes)
{
    const VecI x = loadI(a), y = loadI(b);
    storeI(least, minI(x, y));
    storeI(most, maxI(x, y));
    extremes[0] = smallestI(x);
    extremes[1] = largestI(x);
}

static void set1IOp(int32_t x, int32_t* out) { storeI(out, set1I(x)); }

static void loadMaskedOp(const int32_t* a, const int32_t* b, const double* p, double* out)
{
    // The mask comes from an int32 compare but governs a load of doubles, so each int32 lane has
    // to control the double lane with the same number.
    store(out, loadMasked(p, gtI(loadI(a), loadI(b))));
}

static void addFOp(const float* a, const float* b, float* out) { storeF(out, addF(loadF(a), loadF(b))); }

static void loadEvenOddFOp(const float* p, float* even, float* odd)
{
    VecF e, o;
    // Reads 2 * Lanes floats from p and splits them: p[2 * i] goes to lane i of the first vector,
    // p[2 * i + 1] to lane i of the second.
    loadEvenOddF(p, &e, &o);
    storeF(even, e);
    storeF(odd, o);
}

static void storeF2Op(const float* low, const float* high, float* p) { storeF2(p, loadF(low), loadF(high)); }

static unsigned compareBitsOp(CompareOp op, const double* a, const double* b)
{
    const VecD x = load(a), y = load(b);
    switch (op) {
    case kEq: return maskBits(eq(x, y));
    case kLt: return maskBits(lt(x, y));
    case kLe: return maskBits(le(x, y));
    // The default stands for kIsNaN and ignores y; any other enumerator without a case would land
    // here too.
    default: return maskBits(isNaN(x));
    }
}

static unsigned firstNBitsOp(std::ptrdiff_t count) { return maskBits(firstN(count)); }

static unsigned maskedLeBitsOp(const double* a, const double* b, const double* m)
{
    // The mask is set where m is below zero. A NaN or a zero of either sign in m leaves its lane
    // unset, and the result bit is then 0 whatever a and b hold.
    return maskBits(maskedLe(lt(load(m), zero()), load(a), load(b)));
}

// Carries the target's compile-time width out to targetsToTest, which cannot see the constant
// itself.
static int lanesOp() { return Lanes; }

#include "vec_pass_end.h"
#if defined(MAPMEX_VEC_TARGET)
#include MAPMEX_VEC_SELF
#endif

#endif  // MAPMEX_VEC_TARGET
