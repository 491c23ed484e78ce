#include "mapmex.h"
#include "test_support.h"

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
