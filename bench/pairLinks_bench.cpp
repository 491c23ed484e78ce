// fillPairLinks on every path the CPU runs, beside a memcpy that moves as
// many bytes: the kernel reads the n*n factors and writes the n*n weights (the
// n node values stay in cache), which is what a copy of the factor matrix
// reads and writes. Rule 3 also beside its own loop with the C library's log
// ("std_log"), for what the correctly rounded logarithm costs.
#include "bench_support.h"
#include "pairLinks_kernels.h"

#include <cmath>
#include <cstddef>

using namespace mapmex;

namespace {

// The plain path's rule 3 loop with std::log in place of correctlyRoundedLog.
void pairLinksRule3WithStdLog(const double* values, int n, const double* factors, double* target)
{
    for (int c = 0; c < n; ++c) {
        const double vc = values[c];
        const std::ptrdiff_t column = static_cast<std::ptrdiff_t>(c) * n;
        const double* f = factors + column;
        double* w = target + column;
        for (int r = 0; r < n; ++r) {
            const double factor = f[r];
            w[r] = std::fabs(std::log(values[r] / vc)) * factor;
        }
    }
}

void registerAll()
{
    const int n = 2048;
    const std::size_t pairs = static_cast<std::size_t>(n) * n;
    const std::size_t matrixBytes = pairs * sizeof(double);
    auto values = sharedBenchBuffer("pairLinks/values", randomValues(n, 1, 0.5, 2.0));
    auto factors = sharedBenchBuffer("pairLinks/factors", randomValues(pairs, 2, -1.0, 1.0));
    auto target = sharedBenchBuffer("pairLinks/target", std::vector<double>(pairs, 0.0));
    for (int rule : {1, 2, 4}) {
        const std::string caseName = "n2048_rule" + std::to_string(rule);
        registerPaths("fillPairLinks", caseName, 2 * matrixBytes, [=](SimdPath path) {
            fillPairLinksOnPath(path, values->data(), n, factors->data(), target->data(), rule);
            benchmark::DoNotOptimize(target->data());
        });
        registerMemcpy("fillPairLinks", caseName, matrixBytes);
    }
    // Rule 3 runs the plain code on every path.
    registerVariant("fillPairLinks", "n2048_rule3", "plain", 2 * matrixBytes, [=] {
        fillPairLinksOnPath(kPlainPath, values->data(), n, factors->data(), target->data(), 3);
        benchmark::DoNotOptimize(target->data());
    });
    registerPeer("fillPairLinks", "n2048_rule3", "std_log", 2 * matrixBytes, [=] {
        pairLinksRule3WithStdLog(values->data(), n, factors->data(), target->data());
        benchmark::DoNotOptimize(target->data());
    });
    registerMemcpy("fillPairLinks", "n2048_rule3", matrixBytes);
}

const int kRegistered = (registerAll(), 0);

}  // namespace
