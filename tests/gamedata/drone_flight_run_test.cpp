// The drone in the running program on the built data set: launched from the orbit level's start by a
// scripted aim and button, it links to a stick point, circles it, lets go and collects stars on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "level_switch.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/objects/compound_player.h"
#include "space/objects/player_interface.h"
#include "space/objects/player_physics.h"
#include "space/objects/star.h"
#include "space/world/camera.h"
#include "space/world/world_clock.h"
#include "support/game/game_harness.h"
#include "support/game/run_state_resets.h"

namespace {

namespace fs = std::filesystem;
using KitTest::GameHarness;

TEST(DroneFlightRun, LaunchLinkOrbitReleaseAndCollectStars)
{
    GameHarness game;
    Stars::ResetRunStateForTesting();
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    const fs::path shot = fs::path(KIT_BINARY_DIR) / "screenshots" / "drone_orbit.png";
    fs::create_directories(shot.parent_path());

    const Vector2 stickPoint(-600, 0); // "sp_4" of the orbit level
    GameDataTest::CLevelSwitch level("t_orbit");
    int liveAt = -1;
    int linkedAt = -1;
    int releasedAt = -1;
    float swept = 0.0f; // radians the drone went round the stick point while linked
    Vector2 lastArm;
    bool launched = false;
    bool shotAsked = false;
    int stars = 0;
    Scene::CEntity* linkedTo = nullptr;

    game.CloseWhen([&](CGameApp& app) {
        if (!level.Step(app))
            return false;
        if (liveAt < 0) {
            if (!gPlayer)
                return false;
            liveAt = app.Clock().UpdateCount();
        }
        CBoard* board = app.GetBoard();
        // The script runs on game ticks: the level's first updates tick slowly while the view fades in.
        const int t = gTickCount;
        auto* drone = dynamic_cast<CCompoundPlayer*>(gPlayerEntity);
        if (!drone)
            return true;
        // Aim the start toward the stick point, then press and release to launch.
        if (t < 30) {
            GameDataTest::AimAt(*board, stickPoint + Vector2(0, 150));
            if (t >= 10)
                board->SetFireHeld();
            return false;
        }
        if (!launched) {
            board->ClearFireHeld();
            launched = GameState == EGS_Playing;
            return t > 300;
        }
        // Hold the button on the stick point for seven seconds of game time, then let go.
        if (linkedAt < 0 || t < linkedAt + 700) {
            GameDataTest::AimAt(*board, stickPoint);
            board->SetFireHeld();
        } else {
            GameDataTest::AimAt(*board, drone->GetPos() + drone->GetVelocity());
            board->ClearFireHeld();
        }
        Scene::CEntity* link = drone->GetLinkedStickPoint();
        if (link && linkedAt < 0) {
            linkedAt = t;
            linkedTo = link;
            lastArm = drone->GetPos() - link->GetPos();
        }
        if (link && linkedAt >= 0 && releasedAt < 0) {
            const Vector2 arm = drone->GetPos() - link->GetPos();
            swept += std::atan2(lastArm.x * arm.y - lastArm.y * arm.x, lastArm.Dot(arm));
            lastArm = arm;
            if (!shotAsked && t >= linkedAt + 150) {
                shotAsked = true;
                game.ShotAt(app.Clock().UpdateCount() + 1, shot);
            }
        }
        if (!link && linkedAt >= 0 && releasedAt < 0)
            releasedAt = t;
        stars = gPlayer->GetScore()->Stars;
        return t > 2000 || (releasedAt >= 0 && t > releasedAt + 100);
    });
    game.SetUpdateLimit(8000);
    ASSERT_EQ(game.Run(), 0);
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;

    ASSERT_GE(liveAt, 0) << "the orbit level never went live";
    EXPECT_TRUE(launched) << "the start did not launch the drone";
    ASSERT_GE(linkedAt, 0) << "the drone never linked";
    EXPECT_NE(linkedTo, nullptr);
    EXPECT_GE(std::fabs(swept), 6.2831853f) << "less than one turn round the stick point";
    EXPECT_GE(releasedAt, 0) << "the drone never let go";
    EXPECT_GE(stars, 1) << "no star collected";
    EXPECT_TRUE(fs::exists(shot));
}

} // namespace
