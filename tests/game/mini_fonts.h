// The game's four fonts for tests: the graphics tests' small glyph sheet (H, e, l, o) with a space of width 3,
// written into a data folder as the font descriptors the game loads.
#pragma once

#include "framework/graphics/image_font.h"
#include "space/flow/game_assets.h"
#include "support/data_folder.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace LayoutTest {

// Into the data folder at the path, under fonts/<subfolder>/.
inline void WriteMiniFonts(const std::filesystem::path& dataFolder, const std::string& subfolder = "europe")
{
    const std::filesystem::path fonts = dataFolder / "fonts" / subfolder;
    std::filesystem::create_directories(fonts);
    std::filesystem::copy_file(std::string(KIT_TEST_DATA_DIR) + "/../../graphics/data/fonts/mini_sheet.png",
                               fonts / "sheet.png", std::filesystem::copy_options::overwrite_existing);
    for (const char* name : {"standard", "header", "hud", "couriernew8"})
        std::ofstream(fonts / (std::string(name) + ".txt"), std::ios::binary)
            << "Define Chars ('H' 'e' 'l' 'o' ' ');\n"
               "CreateHorzSpanRectList Rects (0 0 0 7) (5 5 3 5 0);\n"
               "SetDefaultPointSize 10;\n"
               "CreateLayer Main;\n"
               "LayerSetImage Main 'sheet.png';\n"
               "LayerSetImageMap Main Chars Rects;\n"
               "LayerSetCharWidths Main Chars (6 6 4 6 3);\n"
               "LayerSetAscent Main 7;\n";
}

inline void WriteMiniFonts(const KitTest::ScopedDataFolder& folder, const std::string& subfolder = "europe")
{
    WriteMiniFonts(folder.Dir().Path(), subfolder);
}

// Writes the fonts and loads them as the game's four.
inline void LoadMiniFonts(const KitTest::ScopedDataFolder& folder)
{
    WriteMiniFonts(folder);
    const char* const names[kNumGameFonts] = {"standard", "header", "hud", "couriernew8"};
    for (int i = 0; i < kNumGameFonts; ++i)
        LoadFont(names[i], nullptr, i);
}

}  // namespace LayoutTest
