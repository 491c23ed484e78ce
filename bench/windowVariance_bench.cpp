// localVariance on a 1024x1024 image at the widths 3, 5, 9 and 31, on every
// path this CPU runs, beside a memcpy of the image and the map, and with the
// bound its definition allows on this machine (bench/bounds.h).
#include "bench_support.h"
#include "bounds.h"
#include "windowVariance_kernels.h"

#include <algorithm>
#include <memory>

using namespace mapmex;

// The sum over the positions 0 .. n-1 of how many of i-h .. i+h lie in the image.
static double clippedLengthSum(int n, int h)
{
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += std::min(i + h, n - 1) - std::max(i - h, 0) + 1;
    }
    return sum;
}

static void registerAll()
{
    static constexpr int M = 1024, N = 1024;
    const std::size_t count = static_cast<std::size_t>(M) * N;
    auto image = sharedBenchBuffer("localVariance/image", randomValues(count, 1, -1.0, 1.0));
    auto map = sharedBenchBuffer("localVariance/map", std::vector<double>(count));
    // One call reads the image and writes the map.
    const std::size_t bytes = 2 * count * sizeof(double);
    for (int w : {3, 5, 9, 31}) {
        const std::string caseName = "1024x1024_w" + std::to_string(w);
        const int h = w / 2;
        // The bound: each element's window summed afresh, K values (K its
        // clipped size) added to S1 and K squares added to S2; each value
        // squared once (a square may serve every window it lies in); the
        // finish m = S1/K, p = (K*m)*m, (S2 - p)/K, three operations and
        // two divisions. The count K needs no additions: it is the product
        // of the clipped row and column lengths. So 2K + 4 lane operations
        // and 2 divisions per element, and the image read and the map
        // written once: a copy's work.
        BoundModel model;
        model.elements = static_cast<double>(count);
        model.ops = 2 * clippedLengthSum(M, h) * clippedLengthSum(N, h) + 4.0 * count;
        model.divides = 2.0 * count;
        model.bytes = static_cast<double>(bytes);
        model.written = static_cast<double>(count * sizeof(double));
        registerPaths(
            "localVariance", caseName, bytes,
            [image, map, h](SimdPath path) {
                localVarianceOnPath(path, image->data(), map->data(), M, N, h);
                benchmark::DoNotOptimize(map->data());
            },
            model);
        registerMemcpy("localVariance", caseName, bytes);
    }
    recordCycleRate();
    registerAddRates();
    registerCopyRate(bytes);
}

static const int kRegistered = (registerAll(), 0);
