// One level-thumbnail tile: an 800 x 600 screen of sparse bright geometry on black, dilated five times and
// shrunk 8 x 8, as the "-shots" tool does per tile. Reported in milliseconds per tile.
#include <benchmark/benchmark.h>

#include <memory>

#include "framework/imagelib/image_lib.h"
#include "space/flow/level_thumbnail.h"

namespace {

// A screen like a tile of a level: black, with a wall outline every 97 pixels and scattered sprites.
std::unique_ptr<ImageLib::Image> Screen()
{
    auto image = std::make_unique<ImageLib::Image>(LevelShot::kTileWidth, LevelShot::kTileHeight);
    uint32_t* bits = image->GetBits();
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x) {
            const bool wall = x % 97 == 0 || y % 97 == 0;
            const bool sprite = (x * 7 + y * 13) % 211 == 0;
            bits[y * image->GetWidth() + x] = wall ? 0xFF6080E0u : sprite ? 0xFFE0C040u : 0xFF000000u;
        }
    return image;
}

void BM_ThumbnailTile(benchmark::State& state)
{
    const std::unique_ptr<ImageLib::Image> screen = Screen();
    ImageLib::Image tile(screen->GetWidth(), screen->GetHeight());
    const size_t pixels = static_cast<size_t>(screen->GetWidth()) * static_cast<size_t>(screen->GetHeight());
    for (auto _ : state) {
        std::copy_n(screen->GetBits(), pixels, tile.GetBits());
        LevelShot::Dilate(tile, 5);
        std::unique_ptr<ImageLib::Image> shrunk = LevelShot::Shrink(tile);
        benchmark::DoNotOptimize(shrunk->GetBits());
    }
}
BENCHMARK(BM_ThumbnailTile)->Unit(benchmark::kMillisecond);

}  // namespace
