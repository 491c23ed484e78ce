// Calls every gateway through the standalone host on a fixed list of inputs
// and writes every outcome to a file (format in dump_format.h), on the path
// that MAPMEX_SIMD selects. Two dumps, from two paths or two machines, must
// be equal bit for bit: equality_compare checks it.
//
//   equality_dump FILE              write the dump
//   equality_dump --paths           list the paths this build has and this CPU runs
//   equality_dump --compiled-paths  list every path this build has
//
// Each case is named on stderr ("case <function> <name>") before it runs.
//
// Inputs come from a generator of our own (splitmix64) and exact arithmetic
// only, so every build makes the same inputs: the distributions of the C++
// library and the C library's functions differ between platforms. Special
// values are written as bit patterns, never passed through a double value,
// so a signalling NaN reaches the gateway as it is.
#include "dump_format.h"
#include "simd.h"
#include "standalone_mex.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#define MAPMEX_EQ_GATEWAY(fn) void fn##MexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
MAPMEX_EQ_GATEWAY(pyrHalve)
MAPMEX_EQ_GATEWAY(windowVariance)
MAPMEX_EQ_GATEWAY(peakStats)
MAPMEX_EQ_GATEWAY(pairLinks)
MAPMEX_EQ_GATEWAY(sumToOne)
MAPMEX_EQ_GATEWAY(stackFlatten)
MAPMEX_EQ_GATEWAY(binSpread)
MAPMEX_EQ_GATEWAY(gridReshape)
#undef MAPMEX_EQ_GATEWAY

namespace {

// ---- Deterministic inputs -------------------------------------------------------

struct Rng {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [0, 1) in steps of 2^-53: the conversion and the scaling are exact.
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double low, double high) { return low + (high - low) * unit(); }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    bool chance(int inverse) { return below(inverse) == 0; }
};

void putBits(double* at, uint64_t bits)
{
    std::memcpy(at, &bits, sizeof bits);
}

uint64_t bitsAt(const double* at)
{
    uint64_t bits;
    std::memcpy(&bits, at, sizeof bits);
    return bits;
}

// Values that every copy must keep and every kernel must treat alike.
const uint64_t kSpecials[] = {
    0x7FF8000000000000ull,  // quiet NaN
    0xFFF8000000000000ull,  // quiet NaN, sign set
    0x7FF800000000BEEFull,  // quiet NaN with a payload
    0xFFFABCDE12345678ull,  // quiet NaN, sign and payload
    0x7FF0000000000001ull,  // signalling NaN
    0xFFF4000000000ABCull,  // signalling NaN, sign and payload
    0x7FF0000000000000ull,  // +Inf
    0xFFF0000000000000ull,  // -Inf
    0x0000000000000000ull,  // +0
    0x8000000000000000ull,  // -0
    0x0000000000000001ull,  // smallest subnormal
    0x800000000000000Bull,  // negative subnormal
    0x000FFFFFFFFFFFFFull,  // largest subnormal
    0x0010000000000000ull,  // smallest normal
    0x7FEFFFFFFFFFFFFFull,  // largest double
    0xFFEFFFFFFFFFFFFFull,  // its negative
    0x47EFFFFFE0000000ull,  // largest single
    0x47EFFFFFEFFFFFFFull,  // just below halfway to 2^128: narrows to the largest single
    0x47EFFFFFF0000000ull,  // halfway: narrows to Inf
    0x47F0000000000000ull,  // 2^128: Inf in single
    0xC7EFFFFFE0000000ull,  // minus the largest single
    0x47E1C3E1C0000000ull,  // about 3e38: its single pair sums overflow
    0x36A0000000000000ull,  // 2^-149, smallest single subnormal
    0x3690000000000000ull,  // 2^-150: narrows to 0 (tie to even)
    0x3690000000000001ull,  // just above: narrows to 2^-149
    0xB6A8000000000000ull,  // -1.5 * 2^-149: a tie, narrows to -2^-148
    0x3810000000000000ull,  // 2^-126, smallest single normal
    0x380FFFFFFFFFFFFFull,  // just below it: a single subnormal
    0x4170000010000000ull,  // 2^24 + 1: not a single
    0x3FF0000000000000ull,  // 1
    0xBFF0000000000000ull,  // -1
    0x3FB999999999999Aull,  // 0.1
    0x7E37E43C8800759Cull,  // 1e300: its square overflows
    0x01A56E1FC2F8F359ull,  // 1e-300: its square underflows
    0x3D719799812DEA11ull,  // 1e-12
};
constexpr int kSpecialCount = static_cast<int>(sizeof kSpecials / sizeof kSpecials[0]);

enum Pattern {
    kRandom,    // uniform in [-1000, 1000)
    kPositive,  // uniform in [0.001, 1000)
    kMixed,     // kRandom with about one element in six a special value
    kSpecial,   // special values only
    kNearMax,   // near the largest single, both signs
    kTiny,      // around the single subnormals
    kSmallInts  // 0 .. 3: many ties and exact sums
};

const char* patternName(Pattern p)
{
    switch (p) {
    case kRandom: return "random";
    case kPositive: return "positive";
    case kMixed: return "mixed";
    case kSpecial: return "special";
    case kNearMax: return "nearmax";
    case kTiny: return "tiny";
    default: return "ints";
    }
}

void fillPattern(double* data, std::size_t count, Rng& rng, Pattern p)
{
    for (std::size_t i = 0; i < count; ++i) {
        switch (p) {
        case kRandom: data[i] = rng.uniform(-1000.0, 1000.0); break;
        case kPositive: data[i] = rng.uniform(0.001, 1000.0); break;
        case kMixed:
            if (rng.chance(6)) {
                putBits(data + i, kSpecials[rng.below(kSpecialCount)]);
            } else {
                data[i] = rng.uniform(-1000.0, 1000.0);
            }
            break;
        case kSpecial: putBits(data + i, kSpecials[rng.below(kSpecialCount)]); break;
        case kNearMax: {
            const double v = rng.uniform(3.0e38, 3.5e38);
            data[i] = rng.chance(2) ? -v : v;
            break;
        }
        case kTiny: {
            const double v = rng.uniform(0.0, 4.0e-38);
            data[i] = rng.chance(2) ? -v : v;
            break;
        }
        default: data[i] = static_cast<double>(rng.below(4)); break;
        }
    }
}

// ---- Arrays -------------------------------------------------------------------

mxArray* doubles(std::size_t rows, std::size_t cols)
{
    return standaloneCreateDouble(rows, cols);
}

mxArray* filled(std::size_t rows, std::size_t cols, Rng& rng, Pattern p)
{
    mxArray* a = doubles(rows, cols);
    fillPattern(mxGetPr(a), rows * cols, rng, p);
    return a;
}

mxArray* list(std::size_t rows, std::size_t cols, const std::vector<double>& values)
{
    return standaloneCreateDouble(rows, cols, values);
}

mxArray* scalar(double value)
{
    return list(1, 1, {value});
}

mxArray* scalarBits(uint64_t bits)
{
    mxArray* a = doubles(1, 1);
    putBits(mxGetPr(a), bits);
    return a;
}

// An array of another class, or a complex or sparse double one.
mxArray* otherClass(mxClassID classId, std::size_t rows = 2, std::size_t cols = 2)
{
    return standaloneCreateArray(rows, cols, classId);
}

mxArray* complexDouble(std::size_t rows = 2, std::size_t cols = 2)
{
    return standaloneCreateArray(rows, cols, mxDOUBLE_CLASS, mxCOMPLEX);
}

mxArray* sparseDouble(std::size_t rows = 3, std::size_t cols = 3)
{
    return standaloneCreateArray(rows, cols, mxDOUBLE_CLASS, mxREAL, true, 2);
}

// Claims its size but holds no data: for refusals of sizes no test can allocate.
mxArray* unbacked(std::size_t rows, std::size_t cols)
{
    return standaloneCreateArray(rows, cols, mxDOUBLE_CLASS, mxREAL, false, 0, false);
}

// ---- Running and recording ---------------------------------------------------------

enum Kind { kCopy, kArith };

struct Case {
    const char* function;
    std::string name;
    Gateway gateway;
    int nlhs;
    std::vector<mxArray*> inputs;  // owned; the same array may appear twice
    int inPlace;                   // the input changed in place, or -1
    Kind kind;                     // of every output
    // Too large for the address space: refused by the gateway (tooLarge) or
    // by the host's allocator, depending on the machine; either is recorded
    // as "refused for its size", the text as a note the comparison skips.
    bool sizeBound = false;
};

struct Dump {
    std::FILE* file = nullptr;
    long cases = 0;
    std::vector<unsigned char> buffer;

    void line(const std::string& text)
    {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fputc('\n', file);
    }

    void elements(const mxArray* a)
    {
        const std::size_t count = mxGetM(a) * mxGetN(a);
        buffer.resize(count * 8);
        const double* data = mxGetPr(a);
        for (std::size_t i = 0; i < count; ++i) {
            const uint64_t bits = bitsAt(data + i);
            for (int b = 0; b < 8; ++b) {
                buffer[i * 8 + b] = static_cast<unsigned char>(bits >> (8 * b));
            }
        }
        if (count > 0) {
            std::fwrite(buffer.data(), 1, buffer.size(), file);
        }
        std::fputc('\n', file);
    }

    void output(const std::string& slot, const mxArray* a, Kind kind)
    {
        if (a == nullptr) {
            line("output " + slot + " unset");
            return;
        }
        line("output " + slot + " " + std::to_string(mxGetM(a)) + " " + std::to_string(mxGetN(a)) + " " +
             (kind == kCopy ? "copy" : "arith"));
        elements(a);
    }
};

std::vector<unsigned char> snapshot(const mxArray* a)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(mxGetPr(a));
    const std::size_t bytes = standaloneDataBytes(a);
    return bytes == 0 ? std::vector<unsigned char>() : std::vector<unsigned char>(data, data + bytes);
}

// Messages are one line; should one not be, it still takes one line here.
std::string oneLine(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        if (ch == '\n') {
            out += "\\n";
        } else {
            out += ch;
        }
    }
    return out;
}

void run(Dump& dump, Case& c)
{
    // Named on stderr first, so that a crash names its case.
    std::fprintf(stderr, "case %s %s\n", c.function, c.name.c_str());
    std::fflush(stderr);

    std::vector<std::vector<unsigned char>> before;
    for (const mxArray* a : c.inputs) {
        before.push_back(snapshot(a));
    }
    const std::vector<const mxArray*> inputs(c.inputs.begin(), c.inputs.end());
    GatewayResult result = standaloneCall(c.gateway, c.nlhs, inputs);

    dump.line(std::string("case ") + c.function + " " + c.name);
    ++dump.cases;
    std::string host;
    const bool forSize = result.identifier == kHostOutOfMemory ||
                         result.identifier == std::string("mapmex:") + c.function + ":tooLarge";
    if (result.refused && c.sizeBound && forSize) {
        dump.line("refused for its size");
        dump.line("note " + result.identifier + ": " + oneLine(result.message));
    } else if (result.refused) {
        dump.line("refused " + result.identifier);
        dump.line("message " + oneLine(result.message));
        if (result.arraysLeftOnRefusal != 0) {
            host += " arrays-made-before-refusal=" + std::to_string(result.arraysLeftOnRefusal);
        }
    } else if (c.inPlace >= 0) {
        dump.output("in", c.inputs[c.inPlace], c.kind);
    } else {
        for (std::size_t s = 0; s < result.outputs.size(); ++s) {
            dump.output(std::to_string(s), result.outputs[s], c.kind);
        }
    }
    if (result.blocksLeft != 0) {
        host += " blocks-left=" + std::to_string(result.blocksLeft);
    }
    if (result.slotOverrun) {
        host += " slot-overrun";
    }
    if (!result.guardsIntact) {
        host += " guards-broken";
    }
    for (std::size_t i = 0; i < c.inputs.size(); ++i) {
        // The changed input may appear twice (factors and target as one array).
        const bool mayChange = c.inPlace >= 0 && c.inputs[i] == c.inputs[c.inPlace] && !result.refused;
        if (!mayChange && snapshot(c.inputs[i]) != before[i]) {
            host += " input-" + std::to_string(i + 1) + "-changed";
        }
    }
    dump.line("host" + (host.empty() ? std::string(" ok") : host));

    standaloneFreeOutputs(result);
    for (std::size_t i = 0; i < c.inputs.size(); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i; ++j) {
            seen = seen || c.inputs[j] == c.inputs[i];
        }
        if (!seen) {
            mxDestroyArray(c.inputs[i]);
        }
    }
    std::fflush(dump.file);
}

std::string dims(std::size_t rows, std::size_t cols)
{
    return std::to_string(rows) + "x" + std::to_string(cols);
}

// A number as it may appear in a case name.
std::string tag(double value)
{
    char text[40];
    if (value != value) {
        return "NaN";
    }
    if (value > 1.7976931348623157e308 || value < -1.7976931348623157e308) {
        return value > 0 ? "Inf" : "-Inf";
    }
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The refusals every function shares: too few inputs and each input of the
// wrong class in turn. `good` makes a valid set of inputs.
template <typename MakeInputs>
void commonRefusals(Dump& dump, const char* fn, Gateway g, int nlhs, int inputCount, int tooManyOutputs,
                    MakeInputs good)
{
    {
        Case c{fn, "refuse-outputs-" + std::to_string(tooManyOutputs), g, tooManyOutputs, good(), -1, kArith};
        run(dump, c);
    }
    for (int given = 0; given < inputCount; ++given) {
        std::vector<mxArray*> inputs = good();
        for (std::size_t i = static_cast<std::size_t>(given); i < inputs.size(); ++i) {
            mxDestroyArray(inputs[i]);
        }
        inputs.resize(static_cast<std::size_t>(given));
        Case c{fn, "refuse-inputs-" + std::to_string(given), g, nlhs, inputs, -1, kArith};
        run(dump, c);
    }
    struct Bad {
        const char* name;
        mxArray* (*make)();
    };
    const Bad bads[] = {
        {"single", [] { return otherClass(mxSINGLE_CLASS); }},
        {"int32", [] { return otherClass(mxINT32_CLASS); }},
        {"char", [] { return otherClass(mxCHAR_CLASS); }},
        {"logical", [] { return otherClass(mxLOGICAL_CLASS); }},
        {"cell", [] { return otherClass(mxCELL_CLASS); }},
        {"complex", [] { return complexDouble(); }},
        {"sparse", [] { return sparseDouble(); }},
    };
    for (int position = 0; position < inputCount; ++position) {
        for (const Bad& bad : bads) {
            std::vector<mxArray*> inputs = good();
            mxDestroyArray(inputs[position]);
            inputs[position] = bad.make();
            Case c{fn, "refuse-class-" + std::to_string(position + 1) + "-" + bad.name, g, nlhs, inputs, -1, kArith};
            run(dump, c);
        }
    }
}

// ---- The cases, per function ---------------------------------------------------

// The copy case (fewer than 11 rows or columns) and the filtering case with
// sizes on both sides of the vector widths: rows in steps of 8 in the x pass,
// 8 interior outputs per step in the y pass (from 20 rows on), the ring of
// eight converted columns, and a result on each side of the 2 MiB above
// which it is written with streaming stores.
void pyrHalveCases(Dump& dump, Gateway g)
{
    const char* fn = "pyrHalve";
    Rng rng{101};
    auto one = [&](std::size_t M, std::size_t N, Pattern p, const std::string& extra = std::string()) {
        const Kind kind = (M < 11 || N < 11) ? kCopy : kArith;
        Case c{fn, dims(M, N) + "-" + patternName(p) + extra, g, 1, {filled(M, N, rng, p)}, -1, kind};
        run(dump, c);
    };
    const std::size_t copySizes[][2] = {{0, 0}, {1, 1}, {0, 7}, {7, 0}, {1, 40}, {40, 1}, {3, 4}, {10, 10},
                                        {10, 11}, {11, 10}, {10, 1000}, {1000, 10}, {2, 300}, {9, 64}};
    for (const auto& s : copySizes) {
        one(s[0], s[1], kSpecial);
        one(s[0], s[1], kMixed);
    }
    // Every pair of sides from 11 to 42: both parities, every tail of 4 and 8.
    const Pattern patterns[] = {kRandom, kMixed, kNearMax, kTiny, kSmallInts};
    for (std::size_t M = 11; M <= 42; ++M) {
        for (std::size_t N = 11; N <= 42; ++N) {
            one(M, N, patterns[(M * 3 + N) % 5]);
        }
    }
    for (Pattern p : {kRandom, kMixed, kSpecial, kNearMax, kTiny, kSmallInts}) {
        one(23, 19, p, "-all");
        one(36, 40, p, "-all");
    }
    // A constant image: every output is the value rounded to single.
    for (uint64_t bits : {0x3FB999999999999Aull, 0x47E1C3E1C0000000ull, 0x380FFFFFFFFFFFFFull}) {
        mxArray* a = doubles(14, 13);
        for (int i = 0; i < 14 * 13; ++i) {
            putBits(mxGetPr(a) + i, bits);
        }
        Case c{fn, "constant-14x13-" + tag(mxGetPr(a)[0]), g, 1, {a}, -1, kArith};
        run(dump, c);
    }
    one(1024, 1024, kRandom, "-below-streaming");
    one(1026, 1030, kMixed, "-streaming");
    one(1031, 1027, kRandom, "-streaming");

    commonRefusals(dump, fn, g, 1, 1, 2, [&] { return std::vector<mxArray*>{filled(12, 12, rng, kRandom)}; });
    Case tooLarge{fn, "refuse-tooLarge-2147483648x1", g, 1, {unbacked(2147483648u, 1)}, -1, kArith};
    run(dump, tooLarge);
    Case tooTall{fn, "refuse-tooLarge-0x2147483648", g, 1, {unbacked(0, 2147483648u)}, -1, kArith};
    run(dump, tooTall);
}

// Windows of every width from below 1 to beyond the image, on images on both
// sides of the vector widths (4 and 8 rows, 4 vectors per group, 1 or 2
// singles), with the border bands of every height.
void windowVarianceCases(Dump& dump, Gateway g)
{
    const char* fn = "windowVariance";
    Rng rng{202};
    auto one = [&](std::size_t M, std::size_t N, double w, Pattern p) {
        Case c{fn, dims(M, N) + "-w" + tag(w) + "-" + patternName(p), g, 1, {filled(M, N, rng, p), scalar(w)}, -1,
               kArith};
        run(dump, c);
    };
    const double specialWidths[] = {-3.0, -2.0, -1.5, -1.0, -0.5, 0.0, 0.7, 2.9, 3.9, 5.9, 1e300, -1e300};
    for (double w : specialWidths) {
        one(9, 7, w, kRandom);
    }
    for (uint64_t bits : {0x7FF8000000000000ull, 0x7FF0000000000000ull, 0xFFF0000000000000ull,
                          0x41E0000000000000ull /* 2^31 */, 0xC1E0000000200000ull /* -2^31 - 1 */}) {
        double w;
        std::memcpy(&w, &bits, sizeof w);
        Case c{fn, "9x7-w" + tag(w), g, 1, {filled(9, 7, rng, kRandom), scalarBits(bits)}, -1, kArith};
        run(dump, c);
    }
    for (int w = 1; w <= 23; ++w) {
        one(9, 7, w, kRandom);
    }
    for (int w = 1; w <= 80; w += (w < 20 ? 1 : 7)) {
        one(37, 5, w, (w % 3 == 0) ? kMixed : kRandom);
    }
    const std::size_t rowCounts[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 40, 47, 48, 49, 64, 65, 70};
    const int widths[] = {1, 3, 5, 7, 9, 13, 17, 33, 65, 141};
    int turn = 0;
    for (std::size_t M : rowCounts) {
        for (int w : widths) {
            const std::size_t N = 1 + static_cast<std::size_t>(turn % 6);
            const Pattern p = turn % 4 == 0 ? kMixed : (turn % 4 == 1 ? kSmallInts : kRandom);
            one(M, N, w, p);
            ++turn;
        }
    }
    for (Pattern p : {kSpecial, kNearMax, kTiny, kPositive}) {
        one(20, 6, 5, p);
        one(41, 3, 11, p);
    }
    // Values whose sums and squares round: the one-pass formula shows it.
    {
        mxArray* a = doubles(3, 3);
        for (int i = 0; i < 9; ++i) {
            mxGetPr(a)[i] = 0.3;
        }
        Case c{fn, "3x3-w3-all-0.3", g, 1, {a, scalar(3)}, -1, kArith};
        run(dump, c);
    }
    // Windows of whole columns from h = M - 1, of whole rows from h = N - 1:
    // tall, wide and square images on both sides of each (w = 2h + 1).
    for (const auto& shape : {std::pair<std::size_t, std::size_t>{41, 7}, {7, 41}, {19, 19}, {70, 3}, {3, 70}}) {
        const int M = static_cast<int>(shape.first), N = static_cast<int>(shape.second);
        const int halfWidths[] = {M - 2, M - 1, N - 2, N - 1};
        for (int i = 0; i < 4; ++i) {
            const int h = halfWidths[i];
            const bool repeated = i >= 2 && (h == M - 2 || h == M - 1);  // a square image
            if (h >= 0 && !repeated) {
                one(shape.first, shape.second, 2 * h + 1, kMixed);
                one(shape.first, shape.second, 2 * h + 1, kRandom);
            }
        }
    }
    one(0, 0, 3, kRandom);
    one(0, 5, 3, kRandom);
    one(6, 0, 3, kRandom);
    one(300, 200, 3, kRandom);

    commonRefusals(dump, fn, g, 1, 2, 2, [&] { return std::vector<mxArray*>{filled(5, 5, rng, kRandom), scalar(3)}; });
    Case empty{fn, "refuse-emptyParameter", g, 1, {filled(5, 5, rng, kRandom), doubles(0, 1)}, -1, kArith};
    run(dump, empty);
    Case tooLarge{fn, "refuse-tooLarge-65536x32768", g, 1, {unbacked(65536, 32768), scalar(3)}, -1, kArith};
    run(dump, tooLarge);
}

// Bands of 16 rows and groups of 8 columns, with every band height and group
// width at the edges, and rows with more peaks than a row's list holds (440).
void peakStatsCases(Dump& dump, Gateway g)
{
    const char* fn = "peakStats";
    Rng rng{303};
    auto one = [&](mxArray* map, double t, const std::string& name, int nlhs = 3) {
        Case c{fn, name + "-t" + tag(t) + "-n" + std::to_string(nlhs), g, nlhs, {map, scalar(t)}, -1, kArith};
        run(dump, c);
    };
    const std::size_t rowCounts[] = {0, 1, 2, 3, 4, 5, 9, 10, 17, 18, 19, 20, 33, 34, 35};
    const std::size_t colCounts[] = {0, 1, 2, 3, 4, 9, 10, 11, 17, 18};
    int turn = 0;
    for (std::size_t M : rowCounts) {
        for (std::size_t N : colCounts) {
            const Pattern p = turn % 3 == 0 ? kSmallInts : (turn % 3 == 1 ? kRandom : kMixed);
            const double t = turn % 5 == 0 ? -1e300 : (turn % 5 == 1 ? 1.0 : (turn % 5 == 2 ? 0.0 : -500.0));
            one(filled(M, N, rng, p), t, dims(M, N) + "-" + patternName(p));
            ++turn;
        }
    }
    for (double t : {-1e308, -3.0, 0.0, 1.0, 2.0, 3.0, 1e300}) {
        one(filled(37, 29, rng, kSmallInts), t, "37x29-ints");
    }
    for (uint64_t bits : {0x7FF8000000000000ull, 0xFFF0000000000000ull, 0x7FF0000000000000ull}) {
        double t;
        std::memcpy(&t, &bits, sizeof t);
        Case c{fn, "21x13-mixed-t" + tag(t), g, 3, {filled(21, 13, rng, kMixed), scalarBits(bits)}, -1, kArith};
        run(dump, c);
    }
    for (Pattern p : {kSpecial, kNearMax, kTiny}) {
        one(filled(26, 19, rng, p), -1e308, "26x19-" + std::string(patternName(p)));
    }
    // Flat maps: every interior element is a peak, and the lists fill up.
    for (std::size_t N : {440, 442, 449, 451, 600}) {
        mxArray* map = doubles(19, N);
        for (std::size_t i = 0; i < 19 * N; ++i) {
            mxGetPr(map)[i] = 1.0;
        }
        one(map, 1.0, "flat-19x" + std::to_string(N));
    }
    one(filled(40, 1000, rng, kSmallInts), 0.0, "40x1000-ints");
    {
        // Dense negative peaks with a sum that rounds: the order shows.
        mxArray* map = doubles(18, 470);
        Rng local{7};
        for (std::size_t i = 0; i < 18 * 470; ++i) {
            mxGetPr(map)[i] = -3.0 + local.unit() * 1e-6;
        }
        one(map, -1e300, "18x470-near-3");
    }
    for (int nlhs : {0, 1, 2}) {
        one(filled(12, 12, rng, kSmallInts), 1.0, "12x12-ints", nlhs);
    }
    one(filled(300, 200, rng, kSmallInts), 1.0, "300x200-ints");

    // The fourth output, the places, on maps of every band and group edge,
    // with ties, special values and rows whose lists fill up.
    for (const auto& shape : {std::pair<std::size_t, std::size_t>{3, 3}, {2, 9}, {17, 9}, {18, 10}, {35, 18},
                              {19, 451}}) {
        one(filled(shape.first, shape.second, rng, kMixed), -500.0, dims(shape.first, shape.second) + "-mixed", 4);
        one(filled(shape.first, shape.second, rng, kSmallInts), 0.0, dims(shape.first, shape.second) + "-ints", 4);
    }
    commonRefusals(dump, fn, g, 3, 2, 5, [&] { return std::vector<mxArray*>{filled(5, 5, rng, kRandom), scalar(0)}; });
    Case empty{fn, "refuse-emptyParameter", g, 3, {filled(5, 5, rng, kRandom), doubles(1, 0)}, -1, kArith};
    run(dump, empty);
    Case tooLarge{fn, "refuse-tooLarge-46341x46341", g, 3, {unbacked(46341, 46341), scalar(0)}, -1, kArith};
    run(dump, tooLarge);
}

// Every rule, unknown rules (the target keeps its bits), node counts on both
// sides of 4, 8 and 16 rows, and a target above the 16 MiB from which the
// vector paths stream their stores.
void pairLinksCases(Dump& dump, Gateway g)
{
    const char* fn = "pairLinks";
    Rng rng{404};
    auto one = [&](int n, double rule, Pattern values, Pattern factors, const std::string& extra = std::string()) {
        mxArray* target = filled(static_cast<std::size_t>(n), static_cast<std::size_t>(n), rng, kMixed);
        const int r = (rule >= 1.0 && rule < 5.0) ? static_cast<int>(rule) : 0;
        const Kind kind = (r >= 1 && r <= 4) ? kArith : kCopy;
        Case c{fn,
               "n" + std::to_string(n) + "-rule" + tag(rule) + "-" + patternName(values) + "-" + patternName(factors) +
                   extra,
               g,
               0,
               {filled(static_cast<std::size_t>(n), 1, rng, values),
                filled(static_cast<std::size_t>(n), static_cast<std::size_t>(n), rng, factors), target, scalar(rule)},
               2,
               kind};
        run(dump, c);
    };
    const int counts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 24, 31, 32, 33, 40};
    int turn = 0;
    for (int n : counts) {
        for (double rule : {1.0, 2.0, 3.0, 4.0}) {
            const Pattern v = rule == 3.0 ? (turn % 2 == 0 ? kPositive : kMixed) : (turn % 2 == 0 ? kRandom : kMixed);
            const Pattern f = turn % 3 == 0 ? kMixed : kRandom;
            one(n, rule, v, f);
            ++turn;
        }
    }
    for (double rule : {0.0, 5.0, -3.0, 0.7, -0.5, 2.9, 3.99, 4.5, 1e10, -1e10}) {
        one(13, rule, kRandom, kRandom);
    }
    for (uint64_t bits : {0x7FF8000000000000ull, 0x7FF0000000000000ull, 0xFFF0000000000000ull}) {
        double rule;
        std::memcpy(&rule, &bits, sizeof rule);
        Case c{fn, "n6-rule" + tag(rule), g, 0,
               {filled(6, 1, rng, kRandom), filled(6, 6, rng, kRandom), filled(6, 6, rng, kSpecial), scalarBits(bits)},
               2, kCopy};
        run(dump, c);
    }
    for (double rule : {1.0, 2.0, 3.0, 4.0}) {
        one(19, rule, kSpecial, kMixed);
        one(19, rule, kMixed, kSpecial);
        one(21, rule, kTiny, kRandom);
    }
    // Rule 3 on many pairs: its logarithm is ours, not the C library's.
    one(300, 3.0, kPositive, kPositive, "-log");
    one(120, 3.0, kMixed, kPositive, "-log");
    {
        // Node values near 1 and quotients close to 1: the logarithm's hardest inputs.
        const int n = 64;
        mxArray* values = doubles(n, 1);
        for (int i = 0; i < n; ++i) {
            mxGetPr(values)[i] = 1.0 + (static_cast<double>(i) - 32.0) * 1.1102230246251565e-16;
        }
        Case c{fn, "n64-rule3-near-one", g, 0,
               {values, filled(n, n, rng, kPositive), filled(n, n, rng, kRandom), scalar(3)}, 2, kArith};
        run(dump, c);
    }
    // Factors and target the same array: each factor is read before it is replaced.
    for (double rule : {1.0, 2.0, 3.0, 4.0}) {
        mxArray* shared = filled(11, 11, rng, kRandom);
        Case c{fn, "n11-rule" + tag(rule) + "-factors-are-target", g, 0,
               {filled(11, 1, rng, kPositive), shared, shared, scalar(rule)}, 2, kArith};
        run(dump, c);
    }
    // Node values as a row: n is 1.
    {
        Case c{fn, "row-values-1x5-rule2", g, 0,
               {filled(1, 5, rng, kRandom), filled(5, 5, rng, kRandom), filled(5, 5, rng, kRandom), scalar(2)}, 2,
               kArith};
        run(dump, c);
    }
    one(1449, 2.0, kRandom, kMixed, "-streaming");
    one(1449, 4.0, kMixed, kRandom, "-streaming");

    auto good = [&] {
        return std::vector<mxArray*>{filled(4, 1, rng, kRandom), filled(4, 4, rng, kRandom),
                                     filled(4, 4, rng, kRandom), scalar(1)};
    };
    // Asked for an output, the target is left as it was (the value form) or
    // the call is refused; two outputs are always refused.
    for (int n : {1, 5, 9, 17}) {
        for (double rule : {1.0, 2.0, 3.0, 4.0, 0.0}) {
            Case c{fn, "value-form-n" + std::to_string(n) + "-rule" + tag(rule), g, 1,
                   {filled(n, 1, rng, kMixed), filled(n, n, rng, kMixed), filled(n, n, rng, kSpecial), scalar(rule)},
                   -1, rule == 0.0 ? kCopy : kArith};
            run(dump, c);
        }
    }
    commonRefusals(dump, fn, g, 0, 4, 2, good);
    {
        // The target as the node values too: the weights would change values still to be read.
        mxArray* shared = filled(4, 4, rng, kPositive);
        Case c{fn, "values-are-target", g, 0, {shared, filled(4, 4, rng, kRandom), shared, scalar(2)}, 2, kArith};
        run(dump, c);
    }
    {
        std::vector<mxArray*> inputs = good();
        mxDestroyArray(inputs[3]);
        inputs[3] = doubles(0, 0);
        Case c{fn, "refuse-emptyParameter", g, 0, inputs, -1, kArith};
        run(dump, c);
    }
    {
        std::vector<mxArray*> inputs = good();
        mxDestroyArray(inputs[1]);
        inputs[1] = filled(3, 5, rng, kRandom);
        Case c{fn, "refuse-tooFewElements-factors", g, 0, inputs, -1, kArith};
        run(dump, c);
    }
    {
        std::vector<mxArray*> inputs = good();
        mxDestroyArray(inputs[2]);
        inputs[2] = filled(15, 1, rng, kRandom);
        Case c{fn, "refuse-tooFewElements-target", g, 0, inputs, -1, kArith};
        run(dump, c);
    }
    {
        std::vector<mxArray*> inputs = good();
        mxDestroyArray(inputs[0]);
        inputs[0] = doubles(5, 0);
        Case c{fn, "refuse-tooFewElements-values-5x0", g, 0, inputs, -1, kArith};
        run(dump, c);
    }
    {
        std::vector<mxArray*> inputs = good();
        mxDestroyArray(inputs[0]);
        inputs[0] = unbacked(46341, 1);
        Case c{fn, "refuse-tooLarge-46341-nodes", g, 0, inputs, -1, kArith};
        run(dump, c);
    }
}

// Row counts 1 to 9 (the short-column paths of each width) and on both sides
// of 4, 8, 16 and 32, column counts on both sides of the groups of 4 and 8.
void sumToOneCases(Dump& dump, Gateway g)
{
    const char* fn = "sumToOne";
    Rng rng{505};
    auto one = [&](std::size_t M, std::size_t N, Pattern p) {
        Case c{fn, dims(M, N) + "-" + patternName(p), g, 0, {filled(M, N, rng, p)}, 0, kArith};
        run(dump, c);
    };
    const std::size_t rowCounts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 32, 33};
    const std::size_t colCounts[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17};
    int turn = 0;
    for (std::size_t M : rowCounts) {
        for (std::size_t N : colCounts) {
            const Pattern p = turn % 3 == 0 ? kPositive : (turn % 3 == 1 ? kRandom : kMixed);
            one(M, N, p);
            ++turn;
        }
    }
    for (Pattern p : {kSpecial, kNearMax, kTiny, kSmallInts}) {
        one(6, 13, p);
        one(19, 10, p);
    }
    {
        // Columns that sum to zero, to infinity, and to exactly one.
        Case c{fn, "4x3-zero-inf-one-sums", g, 0,
               {list(4, 3, {1.0, -1.0, 2.0, -2.0, 1.0, 1e308, 1e308, 3.0, 2.0, -1.0, 0.0, 0.0})}, 0, kArith};
        run(dump, c);
    }
    one(0, 5, kRandom);
    one(5, 0, kRandom);
    one(0, 0, kRandom);
    one(700, 300, kRandom);

    for (std::size_t M : {1, 3, 8, 9}) {
        Case c{fn, "value-form-" + dims(M, 7), g, 1, {filled(M, 7, rng, kMixed)}, -1, kArith};
        run(dump, c);
    }
    commonRefusals(dump, fn, g, 0, 1, 2, [&] { return std::vector<mxArray*>{filled(3, 3, rng, kRandom)}; });
    Case tooLarge{fn, "refuse-tooLarge-2147483648x1", g, 0, {unbacked(2147483648u, 1)}, -1, kArith};
    run(dump, tooLarge);
}

// Slots of many heights (on both sides of 4, 8 and of the 32 rows up to which
// short columns are copied inline), maps as tall as their slots (one run),
// shorter ones, empty ones and fractional sizes.
void stackFlattenCases(Dump& dump, Gateway g)
{
    const char* fn = "stackFlatten";
    Rng rng{606};
    const int slotRows[] = {1, 2, 3, 4, 5, 7, 8, 9, 16, 31, 32, 33, 34, 40, 70};
    int turn = 0;
    for (int R : slotRows) {
        for (int C : {1, 2, 3, 5}) {
            for (int K : {1, 2, 4}) {
                if ((turn++ % 2) == 1 && K == 4) {
                    continue;
                }
                mxArray* table = doubles(static_cast<std::size_t>(K), 3);
                double* sizes = mxGetPr(table);
                sizes[0] = R;
                sizes[K] = C;
                for (int k = 1; k < K; ++k) {
                    const int choice = rng.below(6);
                    double r = choice == 0 ? R : (choice == 1 ? 0 : rng.below(R + 1));
                    double c = choice == 2 ? 0 : rng.below(C + 1);
                    if (choice == 3) {
                        r = r + 0.5;  // a fraction: the length counts more than is copied
                        if (r > R) {
                            r = R;
                        }
                    }
                    sizes[k] = r;
                    sizes[K + k] = c;
                }
                for (int k = 0; k < K; ++k) {
                    sizes[2 * K + k] = -7.0;  // a third column is ignored
                }
                const Pattern p = turn % 3 == 0 ? kSpecial : kMixed;
                Case c{fn, "slot" + dims(R, C) + "-K" + std::to_string(K) + "-" + patternName(p), g, 1,
                       {filled(static_cast<std::size_t>(R * C * K), 1, rng, p), table}, -1, kCopy};
                run(dump, c);
            }
        }
    }
    {
        Case c{fn, "3x2x2-rows-3x2-2x2", g, 1, {filled(12, 1, rng, kMixed), list(2, 2, {3, 2, 2, 2})}, -1, kCopy};
        run(dump, c);
        Case e{fn, "empty-map-between", g, 1, {filled(12, 1, rng, kMixed), list(3, 2, {2, 0, 1, 2, 2, 1})}, -1, kCopy};
        run(dump, e);
        Case f{fn, "fractional-2.5x2", g, 1, {filled(4, 1, rng, kMixed), list(1, 2, {2.5, 2})}, -1, kCopy};
        run(dump, f);
        Case z{fn, "no-rows", g, 1, {filled(4, 1, rng, kMixed), doubles(0, 2)}, -1, kCopy};
        run(dump, z);
    }
    // Maps shorter than their slot, of every height up to past the 32 rows
    // copied inline: vector copies with every tail.
    for (int r = 1; r <= 34; ++r) {
        const int K = 3;
        const int C = 3;
        mxArray* table = doubles(K, 2);
        double* sizes = mxGetPr(table);
        sizes[0] = 40;
        sizes[K] = C;
        sizes[1] = r;
        sizes[K + 1] = 1 + rng.below(C);
        sizes[2] = r;
        sizes[K + 2] = C;
        Case c{fn, "short-maps-" + std::to_string(r) + "-rows", g, 1, {filled(40 * C * K, 1, rng, kSpecial), table},
               -1, kCopy};
        run(dump, c);
    }
    {
        // Many full-height maps: one long run copied at once.
        const int K = 40;
        mxArray* table = doubles(K, 2);
        for (int k = 0; k < K; ++k) {
            mxGetPr(table)[k] = 50;
            mxGetPr(table)[K + k] = k % 5 == 4 ? 3 : 4;
        }
        Case c{fn, "runs-50x4-K40", g, 1, {filled(50 * 4 * K, 1, rng, kMixed), table}, -1, kCopy};
        run(dump, c);
    }

    commonRefusals(dump, fn, g, 1, 2, 2,
                   [&] { return std::vector<mxArray*>{filled(8, 1, rng, kRandom), list(2, 2, {2, 2, 2, 1})}; });
    struct Bad {
        const char* name;
        std::vector<double> table;  // K rows, 2 columns
        std::size_t stackElements;
    };
    const double nan = [] {
        double v;
        const uint64_t bits = 0x7FF8000000000000ull;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }();
    const double inf = 1e308 * 10.0;
    const Bad bads[] = {
        {"badSize-NaN-rows", {nan, 2, 2, 2}, 8},
        {"badSize-NaN-cols", {2, 2, 2, nan}, 8},
        {"badSize-negative", {2, -1, 2, 2}, 8},
        {"badSize-Inf", {inf, 2, 2, 2}, 8},
        {"tooLarge-3e9", {3e9, 1, 1, 1}, 8},
        {"tooLarge-product", {65536, 65536, 32768, 32768}, 8},
        {"mapExceedsSlot", {2, 3, 2, 2}, 8},
        {"tooFewElements-stack", {2, 2, 2, 2}, 7},
    };
    for (const Bad& bad : bads) {
        Case c{fn, std::string("refuse-") + bad.name, g, 1,
               {filled(bad.stackElements, 1, rng, kRandom), list(2, 2, bad.table)}, -1, kCopy};
        run(dump, c);
    }
    Case oneColumn{fn, "refuse-tooFewElements-table", g, 1, {filled(8, 1, rng, kRandom), list(2, 1, {2, 2})}, -1,
                   kCopy};
    run(dump, oneColumn);
}

// Runs of 128 values in vector blocks of 8, with every bin count in a run
// alike (1 to 5, and above the 4 bins truncated in vectors) or mixed, counts
// that add nothing (0, negative, fractional, NaN), and value counts on both
// sides of a block and of a run.
void binSpreadCases(Dump& dump, Gateway g)
{
    const char* fn = "binSpread";
    Rng rng{707};
    const uint64_t nanBits = 0x7FF8000000000000ull;
    auto table = [&](int K, int columns, int B, int count, bool fractions) {
        mxArray* t = doubles(static_cast<std::size_t>(K), static_cast<std::size_t>(columns));
        double* e = mxGetPr(t);
        for (int k = 0; k < K; ++k) {
            e[k] = rng.uniform(-5.0, 5.0);  // never read
            int c = count;
            if (count < 0) {  // mixed counts, some of which add nothing
                const int pick = rng.below(12);
                c = pick < 8 ? pick : 0;
                if (pick == 8) {
                    e[K + k] = -2.0;
                } else if (pick == 9) {
                    e[K + k] = 0.7;
                } else if (pick == 10) {
                    e[K + k] = -2147483648.0;  // truncates to the lowest integer itself
                } else {
                    e[K + k] = c;
                }
                if (pick >= 8) {
                    c = 0;
                }
            } else {
                e[K + k] = fractions && rng.chance(3) ? c + 0.9 : c;
            }
            for (int j = 0; j < columns - 2; ++j) {
                double bin = j < c ? rng.below(B) : rng.uniform(-1e6, 1e6);  // filler past the count
                if (j < c && fractions && rng.chance(4)) {
                    bin = bin == 0 ? -0.5 : bin + 0.7;
                }
                e[(2 + j) * K + k] = bin;
            }
        }
        return t;
    };
    auto one = [&](int K, int count, int B, Pattern p, bool fractions) {
        const int most = count < 0 ? 7 : count;
        const int columns = 2 + most + 1;
        Case c{fn,
               "K" + std::to_string(K) + "-c" + (count < 0 ? std::string("mixed") : std::to_string(count)) + "-B" +
                   std::to_string(B) + "-" + patternName(p) + (fractions ? "-fractions" : ""),
               g,
               1,
               {filled(static_cast<std::size_t>(K), 1, rng, p), table(K, columns, B, count, fractions), scalar(B)},
               -1,
               kArith};
        run(dump, c);
    };
    const int valueCounts[] = {1, 7, 8, 9, 15, 16, 17, 127, 128, 129, 135, 136, 137, 255, 256, 257, 300};
    const int binCounts[] = {1, 2, 3, 4, 5, 6, 9, -1};
    int turn = 0;
    for (int K : valueCounts) {
        for (int count : binCounts) {
            const int B = turn % 3 == 0 ? 1 : (turn % 3 == 1 ? 5 : 64);
            const Pattern p = turn % 4 == 0 ? kMixed : (turn % 4 == 1 ? kSmallInts : kRandom);
            one(K, count, B, p, turn % 5 == 2);
            ++turn;
        }
    }
    for (Pattern p : {kSpecial, kNearMax, kTiny}) {
        one(200, 3, 7, p, false);
        one(200, -1, 7, p, true);
    }
    one(5000, 4, 1000, kRandom, true);
    one(3000, -1, 50, kMixed, false);
    {
        Case c{fn, "K0-B4", g, 1, {doubles(0, 1), doubles(0, 3), scalar(4)}, -1, kArith};
        run(dump, c);
        Case z{fn, "K3-B0-counts-0", g, 1, {filled(3, 1, rng, kRandom), list(3, 2, {0, 0, 0, 0, -1, 0.5}), scalar(0)},
               -1, kArith};
        run(dump, z);
        Case order{fn, "sum-order-0.1-0.2-0.3", g, 1,
                   {list(3, 1, {0.1, 0.2, 0.3}), list(3, 3, {0, 0, 0, 1, 1, 1, 0, 0, 0}), scalar(1)}, -1, kArith};
        run(dump, order);
        Case b{fn, "B-2.9", g, 1, {list(2, 1, {4, 6}), list(2, 4, {0, 0, 2, 3, 0, 1, 1, 2}), scalar(2.9)}, -1, kArith};
        run(dump, b);
    }

    commonRefusals(dump, fn, g, 1, 3, 2, [&] {
        return std::vector<mxArray*>{list(2, 1, {1, 2}), list(2, 3, {0, 0, 1, 1, 0, 1}), scalar(2)};
    });
    const uint64_t badBinCounts[] = {nanBits, 0xBFF0000000000000ull, 0x41E0000000000000ull, 0x7FF0000000000000ull,
                                     0xFFF0000000000000ull};
    for (uint64_t bits : badBinCounts) {
        double B;
        std::memcpy(&B, &bits, sizeof B);
        Case c{fn, "refuse-bincount-" + tag(B), g, 1,
               {list(2, 1, {1, 2}), list(2, 3, {0, 0, 1, 1, 0, 1}), scalarBits(bits)}, -1, kArith};
        run(dump, c);
    }
    Case empty{fn, "refuse-emptyParameter", g, 1, {list(2, 1, {1, 2}), list(2, 3, {0, 0, 1, 1, 0, 1}), doubles(0, 0)},
               -1, kArith};
    run(dump, empty);
    Case values{fn, "refuse-tooFewElements-values", g, 1, {doubles(3, 0), list(3, 3, {0, 0, 0, 1, 1, 1, 0, 0, 0}), scalar(2)},
                -1, kArith};
    run(dump, values);
    // A fault in the table at each position of a vector block and of a run:
    // the fast checks must hand over to the scan, which names the first.
    for (int K : {9, 130}) {
        for (int at : {0, 3, 7, 8, K - 1}) {
            if (at == 8 && K == 9) {
                continue;  // the last value, which K - 1 names
            }
            for (int fault = 0; fault < 7; ++fault) {
                mxArray* t = table(K, 5, 6, 3, false);
                double* e = mxGetPr(t);
                std::string what;
                switch (fault) {
                case 0: e[3 * K + at] = 6.0; what = "bin-equals-B"; break;
                case 1: e[4 * K + at] = -1.0; what = "bin-negative"; break;
                case 2: putBits(e + 2 * K + at, nanBits); what = "bin-NaN"; break;
                case 3: e[K + at] = 4.0; what = "count-past-table"; break;
                case 4: putBits(e + K + at, nanBits); what = "count-NaN"; break;
                case 5: e[K + at] = -2147483649.0; what = "count-below-int32"; break;
                default: e[2 * K + at] = 1e300; what = "bin-huge"; break;
                }
                Case c{fn, "refuse-K" + std::to_string(K) + "-at" + std::to_string(at) + "-" + what, g, 1,
                       {filled(static_cast<std::size_t>(K), 1, rng, kRandom), t, scalar(6)}, -1, kArith};
                run(dump, c);
            }
        }
    }
    Case none{fn, "refuse-outOfRange-B0", g, 1, {list(1, 1, {1}), list(1, 3, {0, 1, 0}), scalar(0)}, -1, kArith};
    run(dump, none);
    Case shortTable{fn, "refuse-tooFewElements-table", g, 1, {list(3, 1, {1, 2, 3}), list(5, 1, {0, 0, 0, 1, 1}), scalar(2)},
                    -1, kArith};
    run(dump, shortTable);
}

void gridReshapeCases(Dump& dump, Gateway g)
{
    const char* fn = "gridReshape";
    Rng rng{808};
    auto one = [&](std::size_t sourceElements, const std::vector<double>& size, const std::string& name) {
        Case c{fn, name, g, 1, {filled(sourceElements, 1, rng, kSpecial), list(1, size.size(), size)}, -1, kCopy};
        run(dump, c);
    };
    for (int M : {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 17}) {
        for (int N : {0, 1, 2, 3, 8, 9}) {
            one(static_cast<std::size_t>(M * N + (M + N) % 3), {static_cast<double>(M), static_cast<double>(N)},
                dims(static_cast<std::size_t>(M), static_cast<std::size_t>(N)));
        }
    }
    one(6, {2.7, 3.2}, "2.7x3.2");
    one(6, {3, 2, 99}, "3x2-third-element");
    one(20, {-0.5, 4}, "-0.5x4");
    one(20, {4, 0.9}, "4x0.9");
    {
        Case c{fn, "2x3-source-as-3x2", g, 1, {filled(6, 1, rng, kMixed), list(1, 2, {3, 2})}, -1, kCopy};
        run(dump, c);
    }
    one(300000, {500, 600}, "500x600");

    commonRefusals(dump, fn, g, 1, 2, 2, [&] { return std::vector<mxArray*>{filled(6, 1, rng, kRandom), list(1, 2, {2, 3})}; });
    const double nan = [] {
        double v;
        const uint64_t bits = 0xFFF8000000000000ull;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }();
    const double inf = 1e308 * 10.0;
    const std::vector<double> bads[] = {{nan, 2}, {2, nan}, {-1, 2}, {2, -3.5}, {inf, 1}, {1, -inf},
                                        {3e9, 1}, {1, 2147483648.0}, {65536, 65536}, {3, 3}};
    for (const std::vector<double>& size : bads) {
        Case c{fn, "refuse-size-" + tag(size[0]) + "x" + tag(size[1]), g, 1,
               {filled(6, 1, rng, kRandom), list(1, 2, size)}, -1, kCopy};
        run(dump, c);
    }
    Case shortSize{fn, "refuse-size-one-element", g, 1, {filled(6, 1, rng, kRandom), list(1, 1, {2})}, -1, kCopy};
    run(dump, shortSize);
}

// Results and copies whose bytes pass what a 32-bit process addresses, though
// their element counts fit a 32-bit index: every byte count must be formed
// without wrapping. Last, so that a crash on some machine loses only these.
void addressSpaceCases(Dump& dump)
{
    auto one = [&](const char* fn, Gateway g, int nlhs, const std::string& name, std::vector<mxArray*> inputs) {
        Case c{fn, "address-space-" + name, g, nlhs, inputs, -1, kArith, true};
        run(dump, c);
    };
    one("pyrHalve", pyrHalveMexFunction, 1, "40000x40000", {unbacked(40000, 40000)});
    one("pyrHalve", pyrHalveMexFunction, 1, "copy-10x200000000", {unbacked(10, 200000000)});
    one("windowVariance", windowVarianceMexFunction, 1, "40000x40000", {unbacked(40000, 40000), scalar(1)});
    one("sumToOne", sumToOneMexFunction, 1, "value-form-40000x40000", {unbacked(40000, 40000)});
    one("stackFlatten", stackFlattenMexFunction, 1, "40000x40000",
        {unbacked(40000, 40000), list(1, 2, {40000, 40000})});
    one("binSpread", binSpreadMexFunction, 1, "B-300000000", {doubles(0, 1), doubles(0, 3), scalar(3e8)});
    one("binSpread", binSpreadMexFunction, 1, "B-600000000", {doubles(0, 1), doubles(0, 3), scalar(6e8)});
    one("gridReshape", gridReshapeMexFunction, 1, "40000x40000",
        {unbacked(40000, 40000), list(1, 2, {40000, 40000})});
    one("gridReshape", gridReshapeMexFunction, 1, "2x1073741823",
        {unbacked(2, 1073741823), list(1, 2, {2, 1073741823})});
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace mapmex;
    const bool runnableOnly = argc == 2 && std::strcmp(argv[1], "--paths") == 0;
    if (runnableOnly || (argc == 2 && std::strcmp(argv[1], "--compiled-paths") == 0)) {
        for (SimdPath path : kCompiledPaths) {
            if (!runnableOnly || simdPathSupported(path)) {
                std::printf("%s\n", simdPathName(path));
            }
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE | --paths | --compiled-paths\n", argv[0]);
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 2;
    }
    static char buffer[1 << 16];
    std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
    Dump dump;
    dump.file = file;
    dump.line(kDumpMagic);
    dump.line(std::string("path ") + simdPathName(bestSimdPath()));

    pyrHalveCases(dump, pyrHalveMexFunction);
    windowVarianceCases(dump, windowVarianceMexFunction);
    peakStatsCases(dump, peakStatsMexFunction);
    pairLinksCases(dump, pairLinksMexFunction);
    sumToOneCases(dump, sumToOneMexFunction);
    stackFlattenCases(dump, stackFlattenMexFunction);
    binSpreadCases(dump, binSpreadMexFunction);
    gridReshapeCases(dump, gridReshapeMexFunction);
    addressSpaceCases(dump);

    dump.line("end " + std::to_string(dump.cases));
    const bool ok = std::fclose(file) == 0;
    if (standaloneLiveArrays() != 0 || standaloneLiveBlocks() != 0) {
        std::fprintf(stderr, "equality_dump: %zu arrays and %zu blocks left\n", standaloneLiveArrays(),
                     standaloneLiveBlocks());
        return 1;
    }
    return ok ? 0 : 1;
}
