// A level of the built set drawn by the running program through the board's whole draw: the level's
// background, the star field, the level's objects and the plain pointer (no drone flies yet) where the
// pointer rests, against an approved picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/imagelib/image_lib.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/logo_sequence.h"
#include "space/foundation/tweak_files.h"
#include "space/objects/star.h"
#include "support/game/game_harness.h"
#include "support/image_compare.h"

namespace {

namespace fs = std::filesystem;
using KitTest::GameHarness;

TEST(BoardDrawLookThread, TheOrbitLevelDrawsBackgroundStarsObjectsAndPointer)
{
    GameHarness game;
    CStar::ResetRunStateForTesting();
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    const fs::path shot = fs::path(KIT_BINARY_DIR) / "screenshots" / "board_draw_orbit.png";
    fs::remove(shot);
    int asked = -1;
    int liveAt = -1;
    game.CloseWhen([&](CGameApp& app) {
        CBoard* board = app.GetBoard();
        // Straight to the menu level, without the studio logo.
        LogoSequence::Skip();
        // The headless display has no 3D acceleration: the background is drawn as on a strong one.
        gForceHighLOD = true;
        if (asked < 0 && board->GetLoadState() == ELS_Live && app.mUpdateCount >= 30) {
            asked = app.mUpdateCount;
            board->mPendingLevel = "t_orbit";
            board->DoNextLevel(true);
            return false;
        }
        if (asked >= 0 && liveAt < 0 && board->GetLoadState() == ELS_Live && Game::gContext.LevelName == "t_orbit") {
            liveAt = app.mUpdateCount;
            game.ShotAt(liveAt + 40, shot);
        }

        return liveAt >= 0 && app.mUpdateCount >= liveAt + 42;
    });
    EXPECT_EQ(game.Run(), 0);
    gForceHighLOD = false;
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;
    std::unique_ptr<ImageLib::Image> screen = ImageLib::GetImage(shot.string());
    ASSERT_TRUE(screen) << shot;
    ASSERT_EQ(screen->mWidth, 800);
    ASSERT_EQ(screen->mHeight, 600);
    // Star colours and glows run on their own clocks: a few levels and pixels of leeway.
    EXPECT_TRUE(KitTest::MatchesReference(screen->GetBits(), 800, 600,
                                          fs::path(KIT_TEST_DATA_DIR) / "board_draw_orbit_approved.png",
                                          fs::path(KIT_BINARY_DIR) / "screenshots", {8, 0.01}));
}

}  // namespace
