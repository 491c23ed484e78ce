// Random doubles for the tests and the benchmarks, one way for both. A seed
// gives the same values with every compiler and standard library: the
// standard fixes what mt19937_64 draws but not what
// uniform_real_distribution makes of it, so the doubles are made here from
// the generator's bits, and a failure seen on one machine repeats on another.
#ifndef MAPMEX_RANDOM_VALUES_H
#define MAPMEX_RANDOM_VALUES_H

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// A double from low up to high: the top 53 bits of one draw give a fraction
// in [0, 1) with every multiple of 2^-53 equally likely.
inline double randomValueBetween(std::mt19937_64& generator, double low, double high)
{
    const double fraction = static_cast<double>(generator() >> 11) * 0x1p-53;
    return low + (high - low) * fraction;
}

// `count` values from low up to high, from a fixed seed.
inline std::vector<double> randomValues(std::size_t count, uint32_t seed, double low = -1000.0, double high = 1000.0)
{
    std::mt19937_64 generator(seed);
    std::vector<double> values(count);
    for (double& value : values) {
        value = randomValueBetween(generator, low, high);
    }
    return values;
}

#endif
