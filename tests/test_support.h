// Helpers shared by the C++ tests: bit-pattern comparison, the paths to run,
// building inputs for the standalone host, and reading its outputs.
#ifndef MAPMEX_TEST_SUPPORT_H
#define MAPMEX_TEST_SUPPORT_H

#include "random_values.h"
#include "simd.h"
#include "standalone_mex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

inline uint64_t bitsOf(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double doubleFromBits(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A quiet NaN with a payload, to see that copies keep every bit.
inline double nanWithPayload(uint64_t payload = 0x12345)
{
    return doubleFromBits(0x7FF8000000000000ull | payload);
}

// A number and how a message must write it: NaN of either sign or with a
// payload, Inf and -Inf as "NaN", "Inf" and "-Inf" on every platform, not the
// C library's "nan", "-nan" or "inf".
struct WrittenNumber {
    double value;
    std::string text;
};

inline std::vector<WrittenNumber> nonFiniteNumbers()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {{nan, "NaN"}, {-nan, "NaN"}, {nanWithPayload(), "NaN"}, {inf, "Inf"}, {-inf, "-Inf"}};
}

// Passes when both ranges hold the same bit patterns; names the first mismatch.
template <typename T>
::testing::AssertionResult sameBits(const T* expected, const T* actual, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (bitsOf(expected[i]) != bitsOf(actual[i])) {
            return ::testing::AssertionFailure() << "element " << i << ": expected " << expected[i] << " (0x"
                                                 << std::hex << bitsOf(expected[i]) << "), got " << std::dec
                                                 << actual[i] << " (0x" << std::hex << bitsOf(actual[i]) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// As sameBits, except that any NaN matches any NaN. A NaN made by arithmetic
// takes the sign and payload of whichever NaN operand the hardware picks, and
// compilers are free to swap the operands of an addition or multiplication,
// so only NaN-ness is defined there. Copies must still use sameBits.
template <typename T>
::testing::AssertionResult sameBitsAnyNaN(const std::vector<T>& expected, const std::vector<T>& actual)
{
    if (expected.size() != actual.size()) {
        return ::testing::AssertionFailure() << "sizes differ: expected " << expected.size() << ", got "
                                             << actual.size();
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const bool bothNaN = std::isnan(expected[i]) && std::isnan(actual[i]);
        if (!bothNaN && bitsOf(expected[i]) != bitsOf(actual[i])) {
            return ::testing::AssertionFailure() << "element " << i << ": expected " << expected[i] << " (0x"
                                                 << std::hex << bitsOf(expected[i]) << "), got " << std::dec
                                                 << actual[i] << " (0x" << std::hex << bitsOf(actual[i]) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// For doubles written as a braced list of hand-worked values.
inline ::testing::AssertionResult sameBitsAnyNaN(const std::vector<double>& expected,
                                                 const std::vector<double>& actual)
{
    return sameBitsAnyNaN<double>(expected, actual);
}

template <typename T>
::testing::AssertionResult sameBits(const std::vector<T>& expected, const std::vector<T>& actual)
{
    if (expected.size() != actual.size()) {
        return ::testing::AssertionFailure() << "sizes differ: expected " << expected.size() << ", got "
                                             << actual.size();
    }
    return sameBits(expected.data(), actual.data(), expected.size());
}

// The paths this build has code for and this CPU runs, narrowest first: the
// plain path, then the fast paths a test compares with it.
inline std::vector<mapmex::SimdPath> runnablePaths()
{
    std::vector<mapmex::SimdPath> paths;
    for (mapmex::SimdPath path : mapmex::kCompiledPaths) {
        if (mapmex::simdPathSupported(path)) {
            paths.push_back(path);
        }
    }
    return paths;
}

// The same without the plain path.
inline std::vector<mapmex::SimdPath> runnableFastPaths()
{
    std::vector<mapmex::SimdPath> paths;
    for (mapmex::SimdPath path : runnablePaths()) {
        if (path != mapmex::kPlainPath) {
            paths.push_back(path);
        }
    }
    return paths;
}

inline std::vector<double> dataOf(const mxArray* array)
{
    const double* data = mxGetPr(array);
    const std::size_t count = mxGetNumberOfElements(array);
    return count == 0 ? std::vector<double>() : std::vector<double>(data, data + count);
}

// Owns the arrays of one test and frees them at the end.
struct Arrays {
    std::vector<mxArray*> owned;
    ~Arrays()
    {
        for (mxArray* array : owned) {
            mxDestroyArray(array);
        }
    }
    const mxArray* keep(mxArray* array)
    {
        owned.push_back(array);
        return array;
    }
    const mxArray* dbl(std::size_t rows, std::size_t cols, const std::vector<double>& values = {})
    {
        return keep(standaloneCreateDouble(rows, cols, values));
    }
    const mxArray* scalar(double value) { return dbl(1, 1, {value}); }
    mxArray* mutableDbl(std::size_t rows, std::size_t cols, const std::vector<double>& values = {})
    {
        mxArray* array = standaloneCreateDouble(rows, cols, values);
        owned.push_back(array);
        return array;
    }
};

// A call that must succeed; the outputs are freed when it goes out of scope.
struct Call {
    GatewayResult result;
    Call(Gateway gateway, int nlhs, const std::vector<const mxArray*>& inputs)
        : result(standaloneCall(gateway, nlhs, inputs))
    {
    }
    ~Call() { standaloneFreeOutputs(result); }
    const mxArray* output(std::size_t slot) const { return result.outputs.at(slot); }
};

// Checks that a call is refused with the identifier, leaving nothing behind.
inline ::testing::AssertionResult refusedWith(Gateway gateway, int nlhs, const std::vector<const mxArray*>& inputs,
                                              const std::string& identifier)
{
    GatewayResult result = standaloneCall(gateway, nlhs, inputs);
    if (!result.refused) {
        standaloneFreeOutputs(result);
        return ::testing::AssertionFailure() << "the call was not refused (expected " << identifier << ")";
    }
    if (result.identifier != identifier) {
        return ::testing::AssertionFailure() << "refused with " << result.identifier << " (\"" << result.message
                                             << "\"), expected " << identifier;
    }
    if (result.arraysLeftOnRefusal != 0 || result.blocksLeft != 0 || !result.guardsIntact) {
        return ::testing::AssertionFailure() << "the refusal came after " << result.arraysLeftOnRefusal
                                             << " arrays and " << result.blocksLeft
                                             << " blocks were made, or wrote outside a buffer";
    }
    if (result.message.empty() || result.message.find('\n') != std::string::npos) {
        return ::testing::AssertionFailure() << "the message must be one line: \"" << result.message << "\"";
    }
    return ::testing::AssertionSuccess();
}

// Passes when the call went on and raised exactly one warning, with this
// identifier and a one-line message holding `text`.
inline ::testing::AssertionResult warnedOnce(const GatewayResult& result, const std::string& identifier,
                                             const std::string& text = "")
{
    if (result.refused) {
        return ::testing::AssertionFailure() << "refused with " << result.identifier << " (\"" << result.message
                                             << "\"), expected the warning " << identifier;
    }
    if (result.warnings.size() != 1) {
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << result.warnings.size() << " warnings, expected one, " << identifier << ":";
        for (const HostWarning& warning : result.warnings) {
            failure << " " << warning.identifier << " (\"" << warning.message << "\")";
        }
        return failure;
    }
    const HostWarning& warning = result.warnings[0];
    if (warning.identifier != identifier) {
        return ::testing::AssertionFailure() << "warned " << warning.identifier << " (\"" << warning.message
                                             << "\"), expected " << identifier;
    }
    if (warning.message.find(text) == std::string::npos || warning.message.find('\n') != std::string::npos) {
        return ::testing::AssertionFailure() << "the message \"" << warning.message << "\" is not one line holding \""
                                             << text << "\"";
    }
    return ::testing::AssertionSuccess();
}

// Passes when the call went on and raised no warning.
inline ::testing::AssertionResult warnedNothing(const GatewayResult& result)
{
    if (result.refused) {
        return ::testing::AssertionFailure() << "refused with " << result.identifier << " (\"" << result.message
                                             << "\")";
    }
    if (!result.warnings.empty()) {
        return ::testing::AssertionFailure() << "warned " << result.warnings[0].identifier << " (\""
                                             << result.warnings[0].message << "\")";
    }
    return ::testing::AssertionSuccess();
}

// A call outside a gateway's contract: what it is, its inputs, and the last
// part of the identifier it must be refused with.
struct Refusal {
    const char* what;
    std::vector<const mxArray*> inputs;
    const char* reason;
};

// Every call refused with "mapmex:<name>:<reason>", for each of the output
// counts asked for.
inline void expectRefused(Gateway gateway, const std::string& name, const std::vector<Refusal>& calls,
                          std::initializer_list<int> outputCounts = {1})
{
    for (const Refusal& call : calls) {
        for (int nlhs : outputCounts) {
            EXPECT_TRUE(refusedWith(gateway, nlhs, call.inputs, "mapmex:" + name + ":" + call.reason))
                << call.what << ", nlhs " << nlhs;
        }
    }
}

// Doubles that have no 32-bit count, each with the reason a size or count
// made of it is refused for: what has no count at all is a bad size, what
// truncates past 2^31 - 1 is too large.
struct ExtremeCount {
    double value;
    const char* reason;
};

inline const std::vector<ExtremeCount>& extremeCounts()
{
    static const std::vector<ExtremeCount> counts = {
        {std::numeric_limits<double>::quiet_NaN(), "badSize"}, {std::numeric_limits<double>::infinity(), "badSize"},
        {-std::numeric_limits<double>::infinity(), "badSize"}, {1e300, "tooLarge"}, {-1e300, "badSize"},
        {2147483648.0, "tooLarge"}, {-2147483649.0, "badSize"}, {-2147483648.0, "badSize"},
    };
    return counts;
}

// Sets (or with nullptr removes) an environment variable of this process,
// such as MAPMEX_SIMD, which the modules read at each call.
inline void setEnvironment(const char* name, const char* value)
{
#if defined(_WIN32)
    _putenv_s(name, value == nullptr ? "" : value);
#else
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
#endif
}

// A stop function for the ...UnlessStopped kernels and the standalone host's
// interrupt hook: it counts the questions and says "stop" from the
// stopAt-th on (never when stopAt is 0).
struct StopAnswers {
    int asked = 0;
    int stopAt = 0;
};

inline StopAnswers& stopAnswers()
{
    static StopAnswers answers;
    return answers;
}

inline void resetStopAnswers(int stopAt)
{
    stopAnswers() = StopAnswers{0, stopAt};
}

inline bool stopAnswer()
{
    StopAnswers& answers = stopAnswers();
    ++answers.asked;
    return answers.stopAt != 0 && answers.asked >= answers.stopAt;
}

// Whether the stop function has been asked as often as a call that charged
// `work` units and asks once every `every` should: work / every times,
// within `slack` either way.
inline ::testing::AssertionResult askedAbout(std::int64_t work, std::int64_t every, std::int64_t slack)
{
    const std::int64_t expected = work / every;
    const std::int64_t asked = stopAnswers().asked;
    if (asked < expected - slack || asked > expected + slack) {
        return ::testing::AssertionFailure() << "asked " << asked << " times, expected " << expected << " +- "
                                             << slack;
    }
    return ::testing::AssertionSuccess();
}

// Calls the gateway with Ctrl-C "pressed" at the stopAt-th question of the
// standalone host's interrupt hook: passes when the call is refused with the
// identifier, leaving nothing behind, after exactly stopAt questions.
inline ::testing::AssertionResult stoppedAtQuestion(Gateway gateway, int nlhs,
                                                    const std::vector<const mxArray*>& inputs,
                                                    const std::string& identifier, int stopAt)
{
    resetStopAnswers(stopAt);
    standaloneSetInterruptHook(stopAnswer);
    standaloneResetLedger();
    ::testing::AssertionResult refused = refusedWith(gateway, nlhs, inputs, identifier);
    standaloneSetInterruptHook(nullptr);
    if (!refused) {
        return refused;
    }
    if (stopAnswers().asked != stopAt) {
        return ::testing::AssertionFailure() << "asked " << stopAnswers().asked << " times, expected " << stopAt;
    }
    if (standaloneLiveBlocks() != 0) {
        return ::testing::AssertionFailure() << standaloneLiveBlocks() << " blocks left alive";
    }
    return ::testing::AssertionSuccess();
}

// Passes when the call, with Ctrl-C answered at question stopAt (the hook
// removed after it), was refused with exactly `message` and left no output.
inline ::testing::AssertionResult stoppedWithMessage(Gateway gateway, int nlhs,
                                                     const std::vector<const mxArray*>& inputs, int stopAt,
                                                     const std::string& message)
{
    resetStopAnswers(stopAt);
    standaloneSetInterruptHook(stopAnswer);
    GatewayResult result = standaloneCall(gateway, nlhs, inputs);
    standaloneSetInterruptHook(nullptr);
    bool anyOutput = false;
    for (mxArray* output : result.outputs) {
        anyOutput = anyOutput || output != nullptr;
    }
    const bool refused = result.refused;
    const std::string said = result.message;
    standaloneFreeOutputs(result);
    if (!refused) {
        return ::testing::AssertionFailure() << "the call was not refused";
    }
    if (anyOutput) {
        return ::testing::AssertionFailure() << "the stopped call left an output";
    }
    if (said != message) {
        return ::testing::AssertionFailure() << "said \"" << said << "\", expected \"" << message << "\"";
    }
    return ::testing::AssertionSuccess();
}

#endif
