// The enemies test level in the running program on the built data set: every enemy loads and counts for the
// creepers goal, the creepers circle and stay, the mine beside a creeper arms while the one beside a mine does
// not, the sentient creeper closes in on the drone, the level looks as a player should see it, and a berserk
// drone launched at the circling creeper destroys it for 2000 points.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "level_switch.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/objects/creeper.h"
#include "space/objects/mine.h"
#include "space/objects/player_interface.h"
#include "space/objects/sentient_creeper.h"
#include "space/world/sound.h"
#include "space/world/world_clock.h"
#include "support/game/game_harness.h"

namespace {

namespace fs = std::filesystem;

template <class T>
T* At(const Vector2& home)
{
    for (Scene::CEntity* entity : Scene::Ents)
        if (auto* hostile = dynamic_cast<T*>(entity); hostile && hostile->GetHome() == home)
            return hostile;
    return nullptr;
}

TEST(EnemiesRun, TheEnemiesPlayTheirPartsAndABerserkDroneDestroysTheCirclingCreeper)
{
    KitTest::GameHarness game;
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    const fs::path shot = fs::path(KIT_BINARY_DIR) / "screenshots" / "enemies_level.png";
    fs::create_directories(shot.parent_path());
    fs::remove(shot);

    // The places of the level's objects.
    const Vector2 circling(-220, -40), still(150, -150), armedMine(150, 30), idleMine(290, 30), hunter(-20, -200);
    const Vector2 launcher(-40, 170);
    GameDataTest::CLevelSwitch level("t_enemies");
    int counts[3] = {-1, -1, -1};
    int goalTargets = -1;
    bool shotAsked = false;
    bool looked = false;
    bool armed = false, idle = true;
    float circleRadius = 0.0f;
    Vector2 stillPos, hunterFrom, hunterAt;
    int killedAt = -1;
    SPlayerStats stats;

    game.CloseWhen([&](CGameApp& app) {
        if (!level.Step(app) || !gPlayerEntity)
            return false;
        CBoard* board = app.GetBoard();
        const int t = gTickCount;
        if (counts[0] < 0) {
            counts[0] = counts[1] = counts[2] = 0;
            for (Scene::CEntity* entity : Scene::Ents) {
                counts[0] += dynamic_cast<CCreeper*>(entity) != nullptr;
                counts[1] += dynamic_cast<CSentientCreeper*>(entity) != nullptr;
                counts[2] += dynamic_cast<CMine*>(entity) != nullptr;
            }
            goalTargets = static_cast<int>(Game::gContext.GoalTargets.size());
            hunterFrom = At<CSentientCreeper>(hunter)->GetPos();
        }
        if (!shotAsked && t >= 40) {
            shotAsked = true;
            game.ShotAt(app.Clock().UpdateCount() + 1, shot);
        }
        if (!looked && t >= 60) {
            looked = true;
            armed = At<CMine>(armedMine)->IsReady();
            idle = !At<CMine>(idleMine)->IsReady();
            CCreeper* creeper = At<CCreeper>(circling);
            circleRadius = (creeper->GetPos() - creeper->GetHome()).Length();
            stillPos = At<CCreeper>(still)->GetPos();
            hunterAt = At<CSentientCreeper>(hunter)->GetPos();
            gPlayer->OnBerserkBonus();
        }
        // Then aim at the circling creeper's home (on its rim wherever it is), press and let go to launch, and
        // keep steering at it: away from the mines.
        if (looked) {
            GameDataTest::AimAt(*board, circling);
            if (t >= 70 && t < 90)
                board->SetFireHeld();
            else
                board->ClearFireHeld();
        }
        if (killedAt < 0 && At<CCreeper>(circling)->IsDead()) {
            killedAt = t;
            stats = *gPlayer->GetScore();
        }
        return killedAt >= 0 || t > 600;
    });
    game.SetUpdateLimit(6000);
    ASSERT_EQ(game.Run(), 0);
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;

    ASSERT_GE(level.LiveAt(), 0) << "the enemies level never went live";
    EXPECT_EQ(counts[0], 2) << "creepers";
    EXPECT_EQ(counts[1], 1) << "sentient creepers";
    EXPECT_EQ(counts[2], 2) << "mines";
    EXPECT_EQ(goalTargets, 3);
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_TRUE(armed) << "the mine beside a creeper";
    EXPECT_TRUE(idle) << "the mine beside a mine";
    EXPECT_NEAR(circleRadius, 100.0f, 0.5f);
    EXPECT_EQ(stillPos, still);
    EXPECT_LT((hunterAt - launcher).Length(), (hunterFrom - launcher).Length() - 20.0f);
    ASSERT_GE(killedAt, 0) << "the berserk drone never destroyed the circling creeper";
    // The berserk dash may take another enemy on the way.
    EXPECT_GE(stats.Creepers, 1);
    EXPECT_GE(stats.Score, 2000);
    int deaths = 0;
    for (const Sound::SPlayRecord& sound : game.Sounds())
        deaths += sound.Name == "creeper_death";
    EXPECT_EQ(deaths, stats.Creepers);
}

} // namespace
