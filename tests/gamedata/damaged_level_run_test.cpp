// The program on the built data set with one level's entry damaged in its archive: a player who chooses that
// level is told which entry is damaged and is back at the main menu, with no failed check and no crash report.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/ui/dialog_descriptions.h"
#include "support/game/game_harness.h"
#include "support/test_support.h"
#include "tests/gamedata/front_end_path.h"
#include "tests/gamedata/pak_entries.h"
#include "tests/gamedata/running_game_data.h"

namespace {

namespace fs = std::filesystem;
using GameDataTest::FrontEndPath;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DamagedLevelRun, AChosenLevelWhoseEntryIsDamagedIsToldAndThePlayerIsBackAtTheMenu)
{
    const std::string level = "c01_first_light";
    const std::string entry = "levels/" + level + ".ld";
    std::string pak = ReadFile(GameDataTest::kRunData.parent_path() / "data.pak");
    const uint32_t data = GameDataTest::CompressedDataOffset(pak, entry);
    ASSERT_NE(data, 0u) << entry << " is not a compressed entry of the built archive";
    // 256 bytes of noise 32 bytes into the packed data (its length, the LZMA properties, then the stream).
    constexpr uint32_t kFrom = 32;
    constexpr uint32_t kNoise = 256;
    ASSERT_GT(ReadLittleU32(reinterpret_cast<const uint8_t*>(pak.data()) + data), kFrom + kNoise);
    std::mt19937 noise(81);
    for (uint32_t i = data + kFrom; i < data + kFrom + kNoise; ++i)
        pak[i] = static_cast<char>(noise());
    // The program's folder: the damaged archive beside a data folder with the loose music.
    KitTest::TempDir install;
    install.Write("data.pak", pak);
    fs::create_directories(install.Path() / "data");
    fs::create_directory_symlink(GameDataTest::kRunData / "music", install.Path() / "data" / "music");

    KitTest::GameHarness game;
    game.UseDataFolder(install.Path() / "data");
    FrontEndPath path(level);
    bool backAtMenu = false;
    game.SetUpdateLimit(5000);
    game.CloseWhen([&](CGameApp& app) {
        if (path.Stage() != FrontEndPath::ES_Loading) {
            path.Step(app);
            return path.Failed();
        }
        const CBoard* board = app.GetBoard();
        backAtMenu = board->GetLoadState() == ELS_Live && Game::gContext.LevelName == "main_menu" &&
                     app.GetDialog(EDI_MainMenu) != nullptr;
        return backAtMenu;
    });
    EXPECT_EQ(game.Run(), 0);
    ASSERT_FALSE(path.Failed()) << path.Failure();
    EXPECT_TRUE(backAtMenu) << "stages:" << path.Stages();
    // Told once, naming the level and the damaged entry; no failed check (in play: a crash report).
    ASSERT_EQ(game.MessageBoxes().size(), 1u);
    const std::string& told = game.MessageBoxes()[0];
    EXPECT_NE(told.find("cannot be loaded:\n"), std::string::npos) << told;
    EXPECT_NE(told.find("data.pak: entry " + entry + " is damaged"), std::string::npos) << told;
    EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
    EXPECT_NE(game.Log().find("(ERROR) Cannot decompress PAK file data"), std::string::npos) << game.Log();
    EXPECT_FALSE(fs::exists(fs::path(game.WriteFolder()) / "crashdumps"));
}

}  // namespace
