// scaleToUnitSum on every path the CPU runs, beside a memcpy. The kernel
// reads each column twice (to sum, then to divide) and writes it once; where
// a group of columns fits in cache the second read never leaves it, so the
// memory sees one read and one write of the matrix, as a copy of it does
// (2048x2048: 8 columns are 128 KiB; 4x250000: the whole matrix is 8 MiB).
// The tall 1e6x4 group is the whole 32 MiB matrix, read twice from memory:
// there the memcpy moves 1.5 times the matrix, two reads and one write.
#include "bench_support.h"
#include "sumToOne_kernels.h"

using namespace mapmex;

namespace {

void registerCase(const std::string& caseName, int M, int N, double copiesOfMatrix)
{
    const std::size_t count = static_cast<std::size_t>(M) * N;
    // Positive values; a call leaves every column summing to about 1, so
    // repeated calls in place keep the magnitudes (and never reach subnormals).
    auto data = sharedBenchBuffer("scaleToUnitSum/" + caseName, randomValues(count, 3, 0.5, 1.5));
    const std::size_t matrixBytes = count * sizeof(double);
    registerPaths("scaleToUnitSum", caseName, 3 * matrixBytes, [=](SimdPath path) {
        scaleToUnitSumOnPath(path, data->data(), M, N);
        benchmark::DoNotOptimize(data->data());
    });
    registerMemcpy("scaleToUnitSum", caseName, static_cast<std::size_t>(copiesOfMatrix * matrixBytes));
}

void registerAll()
{
    registerCase("2048x2048", 2048, 2048, 1.0);
    registerCase("1000000x4", 1000000, 4, 1.5);
    registerCase("4x250000", 4, 250000, 1.0);
}

const int kRegistered = (registerAll(), 0);

}  // namespace
