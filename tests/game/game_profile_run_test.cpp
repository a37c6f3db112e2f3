// The whole program on a small data folder around the profiles and level starts: a broken profile is kept
// aside for good, a profile in a long path is read back, a load starts its level twice, and the debug start in
// the first level picks the first user.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game_fixture.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/level_hooks.h"
#include "space/flow/level_load.h"
#include "space/flow/player_profile.h"

namespace {

namespace fs = std::filesystem;
using KitTest::GameHarness;

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The write folder of revision "12 beta", known before the run that makes it.
fs::path WriteFolderOf(const GameHarness& game)
{
    return game.UserDataFolder() / "KezGames" / "Zorvandel" / "v4701-12-beta";
}

// A campaign of one level with the menu level's walls.
void WriteOneLevelCampaign(const GameHarness& game)
{
    game.WriteData("level_list.lua", "\"t_one\",\n");
    game.WriteData("levels/t_one.ld", ReadFile(game.DataFolder() / "levels" / "main_menu.ld"));
}

TEST(GameProfileRunThread, ABrokenProfileIsKeptAsideAndTheNextStartIsAFirstStart)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    const fs::path folder = WriteFolderOf(game);
    fs::create_directories(folder);
    const std::string broken = "Users = { LastActive = 0; { Name = \"Ann\"";
    std::ofstream(folder / "profile.lua", std::ios::binary) << broken;

    game.CloseWhenLive(5);
    EXPECT_EQ(game.Run(), 0);
    EXPECT_EQ(ReadFile(folder / "profile.lua.bad"), broken);
    const std::string warning = "(WARN) The profile file '" + (folder / "profile.lua").string() +
                                "' could not be read; it was kept as '" + (folder / "profile.lua.bad").string() + "'";
    EXPECT_NE(game.Log().find(warning), std::string::npos) << game.Log();
    // The exit save wrote a fresh profile over nothing that was kept.
    const std::string fresh = ReadFile(folder / "profile.lua");
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(fresh.find("Ann"), std::string::npos);

    // The next start reads the fresh profile: nothing more is kept aside and it has no users.
    int users = -1;
    game.CloseWhen([&](CGameApp& app) {
        users = PlayerProfile::GetUserCount();
        return app.GetBoard()->GetLoadState() == ELS_Live;
    });
    EXPECT_EQ(game.Run(), 0);
    EXPECT_EQ(users, 0);
    EXPECT_FALSE(fs::exists(folder / "profile.lua.bad1"));
    EXPECT_EQ(game.Log().find("(WARN) The profile file"), std::string::npos) << game.Log();
    EXPECT_EQ(ReadFile(folder / "profile.lua"), fresh);
    EXPECT_EQ(ReadFile(folder / "profile.lua.bad"), broken);
}

// A write folder deep enough that the profile's path is that many characters (the file system takes 4,095): a
// pilot made in one start is read back by the next, and nothing is kept aside as damaged.
TEST(GameProfileRun, AProfileInALongPathKeepsItsPilot)
{
    for (const size_t length : {size_t{300}, size_t{4000}}) {
        SCOPED_TRACE(length);
        GameHarness game;
        GameTest::WriteMinimalGame(game);
        const std::string below = "/KezGames/Zorvandel/v4701-12-beta/profile.lua";
        game.UseUserDataFolder(KitTest::PathOfLength(game.UserDataFolder(), length - below.size()));
        const fs::path profile = WriteFolderOf(game) / "profile.lua";
        ASSERT_EQ(profile.string().size(), length);

        game.CloseWhen([](CGameApp&) {
            PlayerProfile::SetActiveUser(PlayerProfile::AddUser("Ann"));
            return true;
        });
        ASSERT_EQ(game.Run(), 0);
        ASSERT_NE(ReadFile(profile).find("\"Ann\""), std::string::npos);

        game.ClearScript();
        std::string pilot;
        game.CloseWhen([&](CGameApp&) {
            const PlayerProfile::SUserRef active = PlayerProfile::GetUser(PlayerProfile::LastActive);
            pilot = active.IsValid ? active.User->Name : std::string();
            return true;
        });
        ASSERT_EQ(game.Run(), 0);
        EXPECT_EQ(pilot, "Ann");
        EXPECT_FALSE(fs::exists(profile.string() + ".bad"));
        EXPECT_EQ(game.Log().find("damaged"), std::string::npos) << game.Log();
    }
}

int gLevelStarts = 0;

TEST(GameProfileRunThread, ALoadThroughTheBoardStartsItsLevelTwice)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    WriteOneLevelCampaign(game);
    int asked = -1;
    int startsWhenLive = -1;
    game.CloseWhen([&](CGameApp& app) {
        CBoard* board = app.GetBoard();
        if (asked < 0 && board->GetLoadState() == ELS_Live) {
            asked = app.Clock().UpdateCount();
            gLevelStarts = 0;
            Game::gLevelHooks.ScriptStart = [] { ++gLevelStarts; };
            board->SetPendingLevel("t_one");
            board->DoNextLevel(true);
            return false;
        }
        if (asked >= 0 && app.Clock().UpdateCount() > asked && board->GetLoadState() == ELS_Live) {
            startsWhenLive = gLevelStarts;
            return true;
        }
        return false;
    });
    EXPECT_EQ(game.Run(), 0);
    Game::gLevelHooks.ScriptStart = nullptr;
    EXPECT_EQ(startsWhenLive, 2);
    EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
}

TEST(GameProfileRunThread, StartingInTheFirstLevelMakesTheFirstUserActiveWhenThereIsOne)
{
    struct SCase {
        bool WithUser;
        int Active;
    };
    for (const SCase& c : {SCase{false, -1}, SCase{true, 0}}) {
        SCOPED_TRACE(c.WithUser ? "a user" : "no user");
        GameHarness game;
        GameTest::WriteMinimalGame(game);
        WriteOneLevelCampaign(game);
        if (c.WithUser) {
            // One run to make a user through the profile store, saved at exit with no user active.
            game.CloseWhen([](CGameApp&) {
                PlayerProfile::AddUser("Ann");
                PlayerProfile::SetActiveUser(-1);
                return true;
            });
            ASSERT_EQ(game.Run(), 0);
            game.ClearScript();
        }
        game.WriteData("tweaks.lua", "Tweaks = { Language = \"english\", SkipMainMenu = true }\n");
        // The campaign's place is a global of the process: each run here starts at its first entry.
        gCurrentLevel = 0;
        int active = -2;
        std::string level;
        game.CloseWhen([&](CGameApp& app) {
            active = PlayerProfile::LastActive;
            level = Game::gContext.LevelName;
            return true;
        });
        EXPECT_EQ(game.Run(), 0);
        // The debug switch is a global of the process: later runs start on the menu again.
        gSkipMainMenu = false;
        EXPECT_EQ(active, c.Active);
        EXPECT_EQ(level, "t_one");
        EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
    }
}

} // namespace
