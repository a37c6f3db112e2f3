// Fuzz target: legacy font text files (space width, ascent, then characters and widths), then the
// font measured and drawn.
#include "framework/graphics/graphics.h"
#include "framework/graphics/image_font.h"
#include "framework/graphics/memory_image.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A per-process file with a random suffix holds each input in turn.
    static const std::string sPath = [] {
        std::random_device random;
        return (std::filesystem::temp_directory_path() / ("fuzz_legacy_" + std::to_string(random()) + ".txt")).string();
    }();
    if (size > 8192)
        return 0;
    FILE* f = std::fopen(sPath.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    Kit::MemoryImage sheet;
    // A 40 x 10 sheet of two alternating pixel values gives the glyph rectangles the file
    // describes something to draw.
    uint32_t bits[40 * 10];
    for (int i = 0; i < 400; ++i)
        bits[i] = (i & 1) ? 0xFFFFFFFFu : 0x40FFFFFFu;
    sheet.SetBits(bits, 40, 10);
    // Given an image, the font reads the file in the legacy format, as the LegacyTextFiles test
    // shows.
    Kit::ImageFont font(&sheet, sPath);
    Kit::MemoryImage dest;
    dest.Create(40, 20);
    dest.GetBits();
    Kit::Graphics g(&dest);
    // Measuring and drawing run at scale 1 and again at 1.5.
    for (double scale : {1.0, 1.5}) {
        font.SetScale(scale);
        font.StringWidth("Hello, World!");
        font.DrawString(&g, 0, 12, "Hello, World!", Kit::Color::White, Kit::Rect(0, 0, 40, 20));
    }
    return 0;
}
