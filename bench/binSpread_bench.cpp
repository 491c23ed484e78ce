// spreadToBins on every path the CPU runs, beside a memcpy of the bytes it
// reads and writes (the values, the count column, the bin columns it reads
// and the B totals), and the whole call through the standalone host on each
// path: its table check reads the count and bin columns once more.
#include "bench_support.h"

#include "standalone_mex.h"
#include "binSpread_kernels.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

namespace mapmex {
void binSpreadOnPath(SimdPath path, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
}  // namespace mapmex

using namespace mapmex;

namespace {

constexpr int kValues = 1000000;
constexpr int kBins = 256;

// The gateway on the path at position I of the build's paths.
template <std::size_t I>
void gatewayOn(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    binSpreadOnPath(kCompiledPaths[I], nlhs, plhs, nrhs, prhs);
}

template <std::size_t... I>
constexpr std::array<Gateway, sizeof...(I)> gatewaysFor(std::index_sequence<I...>)
{
    return {&gatewayOn<I>...};
}

const auto kGateways = gatewaysFor(std::make_index_sequence<kCompiledPathCount>{});

Gateway gatewayFor(SimdPath path)
{
    for (int i = 0; i < kCompiledPathCount; ++i) {
        if (kCompiledPaths[i] == path) {
            return kGateways[static_cast<std::size_t>(i)];
        }
    }
    return kGateways[0];
}

// Inputs of one case, as host arrays; they live as long as the benchmarks.
struct Inputs {
    mxArray* values;
    mxArray* table;
    mxArray* binCount;
};

void registerCase(const std::string& caseName, int binsPerValue)
{
    const int K = kValues;
    const int width = 2 + binsPerValue;
    const std::vector<double> values = randomValues(K, 5, 0.0, 1.0);
    std::vector<double> table(static_cast<std::size_t>(K) * width, 0.0);
    for (int m = 0; m < binsPerValue; ++m) {
        const std::vector<double> u = randomValues(K, 11 + m, 0.0, 1.0);
        for (int k = 0; k < K; ++k) {
            table[static_cast<std::size_t>(2 + m) * K + k] = std::floor(u[k] * kBins);
        }
    }
    for (int k = 0; k < K; ++k) {
        table[static_cast<std::size_t>(K) + k] = binsPerValue;
    }
    auto inputs = std::make_shared<Inputs>(Inputs{standaloneCreateDouble(K, 1, values),
                                                  standaloneCreateDouble(K, width, table),
                                                  standaloneCreateDouble(1, 1, {double(kBins)})});
    // The kernel's own buffers are shared with the baseline compile; the
    // gateway's arrays belong to each compile's host.
    auto kernelValues = sharedBenchBuffer("spreadToBins/" + caseName + "/values", values);
    auto kernelTable = sharedBenchBuffer("spreadToBins/" + caseName + "/table", table);
    auto result = sharedBenchBuffer("spreadToBins/" + caseName + "/result", std::vector<double>(kBins));

    const std::size_t kernelBytes = (std::size_t(K) * (2 + binsPerValue) + kBins) * sizeof(double);
    registerPaths("spreadToBins", caseName, kernelBytes, [kernelValues, kernelTable, result](SimdPath path) {
        spreadToBinsOnPath(path, kernelValues->data(), kValues, kernelTable->data(), kBins, result->data());
        benchmark::DoNotOptimize(result->data());
    });
    registerMemcpy("spreadToBins", caseName, kernelBytes);

    // The check reads the count and bin columns before the kernel runs.
    const std::size_t callBytes = kernelBytes + std::size_t(K) * (1 + binsPerValue) * sizeof(double);
    registerPaths("binSpread", caseName, callBytes, [inputs](SimdPath path) {
        GatewayResult call = standaloneCall(gatewayFor(path), 1, {inputs->values, inputs->table, inputs->binCount});
        if (call.refused) {
            std::abort();
        }
        standaloneFreeOutputs(call);
    });
    registerMemcpy("binSpread", caseName, callBytes);
}

void registerAll()
{
    registerCase("K=1e6,B=256,1 bin", 1);
    registerCase("K=1e6,B=256,2 bins", 2);
}

const int kRegistered = (registerAll(), 0);

}  // namespace
