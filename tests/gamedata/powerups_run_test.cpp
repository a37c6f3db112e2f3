// The power-ups level in the running program on the built data set: launched through the magnet bonus, the
// drone gets the active magnet, links to a stick point with the chain showing, and the magnet pulls stars in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "level_switch.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/objects/compound_player.h"
#include "space/objects/player_interface.h"
#include "space/objects/player_links.h"
#include "space/objects/player_magnet.h"
#include "space/objects/star.h"
#include "space/world/camera.h"
#include "space/world/world_clock.h"
#include "support/game/game_harness.h"
#include "support/game/run_state_resets.h"

namespace {

namespace fs = std::filesystem;
using KitTest::GameHarness;

// Points the board's mouse at a world point (one pixel per unit around the view).
void AimAt(CBoard& board, const Vector2& world)
{
    // Maps a world point to an 800x600 screen centred on the view, with the y axis flipped. With
    // the view at (0, 0), the point (-350, 150) becomes mouse (50, 150).
    const Vector2 view = gCamera.ViewPos;
    board.SetMousePos(static_cast<int>(std::lround(world.x - view.x + 400.0f)),
                      static_cast<int>(std::lround(300.0f - (world.y - view.y))));
}

// True if any sound recorded during the run has this name.
bool Played(const GameHarness& game, const std::string& name)
{
    const auto& sounds = game.Sounds();
    return std::any_of(sounds.begin(), sounds.end(), [&](const auto& sound) { return sound.Name == name; });
}

TEST(PowerupsRun, TheMagnetBonusActivatesTheMagnetAndTheLinkShowsItsChain)
{
    GameHarness game;
    // Resets the stars' per-run state so that this run does not continue from one left by an
    // earlier test.
    Stars::ResetRunStateForTesting();
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    const fs::path shot = fs::path(KIT_BINARY_DIR) / "screenshots" / "powerups_magnet_link.png";
    fs::create_directories(shot.parent_path());

    const Vector2 stickPoint(-350, 150); // "sp_1"
    GameDataTest::CLevelSwitch level("t_powerups");
    bool launched = false;
    int activeAt = -1;
    int linkedAt = -1;
    int shotAt = -1;
    int stars = 0;
    game.CloseWhen([&](CGameApp& app) {
        if (!level.Step(app))
            return false;
        // Nothing is steered until the player entity is a compound drone.
        auto* drone = dynamic_cast<CCompoundPlayer*>(gPlayerEntity);
        if (!drone)
            return false;
        CBoard* board = app.GetBoard();
        const int t = gTickCount;
        // Launch toward the stick point, through the magnet bonus on the way.
        if (t < 30) {
            AimAt(*board, stickPoint);
            // Fire is held from tick 10 to tick 29, 20 ticks, while aiming at the stick point.
            if (t >= 10)
                board->SetFireHeld();
            return false;
        }
        // The first update after tick 29 releases fire to launch. If the game never reaches
        // Playing, the run gives up after tick 300.
        if (!launched) {
            board->ClearFireHeld();
            launched = GameState == EGS_Playing;
            return t > 300;
        }
        // After the launch, aiming and holding fire at the stick point is what makes the drone
        // link.
        AimAt(*board, stickPoint);
        board->SetFireHeld();
        // The component in slot 10 is only used if it is a CMagnet; otherwise the cast gives null
        // and the activity check is skipped.
        auto* magnet = dynamic_cast<CMagnet*>(drone->GetComponents()[10]);
        if (activeAt < 0 && magnet && magnet->GetState() == CMagnet::eS_Active)
            activeAt = t;
        if (linkedAt < 0 && drone->GetLinkedStickPoint())
            linkedAt = t;
        stars = gPlayer->GetScore()->Stars;
        // The picture is asked for once, 120 ticks after both the magnet went active and the link
        // formed, and is taken on the next update.
        if (shotAt < 0 && activeAt >= 0 && linkedAt >= 0 && t >= std::max(activeAt, linkedAt) + 120) {
            shotAt = t;
            game.ShotAt(app.Clock().UpdateCount() + 1, shot);
        }
        // The run closes 20 ticks after the picture is asked for, or after tick 900 if it never
        // is.
        return t > 900 || (shotAt >= 0 && t > shotAt + 20);
    });
    game.SetUpdateLimit(4000);
    ASSERT_EQ(game.Run(), 0);
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;

    EXPECT_TRUE(launched);
    EXPECT_GE(activeAt, 0) << "the magnet bonus never made the magnet active";
    EXPECT_GE(linkedAt, 0) << "the drone never linked";
    EXPECT_TRUE(Played(game, "magnet_background"));
    EXPECT_TRUE(Played(game, "attach"));
    EXPECT_TRUE(Played(game, "link_loop"));
    // The star count is the player's score at the last checked update.
    EXPECT_GE(stars, 1) << "no star pulled in";
    EXPECT_TRUE(fs::exists(shot));
}

} // namespace
