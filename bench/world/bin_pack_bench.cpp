// Packing 64 trimmed frames of mixed sizes into a 512-pixel atlas strip, as the manifest builder does for one
// animation at one strip width.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "space/world/bin_pack.h"

namespace {

void BM_BinPack64MixedFrames(benchmark::State& state)
{
    std::vector<std::pair<int, int>> sizes;
    for (int i = 0; i < 64; ++i)
        sizes.emplace_back(8 + (i * 37) % 57, 6 + (i * 23) % 45);
    std::vector<std::pair<int, int>> positions;
    for (auto _ : state)
        benchmark::DoNotOptimize(BinPack::Pack(512, sizes, positions));
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_BinPack64MixedFrames)->Unit(benchmark::kMillisecond);

}  // namespace
