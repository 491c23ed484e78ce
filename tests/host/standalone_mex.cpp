// The standalone host. Not a module: it is test infrastructure, and keeps the
// process-wide records (live arrays, live blocks, the ledger) that a host has.
#include "standalone_mex.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

// Under AddressSanitizer the guard zones are also poisoned, so that a read
// into them is caught as well as a write.
#if defined(__SANITIZE_ADDRESS__)
#define MAPMEX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. The query sits in
// an #if of its own because a preprocessor without __has_feature could not parse it, even behind a
// defined() test on the same line.
#define MAPMEX_ASAN 1
#endif
#endif
#if defined(MAPMEX_ASAN)
#include <sanitizer/asan_interface.h>
#define POISON_GUARDS(buffer) setGuardPoison(buffer, true)
#define UNPOISON_GUARDS(buffer) setGuardPoison(buffer, false)
#else
// The argument is dropped unevaluated, and setGuardPoison does not exist in this build; ((void)0)
// keeps each use a valid statement.
#define POISON_GUARDS(buffer) ((void)0)
#define UNPOISON_GUARDS(buffer) ((void)0)
#endif

// Defined here alone, so other sources hold a pointer and go through the mx functions. newArray
// derives rows, cols and elements from dims once, and nothing recomputes them, so dims must not
// change afterwards. A 2x3x2 array has rows 2, cols 6 and elements 12.
struct mxArray {
    std::vector<std::size_t> dims;  // two or more, no trailing singletons past the second
    std::size_t rows;               // dims[0]
    std::size_t cols;               // the product of the others, saturated at SIZE_MAX
    std::size_t elements;           // rows * cols, saturated at SIZE_MAX
    mxClassID classId;
    bool complex;
    bool sparse;
    bool ownsData;                  // false for a view of another array's data
    std::size_t elementBytes;
    // Need not equal elements * elementBytes: it is 0 for an unbacked array and covers just the
    // stored elements of a sparse one.
    std::size_t dataBytes;  // real part; the imaginary part, if any, has as many
    unsigned char* real;    // nullptr when unbacked or empty
    unsigned char* imag;
};

namespace {

// Must stay a multiple of 16, or the payload loses the alignment that malloc gives the base.
constexpr std::size_t kGuardBytes = 64;
// Larger requests fail the way a host's do when memory runs out: with an
// error that unwinds the call (see kHostOutOfMemory).
constexpr std::size_t kLargestAllocation = std::size_t(1) << 30;
// Differs from the zero fill of the payload, so zeros written past an end show up.
constexpr unsigned char kGuardByte = 0xA5;

struct GuardedBuffer {
    unsigned char* base;  // the allocation: guard, payload, guard
    std::size_t bytes;    // payload bytes
};

// Thrown by mexErrMsgIdAndTxt and caught by standaloneCall, the way a host
// unwinds from an error back to the interpreter.
struct Refusal {
    std::string identifier;
    std::string message;
};

// Keyed by payload address, the pointer that callers hold and give back. Array data and mxMalloc
// blocks are both in here. Like the records below, it is a function-local static, built on first
// use, so it is ready even for a caller that runs during static initialization.
std::map<const void*, GuardedBuffer>& liveBuffers()
{
    static std::map<const void*, GuardedBuffer> buffers;
    return buffers;
}

// Holds views as well as arrays that own their data; mxDestroyArray accepts nothing that is not in
// here.
std::set<mxArray*>& liveArrays()
{
    static std::set<mxArray*> arrays;
    return arrays;
}

// The mxMalloc blocks with their sizes. They are also in liveBuffers, whereas array data is only
// there, which lets mxFree reject a pointer to array data.
std::map<const void*, std::size_t>& liveBlocks()
{
    static std::map<const void*, std::size_t> blocks;
    return blocks;
}

// Allocations and frees of mxMalloc blocks in the order they happen; creating or destroying arrays
// adds nothing.
std::vector<LedgerEntry>& ledger()
{
    static std::vector<LedgerEntry> entries;
    return entries;
}

// Aborts instead of throwing a Refusal, so that wrong use of the host cannot pass for a gateway's
// refusal.
[[noreturn]] void misuse(const char* what)
{
    std::fprintf(stderr, "standalone host: %s\n", what);
    std::abort();
}

#if defined(MAPMEX_ASAN)
void setGuardPoison(const GuardedBuffer& buffer, bool poisoned)
{
    unsigned char* front = buffer.base;
    unsigned char* back = buffer.base + kGuardBytes + buffer.bytes;
    if (poisoned) {
        ASAN_POISON_MEMORY_REGION(front, kGuardBytes);
        ASAN_POISON_MEMORY_REGION(back, kGuardBytes);
    } else {
        ASAN_UNPOISON_MEMORY_REGION(front, kGuardBytes);
        ASAN_UNPOISON_MEMORY_REGION(back, kGuardBytes);
    }
}
#endif

// Can be noreturn because mexErrMsgIdAndTxt leaves by an exception.
[[noreturn]] void outOfMemory(std::size_t bytes)
{
    mexErrMsgIdAndTxt(kHostOutOfMemory, "out of memory: %zu bytes were asked for", bytes);
}

// A zero-filled payload between two guard zones; the payload is 16-byte aligned.
unsigned char* allocateGuarded(std::size_t bytes)
{
    // Comes first, which also keeps the sum passed to malloc from wrapping for a huge request.
    if (bytes > kLargestAllocation) {
        outOfMemory(bytes);
    }
    unsigned char* base = static_cast<unsigned char*>(std::malloc(bytes + 2 * kGuardBytes));
    if (base == nullptr) {
        // A real shortage on the machine running the tests, unlike the simulated limit above, so
        // it ends the process.
        misuse("out of memory");
    }
    std::memset(base, kGuardByte, kGuardBytes);
    std::memset(base + kGuardBytes, 0, bytes);
    std::memset(base + kGuardBytes + bytes, kGuardByte, kGuardBytes);
    unsigned char* payload = base + kGuardBytes;
    const GuardedBuffer buffer{base, bytes};
    liveBuffers()[payload] = buffer;
    // Poisoning has to follow the fills above, which write into both zones.
    POISON_GUARDS(buffer);
    return payload;
}

// Reading a poisoned zone would itself be reported, so the poison is lifted for the comparison and
// put back after it. The loop does not return early on a mismatch, so the zones are poisoned again
// whatever the result.
bool guardIntact(const GuardedBuffer& buffer)
{
    UNPOISON_GUARDS(buffer);
    bool intact = true;
    for (std::size_t i = 0; i < kGuardBytes; ++i) {
        if (buffer.base[i] != kGuardByte || buffer.base[kGuardBytes + buffer.bytes + i] != kGuardByte) {
            intact = false;
        }
    }
    POISON_GUARDS(buffer);
    return intact;
}

// Accepts null, which is what the imaginary part of a real array is. The record supplies the
// address to free, since the payload starts 64 bytes into the allocation. A second release of the
// same payload finds no record and aborts.
void releaseGuarded(unsigned char* payload)
{
    if (payload == nullptr) {
        return;
    }
    auto found = liveBuffers().find(payload);
    if (found == liveBuffers().end()) {
        misuse("release of a buffer the host did not hand out");
    }
    UNPOISON_GUARDS(found->second);
    std::free(found->second.base);
    // Erased last, because found refers to the entry until then.
    liveBuffers().erase(found);
}

// Characters take 2 bytes, as in MATLAB, and cells and structs one pointer per element. The
// default of 1 serves int8, uint8 and logical.
std::size_t elementBytesOf(mxClassID classId)
{
    switch (classId) {
    case mxDOUBLE_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS:
        return 8;
    case mxSINGLE_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS:
        return 4;
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
    case mxCHAR_CLASS:
        return 2;
    case mxCELL_CLASS:
    case mxSTRUCT_CLASS:
        return sizeof(void*);
    default:
        return 1;
    }
}

// Products of sizes in 64 bits, saturated at SIZE_MAX: a count past what a
// size_t holds can only be refused, and must not wrap into a small one.
std::size_t saturatedProduct(std::size_t a, std::size_t b)
{
    const uint64_t wide = static_cast<uint64_t>(a);
    // Dividing first avoids forming a product that wraps; a != 0 protects the division. For a =
    // 2^33 and b = 2^32, UINT64_MAX / a is 2^31 - 1, which is less than b, so the result
    // saturates.
    if (a != 0 && static_cast<uint64_t>(b) > UINT64_MAX / wide) {
        return SIZE_MAX;
    }
    const uint64_t product = wide * static_cast<uint64_t>(b);
    // Matters where size_t has 32 bits: 65536 * 65536 = 4294967296 fits the 64-bit product but not
    // the return type.
    return product > static_cast<uint64_t>(SIZE_MAX) ? SIZE_MAX : static_cast<std::size_t>(product);
}

// The shape as MATLAB and Octave keep it: at least two dimensions, trailing
// singletons past the second dropped.
std::vector<std::size_t> normalDims(std::vector<std::size_t> dims)
{
    while (dims.size() < 2) {
        // An empty list becomes 0x1, and a single dimension of 5 becomes 5x1.
        dims.push_back(dims.empty() ? 0 : 1);
    }
    // {2, 3, 1, 1} becomes {2, 3}, while {2, 1, 3} keeps its inner 1.
    while (dims.size() > 2 && dims.back() == 1) {
        dims.pop_back();
    }
    return dims;
}

// Makes the header alone: the array has no data and is not yet in liveArrays. The caller sets the
// data fields and registers it.
mxArray* newArray(const std::vector<std::size_t>& dims, mxClassID classId, mxComplexity complexity, bool sparse)
{
    mxArray* array = new mxArray();
    array->dims = normalDims(dims);
    array->rows = array->dims[0];
    array->cols = 1;
    for (std::size_t d = 1; d < array->dims.size(); ++d) {
        // A zero dimension still gives 0 after an earlier product has saturated, because SIZE_MAX
        // times 0 is 0.
        array->cols = saturatedProduct(array->cols, array->dims[d]);
    }
    array->elements = saturatedProduct(array->rows, array->cols);
    array->classId = classId;
    array->complex = complexity == mxCOMPLEX;
    array->sparse = sparse;
    array->ownsData = true;
    array->elementBytes = elementBytesOf(classId);
    array->dataBytes = 0;
    array->real = nullptr;
    array->imag = nullptr;
    return array;
}

// The byte count comes from the stored elements for a sparse array, from the whole shape for a
// full one, and is 0 for an unbacked one, which keeps its claimed shape all the same.
mxArray* createArray(const std::vector<std::size_t>& dims, mxClassID classId, mxComplexity complexity, bool sparse,
                     std::size_t storedElements, bool backed)
{
    const std::vector<std::size_t> shape = normalDims(dims);
    std::size_t elements = 1;
    for (std::size_t d : shape) {
        elements = saturatedProduct(elements, d);
    }
    const std::size_t bytesNeeded =
        backed ? saturatedProduct(sparse ? storedElements : elements, elementBytesOf(classId)) : 0;
    if (bytesNeeded > kLargestAllocation) {
        outOfMemory(bytesNeeded);  // before anything is allocated, so nothing leaks
    }
    mxArray* array = newArray(shape, classId, complexity, sparse);
    array->dataBytes = bytesNeeded;
    // Zero bytes still give a non-null payload between two guards, so a store through an empty or
    // unbacked array's pointer is noticed.
    array->real = allocateGuarded(array->dataBytes);
    array->imag = array->complex ? allocateGuarded(array->dataBytes) : nullptr;
    liveArrays().insert(array);
    return array;
}

}  // namespace

mxArray* standaloneCreateArray(std::size_t rows, std::size_t cols, mxClassID classId, mxComplexity complexity,
                               bool sparse, std::size_t storedElements, bool backed)
{
    return createArray({rows, cols}, classId, complexity, sparse, storedElements, backed);
}

mxArray* standaloneCreateDouble(std::size_t rows, std::size_t cols, const std::vector<double>& values)
{
    return standaloneCreateDoubleDims({rows, cols}, values);
}

mxArray* standaloneCreateDoubleDims(const std::vector<std::size_t>& dims, const std::vector<double>& values,
                                    bool backed)
{
    mxArray* array = createArray(dims, mxDOUBLE_CLASS, mxREAL, false, 0, backed);
    // Without values the array keeps its zero fill, whatever its size.
    if (!values.empty()) {
        if (!backed || values.size() != array->elements) {
            mxDestroyArray(array);
            misuse("standaloneCreateDouble: values do not match the size");
        }
        std::memcpy(array->real, values.data(), values.size() * sizeof(double));
    }
    return array;
}

// The view shares its base's memory and guard zones, so the base has to outlive it.
mxArray* standaloneCreateView(const mxArray* base, std::size_t offset, const std::vector<std::size_t>& dims)
{
    if (base->classId != mxDOUBLE_CLASS || base->complex || base->sparse || base->real == nullptr) {
        misuse("standaloneCreateView: the base must be a backed real full double array");
    }
    mxArray* array = newArray(dims, mxDOUBLE_CLASS, mxREAL, false);
    // Counts stored doubles, not claimed ones: an unbacked base has 0 and admits just an empty
    // view at offset 0.
    const std::size_t baseElements = base->dataBytes / sizeof(double);
    // Testing the offset first keeps the subtraction from wrapping: with 4 elements and offset 5,
    // 4 - 5 would be a huge size_t.
    if (offset > baseElements || array->elements > baseElements - offset) {
        // A plain delete is enough, since the array is not registered yet and owns no data.
        delete array;
        misuse("standaloneCreateView: the view does not lie inside its base");
    }
    array->ownsData = false;
    array->dataBytes = array->elements * sizeof(double);
    array->real = base->real + offset * sizeof(double);
    liveArrays().insert(array);
    return array;
}

mxArray* mxDuplicateArray(const mxArray* array)
{
    if (array == nullptr) {
        return nullptr;
    }
    // An unbacked array's copy is backed and zero-filled, as big as it claims.
    const std::size_t stored = array->dataBytes / array->elementBytes;
    // The stored count matters for a sparse array; a full one is sized by its dims. The copy owns
    // its data even when the original is a view, and a claimed size above the limit ends in the
    // out-of-memory error.
    mxArray* copy = createArray(array->dims, array->classId, array->complex ? mxCOMPLEX : mxREAL, array->sparse,
                                stored, true);
    if (array->dataBytes > 0) {
        std::memcpy(copy->real, array->real, array->dataBytes);
        if (array->complex) {
            std::memcpy(copy->imag, array->imag, array->dataBytes);
        }
    }
    return copy;
}

void mxDestroyArray(mxArray* array)
{
    if (array == nullptr) {
        return;
    }
    // Only the pointer's value is compared, so a second destroy is caught without reading the
    // freed header.
    if (liveArrays().erase(array) == 0) {
        misuse("mxDestroyArray of an array the host did not create");
    }
    // A view's pointer lies in its base's payload. Releasing it would abort, or at offset 0 free
    // the data while the base still uses it.
    if (array->ownsData) {
        releaseGuarded(array->real);
        releaseGuarded(array->imag);
    }
    delete array;
}

std::size_t standaloneDataBytes(const mxArray* array)
{
    return array->dataBytes;
}

double* mxGetPr(const mxArray* array)
{
    // Like Octave's, this does not check the class: the gateway must.
    return reinterpret_cast<double*>(array->real);
}

std::size_t mxGetM(const mxArray* array)
{
    return array->rows;
}

std::size_t mxGetN(const mxArray* array)
{
    return array->cols;
}

std::size_t mxGetNumberOfElements(const mxArray* array)
{
    return array->elements;
}

mwSize mxGetNumberOfDimensions(const mxArray* array)
{
    return array->dims.size();
}

const mwSize* mxGetDimensions(const mxArray* array)
{
    // Points into the array's own vector, so it is valid until the array is destroyed.
    return array->dims.data();
}

bool mxIsDouble(const mxArray* array)
{
    return array->classId == mxDOUBLE_CLASS;
}

bool mxIsComplex(const mxArray* array)
{
    return array->complex;
}

bool mxIsSparse(const mxArray* array)
{
    return array->sparse;
}

const char* mxGetClassName(const mxArray* array)
{
    switch (array->classId) {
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

mxArray* mxCreateDoubleMatrix_700(int32_t rows, int32_t cols, mxComplexity complexity)
{
    // Has to precede the casts, which would turn -1 into SIZE_MAX.
    if (rows < 0 || cols < 0) {
        misuse("mxCreateDoubleMatrix_700 with a negative size");
    }
    return standaloneCreateArray(static_cast<std::size_t>(rows), static_cast<std::size_t>(cols), mxDOUBLE_CLASS,
                                 complexity);
}

// A request for 0 bytes still returns a non-null block that must be freed. One above the limit
// throws before anything is recorded.
void* mxMalloc(std::size_t bytes)
{
    unsigned char* block = allocateGuarded(bytes);
    liveBlocks()[block] = bytes;
    ledger().push_back(LedgerEntry{false, block, bytes});
    return block;
}

void mxFree(void* block)
{
    if (block == nullptr) {
        return;
    }
    auto found = liveBlocks().find(block);
    if (found == liveBlocks().end()) {
        misuse("mxFree of a block that mxMalloc did not hand out");
    }
    // Logged before the erase because the size is read from the entry.
    ledger().push_back(LedgerEntry{true, block, found->second});
    liveBlocks().erase(found);
    releaseGuarded(static_cast<unsigned char*>(block));
}

// Does not return to the gateway: the exception unwinds it, running its destructors, up to
// standaloneCall. Text beyond 1023 characters is cut off.
void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // Refusal holds strings of its own, as the local buffer is gone once the stack unwinds.
    throw Refusal{identifier, message};
}

static std::vector<HostWarning>& warningList()
{
    static std::vector<HostWarning> warnings;
    return warnings;
}

// Unlike the error function it returns, so the gateway carries on after a warning.
void mexWarnMsgIdAndTxt(const char* identifier, const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    warningList().push_back(HostWarning{identifier, message});
}

const std::vector<HostWarning>& standaloneWarnings()
{
    return warningList();
}

// Not to be called while a gateway runs: standaloneCall remembers the list's length and later
// reads from that position.
void standaloneClearWarnings()
{
    warningList().clear();
}

const std::vector<LedgerEntry>& standaloneLedger()
{
    return ledger();
}

// Clears the history only; blocks still allocated stay in liveBlocks.
void standaloneResetLedger()
{
    ledger().clear();
}

std::size_t standaloneLiveBlocks()
{
    return liveBlocks().size();
}

std::size_t standaloneLiveArrays()
{
    return liveArrays().size();
}

// Looks at all live buffers, inputs and results of earlier calls included, and stops at the first
// damaged one.
bool standaloneGuardsIntact()
{
    for (const auto& entry : liveBuffers()) {
        if (!guardIntact(entry.second)) {
            return false;
        }
    }
    return true;
}

// Runs a gateway and reports what changed by comparing the records before and after. On success
// the caller owns the outputs and frees them with standaloneFreeOutputs. Only a Refusal is caught;
// another exception passes through.
GatewayResult standaloneCall(Gateway gateway, int nlhs, const std::vector<const mxArray*>& inputs)
{
    // Slots past those handed over hold a marker, so a store beyond them shows.
    constexpr std::size_t kSpareSlots = 4;
    // Serves by its address alone and is not in liveArrays, so destroying it would count as
    // misuse.
    static mxArray markerArray;
    mxArray* const marker = &markerArray;
    // With nlhs 0 a gateway may still set plhs[0], as under MATLAB, so one slot is handed over.
    // For nlhs 2 there are 2 null slots followed by 4 markers.
    const std::size_t slots = nlhs > 0 ? static_cast<std::size_t>(nlhs) : 1;
    std::vector<mxArray*> plhs(slots + kSpareSlots, marker);
    for (std::size_t i = 0; i < slots; ++i) {
        plhs[i] = nullptr;
    }
    std::vector<const mxArray*> prhs(inputs);
    prhs.push_back(nullptr);  // a gateway reading one input too many meets a null

    // Copies, not references: what is live afterwards but missing here was created by the call.
    const std::set<mxArray*> arraysBefore = liveArrays();
    const std::size_t warningsBefore = warningList().size();
    const std::map<const void*, std::size_t> blocksBefore = liveBlocks();

    GatewayResult result;
    try {
        // Passes the count of inputs, which leaves out the null appended to prhs.
        gateway(nlhs, plhs.data(), static_cast<int>(inputs.size()), prhs.data());
    } catch (const Refusal& refusal) {
        result.refused = true;
        result.identifier = refusal.identifier;
        result.message = refusal.message;
    }

    for (std::size_t i = slots; i < plhs.size(); ++i) {
        if (plhs[i] != marker) {
            result.slotOverrun = true;
        }
    }
    result.warnings.assign(warningList().begin() + static_cast<std::ptrdiff_t>(warningsBefore), warningList().end());
    // Blocks and guards are examined before the cleanup below, which frees the very buffers in
    // question.
    result.blocksLeft = liveBlocks().size() - blocksBefore.size();
    result.guardsIntact = standaloneGuardsIntact();
    if (result.refused) {
        // A host frees what a failed call created; count it, since a refusal
        // is meant to come before anything exists.
        std::vector<void*> blocks;
        // Collected first and freed afterwards, because mxFree erases from the map being walked.
        // The arrays below are handled the same way.
        for (const auto& block : liveBlocks()) {
            if (blocksBefore.count(block.first) == 0) {
                blocks.push_back(const_cast<void*>(block.first));
            }
        }
        for (void* block : blocks) {
            mxFree(block);
        }
        std::vector<mxArray*> created;
        for (mxArray* array : liveArrays()) {
            if (arraysBefore.count(array) == 0) {
                created.push_back(array);
            }
        }
        result.arraysLeftOnRefusal = created.size();
        for (mxArray* array : created) {
            mxDestroyArray(array);
        }
        // Whatever the gateway had stored in its slots was destroyed just above, so those pointers
        // must not be passed on.
        result.outputs.assign(slots, nullptr);
    } else {
        result.outputs.assign(plhs.begin(), plhs.begin() + static_cast<std::ptrdiff_t>(slots));
    }
    return result;
}

void standaloneFreeOutputs(GatewayResult& result)
{
    // Null outputs, as after a refusal, are accepted. Setting the pointers to null makes a second
    // call on the same result do nothing.
    for (mxArray*& output : result.outputs) {
        mxDestroyArray(output);
        output = nullptr;
    }
}
