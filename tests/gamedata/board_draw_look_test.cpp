// A level of the built set drawn by the running program through the board's whole draw: the level's
// background under everything, the star field and the level's objects, and the plain pointer (no drone
// flies yet) where the pointer rests. The picture is kept in the screenshots folder to look at; how far the
// view has drifted when it is taken depends on the loader's speed, so it is judged by what it holds.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "framework/widgets/widget_manager.h"
#include "support/game/game_harness.h"
#include "support/game/run_state_resets.h"
#include "support/window_inject.h"

namespace {

namespace fs = std::filesystem;
using KitTest::GameHarness;

TEST(BoardDrawLook, TheOrbitLevelDrawsBackgroundStarsObjectsAndPointer)
{
    GameHarness game;
    Stars::ResetRunStateForTesting();
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    const fs::path shot = fs::path(KIT_BINARY_DIR) / "screenshots" / "board_draw_orbit.png";
    fs::remove(shot);
    int asked = -1;
    int liveAt = -1;
    int pointerX = -1;
    int pointerY = -1;
    game.CloseWhen([&](CGameApp& app) {
        CBoard* board = app.GetBoard();
        // Straight to the menu level, without the studio logo.
        LogoSequence::Skip();
        // The headless display has no 3D acceleration: the background is drawn as on a strong one.
        gForceHighLOD = true;
        if (asked < 0 && board->GetLoadState() == ELS_Live && app.Clock().UpdateCount() >= 30) {
            asked = app.Clock().UpdateCount();
            board->SetPendingLevel("t_orbit");
            board->DoNextLevel(true);
            return false;
        }
        if (asked >= 0 && liveAt < 0 && board->GetLoadState() == ELS_Live && Game::gContext.LevelName == "t_orbit") {
            liveAt = app.Clock().UpdateCount();
            game.ShotAt(liveAt + 40, shot);
        }

        // The pointer enters the window (where it lands is the window's business; the test reads it back).
        if (liveAt >= 0)
            Platform::Inject::PushMouseMove(app.GetMainWindow(), 400, 300);
        if (liveAt >= 0 && app.Clock().UpdateCount() == liveAt + 40) {
            pointerX = app.GetWidgetManager()->mLastMouseX;
            pointerY = app.GetWidgetManager()->mLastMouseY;
        }
        return liveAt >= 0 && app.Clock().UpdateCount() >= liveAt + 42;
    });
    EXPECT_EQ(game.Run(), 0);
    gForceHighLOD = false;
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;
    std::unique_ptr<ImageLib::Image> screen = ImageLib::GetImage(shot.string());
    ASSERT_TRUE(screen) << shot;
    ASSERT_EQ(screen->mWidth, 800);
    ASSERT_EQ(screen->mHeight, 600);
    // The background's deep blue lies under every pixel; black would mean it was not drawn.
    const uint32_t* pixels = screen->GetBits();
    int blue = 0;
    int bright = 0;
    for (int i = 0; i < 800 * 600; ++i) {
        blue += (pixels[i] & 0xFFu) > 0 ? 1 : 0;
        bright += ((pixels[i] >> 16) & 0xFFu) > 200 && ((pixels[i] >> 8) & 0xFFu) > 200 && (pixels[i] & 0xFFu) > 200;
    }
    EXPECT_GT(blue, 800 * 600 * 95 / 100);
    // Stars of the star field and the level's outlines.
    EXPECT_GT(bright, 200);
    // The plain pointer in its cyan, its tip at the resting pointer.
    int cyan = 0;
    for (int y = std::max(pointerY - 8, 0); y < std::min(pointerY + 40, 600); ++y)
        for (int x = std::max(pointerX - 4, 0); x < std::min(pointerX + 44, 800); ++x) {
            const uint32_t p = pixels[y * 800 + x];
            cyan += ((p >> 16) & 0xFFu) < 90 && ((p >> 8) & 0xFFu) > 150 && (p & 0xFFu) > 150;
        }
    EXPECT_GT(cyan, 10) << pointerX << ", " << pointerY;
}

}  // namespace
