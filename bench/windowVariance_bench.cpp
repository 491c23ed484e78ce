// localVariance on a 1024x1024 image at the widths 3, 5 and 31, on every path
// this CPU runs, beside a memcpy of the image and the map.
#include "bench_support.h"
#include "windowVariance_kernels.h"

#include <memory>

using namespace mapmex;

static void registerAll()
{
    static constexpr int M = 1024, N = 1024;
    const std::size_t count = static_cast<std::size_t>(M) * N;
    auto image = std::make_shared<std::vector<double>>(randomValues(count, 1, -1.0, 1.0));
    auto map = std::make_shared<std::vector<double>>(count);
    // One call reads the image and writes the map.
    const std::size_t bytes = 2 * count * sizeof(double);
    for (int w : {3, 5, 31}) {
        const std::string caseName = "1024x1024_w" + std::to_string(w);
        const int h = w / 2;
        registerPaths("localVariance", caseName, bytes, [image, map, h](SimdPath path) {
            localVarianceOnPath(path, image->data(), map->data(), M, N, h);
            benchmark::DoNotOptimize(map->data());
        });
        registerMemcpy("localVariance", caseName, bytes);
    }
}

static const int kRegistered = (registerAll(), 0);
