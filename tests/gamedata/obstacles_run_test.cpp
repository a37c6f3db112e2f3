// The obstacles test level in the running program on the built data set: it loads with every object, looks
// as a player should see it, and a drone launched at the goal wins the level, spirals in through the goal's
// lines and leaves one goal star.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "level_switch.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/objects/breakable.h"
#include "space/objects/bumper.h"
#include "space/objects/cube.h"
#include "space/objects/goal.h"
#include "space/objects/goal_star.h"
#include "space/objects/player_interface.h"
#include "space/world/sound.h"
#include "space/world/world_clock.h"
#include "support/game/game_harness.h"

namespace {

namespace fs = std::filesystem;
using KitTest::GameHarness;

// Counts every entity in Scene::Ents whose dynamic type is T or derives from T, since the test is
// a dynamic_cast; a kind deriving from another kind would therefore be counted under both.
template <class T>
int CountOf()
{
    int count = 0;
    for (Scene::CEntity* entity : Scene::Ents)
        count += dynamic_cast<T*>(entity) != nullptr;
    return count;
}

TEST(ObstaclesRun, TheDroneLaunchedAtTheGoalWinsSpiralsInAndLeavesOneGoalStar)
{
    GameHarness game;
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    const fs::path shot = fs::path(KIT_BINARY_DIR) / "screenshots" / "obstacles_level.png";
    fs::create_directories(shot.parent_path());
    // Removing an earlier picture first means the exists check at the end proves this run wrote
    // it.
    fs::remove(shot);

    const Vector2 goal(280, 150); // "goal_1" of the level
    GameDataTest::CLevelSwitch level("t_obstacles");
    int liveAt = -1;
    bool shotAsked = false;
    // The slots hold, in order, rocks, bumpers, cubes, breakable cubes and goals, matched one by
    // one by the checks after the run.
    int objects[5] = {};
    int goalLines = 0;
    int wonAt = -1;
    // Starting far above any real distance lets the first std::min after the win take the drone's
    // actual distance.
    float nearest = 1e9f;
    int goalStars = 0;
    bool starInContext = false;

    game.CloseWhen([&](CGameApp& app) {
        // This runs on every update and waits until the level switch reports the level live and a
        // player entity exists.
        if (!level.Step(app) || !gPlayerEntity)
            return false;
        CBoard* board = app.GetBoard();
        // The object counts are taken only once, on the first update the level is live, before
        // anything is broken or collected.
        if (liveAt < 0) {
            liveAt = app.Clock().UpdateCount();
            objects[0] = CountOf<CBreakable>();
            objects[1] = CountOf<CBumper>();
            objects[2] = CountOf<CCube>();
            objects[3] = CountOf<CCubeBreakable>();
            objects[4] = CountOf<CGoal>();
            for (const Physics::SLineSource& line : Physics::Lines)
                goalLines += line.Material == CGoal::kMaterial;
        }
        const int t = gTickCount;
        // The picture is asked for once, at tick 5, and taken on the following update.
        if (!shotAsked && t >= 5) {
            shotAsked = true;
            game.ShotAt(app.Clock().UpdateCount() + 1, shot);
        }
        // Aim at the goal, press and let go to launch, then keep steering at it.
        GameDataTest::AimAt(*board, goal);
        // Fire is held for ticks 20 to 39, 20 ticks in all; the update that clears it is the one
        // that launches.
        if (t >= 20 && t < 40)
            board->SetFireHeld();
        else
            board->ClearFireHeld();
        // Only the first tick at which the game is finishing with a completed level is kept.
        if (wonAt < 0 && GameState == EGS_Finishing && GameEndReason == EGER_Complete)
            wonAt = t;
        // Distances are tracked only after the win, so `nearest` shows how close the spiral got to
        // the goal's centre.
        if (wonAt >= 0)
            nearest = std::min(nearest, (gPlayerEntity->GetPos() - goal).Length());
        goalStars = CountOf<CGoalStar>();
        starInContext = Game::gContext.GoalStar != nullptr;
        // The run closes 50 ticks after the win once a goal star exists, or after tick 900 at the
        // latest; while wonAt is still -1, the first test reduces to t > 49.
        return (goalStars > 0 && t > wonAt + 50) || t > 900;
    });
    game.SetUpdateLimit(6000);
    ASSERT_EQ(game.Run(), 0);
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;

    // This is an assert so that the counts below are never read from a level that never loaded.
    ASSERT_GE(liveAt, 0) << "the obstacles level never went live";
    EXPECT_EQ(objects[0], 2) << "rocks";
    EXPECT_EQ(objects[1], 2) << "bumpers";
    EXPECT_EQ(objects[2], 3) << "cubes";
    EXPECT_EQ(objects[3], 1) << "breakable cubes";
    EXPECT_EQ(objects[4], 1) << "goals";
    EXPECT_GT(goalLines, 0);
    EXPECT_TRUE(fs::exists(shot));
    ASSERT_GE(wonAt, 0) << "the drone never won at the goal";
    EXPECT_LT(nearest, 10.0f) << "the drone did not spiral into the goal's centre";
    EXPECT_EQ(goalStars, 1);
    EXPECT_TRUE(starInContext);
    // Exactly one puzzle_complete sound must have been played over the whole run.
    int chimes = 0;
    for (const Sound::SPlayRecord& sound : game.Sounds())
        chimes += sound.Name == "puzzle_complete";
    EXPECT_EQ(chimes, 1);
}

} // namespace
