// packMaps on every path the CPU runs, beside a memcpy of the bytes it
// copies (each valid element is read once and written once).
#include "bench_support.h"
#include "stackFlatten_kernels.h"

using namespace mapmex;

namespace {

// K maps in slots of R x C: map 0 fills its slot (it sets the slot shape),
// maps 1 .. K-1 are rows x columns.
void registerCase(const std::string& caseName, int K, int R, int C, int rows, int columns)
{
    auto table = sharedBenchBuffer("packMaps/" + caseName + "/table", std::vector<double>(2 * K));
    for (int k = 0; k < K; ++k) {
        (*table)[k] = k == 0 ? R : rows;
        (*table)[K + k] = k == 0 ? C : columns;
    }
    const int N = packedLength(table->data(), K);
    auto stack = sharedBenchBuffer("packMaps/" + caseName + "/stack",
                                   randomValues(static_cast<std::size_t>(K) * R * C, 4, 0.0, 1.0));
    auto result = sharedBenchBuffer("packMaps/" + caseName + "/result", std::vector<double>(N, 0.0));
    const std::size_t copied = static_cast<std::size_t>(N) * sizeof(double);
    registerPaths("packMaps", caseName, 2 * copied, [=](SimdPath path) {
        packMapsOnPath(path, stack->data(), table->data(), K, result->data());
        benchmark::DoNotOptimize(result->data());
    });
    registerMemcpy("packMaps", caseName, copied);
}

void registerAll()
{
    registerCase("8x1024x1024_full", 8, 1024, 1024, 1024, 1024);
    registerCase("8x1000x1024_in_1024x1024", 8, 1024, 1024, 1000, 1024);
    // Short columns in cache: 3 of every 8 rows, where a call per column
    // would cost more than the copy.
    registerCase("8x3x4096_in_8x4096", 8, 8, 4096, 3, 4096);
}

const int kRegistered = (registerAll(), 0);

}  // namespace
