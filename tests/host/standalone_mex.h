// The standalone host: the project's own implementation of the array
// operations that mapmex gateways use, so that modules run in tests,
// benchmarks and fuzzers with no MATLAB or Octave present.
//
// Arrays carry their dimensions (two or more, trailing singletons beyond the
// second dropped, as MATLAB and Octave keep them), class, complexity and
// sparsity; mxGetN is the product of every dimension after the first. Every
// data buffer and scratch block sits between guard zones that can be checked
// after a call. mxMalloc/mxFree keep a ledger. mexErrMsgIdAndTxt records the
// identifier and message and unwinds to standaloneCall. Sizes are multiplied
// in 64 bits, so a 32-bit build counts as a 64-bit one does; an element count
// that no size_t holds reads as SIZE_MAX, which every gateway refuses.
#ifndef MAPMEX_STANDALONE_MEX_H
#define MAPMEX_STANDALONE_MEX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef std::size_t mwSize;
typedef std::ptrdiff_t mwSignedIndex;

enum mxClassID {
    mxUNKNOWN_CLASS = 0,
    mxCELL_CLASS,
    mxSTRUCT_CLASS,
    mxLOGICAL_CLASS,
    mxCHAR_CLASS,
    mxVOID_CLASS,
    mxDOUBLE_CLASS,
    mxSINGLE_CLASS,
    mxINT8_CLASS,
    mxUINT8_CLASS,
    mxINT16_CLASS,
    mxUINT16_CLASS,
    mxINT32_CLASS,
    mxUINT32_CLASS,
    mxINT64_CLASS,
    mxUINT64_CLASS,
    mxFUNCTION_CLASS
};

enum mxComplexity { mxREAL = 0, mxCOMPLEX = 1 };

struct mxArray;

// The entry point every module defines.
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// The operations a gateway may use.
double* mxGetPr(const mxArray* array);
std::size_t mxGetM(const mxArray* array);
std::size_t mxGetN(const mxArray* array);
std::size_t mxGetNumberOfElements(const mxArray* array);
mwSize mxGetNumberOfDimensions(const mxArray* array);
const mwSize* mxGetDimensions(const mxArray* array);
bool mxIsDouble(const mxArray* array);
bool mxIsComplex(const mxArray* array);
bool mxIsSparse(const mxArray* array);
const char* mxGetClassName(const mxArray* array);
mxArray* mxCreateDoubleMatrix_700(int32_t rows, int32_t cols, mxComplexity complexity);
// A new array of the same dimensions, class and data, owning its data.
mxArray* mxDuplicateArray(const mxArray* array);
void* mxMalloc(std::size_t bytes);
void mxFree(void* block);
[[noreturn]] void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...);
// Records the identifier and message (see standaloneWarnings) and returns.
void mexWarnMsgIdAndTxt(const char* identifier, const char* format, ...);

// ---- For tests, benchmarks and fuzzers -------------------------------------

// A new zero-filled array. Sparse arrays hold `storedElements` values (their
// nzmax); other arrays hold rows*cols. `backed = false` makes an array that
// claims its size but holds no data, for refusals of sizes too large to
// allocate: any read of it is caught by the guard zones and the sanitizers.
mxArray* standaloneCreateArray(std::size_t rows, std::size_t cols, mxClassID classId,
                               mxComplexity complexity = mxREAL, bool sparse = false,
                               std::size_t storedElements = 0, bool backed = true);
mxArray* standaloneCreateDouble(std::size_t rows, std::size_t cols, const std::vector<double>& values = {});
// A real double array of any number of dimensions, zero-filled or holding
// `values`; unbacked as above when `backed` is false.
mxArray* standaloneCreateDoubleDims(const std::vector<std::size_t>& dims, const std::vector<double>& values = {},
                                    bool backed = true);
// A real double array whose data is that of `base` from element `offset` on,
// as an interpreter's slice or reshape shares its source's data. It does not
// own the data: destroying it leaves `base` alone, and `base` must outlive it.
// The view must lie inside `base`.
mxArray* standaloneCreateView(const mxArray* base, std::size_t offset, const std::vector<std::size_t>& dims);
void mxDestroyArray(mxArray* array);

// Bytes of data the array holds (0 for unbacked arrays; a view's bytes for a view).
std::size_t standaloneDataBytes(const mxArray* array);

struct LedgerEntry {
    bool isFree;          // false: mxMalloc, true: mxFree
    const void* block;
    std::size_t bytes;    // the size asked of mxMalloc (for a free, that block's size)
};

// Every mxMalloc and mxFree since the last reset, in order.
const std::vector<LedgerEntry>& standaloneLedger();
void standaloneResetLedger();
std::size_t standaloneLiveBlocks();
std::size_t standaloneLiveArrays();

// True when the guard zones of every live array and scratch block are intact.
bool standaloneGuardsIntact();

// The identifier of the error a host raises when an allocation fails; the
// standalone host raises it for any request over 1 GiB.
static constexpr char kHostOutOfMemory[] = "standalone:outOfMemory";

struct HostWarning {
    std::string identifier;
    std::string message;
};

// Every warning raised since the last clear, in order.
const std::vector<HostWarning>& standaloneWarnings();
void standaloneClearWarnings();

typedef void (*Gateway)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

struct GatewayResult {
    bool refused = false;
    std::string identifier;            // set when refused
    std::string message;
    std::vector<mxArray*> outputs;     // one per slot handed to the gateway; nullptr where unset
    std::size_t arraysLeftOnRefusal = 0;  // arrays created before the refusal
    std::size_t blocksLeft = 0;           // scratch blocks the call did not free (the host frees
                                          // them after a refusal, as a real host does)
    bool slotOverrun = false;          // the gateway wrote past the slots it was given
    bool guardsIntact = true;          // no write outside any buffer
    std::vector<HostWarning> warnings;  // raised during the call, in order
};

// Calls the gateway as a host would: max(nlhs, 1) output slots, the inputs in
// order. Outputs belong to the caller (see standaloneFreeOutputs).
GatewayResult standaloneCall(Gateway gateway, int nlhs, const std::vector<const mxArray*>& inputs);
void standaloneFreeOutputs(GatewayResult& result);

#endif
