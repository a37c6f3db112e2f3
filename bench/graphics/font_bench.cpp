// Throughput of text (glyphs per second): an image font with two layers and the system font's
// coverage-image path, drawn into an 800x600 memory image, and the system font's measuring.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/graphics/font_data.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/image_font.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/sys_font.h"
#include "bench/ascii_font.h"

namespace {

const std::string kLine = "The quick brown fox jumps over the lazy dog 0123456789";

void BM_ImageFontDraw(benchmark::State& state)
{
    // The font is owned here and used through a reference; it must outlive g.
    std::unique_ptr<Kit::ImageFont> owned = KitBench::MakeAsciiFont();
    Kit::ImageFont& font = *owned;
    // The argument is twice the scale: 2 gives 1.0 and 3 gives 1.5.
    font.SetScale(static_cast<double>(state.range(0)) / 2.0);
    Kit::MemoryImage dest;
    dest.Create(800, 600);
    dest.GetBits();
    Kit::Graphics g(&dest);
    g.mFont = &font;
    // Draws rows at y = 20, 50, ..., 590: 20 lines, the 20 in the item count below.
    for (auto _ : state)
        for (int y = 20; y < 600; y += 30)
            g.DrawString(kLine, 4, y);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()) * 20);
}
BENCHMARK(BM_ImageFontDraw)->Arg(2)->Arg(3)->ArgName("scale_x2");

void BM_SysFontDraw(benchmark::State& state)
{
    // The argument is the size in points, 10 or 18.
    Kit::SysFont font(nullptr, "DejaVu Sans", static_cast<int>(state.range(0)));
    Kit::MemoryImage dest;
    dest.Create(800, 600);
    dest.GetBits();
    Kit::Graphics g(&dest);
    g.mFont = &font;
    g.mColor = Kit::Color(255, 220, 120);
    // Draws rows at y = 30, 70, ..., 590: 15 lines, the 15 in the item count below.
    for (auto _ : state)
        for (int y = 30; y < 600; y += 40)
            g.DrawString(kLine, 4, y);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()) * 15);
}
BENCHMARK(BM_SysFontDraw)->Arg(10)->Arg(18)->ArgName("points");

void BM_SysFontMeasure(benchmark::State& state)
{
    Kit::SysFont font(nullptr, "DejaVu Sans", 12);
    int total = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(total += font.StringWidth(kLine));
    // One item per character of kLine, spaces included: 54 per measure.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
}
BENCHMARK(BM_SysFontMeasure);

}  // namespace
