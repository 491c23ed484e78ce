// The standalone host checks itself: the guard zones around every array and
// scratch block report a write one element past either end, and new arrays
// start zeroed even where freed memory held other values. The module tests
// lean on both; a host that missed them would pass faulty modules.
#include "test_support.h"

#include <cstring>

// Under AddressSanitizer the guard zones are poisoned, so the deliberate
// writes into them below would be reported by the sanitizer first.
#if defined(__SANITIZE_ADDRESS__)
#define HOST_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_TEST_UNDER_ASAN 1
#endif
#endif

namespace {

#if defined(HOST_TEST_UNDER_ASAN)
#define SKIP_UNDER_ASAN() \
    GTEST_SKIP() << "AddressSanitizer poisons the guard zones: it would report this deliberate write itself, " \
                    "before the host's own check"
#else
#define SKIP_UNDER_ASAN() ((void)0)
#endif

// Writes one byte at `at`, asks the host whether its guards are intact, then
// puts the byte back; returns what the host said.
bool guardsIntactAfterTouching(unsigned char* at)
{
    const unsigned char before = *at;
    *at = static_cast<unsigned char>(before ^ 0x5A);
    const bool intact = standaloneGuardsIntact();
    *at = before;
    return intact;
}

struct Buffer {
    const char* what;
    unsigned char* data;
    std::size_t bytes;
};

// Each end of a buffer: the whole element just before its first and just
// after its last, byte by byte, since a check that reads only part of a zone
// or compares only some bytes would miss a write elsewhere in the element.
void expectEveryNeighbourByteReported(const Buffer& buffer, std::size_t elementBytes)
{
    ASSERT_TRUE(standaloneGuardsIntact()) << buffer.what << ": guards broken before the test";
    for (std::size_t i = 0; i < elementBytes; ++i) {
        EXPECT_FALSE(guardsIntactAfterTouching(buffer.data - elementBytes + i))
            << buffer.what << ": byte " << i << " of the element before the data";
        EXPECT_FALSE(guardsIntactAfterTouching(buffer.data + buffer.bytes + i))
            << buffer.what << ": byte " << i << " of the element after the data";
    }
    // The data itself is not guarded: writing it leaves the guards intact.
    if (buffer.bytes > 0) {
        EXPECT_TRUE(guardsIntactAfterTouching(buffer.data)) << buffer.what << ": first data byte";
        EXPECT_TRUE(guardsIntactAfterTouching(buffer.data + buffer.bytes - 1)) << buffer.what << ": last data byte";
    }
    EXPECT_TRUE(standaloneGuardsIntact()) << buffer.what << ": guards not clean after the repair";
}

}  // namespace

TEST(StandaloneHost, GuardsReportAWriteJustOutsideAnArray)
{
    SKIP_UNDER_ASAN();
    for (const auto& size : {std::pair<std::size_t, std::size_t>{1, 1}, {3, 5}, {7, 1}, {16, 16}, {1, 1001}}) {
        mxArray* array = standaloneCreateDouble(size.first, size.second);
        unsigned char* data = reinterpret_cast<unsigned char*>(mxGetPr(array));
        const std::string what = "array " + std::to_string(size.first) + "x" + std::to_string(size.second);
        expectEveryNeighbourByteReported({what.c_str(), data, standaloneDataBytes(array)}, sizeof(double));
        mxDestroyArray(array);
    }
    // An output the way a gateway makes it.
    mxArray* output = mxCreateDoubleMatrix_700(4, 3, mxREAL);
    expectEveryNeighbourByteReported(
        {"mxCreateDoubleMatrix_700 4x3", reinterpret_cast<unsigned char*>(mxGetPr(output)), 4 * 3 * sizeof(double)},
        sizeof(double));
    mxDestroyArray(output);
}

TEST(StandaloneHost, GuardsReportAWriteJustOutsideAScratchBlock)
{
    SKIP_UNDER_ASAN();
    // Float blocks as pyrHalve takes them, and odd byte counts.
    for (std::size_t bytes : {std::size_t(4), std::size_t(12), std::size_t(64), std::size_t(4 * 121),
                              std::size_t(7), std::size_t(4096)}) {
        unsigned char* block = static_cast<unsigned char*>(mxMalloc(bytes));
        const std::string what = "mxMalloc(" + std::to_string(bytes) + ")";
        expectEveryNeighbourByteReported({what.c_str(), block, bytes}, sizeof(float));
        mxFree(block);
    }
}

TEST(StandaloneHost, GuardsOfEveryLiveBufferAreChecked)
{
    SKIP_UNDER_ASAN();
    // A fault in the last of several live buffers, and in the first, is seen:
    // the check walks them all rather than stopping at the first intact one.
    mxArray* first = standaloneCreateDouble(2, 2);
    void* middle = mxMalloc(40);
    mxArray* last = standaloneCreateDouble(3, 1);
    unsigned char* firstData = reinterpret_cast<unsigned char*>(mxGetPr(first));
    unsigned char* lastData = reinterpret_cast<unsigned char*>(mxGetPr(last));
    EXPECT_FALSE(guardsIntactAfterTouching(firstData + 4 * sizeof(double)));
    EXPECT_FALSE(guardsIntactAfterTouching(lastData - 1));
    EXPECT_FALSE(guardsIntactAfterTouching(static_cast<unsigned char*>(middle) + 40));
    EXPECT_TRUE(standaloneGuardsIntact());
    mxDestroyArray(last);
    mxFree(middle);
    mxDestroyArray(first);
}

TEST(StandaloneHost, GatewayCallsReportWritesOutsideTheirOutput)
{
    SKIP_UNDER_ASAN();
    // What the module tests read: GatewayResult::guardsIntact after a call.
    // Each gateway keeps the element it overwrites, so the test can put it back.
    struct Writes {
        static double& saved()
        {
            static double element;
            return element;
        }
        static void pastTheEnd(int, mxArray* plhs[], int, const mxArray*[])
        {
            plhs[0] = mxCreateDoubleMatrix_700(3, 1, mxREAL);
            std::memcpy(&saved(), mxGetPr(plhs[0]) + 3, sizeof(double));
            mxGetPr(plhs[0])[3] = 1.0;
        }
        static void beforeTheStart(int, mxArray* plhs[], int, const mxArray*[])
        {
            plhs[0] = mxCreateDoubleMatrix_700(3, 1, mxREAL);
            std::memcpy(&saved(), mxGetPr(plhs[0]) - 1, sizeof(double));
            mxGetPr(plhs[0])[-1] = 1.0;
        }
        static void inside(int, mxArray* plhs[], int, const mxArray*[])
        {
            plhs[0] = mxCreateDoubleMatrix_700(3, 1, mxREAL);
            mxGetPr(plhs[0])[0] = 1.0;
            mxGetPr(plhs[0])[2] = 1.0;
        }
    };
    const struct {
        const char* what;
        Gateway gateway;
        std::ptrdiff_t written;  // the element outside the data, if any
        bool intact;
    } cases[] = {
        {"one past the end", &Writes::pastTheEnd, 3, false},
        {"one before the start", &Writes::beforeTheStart, -1, false},
        {"first and last element", &Writes::inside, 0, true},
    };
    for (const auto& c : cases) {
        GatewayResult result = standaloneCall(c.gateway, 1, {});
        ASSERT_FALSE(result.refused) << c.what;
        EXPECT_EQ(c.intact, result.guardsIntact) << c.what;
        if (!c.intact) {
            std::memcpy(mxGetPr(result.outputs[0]) + c.written, &Writes::saved(), sizeof(double));
        }
        EXPECT_TRUE(standaloneGuardsIntact()) << c.what << ": not repaired";
        standaloneFreeOutputs(result);
    }
}

TEST(StandaloneHost, NewArraysAreZeroEvenOverFreedDirtyMemory)
{
    // Arrays of one size made and freed in turn tend to land on the same
    // memory; each new one must still read as +0.0 throughout, as the hosts'
    // mxCreateDoubleMatrix does, or a module that forgets to write an output
    // element would pass its tests by luck.
    for (std::size_t count : {std::size_t(1), std::size_t(5), std::size_t(64), std::size_t(3000)}) {
        for (int round = 0; round < 3; ++round) {
            mxArray* dirty = round == 0 ? mxCreateDoubleMatrix_700(static_cast<int32_t>(count), 1, mxREAL)
                                        : standaloneCreateDouble(count, 1);
            double* data = mxGetPr(dirty);
            for (std::size_t i = 0; i < count; ++i) {
                data[i] = nanWithPayload(0xD1 + i);
            }
            mxDestroyArray(dirty);
            mxArray* fresh = round == 2 ? standaloneCreateDouble(1, count) : mxCreateDoubleMatrix_700(
                                                                                 static_cast<int32_t>(count), 1, mxREAL);
            const std::vector<double> zeros(count, 0.0);
            EXPECT_TRUE(sameBits(zeros, dataOf(fresh))) << count << " elements, round " << round;
            mxDestroyArray(fresh);
        }
    }
}
