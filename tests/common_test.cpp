#include "mapmex.h"
#include "simd.h"
#include "test_support.h"

#include <cstdlib>

TEST(TruncToInt32, TruncatesTowardZero)
{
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
    ASSERT_EQ(mapmex::kPlainPath, mapmex::kCompiledPaths[0]);
    const mapmex::SimdPath widest = widestUpTo(mapmex::kCompiledPathCount - 1);
    setEnvironment("MAPMEX_SIMD", nullptr);
    EXPECT_EQ(widest, mapmex::bestSimdPath()) << "unset";
    for (const char* unknown : {"", "fastest", "AVX2", "avx2 ", "sse2", "avx5120123456789"}) {
        setEnvironment("MAPMEX_SIMD", unknown);
        EXPECT_EQ(widest, mapmex::bestSimdPath()) << "\"" << unknown << "\"";
    }
    for (int i = 0; i < mapmex::kCompiledPathCount; ++i) {
        const mapmex::SimdPath named = mapmex::kCompiledPaths[i];
        setEnvironment("MAPMEX_SIMD", mapmex::simdPathName(named));
        EXPECT_EQ(widestUpTo(i), mapmex::bestSimdPath()) << mapmex::simdPathName(named);
    }
    setEnvironment("MAPMEX_SIMD", "plain");
    EXPECT_EQ(mapmex::kPlainPath, mapmex::bestSimdPath());
    setEnvironment("MAPMEX_SIMD", nullptr);
}

TEST(NumberText, WritesNonFiniteValuesAlikeOnEveryPlatform)
{
    const double inf = std::numeric_limits<double>::infinity();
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
