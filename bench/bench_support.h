// Registration helpers for the kernel benchmarks. Every kernel case is timed
// on each path the CPU supports and beside a memcpy of the bytes it moves, in
// the same run, so bench/report.py can give ratios rather than times.
//
// Names are "<kernel>/<case>/<variant>", the variant being a path name
// (plain, avx2, avx512), "memcpy", or a peer such as "std_log" (the same
// loop with another formula).
//
// Each benchmark source is compiled twice into its executable: once against
// the current module, and once against the baseline module (the sources of
// the commit MAPMEX_BENCH_BASELINE, extracted by CMake), with the namespace
// renamed to mapmexBaseline and MAPMEX_BENCH_BEFORE defined. The second
// compile registers the same kernel cases with " (before)" after each path
// name, and no memcpy or peer, so old and new kernels run interleaved in one
// process. These helpers live in namespace mapmex so that each compile gets
// its own copies under its own name.
#ifndef MAPMEX_BENCH_SUPPORT_H
#define MAPMEX_BENCH_SUPPORT_H

#include "simd.h"
// The random inputs, made as the tests make theirs.
#include "../tests/random_values.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A case's buffer, by name, shared by both compiles of a benchmark source:
// it lives outside namespace mapmex, which the baseline compile renames, so
// the two compiles have one registry. The current and the baseline kernels
// of a case then read and write the same memory, and what that memory's
// place costs (its pages, the cache sets and memory node they fall on) is the
// same for both, so that "vs before" compares the code alone: with a buffer
// of its own in each compile, a kernel whose code had not changed measured
// 20-30% apart from itself. The first compile to ask makes the buffer from
// `initial`; the other gets that one, with the same values, since the
// inputs come from fixed seeds and both compiles make them alike.
template <typename T>
inline std::shared_ptr<std::vector<T>> sharedBenchBuffer(const std::string& name, std::vector<T> initial)
{
    static std::map<std::string, std::shared_ptr<std::vector<T>>> buffers;
    std::shared_ptr<std::vector<T>>& buffer = buffers[name];
    if (buffer == nullptr || buffer->size() != initial.size()) {
        buffer = std::make_shared<std::vector<T>>(std::move(initial));
    }
    return buffer;
}

namespace mapmex {

#if defined(MAPMEX_BENCH_BEFORE)
inline constexpr char kBenchVariantSuffix[] = " (before)";
inline constexpr bool kBenchBaseline = true;
#else
inline constexpr char kBenchVariantSuffix[] = "";
inline constexpr bool kBenchBaseline = false;
#endif

// What the baseline of this run is, for the report ("3b78f61", or "none: ..."
// when the build had none), carried in the JSON context.
#if !defined(MAPMEX_BENCH_BEFORE) && defined(MAPMEX_BENCH_BASELINE_NOTE)
static const int kBaselineNoted = (benchmark::AddCustomContext("mapmex_baseline", MAPMEX_BENCH_BASELINE_NOTE), 0);
#endif
// Set by CMake when the module's source and kernel header are the baseline's.
#if !defined(MAPMEX_BENCH_BEFORE) && defined(MAPMEX_BENCH_SAME_SOURCE)
static const int kSameSourceNoted = (benchmark::AddCustomContext("mapmex_baseline_same_source", "yes"), 0);
#endif

// What a kernel case needs at least by its definition, for the report's
// bound (bench/bounds.h measures the rates): the elements it makes, the lane
// operations (adds, multiplies, ...), the lane divisions among them (the
// divider is a unit of its own, with a rate of its own) and the bytes it must
// move, of which
// `written` are stores (a kernel that makes a map reads the image and writes
// the map: its bytes are set against a copy, not a read-only pass). Recorded
// as the counters "elements", "bound_ops", "bound_divides", "bound_bytes"
// and "bound_bytes_written"; all zero: none.
struct BoundModel {
    double elements = 0;
    double ops = 0;
    double divides = 0;
    double bytes = 0;
    double written = 0;
};

namespace bench_detail {
inline void registerTimed(const std::string& name, std::size_t bytesMoved, std::function<void()> run,
                          BoundModel model = {})
{
    benchmark::RegisterBenchmark(name.c_str(),
                                 [run, bytesMoved, model](benchmark::State& state) {
                                     for (auto _ : state) {
                                         run();
                                         benchmark::ClobberMemory();
                                     }
                                     state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                                             static_cast<int64_t>(bytesMoved));
                                     if (model.elements > 0) {
                                         state.counters["elements"] = model.elements;
                                         state.counters["bound_ops"] = model.ops;
                                         state.counters["bound_divides"] = model.divides;
                                         state.counters["bound_bytes"] = model.bytes;
                                         state.counters["bound_bytes_written"] = model.written;
                                     }
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}
}  // namespace bench_detail

// A variant of this compile's module: in the baseline compile its name gets
// the " (before)" suffix.
inline void registerVariant(const std::string& kernel, const std::string& caseName, const std::string& variant,
                            std::size_t bytesMoved, std::function<void()> run, BoundModel model = {})
{
    bench_detail::registerTimed(kernel + "/" + caseName + "/" + variant + kBenchVariantSuffix, bytesMoved,
                                std::move(run), model);
}

// A peer that is not our module (the same loop with another formula): timed
// once, by the current compile only.
inline void registerPeer(const std::string& kernel, const std::string& caseName, const std::string& variant,
                         std::size_t bytesMoved, std::function<void()> run)
{
    if (!kBenchBaseline) {
        bench_detail::registerTimed(kernel + "/" + caseName + "/" + variant, bytesMoved, std::move(run));
    }
}

// One benchmark per supported path; `run(path)` performs one call on that path.
// With a BoundModel, each row also carries the case's bound counters.
inline void registerPaths(const std::string& kernel, const std::string& caseName, std::size_t bytesMoved,
                          std::function<void(SimdPath)> run, BoundModel model = {})
{
    for (SimdPath path : kCompiledPaths) {
        if (simdPathSupported(path)) {
            registerVariant(kernel, caseName, simdPathName(path), bytesMoved, [run, path] { run(path); }, model);
        }
    }
}

// A memcpy of the same number of bytes: the bound for copies and one-pass
// kernels. Registered by the current compile only.
inline void registerMemcpy(const std::string& kernel, const std::string& caseName, std::size_t bytes)
{
    if (kBenchBaseline) {
        return;
    }
    auto from = std::make_shared<std::vector<unsigned char>>(bytes, 1);
    auto to = std::make_shared<std::vector<unsigned char>>(bytes, 0);
    bench_detail::registerTimed(kernel + "/" + caseName + "/memcpy", bytes, [from, to] {
        std::memcpy(to->data(), from->data(), from->size());
        benchmark::DoNotOptimize(to->data());
    });
}

}  // namespace mapmex

#endif
