// libFuzzer harness for one gateway, built once per module with
//   MAPMEX_FUZZ_FUNCTION  the function's name, as in its identifiers
//   MAPMEX_FUZZ_IN_PLACE  the position (from 0) of the input it changes in
//                         place when called as a statement, or -1
// Every call must either be refused with a mapmex:<function>:<reason>
// identifier, before anything exists and with every input unchanged, or give
// its result; never write outside a buffer, leave a scratch block, or store
// past the output slots. An in-place function asked for an output returns a
// new array and changes no input; as a statement it creates nothing and may
// change only the data of its in-place input (and so of any input viewing
// that data). Sanitizer reports end the run on their own.
#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

const char kFunction[] = MAPMEX_FUZZ_FUNCTION;
constexpr int kInPlaceInput = MAPMEX_FUZZ_IN_PLACE;

[[noreturn]] void fail(const char* what, const std::string& detail = std::string())
{
    std::fprintf(stderr, "%s: %s %s\n", kFunction, what, detail.c_str());
    std::abort();
}

std::vector<unsigned char> snapshot(const mxArray* array)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(mxGetPr(array));
    return std::vector<unsigned char>(data, data + standaloneDataBytes(array));
}

// True when the two arrays' data share a byte.
bool shareData(const mxArray* a, const mxArray* b)
{
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(mxGetPr(a));
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(mxGetPr(b));
    const std::size_t na = standaloneDataBytes(a);
    const std::size_t nb = standaloneDataBytes(b);
    return na != 0 && nb != 0 && pa < pb + nb && pb < pa + na;
}

bool knownReason(const std::string& identifier)
{
    static const std::set<std::string> reasons = {
        "notEnoughInputs", "notRealDouble", "emptyParameter", "badSize",       "tooLarge",
        "tooFewElements",  "outOfRange",    "mapExceedsSlot", "outputNotSupported",
        "notMatrix",       "sharedData"};
    const std::string prefix = std::string("mapmex:") + kFunction + ":";
    return identifier.compare(0, prefix.size(), prefix) == 0 && reasons.count(identifier.substr(prefix.size())) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzzinput::Reader in{data, size};
    const int nlhs = in.byte() % 5;
    const int nrhs = in.byte() % 6;
    std::vector<mxArray*> inputs;
    std::vector<std::vector<unsigned char>> before;
    for (int i = 0; i < nrhs; ++i) {
        inputs.push_back(fuzzinput::readArray(in, inputs.empty() ? nullptr : inputs.back()));
    }
    for (const mxArray* array : inputs) {
        before.push_back(snapshot(array));
    }
    const std::size_t arraysBefore = standaloneLiveArrays();

    GatewayResult result =
        standaloneCall(mexFunction, nlhs, std::vector<const mxArray*>(inputs.begin(), inputs.end()));

    if (!result.guardsIntact) {
        fail("wrote outside a buffer");
    }
    if (result.slotOverrun) {
        fail("stored past the output slots");
    }
    const bool hostOutOfMemory = result.refused && result.identifier == kHostOutOfMemory;
    if (result.blocksLeft != 0 && !hostOutOfMemory) {
        fail("left scratch blocks unfreed");
    }
    if (hostOutOfMemory) {
        // A result too large for the host: its error, not the gateway's.
    } else if (result.refused) {
        if (!knownReason(result.identifier)) {
            fail("refused with an unexpected identifier", result.identifier);
        }
        if (result.arraysLeftOnRefusal != 0) {
            fail("refused after creating arrays", result.identifier);
        }
        if (result.message.empty() || result.message.find('\n') != std::string::npos) {
            fail("refused without a one-line message", result.identifier);
        }
    } else if ((kInPlaceInput < 0 || nlhs >= 1) && result.outputs[0] == nullptr) {
        fail("returned without its first output");
    } else if (kInPlaceInput >= 0 && nlhs == 0 && result.outputs[0] != nullptr) {
        fail("an in-place function called as a statement created an output");
    }
    const bool inPlace = !result.refused && kInPlaceInput >= 0 && nlhs == 0 && kInPlaceInput < nrhs;
    for (int i = 0; i < nrhs; ++i) {
        const bool mayChange = inPlace && (i == kInPlaceInput || shareData(inputs[i], inputs[kInPlaceInput]));
        if (!mayChange && snapshot(inputs[i]) != before[i]) {
            fail("changed an input", "input " + std::to_string(i + 1) + (result.refused ? " on refusal" : ""));
        }
    }
    standaloneFreeOutputs(result);
    if (standaloneLiveArrays() != arraysBefore) {
        fail("left arrays behind");
    }
    for (mxArray* array : inputs) {
        mxDestroyArray(array);
    }
    if (standaloneLiveBlocks() != 0) {
        fail("scratch blocks outlived the call");
    }
    return 0;
}
