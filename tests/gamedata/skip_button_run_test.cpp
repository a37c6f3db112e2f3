// The tips' "Skip" button in the running program on the built data set: where the last level's script shows
// it, it covers nothing the HUD draws, and a click on it ends the tips.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/hud.h"
#include "space/ui/game_button.h"
#include "tests/gamedata/campaign_run.h"

namespace {

namespace fs = std::filesystem;

// The HUD pixels (anything drawn over black) inside the rectangle, with the HUD as the board draws it now.
int HudPixelsWithin(CBoard& board, int x, int y, int width, int height)
{
    Kit::MemoryImage screen;
    screen.Create(800, 600);
    Kit::Graphics g(&screen);
    g.mColor = Kit::Color(0, 0, 0);
    g.FillRect(0, 0, 800, 600);
    board.GetHUD()->Draw(static_cast<unsigned>(board.GetHudParts()), &g);
    int pixels = 0;
    for (int row = std::max(y, 0); row < std::min(y + height, 600); ++row)
        for (int col = std::max(x, 0); col < std::min(x + width, 800); ++col)
            pixels += (screen.GetBits()[row * 800 + col] & 0xFFFFFFu) != 0 ? 1 : 0;
    return pixels;
}

TEST(SkipButtonRun, TheButtonCoversNothingOfTheHudAndAClickOnItEndsTheTips)
{
    GameDataTest::CampaignGame game("c12_vibe_core");
    const fs::path shots = fs::path(KIT_BINARY_DIR) / "screenshots" / "campaign";
    fs::create_directories(shots);
    int shownAt = -1;
    int clickedAt = -1;
    int hiddenAt = -1;
    int covered = -1;
    int hudPixels = -1;
    game.Game().SetUpdateLimit(3000);
    game.Run({}, [&](CGameApp& app) {
        CBoard* board = app.GetBoard();
        CButton* button = board ? board->GetSkipButton() : nullptr;
        if (!button || Game::gContext.LevelName != "c12_vibe_core")
            return false;
        if (shownAt < 0) {
            if (!button->mVisible)
                return false;
            shownAt = app.Clock().UpdateCount();
            game.Game().ShotAt(app.Clock().UpdateCount() + 1, shots / "c12_vibe_core_tips.png");
            covered = HudPixelsWithin(*board, button->mX, button->mY, button->mWidth, button->mHeight);
            hudPixels = HudPixelsWithin(*board, 0, 0, 800, 600);
            return false;
        }
        if (clickedAt < 0 && app.Clock().UpdateCount() >= shownAt + 5) {
            // The tips last seconds: the button is still there for its click.
            EXPECT_TRUE(button->mVisible);
            clickedAt = app.Clock().UpdateCount();
            KitTest::GameHarness::ClickMiddleOf(app, *button);
            return false;
        }
        if (clickedAt >= 0 && hiddenAt < 0 && !button->mVisible)
            hiddenAt = app.Clock().UpdateCount();
        return hiddenAt >= 0 || app.Clock().UpdateCount() > shownAt + 300;
    });
    for (const std::string& report : game.Game().Reports())
        ADD_FAILURE() << report;
    ASSERT_GE(shownAt, 0) << "the level's script never showed the button";
    // The HUD drew something (score, timer, bars, map), none of it under the button.
    EXPECT_GT(hudPixels, 1000);
    EXPECT_EQ(covered, 0);
    ASSERT_GE(clickedAt, 0);
    EXPECT_GE(hiddenAt, clickedAt) << "the click did not end the tips";
    EXPECT_LE(hiddenAt, clickedAt + 10);
}

}  // namespace
