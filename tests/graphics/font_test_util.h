// Shared fixtures of the font tests: the mini font's glyph sheet and descriptors in a temporary
// folder next to a copy of it.
#pragma once

#include "framework/graphics/image_font.h"
#include "framework/imagelib/image_lib.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace FontTest {

// Fonts of these tests have no application: errors go to the hook or the log.
inline Kit::ImageHost* const kNoApp = nullptr;

inline std::string DataDir() { return std::string(KIT_TEST_DATA_DIR) + "/fonts"; }

// The glyphs H, e, l, o side by side, 7 rows: '#' opaque white, '+' half-transparent white.
inline std::unique_ptr<ImageLib::Image> MakeMiniSheet()
{
    static const char* const kRows[7] = {
        "#...#" "....." "##." ".....",
        "#...#" "....." ".#." ".....",
        "#####" ".###." ".#." "+###+",
        "#...#" "#...#" ".#." "#...#",
        "#...#" "#####" ".#." "#...#",
        "#...#" "#...." ".#." "#...#",
        "#...#" ".###+" ".##" "+###+",
    };
    auto image = std::make_unique<ImageLib::Image>(18, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 18; ++x) {
            const char c = kRows[y][x];
            image->GetBits()[y * 18 + x] = c == '#' ? 0xFFFFFFFFu : c == '+' ? 0x80FFFFFFu : 0u;
        }
    return image;
}

// A folder holding a copy of the glyph sheet as "sheet.png"; descriptors written into it.
class FontFolder {
public:
    FontFolder()
    {
        std::filesystem::copy_file(DataDir() + "/mini_sheet.png", mDir.Path() / "sheet.png");
    }
    std::string Write(const std::string& name, const std::string& text) const
    {
        return mDir.Write(name, text).string();
    }
    std::unique_ptr<Kit::ImageFont> Font(const std::string& descriptor, const std::string& name = "font.txt") const
    {
        return std::make_unique<Kit::ImageFont>(kNoApp, Write(name, descriptor));
    }
    const std::filesystem::path& Path() const { return mDir.Path(); }

private:
    KitTest::TempDir mDir;
};

}  // namespace FontTest
