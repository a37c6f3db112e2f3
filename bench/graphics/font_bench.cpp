// Throughput of text (glyphs per second): an image font with two layers and the system font's
// coverage-image path, drawn into an 800x600 memory image, and the system font's measuring.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/graphics/font_data.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/image_font.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/sys_font.h"

namespace {

const std::string kLine = "The quick brown fox jumps over the lazy dog 0123456789";

// A 95-glyph sheet of 8x12 cells (printable ASCII) with a soft edge column.
Kit::SharedImage& Sheet()
{
    static Kit::MemoryImage sImage;
    static Kit::SharedImage sEntry;
    if (!sEntry.mImage) {
        std::vector<uint32_t> bits(95 * 8 * 12);
        for (size_t i = 0; i < bits.size(); ++i)
            bits[i] = (i % 8 == 7) ? 0x80FFFFFFu : ((i / 8) % 3 ? 0xFFFFFFFFu : 0u);
        sImage.SetBits(bits.data(), 95 * 8, 12);
        sEntry.mImage = &sImage;
        sEntry.mRefCount = 1;
    }
    return sEntry;
}

std::string Descriptor()
{
    std::string chars, widths;
    for (int c = 32; c < 127; ++c) {
        if (c == '\'')
            chars += " \"'\"";
        else if (c == '\\')
            chars += " '\\\\'";
        else
            chars += std::string(" '") + static_cast<char>(c) + "'";
        widths += " 8";
    }
    return "Define Chars (" + chars + ");\nCreateHorzSpanRectList Rects (0 0 0 12) (" + widths + ");\n"
           "CreateLayer Main;\nLayerSetImage Main 'sheet';\nLayerSetImageMap Main Chars Rects;\n"
           "LayerSetCharWidths Main Chars (" + widths + ");\nLayerSetAscent Main 10;\n"
           "CreateLayerFrom Shadow Main;\nLayerSetOffset Shadow (1 1);\nLayerSetBaseOrder Main 1;\n";
}

void BM_ImageFontDraw(benchmark::State& state)
{
    Kit::SetFontImageLoader([](Kit::ImageHost*, const std::string&, const std::string&, Kit::SharedImageRef& image,
                               bool& isNew) {
        image = Kit::SharedImageRef(&Sheet());
        isNew = false;
        return true;
    });
    const auto path = std::filesystem::temp_directory_path() / "bench_image_font.txt";
    {
        FILE* f = std::fopen(path.string().c_str(), "wb");
        const std::string text = Descriptor();
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    Kit::ImageFont font(static_cast<Kit::ImageHost*>(nullptr), path.string());
    std::filesystem::remove(path);
    font.SetScale(static_cast<double>(state.range(0)) / 2.0);
    Kit::MemoryImage dest;
    dest.Create(800, 600);
    dest.GetBits();
    Kit::Graphics g(&dest);
    g.mFont = &font;
    for (auto _ : state)
        for (int y = 20; y < 600; y += 30)
            g.DrawString(kLine, 4, y);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()) * 20);
    Kit::SetFontImageLoader(nullptr);
}
BENCHMARK(BM_ImageFontDraw)->Arg(2)->Arg(3)->ArgName("scale_x2");

void BM_SysFontDraw(benchmark::State& state)
{
    Kit::SysFont font(nullptr, "DejaVu Sans", static_cast<int>(state.range(0)));
    Kit::MemoryImage dest;
    dest.Create(800, 600);
    dest.GetBits();
    Kit::Graphics g(&dest);
    g.mFont = &font;
    g.mColor = Kit::Color(255, 220, 120);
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
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
}
BENCHMARK(BM_SysFontMeasure);

}  // namespace
