// How push fields and speed strips look with the generated data: two fields streaming sparks their way, a
// ready strip with its running light and one just after a boost, arrows spread and sparks rushing, over the
// star field at 800x600, against an approved picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/graphics/memory_image.h"
#include "look_scene.h"
#include "running_game_data.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/objects/entity_factory.h"
#include "support/game/plain_entity.h"
#include "space/objects/player_interface.h"
#include "space/objects/speed_strip.h"
#include "space/world/scene.h"
#include "support/image_compare.h"
#include "support/report_recorder.h"

namespace {

namespace fs = std::filesystem;

const char* const kLevel = R"(LevelData = {
  Spheres = {
    { Name = "push_field_up", Radius = 90, Transform = { 0, 1, 0, -1, 0, 0, 0, 0, 1, -230, 60, 0 } },
    { Name = "push_field_left", Radius = 60, Transform = { -1, 0, 0, 0, -1, 0, 0, 0, 1, 230, 150, 0 } },
  },
  Lines = {
    { Name = "speedup_ready", Points = { {-300, -160, 0}, {-200, -160, 0} } },
    { Name = "speedup_fired", Points = { {80, -220, 0}, {160, -160, 0} } },
  },
})";

TEST(PushLook, FieldsAndStripsLookAsApproved)
{
    GameDataTest::RunningGameData game;
    ASSERT_TRUE(game.Opened());
    KitTest::ReportRecorder reports;
    GameDataTest::StartLookScene();
    // Sparks and the strips' light take their phases from the generator: a fixed seed keeps the picture.
    GameRandom::Seed(1);

    GameDataTest::LoadLookLevel(kLevel);
    // The drone that fires the second strip; the scene owns it.
    auto* drone = new KitTest::CPlainEntity("drone");
    Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(100, -200), drone);
    gPlayerEntity = drone;

    CSpeedup* fired = nullptr;
    for (Scene::CEntity* entity : Scene::Ents)
        if (entity->GetPos() == Vector2(80, -220))
            fired = dynamic_cast<CSpeedup*>(entity);
    ASSERT_NE(fired, nullptr);

    // Fields tick only after a draw: every tick is drawn, as in the game.
    Kit::MemoryImage screen;
    for (int tick = 0; tick < 60; ++tick) {
        if (tick == 48) {
            Physics::SContacts contacts;
            contacts.Count = 1;
            contacts.Contacts[0].Other = drone;
            fired->OnContact(contacts);
            ASSERT_EQ(fired->GetTicksSinceBoost(), 0);
        }
        Scene::gDynamics.Update();
        GameDataTest::DrawLookScene(screen, false);
    }
    gPlayerEntity = nullptr;
    GameDataTest::DrawLookScene(screen);

    EXPECT_TRUE(KitTest::ReportRecorder::Messages().empty());
    EXPECT_TRUE(KitTest::MatchesReference(screen.GetBits(), 800, 600, fs::path(KIT_TEST_DATA_DIR) / "push_approved.png",
                                          fs::path(KIT_BINARY_DIR) / "screenshots"));
    GameDataTest::EndLookScene();
}

} // namespace
