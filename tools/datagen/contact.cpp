// Contact sheet: every generated picture as a thumbnail on a dark and a light ground, labelled with its
// path in the generated mono font, so a reviewer sees the whole set at once.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/image_font.h"
#include "framework/graphics/memory_image.h"
#include "framework/imagelib/image_lib.h"
#include "tools/datagen/datagen.h"

namespace DataGen {

namespace {

// The 30 pixels below a 170-pixel thumbnail hold the label.
constexpr int kCell = 200;   // pixels a thumbnail cell, label included
constexpr int kThumb = 170;  // largest side of a thumbnail

// A box-filtered copy no larger than kThumb on its longer side.
std::unique_ptr<ImageLib::Image> Shrink(const ImageLib::Image& src)
{
    // The shrink factor is the ceiling of the longer side over kThumb. Example: 400×100 gives 3,
    // and so a 133×33 thumbnail; leftover columns and rows are dropped.
    const int scale = std::max(1, (std::max(src.mWidth, src.mHeight) + kThumb - 1) / kThumb);
    auto out = std::make_unique<ImageLib::Image>(std::max(1, src.mWidth / scale), std::max(1, src.mHeight / scale));
    for (int y = 0; y < out->mHeight; ++y)
        for (int x = 0; x < out->mWidth; ++x) {
            // Each output pixel is the plain average of a scale×scale block, taken byte by byte; c
            // selects the byte from the low end, whatever channel it holds.
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < scale; ++sy)
                for (int sx = 0; sx < scale; ++sx) {
                    const uint32_t p = src.GetBits()[(y * scale + sy) * src.mWidth + x * scale + sx];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (8 * c)) & 0xFF;
                }
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c)
                p |= (sum[c] / (scale * scale)) << (8 * c);
            out->GetBits()[y * out->mWidth + x] = p;
        }
    return out;
}

}  // namespace

int WriteContactSheet(const std::string& folder, const std::string& output)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    // generic_string gives '/' separators, which the "fonts/" starts-with test below (rfind at
    // position 0) relies on.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        const std::string rel = fs::relative(entry.path(), folder).generic_string();
        // Glyph sheets are reviewed through the font samples, not here.
        if (entry.is_regular_file() && (ext == ".png" || ext == ".tga") && rel.rfind("fonts/", 0) != 0)
            names.push_back(rel);
    }
    // Sorting fixes the layout from run to run, since directory iteration has no set order.
    std::sort(names.begin(), names.end());
    if (names.empty()) {
        std::fprintf(stderr, "datagen: no pictures under '%s'\n", folder.c_str());
        return 1;
    }
    // Rows round up: 13 pictures make 3 rows. Each picture takes a dark and a light cell, so the
    // sheet is 6 × 400 = 2400 pixels wide.
    const int columns = 6, rows = static_cast<int>((names.size() + columns - 1) / columns);
    Kit::MemoryImage sheet;
    sheet.Create(columns * kCell * 2, rows * kCell);
    Kit::Graphics g(&sheet);
    // Left half of each cell pair dark (as in the game), right half light (to show the alpha edges).
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            g.mColor = Kit::Color(8, 10, 28);
            g.FillRect(c * kCell * 2, r * kCell, kCell, kCell);
            g.mColor = Kit::Color(200, 200, 190);
            g.FillRect(c * kCell * 2 + kCell, r * kCell, kCell, kCell);
        }
    const std::string fontPath = folder + "/fonts/europe/couriernew8.txt";
    std::unique_ptr<Kit::ImageFont> font;
    if (fs::exists(fontPath))
        font = std::make_unique<Kit::ImageFont>(static_cast<Kit::ImageHost*>(nullptr), fontPath);
    g.mFont = font.get();
    // Each thumbnail's MemoryImage is kept alive until the function returns.
    std::vector<std::unique_ptr<Kit::MemoryImage>> keep;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = folder + "/" + names[i];
        std::unique_ptr<ImageLib::Image> picture =
            fs::path(path).extension() == ".tga" ? ImageLib::GetTGAImage(path) : ImageLib::GetPNGImage(path);
        // Example: picture 7 lands in column 1, row 1, at (400, 200).
        const int cx = static_cast<int>(i % columns) * kCell * 2, cy = static_cast<int>(i / columns) * kCell;
        g.mColor = Kit::Color(255, 255, 255);
        if (picture) {
            std::unique_ptr<ImageLib::Image> thumb = Shrink(*picture);
            auto image = std::make_unique<Kit::MemoryImage>();
            image->SetBits(thumb->GetBits(), thumb->mWidth, thumb->mHeight);
            for (int half = 0; half < 2; ++half)
                g.DrawImage(image.get(), cx + half * kCell + (kCell - thumb->mWidth) / 2, cy + 4 + (kThumb - thumb->mHeight) / 2);
            keep.push_back(std::move(image));
        }
        g.mColor = Kit::Color(120, 230, 255);
        // A picture that could not be read still gets its label, marked as unreadable.
        g.DrawString(names[i] + (picture ? "" : " (unreadable)"), cx + 4, cy + kCell - 8);
    }
    ImageLib::Image out(sheet.mWidth, sheet.mHeight);
    std::copy(sheet.GetBits(), sheet.GetBits() + static_cast<size_t>(sheet.mWidth) * sheet.mHeight, out.GetBits());
    for (size_t i = 0; i < static_cast<size_t>(out.mWidth) * out.mHeight; ++i)
        out.GetBits()[i] |= 0xFF000000u;
    // A failed write returns 1; success prints the count and returns 0.
    if (!ImageLib::WritePNGImage(output, out)) {
        std::fprintf(stderr, "datagen: cannot write '%s'\n", output.c_str());
        return 1;
    }
    std::printf("%zu pictures on %s\n", names.size(), output.c_str());
    return 0;
}

}  // namespace DataGen
