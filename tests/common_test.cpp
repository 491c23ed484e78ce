/*
 * Checks the helpers that gateways share: conversion of a double to int32, the choice of a SIMD
 * path under the MAPMEX_SIMD variable, the text of numbers, and the refusals of inputs that are
 * not real double matrices. Apart from the path test, the cases stand in tables, and a loop
 * compares each with its exact expected result. The path test works out its own expectation from
 * the list of compiled paths and the CPU, so it holds on any machine. The refusal tests send an
 * array through standaloneCall to a small gateway and compare identifier and message.
 */
#include "mapmex.h"
#include "simd.h"
#include "test_support.h"

#include <cctype>
#include <cstdlib>
#include <string>

TEST(TruncToInt32, TruncatesTowardZero)
{
    // The range applies after truncation: 2147483647.9 still gives 2147483647, so a check that
    // turned away anything above 2147483647 would fail here. At the low end -2147483648.9 gives
    // INT32_MIN either way, since that is also the out-of-range result.
    const struct {
        double in;
        int32_t out;
    } cases[] = {
        {2.9, 2},           {-2.9, -2},          {-0.5, 0},           {0.7, 0},
        {-0.0, 0},          {2147483647.0, 2147483647},             {2147483647.9, 2147483647},
        {-2147483648.0, INT32_MIN},              {-2147483648.9, INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.out, truncToInt32(c.in)) << c.in;
    }
}

TEST(TruncToInt32, NonFiniteAndOutOfRangeGiveTheMostNegativeInteger)
{
    // 2147483648.0 and -2147483649.0 are the nearest whole numbers outside the range. A plain cast
    // of these values is undefined in C++, so truncToInt32 has to settle the result itself.
    const double cases[] = {std::numeric_limits<double>::quiet_NaN(), nanWithPayload(7),
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            2147483648.0, -2147483649.0, 1e300, -1e300};
    for (double c : cases) {
        EXPECT_EQ(INT32_MIN, truncToInt32(c)) << c;
    }
}

namespace {

// The widest path of this build that this CPU runs, at most `cap` places
// into the list of compiled paths.
mapmex::SimdPath widestUpTo(int cap)
{
    // Starting from the plain path gives an answer even if no entry qualifies. An unsupported
    // entry does not end the search: with cap 2, entry 1 unsupported and entry 2 supported, entry
    // 2 is returned. This relies on the list running from narrowest to widest.
    mapmex::SimdPath widest = mapmex::kPlainPath;
    for (int i = 0; i <= cap && i < mapmex::kCompiledPathCount; ++i) {
        if (mapmex::simdPathSupported(mapmex::kCompiledPaths[i])) {
            widest = mapmex::kCompiledPaths[i];
        }
    }
    return widest;
}

}  // namespace

TEST(SimdPathChoice, MapmexSimdCapsThePathAtEachCall)
{
    // An ASSERT, because the expectations below treat a path's index as its rank, with plain
    // lowest; it also leaves before the environment is touched.
    ASSERT_EQ(mapmex::kPlainPath, mapmex::kCompiledPaths[0]);
    const mapmex::SimdPath widest = widestUpTo(mapmex::kCompiledPathCount - 1);
    setEnvironment("MAPMEX_SIMD", nullptr);
    EXPECT_EQ(widest, mapmex::bestSimdPath()) << "unset";
    // A name that is not recognised must leave the choice uncapped, not fall back to plain. The
    // near misses catch matching by prefix or with spaces trimmed, and the last one ends in a byte
    // outside ASCII.
    for (const char* unknown : {"", "fastest", "AVX2 ", "avx2 ", "sse2", "avx5120123456789", "avx2\xC0"}) {
        setEnvironment("MAPMEX_SIMD", unknown);
        EXPECT_EQ(widest, mapmex::bestSimdPath()) << "\"" << unknown << "\"";
    }
    // A named path is a ceiling, not a demand: if entry 2 is named and the CPU runs just entries 0
    // and 1, entry 1 is expected.
    for (int i = 0; i < mapmex::kCompiledPathCount; ++i) {
        const mapmex::SimdPath named = mapmex::kCompiledPaths[i];
        setEnvironment("MAPMEX_SIMD", mapmex::simdPathName(named));
        EXPECT_EQ(widestUpTo(i), mapmex::bestSimdPath()) << mapmex::simdPathName(named);
    }
    // The loops take their names from simdPathName, so they would pass even if a name were
    // changed; this pins the spelling users type.
    setEnvironment("MAPMEX_SIMD", "plain");
    EXPECT_EQ(mapmex::kPlainPath, mapmex::bestSimdPath());
    // Names are read in any case.
    for (int i = 0; i < mapmex::kCompiledPathCount; ++i) {
        const mapmex::SimdPath named = mapmex::kCompiledPaths[i];
        std::string upper = mapmex::simdPathName(named);
        for (char& c : upper) {
            // std::toupper is undefined for negative values other than EOF, and char may be
            // signed, hence the cast.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        std::string mixed = mapmex::simdPathName(named);
        mixed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[0])));
        for (const std::string& name : {upper, mixed}) {
            setEnvironment("MAPMEX_SIMD", name.c_str());
            EXPECT_EQ(widestUpTo(i), mapmex::bestSimdPath()) << name;
        }
    }
    // The environment outlives the test; without this, later tests in the same process would run
    // under the last cap.
    setEnvironment("MAPMEX_SIMD", nullptr);
}

TEST(NumberText, WritesNonFiniteValuesAlikeOnEveryPlatform)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Without allDigits a number gets six significant digits (1.79769e+308), with it up to 17,
    // enough to read the same double back (0.10000000000000001). NaN loses its sign and payload,
    // which C libraries print differently, while -0.0 keeps its sign.
    const struct {
        double value;
        bool allDigits;
        const char* text;
    } cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), false, "NaN"},
        {-std::numeric_limits<double>::quiet_NaN(), false, "NaN"},
        {nanWithPayload(0x5), true, "NaN"},
        {std::numeric_limits<double>::signaling_NaN(), false, "NaN"},
        {inf, false, "Inf"},
        {-inf, true, "-Inf"},
        {-0.0, false, "-0"},
        {1e10, false, "1e+10"},
        {2147483648.5, true, "2147483648.5"},
        {0.1, true, "0.10000000000000001"},
        {1.7976931348623157e308, false, "1.79769e+308"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.text, numberText(c.value, c.allDigits).text) << c.text;
    }
}

namespace {

// A gateway that only checks its first input as an image read as one matrix.
void checkImageGateway(int /*nlhs*/, mxArray* /*plhs*/[], int /*nrhs*/, const mxArray* prhs[])
{
    // The second check runs just for inputs that passed the first, so a uint8 array is refused for
    // its class alone. The @ marks where the page indices go: "p" for three dimensions, "p, q" for
    // four.
    if (!checkRealDouble(prhs[0], 1, "image", "probe") ||
        !checkMatrix(prhs[0], 1, "image", "probe", "B(:, :, @) = probe(A(:, :, @))")) {
        return;
    }
}

}  // namespace

TEST(CheckRealDouble, TheMessageSaysHowToConvert)
{
    const std::string start = "input 1 (image) must be a real full double array; got ";
    // Class is judged before complexity, so a complex single gets the advice for single. im2double
    // is offered for uint8, uint16 and int16 but not for the other integer classes.
    const struct {
        mxClassID classId;
        mxComplexity complexity;
        bool sparse;
        const char* rest;
    } cases[] = {
        {mxUINT8_CLASS, mxREAL, false, "a uint8 array; convert it with double(A), or im2double(A) for values in [0, 1]"},
        {mxUINT16_CLASS, mxREAL, false,
         "a uint16 array; convert it with double(A), or im2double(A) for values in [0, 1]"},
        {mxINT16_CLASS, mxREAL, false, "an int16 array; convert it with double(A), or im2double(A) for values in [0, 1]"},
        {mxINT8_CLASS, mxREAL, false, "an int8 array; convert it with double(A)"},
        {mxUINT32_CLASS, mxREAL, false, "a uint32 array; convert it with double(A)"},
        {mxINT64_CLASS, mxREAL, false, "an int64 array; convert it with double(A)"},
        {mxSINGLE_CLASS, mxREAL, false, "a single array; convert it with double(A)"},
        {mxSINGLE_CLASS, mxCOMPLEX, false, "a single array; convert it with double(A)"},
        {mxLOGICAL_CLASS, mxREAL, false, "a logical array; convert it with double(A)"},
        {mxCHAR_CLASS, mxREAL, false, "a char array; convert it with double(A)"},
        {mxCELL_CLASS, mxREAL, false, "a cell array; convert it with cell2mat(A) if its cells hold numbers"},
        {mxSTRUCT_CLASS, mxREAL, false, "a struct array"},
        {mxDOUBLE_CLASS, mxCOMPLEX, false, "a complex double array; pass real(A), or abs(A) for magnitudes"},
        {mxDOUBLE_CLASS, mxREAL, true, "a sparse double array; convert it with full(A)"},
    };
    for (const auto& c : cases) {
        mxArray* array = standaloneCreateArray(2, 2, c.classId, c.complexity, c.sparse, c.sparse ? 1 : 0);
        GatewayResult result = standaloneCall(checkImageGateway, 1, {array});
        EXPECT_TRUE(result.refused);
        EXPECT_EQ("mapmex:probe:notRealDouble", result.identifier);
        EXPECT_EQ(start + c.rest, result.message);
        mxDestroyArray(array);
    }
}

TEST(CheckMatrix, TheLoopKeepsEveryDimension)
{
    // Four dimensions give nested loops with p innermost. For the eleven-dimensional case one loop
    // runs over all pages, numel 4 / (1 * 1) = 4, because A(:, :, p) folds the trailing dimensions
    // into p.
    const struct {
        std::vector<std::size_t> dims;
        const char* message;
    } cases[] = {
        {{4, 5, 3},
         "input 1 (image) is 4x5x3; pass one page at a time: for p = 1:size(A, 3), B(:, :, p) = probe(A(:, :, p)); "
         "end"},
        {{4, 5, 3, 2},
         "input 1 (image) is 4x5x3x2; pass one page at a time: for q = 1:size(A, 4), for p = 1:size(A, 3), "
         "B(:, :, p, q) = probe(A(:, :, p, q)); end, end"},
        {{1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2},
         "input 1 (image) is 1x1x2x1x1x1x1x1x1x1x2; pass one page at a time: for p = 1:numel(A) / (size(A, 1) * "
         "size(A, 2)), B(:, :, p) = probe(A(:, :, p)); end"},
    };
    for (const auto& c : cases) {
        mxArray* array = standaloneCreateDoubleDims(c.dims, {}, false);
        GatewayResult result = standaloneCall(checkImageGateway, 1, {array});
        EXPECT_TRUE(result.refused);
        EXPECT_EQ("mapmex:probe:notMatrix", result.identifier);
        EXPECT_EQ(c.message, result.message);
        mxDestroyArray(array);
    }
}
