// Registration helpers for the kernel benchmarks. Every kernel case is timed
// on each path the CPU supports and beside a memcpy of the bytes it moves, in
// the same run, so bench/report.py can give ratios rather than times.
//
// Names are "<kernel>/<case>/<variant>", the variant being a path name
// (plain, avx2, avx512), "memcpy", or a peer such as "opencv".
#ifndef MAPMEX_BENCH_SUPPORT_H
#define MAPMEX_BENCH_SUPPORT_H

#include "simd.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

inline void registerVariant(const std::string& kernel, const std::string& caseName, const std::string& variant,
                            std::size_t bytesMoved, std::function<void()> run)
{
    benchmark::RegisterBenchmark((kernel + "/" + caseName + "/" + variant).c_str(),
                                 [run, bytesMoved](benchmark::State& state) {
                                     for (auto _ : state) {
                                         run();
                                         benchmark::ClobberMemory();
                                     }
                                     state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                                             static_cast<int64_t>(bytesMoved));
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}

// One benchmark per supported path; `run(path)` performs one call on that path.
inline void registerPaths(const std::string& kernel, const std::string& caseName, std::size_t bytesMoved,
                          std::function<void(mapmex::SimdPath)> run)
{
    for (mapmex::SimdPath path : mapmex::kCompiledPaths) {
        if (mapmex::simdPathSupported(path)) {
            registerVariant(kernel, caseName, mapmex::simdPathName(path), bytesMoved, [run, path] { run(path); });
        }
    }
}

// A memcpy of the same number of bytes: the bound for copies and one-pass kernels.
inline void registerMemcpy(const std::string& kernel, const std::string& caseName, std::size_t bytes)
{
    auto from = std::make_shared<std::vector<unsigned char>>(bytes, 1);
    auto to = std::make_shared<std::vector<unsigned char>>(bytes, 0);
    registerVariant(kernel, caseName, "memcpy", bytes, [from, to] {
        std::memcpy(to->data(), from->data(), from->size());
        benchmark::DoNotOptimize(to->data());
    });
}

inline std::vector<double> benchValues(std::size_t count, uint32_t seed = 1, double low = 0.0, double high = 1.0)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> distribution(low, high);
    std::vector<double> values(count);
    for (double& value : values) {
        value = distribution(generator);
    }
    return values;
}

#endif
