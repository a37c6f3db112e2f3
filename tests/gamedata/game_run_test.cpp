// The program on the data set the build made: a headless start reaches the menu level with no failed check,
// and its loading screen and menu scene are kept as pictures for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "support/game/game_harness.h"

namespace {

namespace fs = std::filesystem;

TEST(GameRun, TheBuiltSetStartsOnTheMenuLevelWithoutAFailedCheck)
{
    KitTest::GameHarness game;
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    // The pictures land in the build tree, where a developer can look at them.
    const fs::path shots = fs::path(KIT_BINARY_DIR) / "screenshots" / "game_run";
    fs::remove_all(shots);
    // The loader waits a little, so that the loading screen has faded to black with its bar showing.
    game.SlowLoads(500);
    bool loadingShot = false;
    bool menuShot = false;
    game.CloseWhen([&](CGameApp& app) {
        if (!loadingShot && app.GetBoard()->GetLoadState() == ELS_Loading && app.mUpdateCount >= 25) {
            loadingShot = true;
            game.ShotAt(app.mUpdateCount + 1, shots / "loading.png");
        }
        if (!menuShot && game.LiveAtUpdate() >= 0 && app.mUpdateCount >= game.LiveAtUpdate() + 30) {
            menuShot = true;
            game.ShotAt(app.mUpdateCount + 1, shots / "menu.png");
        }
        return false;
    });
    game.CloseWhenLive(40);
    EXPECT_EQ(game.Run(), 0);
    EXPECT_GE(game.LiveAtUpdate(), 1);
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;
    EXPECT_TRUE(game.MessageBoxes().empty()) << game.MessageBoxes().front();
}

}  // namespace
