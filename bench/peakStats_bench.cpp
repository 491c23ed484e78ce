// getLocalMaxima on a 2048x2048 random map, on every path this CPU runs,
// beside a memcpy of the map's bytes.
#include "bench_support.h"
#include "peakStats_kernels.h"

#include <memory>

using namespace mapmex;

static void registerAll()
{
    static constexpr int M = 2048, N = 2048;
    const std::size_t count = static_cast<std::size_t>(M) * N;
    // Uniform values in [0, 1): about a fifth of the elements are local
    // maxima, and the threshold keeps those at or above 0.5, about 19%.
    auto map = std::make_shared<std::vector<double>>(randomValues(count, 2, 0.0, 1.0));
    const std::size_t bytes = count * sizeof(double);
    const std::string caseName = "2048x2048_t0.5";
    registerPaths("getLocalMaxima", caseName, bytes, [map](SimdPath path) {
        int peaks = 0;
        double sum = 0.0;
        getLocalMaximaOnPath(path, map->data(), 0.5, &peaks, &sum, N, M);
        benchmark::DoNotOptimize(peaks);
        benchmark::DoNotOptimize(sum);
    });
    registerMemcpy("getLocalMaxima", caseName, bytes);
}

static const int kRegistered = (registerAll(), 0);
