// The stress level in the running program on the built data set: its 50 push fields and 50 speed strips load
// (their flare through the image cache on the loader thread), its lines are dressed with asteroids and wall
// pieces of every kind, its 20 hint lines get 50 waymarks each, and it plays on without a failed check.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "level_switch.h"
#include "space/objects/hint.h"
#include "space/objects/push_field.h"
#include "space/objects/speed_strip.h"
#include "space/objects/terrain.h"
#include "space/world/scene.h"
#include "support/game/game_harness.h"

namespace {

namespace fs = std::filesystem;

// The scene's entities counted by the kinds the stress level promises.
std::map<std::string, int> CountKinds()
{
    std::map<std::string, int> kinds;
    for (Scene::CEntity* entity : Scene::Ents) {
        if (dynamic_cast<CPushField*>(entity))
            ++kinds["push field"];
        else if (dynamic_cast<CSpeedup*>(entity))
            ++kinds["speed strip"];
        else if (dynamic_cast<CPlanet*>(entity))
            ++kinds["planet"];
        else if (dynamic_cast<CSlideRampPiece*>(entity))
            ++kinds["slide piece"];
        else if (dynamic_cast<CKillerPiece*>(entity))
            ++kinds["killer piece"];
        else if (dynamic_cast<CFlatPiece*>(entity))
            ++kinds["flat tile"];
        else if (dynamic_cast<CHintPiece*>(entity))
            ++kinds["hint waymark"];
    }
    return kinds;
}

TEST(StressLevelRun, PushFieldsStripsAndDressedLinesLoadAndPlay)
{
    KitTest::GameHarness game;
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    GameDataTest::CLevelSwitch level("t_stress");
    std::map<std::string, int> kinds;
    game.CloseWhen([&](CGameApp& app) {
        if (!level.Step(app))
            return false;
        if (app.Clock().UpdateCount() == level.LiveAt())
            kinds = CountKinds();
        return app.Clock().UpdateCount() >= level.LiveAt() + 30;
    });
    game.SetUpdateLimit(20000);
    EXPECT_EQ(game.Run(), 0);
    ASSERT_GE(level.LiveAt(), 0) << "the stress level never went live";
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;

    EXPECT_EQ(kinds["push field"], 50);
    EXPECT_EQ(kinds["speed strip"], 50);
    // 500-unit zigzags of 5 km a kind: asteroids about every 40 units, wall pieces every 20 (RampInterval),
    // flat tiles every 50.
    EXPECT_GT(kinds["planet"], 50);
    EXPECT_GT(kinds["slide piece"], 100);
    EXPECT_GT(kinds["killer piece"], 100);
    EXPECT_GT(kinds["flat tile"], 50);
    EXPECT_EQ(kinds["hint waymark"], 20 * 50);
}

} // namespace
