// copyToGrid on every path the CPU runs, beside a memcpy of the bytes it copies.
#include "bench_support.h"
#include "gridReshape_kernels.h"

using namespace mapmex;

namespace {

void registerAll()
{
    const int M = 4096, N = 4096;
    const std::size_t count = static_cast<std::size_t>(M) * N;
    // A source longer than the result: only the leading M*N elements are copied.
    auto source = sharedBenchBuffer("copyToGrid/source", randomValues(count + 4096, 5, 0.0, 1.0));
    auto destination = sharedBenchBuffer("copyToGrid/destination", std::vector<double>(count, 0.0));
    const std::size_t copied = count * sizeof(double);
    registerPaths("copyToGrid", "4096x4096", 2 * copied, [=](SimdPath path) {
        copyToGridOnPath(path, source->data(), M, N, destination->data());
        benchmark::DoNotOptimize(destination->data());
    });
    registerMemcpy("copyToGrid", "4096x4096", copied);
}

const int kRegistered = (registerAll(), 0);

}  // namespace
