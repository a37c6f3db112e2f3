// An image font for benchmarks: printable ASCII in 8x12 cells with a shadow layer, made in memory.
#pragma once

#include "framework/graphics/font_data.h"
#include "framework/graphics/image_font.h"
#include "framework/graphics/memory_image.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace KitBench {

// A 95-glyph sheet of 8x12 cells (printable ASCII) with a soft edge column.
inline Kit::SharedImage& AsciiSheet()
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

inline std::string AsciiDescriptor()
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

// A new font over the sheet (the font loader is pointed at the sheet while the font reads its descriptor).
inline std::unique_ptr<Kit::ImageFont> MakeAsciiFont()
{
    Kit::SetFontImageLoader([](Kit::ImageHost*, const std::string&, const std::string&, Kit::SharedImageRef& image,
                               bool& isNew) {
        image = Kit::SharedImageRef(&AsciiSheet());
        isNew = false;
        return true;
    });
    const auto path = std::filesystem::temp_directory_path() / "bench_ascii_font.txt";
    {
        FILE* f = std::fopen(path.string().c_str(), "wb");
        const std::string text = AsciiDescriptor();
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    auto font = std::make_unique<Kit::ImageFont>(static_cast<Kit::ImageHost*>(nullptr), path.string());
    std::filesystem::remove(path);
    Kit::SetFontImageLoader(nullptr);
    return font;
}

}  // namespace KitBench
