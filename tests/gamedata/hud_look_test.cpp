// How the HUD looks with the built layout, fonts and bars: drawn over a frame of the first level in the
// running program (a picture to look at), and over the deep-space blue against an approved picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/imagelib/image_lib.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/hud.h"
#include "support/game/game_harness.h"
#include "support/image_compare.h"
#include "tests/game/player_double.h"

namespace {

namespace fs = std::filesystem;

// A HUD in the middle of play: a star combo with its congratulation, a kill combo, a bonus, a tutorial hint,
// the progress hint, floating points, a shield losing segments and a rage bar above its threshold, and the
// select-and-fire hint fading out as play begins; `flags` says what the HUD shows.
void DrawBusyHud(GameTest::CPlayerDouble& player, Kit::Graphics* g, unsigned flags)
{
    IPlayer* previous = gPlayer;
    gPlayer = &player;
    const EGameState state = GameState;
    const Game::SContext context = Game::gContext;
    Game::gContext.LevelTitle = "First Light";
    Game::gContext.Goal = Game::EGoal_Stars;
    Game::gContext.StarsTotal = 12;
    Game::gContext.Difficulty = 9;
    Game::gContext.ElapsedTicks = 4321;
    player.mStats.Score = 48250;
    player.mStats.Stars = 5;
    player.mHealth = 100;
    player.mRage = {32, 20, 60};
    GameState = EGS_WaitingForInput;
    {
        CHUD hud;
        hud.StartLevel();
        for (int i = 0; i < 300; ++i)
            hud.Update(false);
        hud.Draw(flags, g);  // the full shield is the last draw's count
        GameState = EGS_Playing;
        player.mHealth = 60;
        hud.ShowStarCombo(12, 0);
        hud.ShowStarComboScore(12, 12345);
        hud.ShowKillCombo(3, 0);
        hud.ShowBonusGain("$$NO_SUCH_TEXT$$Magnet!");
        hud.ShowTutorialMessage("Hold the button near a stick point to link to it", SColor(0x00FFFFFFu), 5, 1);
        hud.UpdateProgressHint();
        hud.AddStatusText(Vector2(-120, 40), 500, "");
        hud.AddStatusText(Vector2(90, -60), 250, "+");
        for (int i = 0; i < 12; ++i)
            hud.Update(false);
        hud.Draw(flags, g);
        hud.DrawStatusTexts(g, Vector2(0, 0), flags);
    }
    GameState = state;
    Game::gContext = context;
    gPlayer = previous;
}

TEST(HudLook, TheHudOverTheFirstLevelLooksAsApproved)
{
    KitTest::GameHarness game;
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    const fs::path shots = fs::path(KIT_BINARY_DIR) / "screenshots" / "hud";
    fs::remove_all(shots);
    fs::create_directories(shots);
    GameTest::CPlayerDouble player;
    Kit::MemoryImage plain;
    plain.Create(800, 600);
    int asked = -1;
    int liveAt = -1;
    bool drawn = false;
    game.CloseWhen([&](CGameApp& app) {
        CBoard* board = app.GetBoard();
        if (asked < 0 && board->GetLoadState() == ELS_Live && app.Clock().UpdateCount() >= 30) {
            asked = app.Clock().UpdateCount();
            board->SetPendingLevel("c01_first_light");
            board->DoNextLevel(true);
            return false;
        }
        if (asked >= 0 && liveAt < 0 && app.Clock().UpdateCount() > asked && board->GetLoadState() == ELS_Live &&
            Game::gContext.LevelName == "c01_first_light")
            liveAt = app.Clock().UpdateCount();
        if (liveAt < 0 || app.Clock().UpdateCount() < liveAt + 60)
            return false;
        // The running program's fonts, image cache and data: the HUD over the level's last frame...
        Kit::DDImage* screen = app.GetDisplay() ? app.GetDisplay()->GetScreenImage() : nullptr;
        if (screen && screen->GetBits()) {
            Kit::MemoryImage frame;
            frame.Create(800, 600);
            std::copy_n(screen->GetBits(), 800 * 600, frame.GetBits());
            Kit::Graphics graphics(&frame);
            DrawBusyHud(player, &graphics, 0x1FF);
            ImageLib::Image picture(800, 600);
            for (int i = 0; i < 800 * 600; ++i)
                picture.GetBits()[i] = frame.GetBits()[i] | 0xFF000000u;
            EXPECT_TRUE(ImageLib::WritePNGImage((shots / "hud_over_first_level.png").string(), picture));
        }
        // ...and over the plain sky, the same on every run (without the minimap, which shows the level's
        // thumbnail and stars, and the hint, whose fade has tests of its own).
        Kit::Graphics graphics(&plain);
        graphics.mColor = Kit::Color(3, 4, 18);
        graphics.FillRect(0, 0, 800, 600);
        DrawBusyHud(player, &graphics, 0x1FF & ~(HUD_MAP | HUD_HINT));
        drawn = true;
        return true;
    });
    game.SetUpdateLimit(3000);
    EXPECT_EQ(game.Run({}), 0);
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;
    ASSERT_TRUE(drawn);
    for (int i = 0; i < 800 * 600; ++i)
        plain.GetBits()[i] |= 0xFF000000u;
    EXPECT_TRUE(KitTest::MatchesReference(plain.GetBits(), 800, 600, fs::path(KIT_TEST_DATA_DIR) / "hud_approved.png",
                                          shots));
}

}  // namespace
