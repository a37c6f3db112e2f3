// The whole program over a settings file of many lines (it starts at once, reads its values in any case and
// saves them back in the file's order) and over one as an editor saved it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game_fixture.h"
#include "support/watchdog.h"

namespace {

namespace fs = std::filesystem;

std::string ReadSettings(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

// 100,000 value lines under the game's key: every line used to look its name up among all before it, so the
// menu came after minutes (a file of as many keys is the store's own test). The watchdog bounds the run far
// above its mended time (seconds); it measures nothing. The game's music volume, written in capitals after
// the filler, is read (not the default 85) and saved back in its place under the name the game gives it.
TEST(GameSettingsRun, AFileOfManyLinesStartsAtOnceAndKeepsItsOrder)
{
    KitTest::GameHarness game;
    GameTest::WriteMinimalGame(game);
    constexpr int kLines = 100000;
    std::string text = "[SOFTWARE\\KezGames\\Zorvandel]\n";
    char line[96];
    for (int i = 0; i < kLines; ++i) {
        std::snprintf(line, sizeof line, "\"Filler%d\"=dword:%08x\n", i, unsigned(i));
        text += line;
    }
    text += "\"MUSICVOLUME\"=dword:00000021\n[SOFTWARE\\Other]\n\"V\"=dword:00000001\n";
    std::ofstream(game.SettingsFile(), std::ios::binary) << text;

    game.CloseWhenLive(5);
    {
        KitTest::Watchdog watchdog(120, "a start and end over 100,000 settings lines");
        EXPECT_EQ(game.Run(), 0);
    }
    const std::string saved = ReadSettings(game.SettingsFile());
    const size_t filler = saved.find("\"Filler99999\"=dword:0001869f\n\"MusicVolume\"=dword:00000021\n");
    EXPECT_NE(filler, std::string::npos);
    EXPECT_LT(saved.find("\"Filler0\"=dword:00000000\n\"Filler1\"=dword:00000001\n"), filler);
    EXPECT_GT(saved.find("[SOFTWARE\\Other]\n\"V\"=dword:00000001\n"), filler);
    EXPECT_EQ(saved.find("MUSICVOLUME"), std::string::npos);
}

// A settings file an editor saved with CR alone at its line ends and a UTF-8 byte order mark before its key line:
// its values are read (the music volume is not the default 85), nothing is kept as damaged and nobody is told,
// and the exit saves it as the program writes it, LF at each line end and no mark. The CR-only file was one long
// comment line, whose values the exit's save replaced with the defaults; the mark made the key line unreadable.
TEST(GameSettingsRun, AFileWithCrLineEndsAndAByteOrderMarkIsReadWhole)
{
    KitTest::GameHarness game;
    GameTest::WriteMinimalGame(game);
    std::ofstream(game.SettingsFile(), std::ios::binary)
        << "\xEF\xBB\xBF[SOFTWARE\\KezGames\\Zorvandel]\r\"MusicVolume\"=dword:00000021\r\"Note\"=\"kept\"\r";
    game.CloseWhenLive(5);
    EXPECT_EQ(game.Run(), 0);
    const std::string saved = ReadSettings(game.SettingsFile());
    EXPECT_NE(saved.find("\n[SOFTWARE\\KezGames\\Zorvandel]\n\"MusicVolume\"=dword:00000021\n\"Note\"=\"kept\"\n"),
              std::string::npos)
        << saved;
    EXPECT_EQ(saved.rfind("; Settings.", 0), 0u) << saved;
    EXPECT_EQ(saved.find('\r'), std::string::npos) << saved;
    EXPECT_FALSE(fs::exists(game.SettingsFile().string() + ".broken"));
    EXPECT_EQ(game.Log().find("settings file was damaged"), std::string::npos) << game.Log();
}
