// getLocalMaxima on a 2048x2048 random map, on every path this CPU runs,
// beside a memcpy of the map's bytes, and against its bound: a read-only
// pass over the map (bench/bounds.h).
#include "bench_support.h"
#include "bounds.h"
#include "peakStats_kernels.h"

#include <memory>

using namespace mapmex;

static void registerAll()
{
    static constexpr int M = 2048, N = 2048;
    const std::size_t count = static_cast<std::size_t>(M) * N;
    // Uniform values in [0, 1): about a fifth of the elements are local
    // maxima, and the threshold keeps those at or above 0.5, about 19%.
    auto map = sharedBenchBuffer("getLocalMaxima/map", randomValues(count, 2, 0.0, 1.0));
    const std::size_t bytes = count * sizeof(double);
    const std::string caseName = "2048x2048_t0.5";
    // The bound: every element read once; the compares and the sum of the
    // peaks are not counted, so the bound is the read alone.
    BoundModel model;
    model.elements = static_cast<double>(count);
    model.bytes = static_cast<double>(bytes);
    registerPaths(
        "getLocalMaxima", caseName, bytes,
        [map](SimdPath path) {
            int peaks = 0;
            double sum = 0.0;
            getLocalMaximaOnPath(path, map->data(), 0.5, &peaks, &sum, N, M);
            benchmark::DoNotOptimize(peaks);
            benchmark::DoNotOptimize(sum);
        },
        model);
    registerMemcpy("getLocalMaxima", caseName, bytes);
    recordCycleRate();
    registerReadRate(bytes);
}

static const int kRegistered = (registerAll(), 0);
