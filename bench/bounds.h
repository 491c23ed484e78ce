// The machine's own limits, measured in the same run as the kernels, so that
// bench/report.py can set a kernel's time against the bound its definition
// allows on this CPU:
//
//   calibration/adds/<path>          independent double adds, as many chains
//                                    as fill the adders (items: lane adds)
//   calibration/adds/<path>_fma      the same with half the chains on the
//                                    multiply-add unit used as an adder,
//                                    v * 1.0 + s (where the CPU has FMA)
//   calibration/divides/<path>       independent double divides, as many
//                                    chains as keep the divider busy (items:
//                                    lane divides)
//   calibration/read_<bytes>/stream  a read-only pass (a vector sum) over
//                                    that many bytes (bytes per second)
//   calibration/copy_<bytes>/stream  a copy with the widest loads and plain
//                                    stores, half of the bytes read and half
//                                    written (bytes per second): the memory
//                                    limit of a kernel that reads an image
//                                    and writes a map of the same size
//
// and the cycle rate in the JSON context ("mapmex_cycle_hz": rdtsc against
// steady_clock over 0.2 s; x86 only). The bits these loops compute are
// irrelevant: only their rates are used. Their rates are per second of the
// thread's CPU time, not of wall time as the kernels' are: on a shared
// machine the thread loses time to others, and the machine's capacity is
// what it reaches while it runs.
//
// A kernel case states its bound model in a BoundModel (bench_support.h): how many
// elements it makes, how many lane operations its definition needs at least
// (the divisions apart: they have a unit of their own) and how many bytes it
// must move; the report divides those by the rates.
#ifndef MAPMEX_BENCH_BOUNDS_H
#define MAPMEX_BENCH_BOUNDS_H

#include "bench_support.h"

#include <chrono>
#include <cstdint>
#include <thread>

#if defined(MAPMEX_X86_SIMD)
#include <x86intrin.h>
#endif

namespace mapmex {
namespace bounds_detail {

// Repetitions of the chains per timed call: long enough to hide the call.
constexpr int kSteps = 4096;

// Keeps a scalar accumulator in its own register, so the compiler can neither
// pack the chains into vectors nor fold them.
template <typename T>
inline void keepInRegister(T& value)
{
#if defined(__GNUC__) && defined(MAPMEX_X86_SIMD)
    asm volatile("" : "+x"(value));
#elif defined(__GNUC__) && defined(__aarch64__)
    asm volatile("" : "+w"(value));
#else
    benchmark::DoNotOptimize(value);
#endif
}

// Scalar adds: 12 independent chains, each in a register of its own.
inline double plainAdds()
{
    double a0 = 0, a1 = 1, a2 = 2, a3 = 3, a4 = 4, a5 = 5, a6 = 6, a7 = 7, a8 = 8, a9 = 9, a10 = 10, a11 = 11;
    for (int step = 0; step < kSteps; ++step) {
        a0 += 1.0, a1 += 1.0, a2 += 1.0, a3 += 1.0, a4 += 1.0, a5 += 1.0;
        a6 += 1.0, a7 += 1.0, a8 += 1.0, a9 += 1.0, a10 += 1.0, a11 += 1.0;
        keepInRegister(a0), keepInRegister(a1), keepInRegister(a2), keepInRegister(a3);
        keepInRegister(a4), keepInRegister(a5), keepInRegister(a6), keepInRegister(a7);
        keepInRegister(a8), keepInRegister(a9), keepInRegister(a10), keepInRegister(a11);
    }
    return ((a0 + a1) + (a2 + a3)) + ((a4 + a5) + (a6 + a7)) + ((a8 + a9) + (a10 + a11));
}
constexpr double kPlainAddsPerCall = 12.0 * kSteps;

// Divisions: 8 independent chains, each divided by a number just above 1 at
// every step, so the values stay normal over the call.
constexpr double kDivisor = 1.0000001;

inline double plainDivides()
{
    double a0 = 1, a1 = 2, a2 = 3, a3 = 4, a4 = 5, a5 = 6, a6 = 7, a7 = 8;
    for (int step = 0; step < kSteps; ++step) {
        a0 /= kDivisor, a1 /= kDivisor, a2 /= kDivisor, a3 /= kDivisor;
        a4 /= kDivisor, a5 /= kDivisor, a6 /= kDivisor, a7 /= kDivisor;
        keepInRegister(a0), keepInRegister(a1), keepInRegister(a2), keepInRegister(a3);
        keepInRegister(a4), keepInRegister(a5), keepInRegister(a6), keepInRegister(a7);
    }
    return ((a0 + a1) + (a2 + a3)) + ((a4 + a5) + (a6 + a7));
}
constexpr double kPlainDividesPerCall = 8.0 * kSteps;

#if defined(MAPMEX_X86_SIMD)
// The sum of the lanes, through memory (GCC 12 warns on the header's own
// reduction).
__attribute__((target("avx512f"))) inline double laneSum(__m512d v)
{
    double lanes[8];
    _mm512_storeu_pd(lanes, v);
    return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
}

// 256-bit adds: 15 chains (16 registers, one holds the constant). With FMA,
// 8 of them are v * 1.0 + s on the multiply-add unit.
template <bool kFma>
__attribute__((target("avx2,fma"))) inline double avx2Adds()
{
    const __m256d one = _mm256_set1_pd(1.0);
    // Different starting values, so that no two chains are the same sum.
    __m256d a0 = _mm256_set1_pd(0), a1 = _mm256_set1_pd(1), a2 = _mm256_set1_pd(2), a3 = _mm256_set1_pd(3);
    __m256d a4 = _mm256_set1_pd(4), a5 = _mm256_set1_pd(5), a6 = _mm256_set1_pd(6), a7 = _mm256_set1_pd(7);
    __m256d a8 = _mm256_set1_pd(8), a9 = _mm256_set1_pd(9), a10 = _mm256_set1_pd(10), a11 = _mm256_set1_pd(11);
    __m256d a12 = _mm256_set1_pd(12), a13 = _mm256_set1_pd(13), a14 = _mm256_set1_pd(14);
    for (int step = 0; step < kSteps; ++step) {
        a0 = _mm256_add_pd(a0, one);
        a1 = _mm256_add_pd(a1, one);
        a2 = _mm256_add_pd(a2, one);
        a3 = _mm256_add_pd(a3, one);
        a4 = _mm256_add_pd(a4, one);
        a5 = _mm256_add_pd(a5, one);
        a6 = _mm256_add_pd(a6, one);
        if (kFma) {
            a7 = _mm256_fmadd_pd(a7, one, one);
            a8 = _mm256_fmadd_pd(a8, one, one);
            a9 = _mm256_fmadd_pd(a9, one, one);
            a10 = _mm256_fmadd_pd(a10, one, one);
            a11 = _mm256_fmadd_pd(a11, one, one);
            a12 = _mm256_fmadd_pd(a12, one, one);
            a13 = _mm256_fmadd_pd(a13, one, one);
            a14 = _mm256_fmadd_pd(a14, one, one);
        } else {
            a7 = _mm256_add_pd(a7, one);
            a8 = _mm256_add_pd(a8, one);
            a9 = _mm256_add_pd(a9, one);
            a10 = _mm256_add_pd(a10, one);
            a11 = _mm256_add_pd(a11, one);
            a12 = _mm256_add_pd(a12, one);
            a13 = _mm256_add_pd(a13, one);
            a14 = _mm256_add_pd(a14, one);
        }
    }
    __m256d s = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(a0, a1), _mm256_add_pd(a2, a3)),
                              _mm256_add_pd(_mm256_add_pd(a4, a5), _mm256_add_pd(a6, a7)));
    s = _mm256_add_pd(s, _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(a8, a9), _mm256_add_pd(a10, a11)),
                                       _mm256_add_pd(_mm256_add_pd(a12, a13), a14)));
    return _mm256_cvtsd_f64(s);
}
constexpr double kAvx2AddsPerCall = 15.0 * 4 * kSteps;

// 512-bit adds: 28 chains; with FMA, 16 of them on the multiply-add unit.
template <bool kFma>
__attribute__((target("avx512f"))) inline double avx512Adds()
{
    const __m512d one = _mm512_set1_pd(1.0);
    __m512d a[28];
    for (int i = 0; i < 28; ++i) {
        a[i] = _mm512_set1_pd(i);
    }
    for (int step = 0; step < kSteps; ++step) {
        for (int i = 0; i < 12; ++i) {
            a[i] = _mm512_add_pd(a[i], one);
        }
        for (int i = 12; i < 28; ++i) {
            a[i] = kFma ? _mm512_fmadd_pd(a[i], one, one) : _mm512_add_pd(a[i], one);
        }
    }
    __m512d s = a[0];
    for (int i = 1; i < 28; ++i) {
        s = _mm512_add_pd(s, a[i]);
    }
    return laneSum(s);
}
constexpr double kAvx512AddsPerCall = 28.0 * 8 * kSteps;

__attribute__((target("avx512f"))) inline double avx512Divides()
{
    const __m512d divisor = _mm512_set1_pd(kDivisor);
    __m512d a[8];
    for (int i = 0; i < 8; ++i) {
        a[i] = _mm512_set1_pd(i + 1);
    }
    for (int step = 0; step < kSteps; ++step) {
        for (int i = 0; i < 8; ++i) {
            a[i] = _mm512_div_pd(a[i], divisor);
        }
    }
    __m512d s = a[0];
    for (int i = 1; i < 8; ++i) {
        s = _mm512_add_pd(s, a[i]);
    }
    return laneSum(s);
}
constexpr double kAvx512DividesPerCall = 8.0 * 8 * kSteps;

__attribute__((target("avx2"))) inline double avx2Divides()
{
    const __m256d divisor = _mm256_set1_pd(kDivisor);
    __m256d a[8];
    for (int i = 0; i < 8; ++i) {
        a[i] = _mm256_set1_pd(i + 1);
    }
    for (int step = 0; step < kSteps; ++step) {
        for (int i = 0; i < 8; ++i) {
            a[i] = _mm256_div_pd(a[i], divisor);
        }
    }
    __m256d s = a[0];
    for (int i = 1; i < 8; ++i) {
        s = _mm256_add_pd(s, a[i]);
    }
    return _mm256_cvtsd_f64(s);
}
constexpr double kAvx2DividesPerCall = 8.0 * 4 * kSteps;

__attribute__((target("avx512f"))) inline double avx512Read(const double* p, std::size_t n)
{
    __m512d s0 = _mm512_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        s0 = _mm512_add_pd(s0, _mm512_loadu_pd(p + i));
        s1 = _mm512_add_pd(s1, _mm512_loadu_pd(p + i + 8));
        s2 = _mm512_add_pd(s2, _mm512_loadu_pd(p + i + 16));
        s3 = _mm512_add_pd(s3, _mm512_loadu_pd(p + i + 24));
    }
    double sum = laneSum(_mm512_add_pd(_mm512_add_pd(s0, s1), _mm512_add_pd(s2, s3)));
    for (; i < n; ++i) {
        sum += p[i];
    }
    return sum;
}

__attribute__((target("avx2"))) inline double avx2Read(const double* p, std::size_t n)
{
    __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        s0 = _mm256_add_pd(s0, _mm256_loadu_pd(p + i));
        s1 = _mm256_add_pd(s1, _mm256_loadu_pd(p + i + 4));
        s2 = _mm256_add_pd(s2, _mm256_loadu_pd(p + i + 8));
        s3 = _mm256_add_pd(s3, _mm256_loadu_pd(p + i + 12));
    }
    double lanes[4];
    _mm256_storeu_pd(lanes, _mm256_add_pd(_mm256_add_pd(s0, s1), _mm256_add_pd(s2, s3)));
    double sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    for (; i < n; ++i) {
        sum += p[i];
    }
    return sum;
}

__attribute__((target("avx512f"))) inline void avx512Copy(const double* from, double* to, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m512d a = _mm512_loadu_pd(from + i), b = _mm512_loadu_pd(from + i + 8);
        const __m512d c = _mm512_loadu_pd(from + i + 16), d = _mm512_loadu_pd(from + i + 24);
        _mm512_storeu_pd(to + i, a);
        _mm512_storeu_pd(to + i + 8, b);
        _mm512_storeu_pd(to + i + 16, c);
        _mm512_storeu_pd(to + i + 24, d);
    }
    for (; i < n; ++i) {
        to[i] = from[i];
    }
}

__attribute__((target("avx2"))) inline void avx2Copy(const double* from, double* to, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256d a = _mm256_loadu_pd(from + i), b = _mm256_loadu_pd(from + i + 4);
        const __m256d c = _mm256_loadu_pd(from + i + 8), d = _mm256_loadu_pd(from + i + 12);
        _mm256_storeu_pd(to + i, a);
        _mm256_storeu_pd(to + i + 4, b);
        _mm256_storeu_pd(to + i + 8, c);
        _mm256_storeu_pd(to + i + 12, d);
    }
    for (; i < n; ++i) {
        to[i] = from[i];
    }
}
#endif

// A copy of n doubles with the widest loads and stores the CPU has; plain
// stores, as the kernels' (no streaming stores, which a library memcpy may
// take for large copies).
inline void copyPass(const double* from, double* to, std::size_t n)
{
#if defined(MAPMEX_X86_SIMD)
    if (__builtin_cpu_supports("avx512f")) {
        avx512Copy(from, to, n);
        return;
    }
    if (__builtin_cpu_supports("avx2")) {
        avx2Copy(from, to, n);
        return;
    }
#endif
    for (std::size_t i = 0; i < n; ++i) {
        to[i] = from[i];
    }
}

// A read-only pass over n doubles with the widest loads the CPU has.
inline double readPass(const double* p, std::size_t n)
{
#if defined(MAPMEX_X86_SIMD)
    if (__builtin_cpu_supports("avx512f")) {
        return avx512Read(p, n);
    }
    if (__builtin_cpu_supports("avx2")) {
        return avx2Read(p, n);
    }
#endif
    double s[8] = {};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        for (int k = 0; k < 8; ++k) {
            s[k] += p[i + k];
        }
    }
    for (; i < n; ++i) {
        s[0] += p[i];
    }
    return ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
}

// Ticks of the time-stamp counter per second, against steady_clock.
inline double cycleRate()
{
#if defined(MAPMEX_X86_SIMD)
    const auto start = std::chrono::steady_clock::now();
    const unsigned long long ticks0 = __rdtsc();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const unsigned long long ticks1 = __rdtsc();
    const auto end = std::chrono::steady_clock::now();
    return static_cast<double>(ticks1 - ticks0) / std::chrono::duration<double>(end - start).count();
#else
    return 0.0;
#endif
}

inline void registerRate(const std::string& name, double itemsPerCall, std::function<double()> run)
{
    benchmark::RegisterBenchmark(name.c_str(),
                                 [run, itemsPerCall](benchmark::State& state) {
                                     for (auto _ : state) {
                                         benchmark::DoNotOptimize(run());
                                     }
                                     state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * itemsPerCall));
                                 })
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace bounds_detail

// The cycle rate, into the JSON context. This and the rates below belong to
// the current compile only (the baseline compile times kernels, not the
// machine).
inline void recordCycleRate()
{
    if (kBenchBaseline) {
        return;
    }
    const double hz = bounds_detail::cycleRate();
    if (hz > 0) {
        benchmark::AddCustomContext("mapmex_cycle_hz", std::to_string(hz));
        benchmark::AddCustomContext("mapmex_cycle_source", "rdtsc against steady_clock over 0.2 s");
    }
}

// The add rates of every path this CPU runs.
inline void registerAddRates()
{
    if (kBenchBaseline) {
        return;
    }
    using namespace bounds_detail;
    registerRate("calibration/adds/plain", kPlainAddsPerCall, [] { return plainAdds(); });
    registerRate("calibration/divides/plain", kPlainDividesPerCall, [] { return plainDivides(); });
#if defined(MAPMEX_X86_SIMD)
    for (SimdPath path : kCompiledPaths) {
        if (!simdPathSupported(path)) {
            continue;
        }
        const std::string name = simdPathName(path);
        const bool fma = __builtin_cpu_supports("fma");
        if (name == "avx2") {
            registerRate("calibration/adds/avx2", kAvx2AddsPerCall, [] { return avx2Adds<false>(); });
            registerRate("calibration/divides/avx2", kAvx2DividesPerCall, [] { return avx2Divides(); });
            if (fma) {
                registerRate("calibration/adds/avx2_fma", kAvx2AddsPerCall, [] { return avx2Adds<true>(); });
            }
        } else if (name == "avx512") {
            registerRate("calibration/adds/avx512", kAvx512AddsPerCall, [] { return avx512Adds<false>(); });
            registerRate("calibration/divides/avx512", kAvx512DividesPerCall, [] { return avx512Divides(); });
            registerRate("calibration/adds/avx512_fma", kAvx512AddsPerCall, [] { return avx512Adds<true>(); });
        }
    }
#endif
}

// A read-only pass over `bytes` bytes, named calibration/read_<bytes>/stream.
inline void registerReadRate(std::size_t bytes)
{
    if (kBenchBaseline) {
        return;
    }
    auto data = std::make_shared<std::vector<double>>(bytes / sizeof(double), 1.0);
    benchmark::RegisterBenchmark(("calibration/read_" + std::to_string(bytes) + "/stream").c_str(),
                                 [data](benchmark::State& state) {
                                     for (auto _ : state) {
                                         benchmark::DoNotOptimize(bounds_detail::readPass(data->data(), data->size()));
                                     }
                                     state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                                             static_cast<int64_t>(data->size() * sizeof(double)));
                                 })
        ->Unit(benchmark::kMicrosecond);
}

// A copy of `bytes` bytes in all, half read and half written, named
// calibration/copy_<bytes>/stream.
inline void registerCopyRate(std::size_t bytes)
{
    if (kBenchBaseline) {
        return;
    }
    const std::size_t count = bytes / 2 / sizeof(double);
    auto from = std::make_shared<std::vector<double>>(count, 1.0);
    auto to = std::make_shared<std::vector<double>>(count, 0.0);
    benchmark::RegisterBenchmark(("calibration/copy_" + std::to_string(bytes) + "/stream").c_str(),
                                 [from, to](benchmark::State& state) {
                                     for (auto _ : state) {
                                         bounds_detail::copyPass(from->data(), to->data(), from->size());
                                         benchmark::DoNotOptimize(to->data());
                                         benchmark::ClobberMemory();
                                     }
                                     state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                                             static_cast<int64_t>(2 * from->size() * sizeof(double)));
                                 })
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace mapmex

#endif
