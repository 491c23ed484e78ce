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

namespace mapmex {
void binSpreadOnPath(SimdPath path, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
}  // namespace mapmex

using namespace mapmex;

namespace {

constexpr int kValues = 1000000;
constexpr int kBins = 256;

template <int P>
void gatewayOn(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    binSpreadOnPath(static_cast<SimdPath>(P), nlhs, plhs, nrhs, prhs);
}

const std::array<Gateway, 3> kGateways = {&gatewayOn<kPlainPath>, &gatewayOn<kAvx2Path>, &gatewayOn<kAvx512Path>};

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
    auto result = std::make_shared<std::vector<double>>(kBins);

    const std::size_t kernelBytes = (std::size_t(K) * (2 + binsPerValue) + kBins) * sizeof(double);
    registerPaths("spreadToBins", caseName, kernelBytes, [inputs, result](SimdPath path) {
        spreadToBinsOnPath(path, mxGetPr(inputs->values), kValues, mxGetPr(inputs->table), kBins, result->data());
        benchmark::DoNotOptimize(result->data());
    });
    registerMemcpy("spreadToBins", caseName, kernelBytes);

    // The check reads the count and bin columns before the kernel runs.
    const std::size_t callBytes = kernelBytes + std::size_t(K) * (1 + binsPerValue) * sizeof(double);
    registerPaths("binSpread", caseName, callBytes, [inputs](SimdPath path) {
        GatewayResult call = standaloneCall(kGateways[path], 1, {inputs->values, inputs->table, inputs->binCount});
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
