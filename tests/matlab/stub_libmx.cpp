// A stand-in for MATLAB's array library (libmx), for the build check only:
// the operations the mapmex gateways use, over arrays that carry their
// dimensions, class, complexity and sparsity. Creation zero-fills. Every data
// buffer and mxMalloc block sits between guard bytes, and a ledger of live
// arrays and blocks lets the host see what a call left behind.
#define MAPMEX_CHECK_BUILDING_LIBMX
#include "matrix.h"
#include "stub_host.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

// An array built by createDouble has a non-null pr even with no elements, since allocate adds
// slack to a zero-byte request; pi stays null unless the array is complex. The array owns both
// buffers, and destroy gives them back.
struct mxArray_tag {
    std::vector<mwSize> dims;  // at least two
    mxClassID classId;
    bool complex;
    bool sparse;
    double* pr;
    double* pi;
};

namespace {

constexpr std::size_t kGuardBytes = 64;
constexpr unsigned char kGuardByte = 0xA5;

struct Block {
    unsigned char* raw;   // what malloc returned
    std::size_t bytes;    // payload size
    bool scratch;         // from mxMalloc (else an array's data)
};

// Array data and mxMalloc memory share the blocks map, told apart by Block::scratch, while arrays
// holds the headers. A real array therefore accounts for one block and a complex one for two.
struct Ledger {
    std::map<unsigned char*, Block> blocks;  // by payload address
    std::set<mxArray*> arrays;
    std::size_t badReleases = 0;
};

// A function-local static is built on first use, so the ledger is ready whichever library entry
// point runs first.
Ledger& ledger()
{
    static Ledger instance;
    return instance;
}

[[noreturn]] void outOfMemory(std::size_t bytes)
{
    MexCheckError error;
    std::snprintf(error.identifier, sizeof error.identifier, "MATLAB:nomem");
    std::snprintf(error.message, sizeof error.message, "Out of memory: %llu bytes requested.",
                  static_cast<unsigned long long>(bytes));
    throw error;
}

// A payload aligned to 16 bytes but never to 32: C allocators promise no
// more, so a module that assumes wider alignment of a host buffer faults here.
unsigned char* allocate(std::size_t bytes, bool scratch, bool zero)
{
    // The payload starts at most 64 + 63 + 16 = 143 bytes after raw and the rear guard needs 64
    // more, 207 in total, which the 256 bytes of slack cover. The check below keeps bytes + slack
    // from wrapping to a small request.
    const std::size_t slack = 2 * kGuardBytes + 128;
    if (bytes > SIZE_MAX - slack) {
        outOfMemory(bytes);
    }
    unsigned char* raw = static_cast<unsigned char*>(std::malloc(bytes + slack));
    if (raw == nullptr) {
        outOfMemory(bytes);
    }
    // Leaves room for the front guard, rounds up to a multiple of 64, then adds 16. If raw is
    // 0x1010, at is 0x1050, aligned is 0x1080 and the payload is 0x1090, with its front guard
    // starting at 0x1050.
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(raw) + kGuardBytes;
    const std::uintptr_t aligned = (at + 63u) & ~static_cast<std::uintptr_t>(63u);
    unsigned char* payload = reinterpret_cast<unsigned char*>(aligned + 16u);
    std::memset(payload - kGuardBytes, kGuardByte, kGuardBytes);
    std::memset(payload + bytes, kGuardByte, kGuardBytes);
    if (zero) {
        std::memset(payload, 0, bytes);
    } else {
        std::memset(payload, 0xCD, bytes);  // never read before written
    }
    ledger().blocks[payload] = Block{raw, bytes, scratch};
    return payload;
}

// Looks the address up before touching the memory, so an unknown or already released pointer is
// counted rather than freed. A mismatch of kind counts too: mxFree on an array's data finds the
// block but leaves it alive.
bool release(void* payload, bool scratch)
{
    auto& blocks = ledger().blocks;
    const auto found = blocks.find(static_cast<unsigned char*>(payload));
    if (found == blocks.end() || found->second.scratch != scratch) {
        ++ledger().badReleases;
        return false;
    }
    std::free(found->second.raw);
    blocks.erase(found);
    return true;
}

bool guardIntact(const unsigned char* payload, const Block& block)
{
    for (std::size_t i = 0; i < kGuardBytes; ++i) {
        if (payload[i - kGuardBytes] != kGuardByte || payload[block.bytes + i] != kGuardByte) {
            return false;
        }
    }
    return true;
}

void destroy(mxArray* pm)
{
    if (pm->pr != nullptr) {
        release(pm->pr, false);
    }
    if (pm->pi != nullptr) {
        release(pm->pi, false);
    }
    delete pm;
}

std::size_t elementsOf(const std::vector<mwSize>& dims)
{
    std::size_t count = 1;
    for (mwSize d : dims) {
        // Dividing first finds the overflow before the multiplication can wrap, and keeps count *
        // sizeof(double) within size_t for the callers. A zero dimension skips the division and
        // makes the count 0.
        if (d != 0 && count > SIZE_MAX / sizeof(double) / d) {
            outOfMemory(SIZE_MAX);
        }
        count *= d;
    }
    return count;
}

mxArray* createDouble(std::vector<mwSize> dims, bool complex)
{
    // {3, 3, 1} becomes {3, 3}, while {1, 3, 4} keeps its three dimensions because the trimming
    // works from the end. It stops at two, the minimum that an array here holds.
    while (dims.size() > 2 && dims.back() == 1) {
        dims.pop_back();
    }
    const std::size_t bytes = elementsOf(dims) * sizeof(double);
    mxArray* pm = new mxArray{dims, mxDOUBLE_CLASS, complex, false, nullptr, nullptr};
    pm->pr = reinterpret_cast<double*>(allocate(bytes, false, true));
    if (complex) {
        pm->pi = reinterpret_cast<double*>(allocate(bytes, false, true));
    }
    ledger().arrays.insert(pm);
    return pm;
}

}  // namespace

MAPMEX_CHECK_EXTERN_C mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity ComplexFlag)
{
    return createDouble({m, n}, ComplexFlag == mxCOMPLEX);
}

MAPMEX_CHECK_EXTERN_C mxArray* mapmexStubCreateDoubleArray(std::size_t ndim, const std::size_t* dims)
{
    std::vector<mwSize> all(dims, dims + ndim);
    while (all.size() < 2) {
        all.push_back(1);
    }
    return createDouble(all, false);
}

MAPMEX_CHECK_EXTERN_C mxArray* mxDuplicateArray(const mxArray* in)
{
    mxArray* copy = createDouble(in->dims, in->complex);
    // createDouble makes a full double array, so class and sparsity are carried over afterwards.
    // The buffers are sized and copied as doubles whatever the class says.
    copy->classId = in->classId;
    copy->sparse = in->sparse;
    const std::size_t bytes = elementsOf(in->dims) * sizeof(double);
    std::memcpy(copy->pr, in->pr, bytes);
    if (in->complex) {
        std::memcpy(copy->pi, in->pi, bytes);
    }
    return copy;
}

MAPMEX_CHECK_EXTERN_C void mxDestroyArray(mxArray* pm)
{
    if (pm == nullptr) {
        return;
    }
    // Erasing from the ledger comes first: an unknown or already destroyed pointer is compared as
    // a key and counted, but not dereferenced.
    if (ledger().arrays.erase(pm) == 0) {
        ++ledger().badReleases;
        return;
    }
    destroy(pm);
}

MAPMEX_CHECK_EXTERN_C mxDouble* mxGetPr(const mxArray* pm)
{
    return pm == nullptr ? nullptr : pm->pr;
}

MAPMEX_CHECK_EXTERN_C size_t mxGetM(const mxArray* pm)
{
    return pm->dims[0];
}

MAPMEX_CHECK_EXTERN_C size_t mxGetN(const mxArray* pm)
{
    // Dimensions {3, 4, 2} give 8 columns, so rows times columns is still the element count for an
    // array with pages.
    std::size_t columns = 1;
    for (std::size_t d = 1; d < pm->dims.size(); ++d) {
        columns *= pm->dims[d];
    }
    return columns;
}

MAPMEX_CHECK_EXTERN_C size_t mxGetNumberOfElements(const mxArray* pm)
{
    return pm->dims[0] * mxGetN(pm);
}

MAPMEX_CHECK_EXTERN_C mwSize mxGetNumberOfDimensions(const mxArray* pm)
{
    return pm->dims.size();
}

MAPMEX_CHECK_EXTERN_C const mwSize* mxGetDimensions(const mxArray* pm)
{
    return pm->dims.data();
}

MAPMEX_CHECK_EXTERN_C bool mxIsDouble(const mxArray* pm)
{
    return pm->classId == mxDOUBLE_CLASS;
}

MAPMEX_CHECK_EXTERN_C bool mxIsComplex(const mxArray* pm)
{
    return pm->complex;
}

MAPMEX_CHECK_EXTERN_C bool mxIsSparse(const mxArray* pm)
{
    return pm->sparse;
}

MAPMEX_CHECK_EXTERN_C const char* mxGetClassName(const mxArray* pm)
{
    switch (pm->classId) {
    case mxCELL_CLASS: return "cell";
    case mxSTRUCT_CLASS: return "struct";
    case mxLOGICAL_CLASS: return "logical";
    case mxCHAR_CLASS: return "char";
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxINT8_CLASS: return "int8";
    case mxUINT8_CLASS: return "uint8";
    case mxINT16_CLASS: return "int16";
    case mxUINT16_CLASS: return "uint16";
    case mxINT32_CLASS: return "int32";
    case mxUINT32_CLASS: return "uint32";
    case mxINT64_CLASS: return "int64";
    case mxUINT64_CLASS: return "uint64";
    case mxFUNCTION_CLASS: return "function_handle";
    default: return "unknown";
    }
}

MAPMEX_CHECK_EXTERN_C void* mxMalloc(mwSize n)
{
    return allocate(n, true, false);
}

MAPMEX_CHECK_EXTERN_C void mxFree(void* ptr)
{
    if (ptr != nullptr) {
        release(ptr, true);
    }
}

MAPMEX_CHECK_EXTERN_C std::size_t mapmexStubLiveArrays(void)
{
    return ledger().arrays.size();
}

MAPMEX_CHECK_EXTERN_C std::size_t mapmexStubLiveBlocks(void)
{
    std::size_t count = 0;
    for (const auto& entry : ledger().blocks) {
        // Array data lives in the same map, so entries that are not scratch add 0; otherwise a
        // live array would look like an unfreed mxMalloc block.
        count += entry.second.scratch ? 1u : 0u;
    }
    return count;
}

MAPMEX_CHECK_EXTERN_C std::size_t mapmexStubBadReleases(void)
{
    return ledger().badReleases;
}

MAPMEX_CHECK_EXTERN_C bool mapmexStubGuardsIntact(void)
{
    // Covers live blocks only, because release drops the entry and frees its guards, so a host has
    // to ask before the memory is given back.
    for (const auto& entry : ledger().blocks) {
        if (!guardIntact(entry.first, entry.second)) {
            return false;
        }
    }
    return true;
}

MAPMEX_CHECK_EXTERN_C void mapmexStubReleaseAll(void)
{
    Ledger& all = ledger();
    // destroy hands the data blocks back through release, which removes them from the block map,
    // so the loop below finds just the mxMalloc blocks. The array set is left alone until clear,
    // which keeps this iteration valid. badReleases keeps its count.
    for (mxArray* pm : all.arrays) {
        destroy(pm);
    }
    all.arrays.clear();
    for (const auto& entry : all.blocks) {
        std::free(entry.second.raw);
    }
    all.blocks.clear();
}
