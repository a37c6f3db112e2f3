// A small data folder the whole game starts on: revision, tweaks, strings, the four fonts (the tests' small
// glyph sheet) and the menu level, written into a game harness's fixture folder.
#pragma once

#include <filesystem>
#include <string>

#include "support/game/game_harness.h"
#include "tga_fixture.h"

namespace GameTest {

inline void WriteFonts(const KitTest::GameHarness& game, const std::string& folder)
{
    const std::filesystem::path fonts = game.DataFolder() / "fonts" / folder;
    std::filesystem::create_directories(fonts);
    std::filesystem::copy_file(std::string(KIT_TEST_DATA_DIR) + "/../../graphics/data/fonts/mini_sheet.png",
                               fonts / "sheet.png", std::filesystem::copy_options::overwrite_existing);
    for (const char* name : {"standard", "header", "hud", "couriernew8"})
        game.WriteData("fonts/" + folder + "/" + name + ".txt",
                       "Define Chars ('H' 'e' 'l' 'o' ' ');\n"
                       "CreateHorzSpanRectList Rects (0 0 0 7) (5 5 3 5 0);\n"
                       "SetDefaultPointSize 10;\n"
                       "CreateLayer Main;\n"
                       "LayerSetImage Main 'sheet.png';\n"
                       "LayerSetImageMap Main Chars Rects;\n"
                       "LayerSetCharWidths Main Chars (6 6 4 6 3);\n"
                       "LayerSetAscent Main 7;\n");
}

// The menu level is only named: the level rules read nothing of it yet.
inline void WriteMinimalGame(const KitTest::GameHarness& game, const std::string& revision = "12 beta\n")
{
    game.WriteData("revision.txt", revision);
    game.WriteData("tweaks.lua", "Tweaks = { Language = \"english\" }\n");
    game.WriteData("language/english.txt", "LOADING Hello\nINVALID_COMMANDLINE_PARAM Invalid command line parameter: \n");
    game.WriteData("levels/main_menu.ld", "Spheres = {}\n");
    // The two animations the code names: the fallback of unknown names and the pointer.
    game.WriteData("manifest.lua",
                   "Manifest={\n"
                   "{ Name=\"cursor_arrow\",HasFolder=false,NumFrames=1,Frames={0, 0, 0, 0, 8, 8, },Def={},"
                   "Size = {8, 8}},\n"
                   "{ Name=\"no_data\",HasFolder=false,NumFrames=1,Frames={0, 0, 0, 0, 8, 8, },Def={},"
                   "Size = {8, 8}},\n"
                   "};\n");
    game.WriteData("cursor_arrow.tga", Tga(8, 8));
    game.WriteData("no_data.tga", Tga(8, 8));
    WriteFonts(game, "europe");
}

}  // namespace GameTest
