// fillPairLinks on every path the CPU runs, beside a memcpy that moves as
// many bytes: the kernel reads the n*n factors and writes the n*n weights (the
// n node values stay in cache), which is what a copy of the factor matrix
// reads and writes.
#include "bench_support.h"
#include "pairLinks_kernels.h"

using namespace mapmex;

namespace {

void registerAll()
{
    const int n = 2048;
    const std::size_t pairs = static_cast<std::size_t>(n) * n;
    const std::size_t matrixBytes = pairs * sizeof(double);
    auto values = std::make_shared<std::vector<double>>(benchValues(n, 1, 0.5, 2.0));
    auto factors = std::make_shared<std::vector<double>>(benchValues(pairs, 2, -1.0, 1.0));
    auto target = std::make_shared<std::vector<double>>(pairs, 0.0);
    for (int rule : {1, 2, 4}) {
        const std::string caseName = "n2048_rule" + std::to_string(rule);
        registerPaths("fillPairLinks", caseName, 2 * matrixBytes, [=](SimdPath path) {
            fillPairLinksOnPath(path, values->data(), n, factors->data(), target->data(), rule);
            benchmark::DoNotOptimize(target->data());
        });
        registerMemcpy("fillPairLinks", caseName, matrixBytes);
    }
}

const int kRegistered = (registerAll(), 0);

}  // namespace
