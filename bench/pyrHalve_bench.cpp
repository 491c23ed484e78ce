// The pyramid step: each pass and conversion on every path against a memcpy
// of the bytes it reads (the larger side: reading them once and writing as
// many is the bound of a one-pass kernel), and the whole step, in one pass
// and as four separate passes.
#include "bench_support.h"
#include "pyrHalve_kernels.h"

#include <memory>

using namespace mapmex;

namespace {

constexpr int kSide = 2048;

// Shared with the baseline compile (sharedBenchBuffer), which keeps them.
struct Buffers {
    std::vector<double>& image =
        *sharedBenchBuffer("pyrHalve/image", randomValues(std::size_t(kSide) * kSide, 1, 0.0, 1.0));
    std::vector<float>& full = *sharedBenchBuffer("pyrHalve/full", std::vector<float>(std::size_t(kSide) * kSide));
    std::vector<float>& mid = *sharedBenchBuffer("pyrHalve/mid", std::vector<float>(std::size_t(kSide) * (kSide / 2)));
    std::vector<float>& half =
        *sharedBenchBuffer("pyrHalve/half", std::vector<float>(std::size_t(kSide / 2) * (kSide / 2)));
    std::vector<double>& result =
        *sharedBenchBuffer("pyrHalve/result", std::vector<double>(std::size_t(kSide / 2) * (kSide / 2)));
};

// The gateway's steps, on one path.
void pyramidStep(SimdPath path, Buffers& b)
{
    halveImageOnPath(path, b.image.data(), b.full.data(), b.mid.data(), b.half.data(), b.result.data(), kSide, kSide);
}

// The same steps as four separate passes, each over the whole image.
void separatePasses(SimdPath path, Buffers& b)
{
    const int M = kSide, N = kSide;
    double2floatOnPath(path, b.image.data(), b.full.data(), M * N);
    lowPass6xDecXOnPath(path, b.full.data(), b.mid.data(), N, M);
    lowPass6yDecYOnPath(path, b.mid.data(), b.half.data(), N / 2, M);
    float2doubleOnPath(path, b.half.data(), b.result.data(), (M / 2) * (N / 2));
}

void registerAll()
{
    auto b = std::make_shared<Buffers>();
    double2floatOnPath(kPlainPath, b->image.data(), b->full.data(), kSide * kSide);
    lowPass6xDecXOnPath(kPlainPath, b->full.data(), b->mid.data(), kSide, kSide);
    const std::size_t n = std::size_t(kSide) * kSide;
    const std::string size = std::to_string(kSide) + "x" + std::to_string(kSide);

    registerPaths("double2float", size, n * 12, [b](SimdPath p) {
        double2floatOnPath(p, b->image.data(), b->full.data(), kSide * kSide);
    });
    registerMemcpy("double2float", size, n * 8);
    registerPaths("lowPass6xDecX", size, n * 4 + n * 2, [b](SimdPath p) {
        lowPass6xDecXOnPath(p, b->full.data(), b->mid.data(), kSide, kSide);
    });
    registerMemcpy("lowPass6xDecX", size, n * 4);
    registerPaths("lowPass6yDecY", size, n * 2 + n, [b](SimdPath p) {
        lowPass6yDecYOnPath(p, b->mid.data(), b->half.data(), kSide / 2, kSide);
    });
    registerMemcpy("lowPass6yDecY", size, n * 2);
    registerPaths("float2double", size, n / 4 * 12, [b](SimdPath p) {
        float2doubleOnPath(p, b->half.data(), b->result.data(), kSide / 2 * (kSide / 2));
    });
    registerMemcpy("float2double", size, n / 4 * 8);

    // The whole step: the image read, the result written.
    registerPaths("pyrHalve", size, n * 8 + n * 2, [b](SimdPath p) { pyramidStep(p, *b); });
    registerMemcpy("pyrHalve", size, n * 8);
    registerPaths("separatePasses", size, n * 8 + n * 2, [b](SimdPath p) { separatePasses(p, *b); });
}

const int kRegistered = (registerAll(), 0);

}  // namespace
