// A minimal MATLAB-like host for the build check: it loads each module as
// MATLAB does (LoadLibrary / dlopen of <fn>.<mexext>, then the mexFunction
// export), runs the example of the function's help text on every vector path
// and compares every output bit with the numbers the help shows, then makes
// one refused call to see the error unwind from libmex through the module
// back to the host.
//
//   help_host <module dir> <source root> [-v] [function ...]
//
// The examples are written below as the calls they make; each entry holds
// the example's code lines exactly as the help has them, and the host checks
// them against <source root>/<fn>/<fn>.m before it runs, so the table cannot
// drift from the help. The expected numbers are read from the help's result
// lines at run time. Ends with "N passed, N failed"; exit status 1 on any
// failure.
#include "mex.h"
#include "simd.h"
#include "stub_host.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
static const char kMexExt[] = "mexw64";
#else
#include <dlfcn.h>
static const char kMexExt[] = "mexa64";
#endif

typedef void (*Gateway)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
typedef std::vector<std::vector<double>> Rows;  // a result as the help displays it

namespace {

bool verbose = false;
int passed = 0;
int failed = 0;

void report(bool ok, const std::string& what, const std::string& detail = "")
{
    if (ok) {
        ++passed;
        if (verbose) {
            std::printf("ok    %s\n", what.c_str());
        }
    } else {
        ++failed;
        std::printf("FAIL  %s%s%s\n", what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    }
}

// ---- Loading a module --------------------------------------------------------

Gateway loadGateway(const std::string& path, std::string& problem)
{
    void (*entry)(void) = nullptr;
#if defined(_WIN32)
    std::string windowsPath = path;
    for (char& c : windowsPath) {
        c = c == '/' ? '\\' : c;  // LoadLibrary wants backslashes
    }
    HMODULE module = LoadLibraryA(windowsPath.c_str());
    if (module == nullptr) {
        problem = "LoadLibrary failed, error " + std::to_string(GetLastError());
        return nullptr;
    }
    FARPROC symbol = GetProcAddress(module, "mexFunction");
    if (symbol == nullptr) {
        problem = "no mexFunction export";
        return nullptr;
    }
    entry = reinterpret_cast<void (*)(void)>(symbol);
#else
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        problem = std::string("dlopen failed: ") + dlerror();
        return nullptr;
    }
    void* symbol = dlsym(module, "mexFunction");
    if (symbol == nullptr) {
        problem = "no mexFunction symbol";
        return nullptr;
    }
    std::memcpy(&entry, &symbol, sizeof entry);
#endif
    return reinterpret_cast<Gateway>(entry);
}

void capPath(const char* path)
{
#if defined(_WIN32)
    SetEnvironmentVariableA("MAPMEX_SIMD", path);
#else
    setenv("MAPMEX_SIMD", path, 1);
#endif
}

// ---- Arrays ------------------------------------------------------------------

// An m-by-n double matrix from its elements row by row, as a MATLAB literal
// [a b c; d e f] writes them.
mxArray* literal(std::size_t m, std::size_t n, std::initializer_list<double> byRows)
{
    mxArray* array = mxCreateDoubleMatrix(m, n, mxREAL);
    double* data = mxGetPr(array);
    std::size_t i = 0;
    for (double value : byRows) {
        data[(i / n) + (i % n) * m] = value;
        ++i;
    }
    return array;
}

mxArray* filled(std::size_t m, std::size_t n, double value)
{
    mxArray* array = mxCreateDoubleMatrix(m, n, mxREAL);
    for (std::size_t i = 0; i < m * n; ++i) {
        mxGetPr(array)[i] = value;
    }
    return array;
}

// A matrix as MATLAB displays it, row by row, each element through `show`
// (the scaling some examples apply before they display).
Rows displayed(const mxArray* array, double (*show)(double) = nullptr)
{
    const std::size_t m = mxGetM(array);
    const std::size_t n = mxGetN(array);
    Rows rows(m);
    for (std::size_t r = 0; r < m; ++r) {
        for (std::size_t c = 0; c < n; ++c) {
            const double value = mxGetPr(array)[r + c * m];
            rows[r].push_back(show != nullptr ? show(value) : value);
        }
    }
    return rows;
}

// ---- Calling a gateway ------------------------------------------------------

struct CallResult {
    bool refused = false;
    std::string identifier;
    std::string message;
    mxArray* outputs[4] = {nullptr, nullptr, nullptr, nullptr};
    std::string problem;  // a host-side fault seen around the call
};

// Calls as MATLAB does: nlhs outputs asked for, at least one slot. Checks
// what the call left behind: no scratch block still held, no bad release,
// no byte written outside a buffer, outputs only in slots below max(nlhs, 1),
// and after a refusal no array or block created at all.
CallResult callGateway(Gateway gateway, int nlhs, std::initializer_list<const mxArray*> inputs)
{
    CallResult result;
    std::vector<const mxArray*> prhs(inputs);
    const std::size_t arraysBefore = mapmexStubLiveArrays();
    const std::size_t blocksBefore = mapmexStubLiveBlocks();
    const std::size_t badBefore = mapmexStubBadReleases();
    try {
        gateway(nlhs, result.outputs, static_cast<int>(prhs.size()), prhs.empty() ? nullptr : prhs.data());
    } catch (const MexCheckError& error) {
        result.refused = true;
        result.identifier = error.identifier;
        result.message = error.message;
    } catch (...) {
        result.refused = true;
        result.identifier = "(an exception other than the host's error)";
    }
    const int slots = nlhs > 1 ? nlhs : 1;
    std::size_t stored = 0;
    for (int i = 0; i < 4; ++i) {
        if (result.outputs[i] != nullptr) {
            ++stored;
            if (i >= slots) {
                result.problem += "wrote output slot " + std::to_string(i) + "; ";
            }
        }
    }
    if (mapmexStubLiveBlocks() != blocksBefore) {
        result.problem += "left " + std::to_string(mapmexStubLiveBlocks() - blocksBefore) + " mxMalloc block(s); ";
    }
    if (mapmexStubBadReleases() != badBefore) {
        result.problem += "freed a pointer that was not its to free; ";
    }
    if (!mapmexStubGuardsIntact()) {
        result.problem += "wrote outside a buffer; ";
    }
    if (result.refused && mapmexStubLiveArrays() != arraysBefore) {
        result.problem += "created an array before refusing; ";
    } else if (!result.refused && mapmexStubLiveArrays() != arraysBefore + stored) {
        result.problem += "created arrays it did not return; ";
    }
    return result;
}

// ---- The examples -------------------------------------------------------------

struct Outcome {
    Rows rows;            // what the example displays
    std::string problem;  // empty when the call went as the example says
};

double times1024(double value)
{
    return value * 1024.0;
}

double times12(double value)
{
    return value * 12.0;
}

Outcome fail(const std::string& what)
{
    return Outcome{{}, what};
}

std::string callProblem(const CallResult& call)
{
    if (call.refused) {
        return "refused: " + call.identifier + " " + call.message;
    }
    return call.problem;
}

// A = zeros(12); A(5, 5) = 1;  B = pyrHalve(A);  B(2:4, 2:4) * 1024
Outcome runPyrHalve(Gateway gateway)
{
    mxArray* a = filled(12, 12, 0.0);
    mxGetPr(a)[4 + 4 * 12] = 1.0;
    const CallResult call = callGateway(gateway, 1, {a});
    if (!callProblem(call).empty()) {
        return fail(callProblem(call));
    }
    const mxArray* b = call.outputs[0];
    if (b == nullptr || mxGetM(b) != 6 || mxGetN(b) != 6) {
        return fail("B is not 6-by-6");
    }
    Rows rows(3);
    for (std::size_t r = 1; r <= 3; ++r) {
        for (std::size_t c = 1; c <= 3; ++c) {
            rows[r - 1].push_back(times1024(mxGetPr(b)[r + c * 6]));
        }
    }
    return Outcome{rows, ""};
}

// V = windowVariance([1 2 3; 4 5 6; 7 8 9], 3);  V * 12
Outcome runWindowVariance(Gateway gateway)
{
    const CallResult call =
        callGateway(gateway, 1, {literal(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), literal(1, 1, {3})});
    if (!callProblem(call).empty()) {
        return fail(callProblem(call));
    }
    const mxArray* v = call.outputs[0];
    if (v == nullptr || mxGetM(v) != 3 || mxGetN(v) != 3) {
        return fail("V is not 3-by-3");
    }
    return Outcome{displayed(v, times12), ""};
}

// A = ones(3); A(2, 2) = 5;  [m, n, s] = peakStats(A, 2)
Outcome runPeakStats(Gateway gateway)
{
    mxArray* a = filled(3, 3, 1.0);
    mxGetPr(a)[1 + 1 * 3] = 5.0;
    const CallResult call = callGateway(gateway, 3, {a, literal(1, 1, {2})});
    if (!callProblem(call).empty()) {
        return fail(callProblem(call));
    }
    Rows rows;
    for (int i = 0; i < 3; ++i) {
        const mxArray* out = call.outputs[i];
        if (out == nullptr || mxGetM(out) != 1 || mxGetN(out) != 1) {
            return fail("output " + std::to_string(i + 1) + " is not a scalar");
        }
        rows.push_back({mxGetPr(out)[0]});
    }
    return Outcome{rows, ""};
}

// W = pairLinks([1; 3], [1 2; 3 4], [], 2)
Outcome runPairLinks(Gateway gateway)
{
    const CallResult call = callGateway(
        gateway, 1, {literal(2, 1, {1, 3}), literal(2, 2, {1, 2, 3, 4}), literal(0, 0, {}), literal(1, 1, {2})});
    if (!callProblem(call).empty()) {
        return fail(callProblem(call));
    }
    if (call.outputs[0] == nullptr) {
        return fail("no output");
    }
    return Outcome{displayed(call.outputs[0]), ""};
}

// B = sumToOne([4 3; 1 2])
Outcome runSumToOne(Gateway gateway)
{
    mxArray* a = literal(2, 2, {4, 3, 1, 2});
    const CallResult call = callGateway(gateway, 1, {a});
    if (!callProblem(call).empty()) {
        return fail(callProblem(call));
    }
    if (call.outputs[0] == nullptr) {
        return fail("no output");
    }
    const double* data = mxGetPr(a);
    if (data[0] != 4 || data[1] != 1 || data[2] != 3 || data[3] != 2) {
        return fail("the value form changed its input");
    }
    return Outcome{displayed(call.outputs[0]), ""};
}

// stack = reshape(1:12, 3, 2, 2);  v = stackFlatten(stack, [3 2; 2 2])'
Outcome runStackFlatten(Gateway gateway)
{
    const std::size_t dims[] = {3, 2, 2};
    mxArray* stack = mapmexStubCreateDoubleArray(3, dims);
    for (std::size_t i = 0; i < 12; ++i) {
        mxGetPr(stack)[i] = static_cast<double>(i + 1);
    }
    const CallResult call = callGateway(gateway, 1, {stack, literal(2, 2, {3, 2, 2, 2})});
    if (!callProblem(call).empty()) {
        return fail(callProblem(call));
    }
    const mxArray* v = call.outputs[0];
    if (v == nullptr || mxGetN(v) != 1) {
        return fail("v is not a column vector");
    }
    Rows rows(1);
    for (std::size_t i = 0; i < mxGetM(v); ++i) {
        rows[0].push_back(mxGetPr(v)[i]);  // v' displays as one row
    }
    return Outcome{rows, ""};
}

// totals = binSpread([4; 6], [0 2 0 1 0; 0 3 1 2 3], 5)
Outcome runBinSpread(Gateway gateway)
{
    const CallResult call = callGateway(
        gateway, 1, {literal(2, 1, {4, 6}), literal(2, 5, {0, 2, 0, 1, 0, 0, 3, 1, 2, 3}), literal(1, 1, {5})});
    if (!callProblem(call).empty()) {
        return fail(callProblem(call));
    }
    const mxArray* totals = call.outputs[0];
    if (totals == nullptr || mxGetN(totals) != 1) {
        return fail("totals is not a column vector");
    }
    return Outcome{displayed(totals), ""};
}

// G = gridReshape([1 3 5; 2 4 6], [3.9, 2])
Outcome runGridReshape(Gateway gateway)
{
    const CallResult call = callGateway(gateway, 1, {literal(2, 3, {1, 3, 5, 2, 4, 6}), literal(1, 2, {3.9, 2})});
    if (!callProblem(call).empty()) {
        return fail(callProblem(call));
    }
    if (call.outputs[0] == nullptr) {
        return fail("no output");
    }
    return Outcome{displayed(call.outputs[0]), ""};
}

struct Example {
    const char* name;
    int nlhs;                        // as the example calls it; also used for the refusal
    std::vector<std::string> code;  // the example's code lines, exactly as in the help
    Outcome (*run)(Gateway);
};

const std::vector<Example>& examples()
{
    static const std::vector<Example> table = {
        {"pyrHalve", 1,
         {"A = zeros(12); A(5, 5) = 1;", "B = pyrHalve(A);          % 6-by-6", "B(2:4, 2:4) * 1024"},
         runPyrHalve},
        {"windowVariance", 1, {"V = windowVariance([1 2 3; 4 5 6; 7 8 9], 3);", "V * 12"}, runWindowVariance},
        {"peakStats", 3, {"A = ones(3); A(2, 2) = 5;", "[m, n, s] = peakStats(A, 2)"}, runPeakStats},
        {"pairLinks", 1, {"W = pairLinks([1; 3], [1 2; 3 4], [], 2)"}, runPairLinks},
        {"sumToOne", 1, {"B = sumToOne([4 3; 1 2])"}, runSumToOne},
        {"stackFlatten", 1,
         {"stack = reshape(1:12, 3, 2, 2);   % two 3-by-2 slots", "v = stackFlatten(stack, [3 2; 2 2])'"},
         runStackFlatten},
        {"binSpread", 1, {"totals = binSpread([4; 6], [0 2 0 1 0; 0 3 1 2 3], 5)"}, runBinSpread},
        {"gridReshape", 1, {"G = gridReshape([1 3 5; 2 4 6], [3.9, 2])"}, runGridReshape},
    };
    return table;
}

// ---- The help text --------------------------------------------------------------

std::string trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool isNumberStart(const std::string& text, std::size_t i)
{
    auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    if (i > 0) {
        const char before = text[i - 1];
        if ((before >= 'a' && before <= 'z') || (before >= 'A' && before <= 'Z') || before == '_' ||
            digit(i - 1) || before == '.') {
            return false;
        }
    }
    if (digit(i)) {
        return true;
    }
    if (text[i] == '-' || text[i] == '.') {
        return digit(i + 1) || (text[i] == '-' && i + 2 < text.size() && text[i + 1] == '.' && digit(i + 2));
    }
    return false;
}

// The numbers of one displayed line, in order (names and "=" aside).
std::vector<double> numbersIn(const std::string& text)
{
    std::vector<double> values;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isNumberStart(text, i)) {
            char* end = nullptr;
            values.push_back(std::strtod(text.c_str() + i, &end));
            i = static_cast<std::size_t>(end - text.c_str());
        } else {
            ++i;
        }
    }
    return values;
}

// Reads the example of <root>/<name>/<name>.m: its code lines and, from the
// comment lines that stand alone, the displayed numbers, one row per line.
bool readExample(const std::string& root, const char* name, std::vector<std::string>& code, Rows& expected,
                 std::string& problem)
{
    const std::string path = root + "/" + name + "/" + name + ".m";
    std::ifstream file(path);
    if (!file) {
        problem = "cannot read " + path;
        return false;
    }
    std::string line;
    bool inExample = false;
    bool sawEnd = false;
    while (std::getline(file, line)) {
        std::string text = trim(line);
        if (text.empty() || text[0] != '%') {
            if (inExample) {
                break;  // the help comment block ended
            }
            continue;
        }
        text = trim(text.substr(1));
        if (!inExample) {
            inExample = text == "Example:";
            continue;
        }
        if (text.compare(0, 8, "See also") == 0) {
            sawEnd = true;
            break;
        }
        if (text.empty()) {
            continue;
        }
        if (text[0] == '%') {
            const std::vector<double> row = numbersIn(text.substr(1));
            if (!row.empty()) {
                expected.push_back(row);
            }
        } else {
            code.push_back(text);
        }
    }
    if (!inExample || !sawEnd || code.empty() || expected.empty()) {
        problem = path + " has no example between \"Example:\" and \"See also\"";
        return false;
    }
    return true;
}

std::string rowsText(const Rows& rows)
{
    std::string text = "[";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            char item[64];
            std::uint64_t bits;
            std::memcpy(&bits, &rows[r][c], sizeof bits);
            std::snprintf(item, sizeof item, "%s%.17g (%016llx)", c == 0 ? "" : " ", rows[r][c],
                          static_cast<unsigned long long>(bits));
            text += item;
        }
        text += r + 1 < rows.size() ? "; " : "";
    }
    return text + "]";
}

bool sameBits(const Rows& a, const Rows& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size() || std::memcmp(a[r].data(), b[r].data(), a[r].size() * sizeof(double)) != 0) {
            return false;
        }
    }
    return true;
}

// ---- The checks --------------------------------------------------------------------


void checkModule(const Example& example, const std::string& moduleDir, const std::string& root)
{
    const std::string name = example.name;
    std::vector<std::string> code;
    Rows expected;
    std::string problem;
    const bool haveHelp = readExample(root, example.name, code, expected, problem);
    if (haveHelp && code != example.code) {
        problem = "the help example's code lines differ from the host's table; first help line: \"" +
                  (code.empty() ? std::string() : code[0]) + "\"";
    }
    report(problem.empty(), name + ": host table matches the help example", problem);

    const std::string path = moduleDir + "/" + name + "." + kMexExt;
    std::string loadProblem;
    const Gateway gateway = loadGateway(path, loadProblem);
    report(gateway != nullptr, name + ": " + path + " loads and has mexFunction", loadProblem);
    if (gateway == nullptr) {
        return;
    }

    // Every path the modules are built with (the same simd.h, the same
    // compiler): a new target needs no edit here.
    for (mapmex::SimdPath compiled : mapmex::kCompiledPaths) {
        const char* simdPath = mapmex::simdPathName(compiled);
        const std::string what = name + ": help example, bit for bit, MAPMEX_SIMD=" + simdPath;
        if (!problem.empty()) {
            report(false, what, "no usable help example");
            continue;
        }
        capPath(simdPath);
        const Outcome outcome = example.run(gateway);
        if (!outcome.problem.empty()) {
            report(false, what, outcome.problem);
        } else {
            report(sameBits(outcome.rows, expected), what,
                   "help shows " + rowsText(expected) + ", got " + rowsText(outcome.rows));
        }
        mapmexStubReleaseAll();
    }
    capPath("");

    // A call with no inputs (and a null input list) must be refused before
    // any input is read, the error unwinding back here across the module.
    const CallResult refusal = callGateway(gateway, example.nlhs, {});
    const std::string wanted = "mapmex:" + name + ":notEnoughInputs";
    std::string detail;
    if (!refusal.refused) {
        detail = "not refused";
    } else if (refusal.identifier != wanted) {
        detail = "identifier " + refusal.identifier + " (" + refusal.message + ")";
    } else if (refusal.message.find("got 0") == std::string::npos) {
        detail = "message \"" + refusal.message + "\" does not say that 0 inputs came";
    } else if (!refusal.problem.empty()) {
        detail = refusal.problem;
    }
    report(detail.empty(), name + ": no inputs refused with " + wanted, detail);
    mapmexStubReleaseAll();

    // The sizes in a refusal message are size_t and long long, formatted in
    // the module by its C library's printf.
    if (name == "gridReshape") {
        const CallResult shortSource = callGateway(gateway, 1, {literal(1, 2, {1, 2}), literal(1, 2, {3, 2})});
        std::string formatted;
        if (shortSource.identifier != "mapmex:gridReshape:tooFewElements") {
            formatted = "identifier " + shortSource.identifier;
        } else if (shortSource.message.find("has 2 elements") == std::string::npos ||
                   shortSource.message.find("needs 6") == std::string::npos) {
            formatted = "message \"" + shortSource.message + "\" lacks \"has 2 elements\" or \"needs 6\"";
        }
        report(formatted.empty(), name + ": %zu and %lld in a refusal message", formatted);
        mapmexStubReleaseAll();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <module dir> <source root> [-v] [function ...]\n", argv[0]);
        return 2;
    }
    std::vector<std::string> only;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "-v") == 0) {
            verbose = true;
        } else {
            only.push_back(argv[i]);
        }
    }
    for (const std::string& name : only) {
        bool known = false;
        for (const Example& example : examples()) {
            known = known || name == example.name;
        }
        if (!known) {
            report(false, name + ": no example in the host for this function");
        }
    }
    for (const Example& example : examples()) {
        bool chosen = only.empty();
        for (const std::string& name : only) {
            chosen = chosen || name == example.name;
        }
        if (chosen) {
            checkModule(example, argv[1], argv[2]);
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
