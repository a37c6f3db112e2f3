// The front-end menus as a player sees them, with the built data set over the menu level: the main menu
// without profiles, with three and with the name entry open, the level select for a profile with records,
// and the screen saver's television overlay; each against a picture approved after a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/graphics/memory_image.h"
#include "framework/imagelib/image_lib.h"
#include "framework/widgets/widget_manager.h"
#include "space/flow/board.h"
#include "space/flow/board_interim.h"
#include "space/flow/game_app.h"
#include "space/flow/level_list.h"
#include "space/flow/logo_sequence.h"
#include "space/flow/player_profile.h"
#include "space/ui/level_select_dialog.h"
#include "space/ui/main_menu.h"
#include "space/world/starfield.h"
#include "support/game/game_harness.h"
#include "support/image_compare.h"

namespace {

namespace fs = std::filesystem;

const fs::path kShots = fs::path(KIT_BINARY_DIR) / "screenshots" / "front_end";
const fs::path kReferences = fs::path(KIT_TEST_DATA_DIR) / "front_end";

testing::AssertionResult MatchesApproved(const std::string& name)
{
    return KitTest::MatchesReferenceFile(kShots / (name + ".png"), kReferences / (name + ".png"), kShots);
}

// A profile with records for the first four levels (gold, silver, bronze, none) and a score table.
void AddFixtureProfile()
{
    const int index = PlayerProfile::AddUser("Hello");
    PlayerProfile::SetActiveUser(index);
    PlayerProfile::SUser& user = *PlayerProfile::GetUser(index).User;
    const int medals[] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i)
        user.Levels[gLevelList[i].Name] = {12000 - 1000 * i, 0, 0, 0, 6543 + 100 * i, medals[i]};
    user.LastSelected = gLevelList[1].Name;
    user.Difficulty = 6;
    PlayerProfile::gHiscores[gLevelList[1].Name] = {
        {"Ace", 1234567, 0}, {"Hello", 11000, 1}, {"A pilot with a rather long name", 9000, 2}, {"Nova", 500, 3}};
}

TEST(FrontEndLookThread, MainMenuLevelSelectAndScreenSaver)
{
    KitTest::GameHarness game;
    // The built archive and music, and the screen saver's default wait of a second instead of the shipped
    // minute (a level start reads the tweaks again, so they are the run's own from its start).
    const fs::path run = fs::path(KIT_GAME_RUN_DIR);
    fs::create_symlink(run / "data.pak", game.DataFolder().parent_path() / "data.pak");
    fs::create_directory_symlink(run / "data" / "music", game.DataFolder() / "music");
    game.WriteData("user_tweaks.lua", "Tweaks = { Language = \"english\", MainMenuScreenSaverTime = 100 }\n");
    fs::remove_all(kShots);
    int menuAt = -1;
    game.CloseWhen([&](CGameApp& app) {
        if (menuAt >= 0 || !LogoSequence::IsDone() || app.GetBoard()->GetLoadState() != ELS_Live ||
            !app.mMainMenu)
            return false;
        menuAt = app.GetUpdateCount();
        game.ShotAt(menuAt + 20, kShots / "main_menu_empty.png");
        game.At(menuAt + 25, [](CGameApp& a) {
            for (const char* name : {"Ace", "Nova", "Hello"})
                PlayerProfile::AddUser(name);
            PlayerProfile::SetActiveUser(1);
            a.mMainMenu->RefreshProfiles();
        });
        game.ShotAt(menuAt + 60, kShots / "main_menu_three.png");
        game.At(menuAt + 65, [](CGameApp& a) {
            a.mMainMenu->OnListClicked("profiles", 3, 1);
            for (char ch : std::string("Zed"))
                a.GetWidgetManager()->KeyChar(ch);
        });
        game.ShotAt(menuAt + 100, kShots / "main_menu_edit.png");
        game.At(menuAt + 105, [](CGameApp& a) {
            const char* const titles[] = {"Crystal Caves", "Ion Storm", "The Long Orbit", "Red Giant",
                                          "Comet Run",     "Dark Matter", "Gate Keepers",  "Final Ring"};
            for (const char* title : titles)
                gLevelList.push_back({std::string("x_") + title, title, false, false});
            PlayerProfile::CreateTables();
            AddFixtureProfile();
            a.mMainMenu->RefreshProfiles();
            a.mMainMenu->OnListClicked("profiles", 0, 2);
        });
        game.ShotAt(menuAt + 150, kShots / "level_select.png");
        // Untouched, the level select's saver: fade at 100 idle updates, start at 200, overlay m = 300.
        game.ShotAt(menuAt + 605, kShots / "screen_saver.png");
        return false;
    });
    game.CloseWhen([&](CGameApp& app) { return menuAt >= 0 && app.GetUpdateCount() >= menuAt + 610; });
    game.SetUpdateLimit(3000);
    EXPECT_EQ(game.Run(), 0);
    // The star field keeps the pictures of the run that loaded them; that run's image cache is gone now.
    Starfield::gLoadState = Starfield::ELS_NotLoaded;
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;
    for (const char* name : {"main_menu_empty", "main_menu_three", "main_menu_edit", "level_select", "screen_saver"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(MatchesApproved(name));
    }
}

}  // namespace
