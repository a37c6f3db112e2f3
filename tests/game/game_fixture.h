// A small data folder the whole game starts on: revision, tweaks, strings, the four fonts (the tests' small
// glyph sheet), the animations the code names and the menu level, written into a game harness's fixture
// folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "mini_fonts.h"
#include "support/game/game_harness.h"
#include "tga_fixture.h"

namespace GameTest {

inline void WriteFonts(const KitTest::GameHarness& game, const std::string& folder)
{
    LayoutTest::WriteMiniFonts(game.DataFolder(), folder);
}

// The animation manifest of the two animations the code names (the fallback of unknown names and the
// pointer), then the extra entries.
inline std::string Manifest(const std::string& extraEntries = "")
{
    return "Manifest={\n"
           "{ Name=\"cursor_arrow\",HasFolder=false,NumFrames=1,Frames={0, 0, 0, 0, 8, 8, },Def={},"
           "Size = {8, 8}},\n"
           "{ Name=\"no_data\",HasFolder=false,NumFrames=1,Frames={0, 0, 0, 0, 8, 8, },Def={},"
           "Size = {8, 8}},\n" +
           extraEntries + "};\n";
}

// A file of the game's own data folder in the repository.
inline std::string RepositoryData(const std::string& name)
{
    std::ifstream in(std::filesystem::path(KIT_TEST_DATA_DIR) / ".." / ".." / ".." / "data" / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Manifest entries of the drone's animations, whose pictures WriteMinimalGame writes: levels make a drone.
inline std::string DroneEntries()
{
    std::string entries;
    for (const char* name : {"dron", "drone_sl"})
        entries += std::string("{ Name=\"") + name +
                   "\",HasFolder=false,NumFrames=1,Frames={0, 0, 0, 0, 8, 8, },Def={},Size = {8, 8}},\n";
    return entries;
}

// The menu level is only named: the level rules read nothing of it yet.
inline void WriteMinimalGame(const KitTest::GameHarness& game, const std::string& revision = "12 beta\n")
{
    game.WriteData("revision.txt", revision);
    game.WriteData("tweaks.lua", "Tweaks = { Language = \"english\" }\n");
    game.WriteData("language/english.txt", "LOADING Hello\nINVALID_COMMANDLINE_PARAM Invalid command line parameter: \n");
    // Every level needs collision lines: a closed wall around the menu level.
    game.WriteData("levels/main_menu.ld",
                   "Spheres = {},\n"
                   "Splines = { { Name = 'coll_wall', Lines = { { {-500,-500,0}, {500,-500,0}, {500,500,0}, "
                   "{-500,500,0}, Ids = {1,1,1,1} } } } }\n");
    game.WriteData("levels/default_script.lua", "-- levels without a script of their own run this\n");
    game.WriteData("script_prelude.lua", "-- runs before every level script\n");
    game.WriteData("level_list.lua", "-- no campaign levels\n");
    // The drone and its trail are animations the code names too.
    for (const char* name : {"dron", "drone_sl"})
        game.WriteData(std::string(name) + ".tga", Tga(8, 8));
    game.WriteData("manifest.lua", Manifest(DroneEntries()));
    game.WriteData("cursor_arrow.tga", Tga(8, 8));
    game.WriteData("no_data.tga", Tga(8, 8));
    WriteFonts(game, "europe");
    // The front-end menus open over the menu level; the HUD is there from the board's start.
    for (const char* layout :
         {"main_menu2.xml", "level_select.xml", "messagebox2.xml", "mm2_msgbox.xml", "score.xml", "sel_and_fire.xml"})
        game.WriteData(layout, RepositoryData(layout));
}

}  // namespace GameTest
