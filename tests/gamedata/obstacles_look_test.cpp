// How the obstacles look with the generated data: a whole, a cracked and a nearly broken rock, both bumpers
// (one in mid-pulse), a row of cubes (one wobbling), a glass block, flying fragments of rock and glass and the
// goal's ring of lights over the star field at 800x600, against an approved picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "look_scene.h"
#include "running_game_data.h"
#include "space/foundation/game_random.h"
#include "space/objects/breakable.h"
#include "space/objects/bumper.h"
#include "space/objects/cube.h"
#include "space/objects/debris.h"
#include "space/objects/entity_factory.h"
#include "support/game/plain_entity.h"
#include "space/objects/player_interface.h"
#include "space/world/fake_3d_item.h"
#include "space/world/obj_tree.h"
#include "space/world/world_clock.h"
#include "support/image_compare.h"
#include "support/report_recorder.h"

namespace {

namespace fs = std::filesystem;

const char* const kLevel = R"(LevelData = {
  Spheres = {
    { Name = "breakable_whole", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -300, 200, 0 } },
    { Name = "breakable_cracked", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -200, 200, 0 } },
    { Name = "breakable_nearly", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -100, 200, 0 } },
    { Name = "bumper_still", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 60, 190, 0 } },
    { Name = "bumper_small_hit", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 220, 200, 0 } },
    { Name = "aligned_box_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -325, 0, 0 } },
    { Name = "aligned_box_2", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -275, 0, 0 } },
    { Name = "aligned_box_3", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -225, 0, 0 } },
    { Name = "aligned_box_4", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -275, 50, 0 } },
    { Name = "cube_breakable_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -100, 20, 0 } },
    { Name = "goal_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 200, -140, 0 } },
  },
})";

template <class T>
T* At(float x, float y)
{
    for (Scene::CEntity* entity : Scene::Ents)
        if (entity->GetPos() == Vector2(x, y))
            if (auto* object = dynamic_cast<T*>(entity))
                return object;
    ADD_FAILURE() << "nothing at " << x << ", " << y;
    return nullptr;
}

TEST(ObstaclesLook, RocksBumpersCubesDebrisAndTheGoalLookAsApproved)
{
    GameDataTest::RunningGameData game;
    ASSERT_TRUE(game.Opened());
    KitTest::ReportRecorder reports;
    GameDataTest::StartLookScene();
    // The fragments' directions and start frames come from the generator.
    GameRandom::Seed(1);

    ASSERT_TRUE(LuaConfig::Execute(kLevel, "level"));
    {
        LuaConfig level;
        ASSERT_TRUE(level.Open("LevelData"));
        LevelLoader::CreateEntities(level);
        level.Close();
    }
    testing::internal::CaptureStdout();
    Physics::CreateRuntimeData();
    testing::internal::GetCapturedStdout();
    Scene::ResetAll();
    KitTest::CPlainEntity drone("drone");
    gPlayerEntity = &drone;

    At<CBreakable>(-200, 200)->GetAnimation(0)->SetFrame(1);
    At<CBreakable>(-100, 200)->GetAnimation(0)->SetFrame(3);
    // Mid-pulse and mid-wobble: a few ticks into their one pass.
    Animation::SInstance* pulse = At<CBumper>(220, 200)->GetAnimation(0);
    pulse->SetPaused(0);
    pulse->SetTime(15);
    At<CCube>(-275, 50)->GetAnimation(0)->SetTime(5);
    for (int i = 0; i < 5; ++i) {
        CDebris::Spawn("debris", Vector2(1, 0.3f), 300.0f, Vector2(-100, 200));
        CDebris::Spawn("cubic_debris", Vector2(0.2f, -1), 500.0f, Vector2(-100, 20));
    }
    for (int tick = 0; tick < 12; ++tick)
        Scene::gDynamics.Update();
    gPlayerEntity = nullptr;
    // Every instance shows its own time, whatever the clock of earlier tests left.
    Animation::gLastDrawnTick = gTickCount;

    Kit::MemoryImage screen;
    GameDataTest::DrawLookScene(screen);

    EXPECT_TRUE(KitTest::ReportRecorder::Messages().empty());
    EXPECT_TRUE(KitTest::MatchesReference(screen.GetBits(), 800, 600, fs::path(KIT_TEST_DATA_DIR) / "obstacles_approved.png",
                                          fs::path(KIT_BINARY_DIR) / "screenshots"));
    Physics::ClearLines();
    Physics::gSegmentRoot.reset();
    GameDataTest::EndLookScene();
}

}  // namespace
