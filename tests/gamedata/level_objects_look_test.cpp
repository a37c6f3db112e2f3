// How the level objects look with the generated data: stars unlit, lighting and lit, stick points in their
// three looks, the launcher and two crystals (one set back in depth) over the star field at 800x600, and the
// drone's trail, against approved pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "look_scene.h"
#include "running_game_data.h"
#include "space/flow/game_assets.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/file_io.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/objects/compound_player.h"
#include "space/objects/entity_factory.h"
#include "support/game/plain_entity.h"
#include "space/objects/player_interface.h"
#include "space/objects/player_start.h"
#include "space/objects/static_obj.h"
#include "space/objects/star.h"
#include "space/objects/stick_point.h"
#include "space/world/animation.h"
#include "space/world/animation_detail.h"
#include "space/world/camera.h"
#include "space/world/scene.h"
#include "space/world/particle2.h"
#include "space/world/physics.h"
#include "space/world/starfield.h"
#include "space/world/world_clock.h"
#include "support/game/run_state_resets.h"
#include "support/image_compare.h"
#include "support/report_recorder.h"

namespace {

namespace fs = std::filesystem;

// Each sphere's Transform ends in its x, y and z, and the tests below find objects by exactly
// these x and y; each name tells which look its object is given.
const char* const kLevel = R"(LevelData = {
  Spheres = {
    { Name = "start_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -300, -160, 0 } },
    { Name = "sp_inactive", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -120, 170, 0 } },
    { Name = "sp_possible", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 60, 170, 0 } },
    { Name = "sp_active", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 240, 170, 0 } },
    { Name = "bonus_unlit", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -260, 40, 0 } },
    { Name = "bonus_lighting", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -90, 0, 0 } },
    { Name = "bonus_lit", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 80, 0, 0 } },
    { Name = "bonus_lit_too", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 250, 40, 0 } },
    { Name = "static_near", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 40, -180, 0 }, Animation = "decor_crystal",
      BaseDepth = 900 },
    { Name = "static_far", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 560, -300, 0 }, Animation = "decor_crystal",
      BaseDepth = 900, Depth3D = 200 },
  },
})";

// The first scene entity whose position equals the point exactly; when none does, the test is
// failed here and nullptr comes back.
Scene::CEntity* At(float x, float y)
{
    for (Scene::CEntity* entity : Scene::Ents)
        if (entity->GetPos() == Vector2(x, y))
            return entity;
    ADD_FAILURE() << "nothing at " << x << ", " << y;
    return nullptr;
}

// Lights a star as the drone would: one contact whose other side is the current player entity,
// handed straight to the star's contact handler.
void Touch(Scene::CEntity* star)
{
    Physics::SContacts contacts;
    contacts.Count = 1;
    contacts.Contacts[0].Other = gPlayerEntity;
    dynamic_cast<CStar*>(star)->OnContact(contacts);
}

TEST(LevelObjectsLook, StarsStickPointsLauncherAndDecorLookAsApproved)
{
    GameDataTest::RunningGameData game;
    ASSERT_TRUE(game.Opened());
    KitTest::ReportRecorder reports;
    GameDataTest::StartLookScene();
    // Stars keep run state between levels; it is reset so lit stars from earlier tests in this
    // process do not change this picture.
    Stars::ResetRunStateForTesting();
    // Stick points take their pulse phase from the generator: a fixed seed keeps the picture the same
    // whatever ran earlier in this process.
    GameRandom::Seed(1);

    GameDataTest::LoadLookLevel(kLevel);
    KitTest::CPlainEntity drone("drone");
    // Touch names gPlayerEntity as the other side of its contact, so it must point at a drone
    // before any star is touched.
    gPlayerEntity = &drone;

    auto* start = dynamic_cast<CPlayerStart*>(At(-300, -160));
    ASSERT_NE(start, nullptr);
    start->SetDirection({1.0f, 0.6f});
    // The sphere sp_possible gets state 2 and sp_active state 1.
    dynamic_cast<CStickPoint*>(At(60, 170))->SetState(2);
    dynamic_cast<CStickPoint*>(At(240, 170))->SetState(1);
    // bonus_lit and bonus_lit_too are touched before any update and so have all 60 updates to
    // light; bonus_unlit is never touched.
    Touch(At(80, 0));
    Touch(At(250, 40));
    for (int tick = 0; tick < 60; ++tick) {
        // Touched at update 40, bonus_lighting has only the last 20 updates, so it is drawn
        // partway through lighting.
        if (tick == 40)
            Touch(At(-90, 0));
        Scene::gDynamics.Update();
    }
    // The drone lives on this test's stack, so the global is cleared before the drone goes away.
    gPlayerEntity = nullptr;

    Kit::MemoryImage screen;
    GameDataTest::DrawLookScene(screen);

    EXPECT_TRUE(KitTest::ReportRecorder::Messages().empty());
    EXPECT_TRUE(KitTest::MatchesReference(screen.GetBits(), 800, 600,
                                          fs::path(KIT_TEST_DATA_DIR) / "level_objects_approved.png",
                                          fs::path(KIT_BINARY_DIR) / "screenshots"));
    // Clears the scene, particles, animations and image cache for the next test in this process.
    GameDataTest::EndLookScene();
}

TEST(LevelObjectsLook, TheBlastIsRoundAndFadesAsApproved)
{
    GameDataTest::RunningGameData game;
    ASSERT_TRUE(game.Opened());
    KitTest::ReportRecorder reports;
    InstallImageCache();
    // A fresh camera and an empty scene: no objects from a level, only the two blasts.
    gCamera = SCamera();
    Scene::Init(BBox(-2000, -2000, 2000, 2000));
    // Two blasts of a second, a quarter and three quarters of the way through.
    CSymmetryAni* old = CSymmetryAni::Create("bigboom4", {200, 0}, 1.0f);
    for (int tick = 0; tick < 50; ++tick)
        Scene::gDynamics.Update();
    CSymmetryAni* young = CSymmetryAni::Create("bigboom4", {-200, 0}, 1.0f);
    for (int tick = 0; tick < 25; ++tick)
        Scene::gDynamics.Update();
    // The younger blast has had 25 updates against the older one's 75, so it must be less faded.
    EXPECT_GT(young->GetAlpha(), old->GetAlpha());

    Kit::MemoryImage screen;
    // No star field, so the picture holds only the blasts on the plain background.
    GameDataTest::DrawLookScene(screen, false);

    EXPECT_TRUE(KitTest::ReportRecorder::Messages().empty());
    EXPECT_TRUE(KitTest::MatchesReference(screen.GetBits(), 800, 600, fs::path(KIT_TEST_DATA_DIR) / "blast_approved.png",
                                          fs::path(KIT_BINARY_DIR) / "screenshots"));
    // Frees the blasts and the images their animations use.
    Scene::Clear();
    Scene::gDynamics.Clear();
    ClearImageCache();
}

// Appended after the drone's components: from its switch on, the trail of a drone in a rage.
class CRageTrailLook : public CComponent<CCompoundEntity> {
public:
    using CComponent::CComponent;
    // Only while mOn is set does it overwrite the trail look that earlier components left in the
    // payload with one fixed colour; otherwise the payload is left untouched.
    void OnMessage(int id, void* payload) override
    {
        if (id == PM_TrailLook && mOn)
            *static_cast<STrailLook*>(payload) = {0xFFFF5A3Cu, 1, true};
    }
    // Switched by the test before each update of the drone.
    bool mOn = false;
};

TEST(LevelObjectsLook, TheDroneTrailFadesBehindItAndTakesTheRageColourAsApproved)
{
    GameDataTest::RunningGameData game;
    ASSERT_TRUE(game.Opened());
    KitTest::ReportRecorder reports;
    if (!LuaConfig::gState)
        LuaConfig::Init();
    InstallImageCache();
    // Definitions left by another test are dropped before the manifest is read, so only the
    // generated animations are defined.
    Animation::AniDefs.clear();
    TextBuffer manifest(IO::ReadWholeFile("manifest.lua"));
    ASSERT_TRUE(manifest.Get());
    Animation::LoadManifest(manifest.Get());
    gCamera = SCamera();
    // An interpolation of 1 draws every object at its latest position.
    gInterpolation = 1.0f;
    Scene::Init(BBox(-2000, -2000, 2000, 2000));
    Physics::gCollisionBounds = BBox(-1500, -1500, 1500, 1500);

    // Three quarters of a circle of 220 units at 1320 units a second, the last third in a rage.
    auto* drone = static_cast<CCompoundPlayer*>(CCompoundPlayer::Create());
    drone->Reset();
    auto* rage = drone->AddComponent(std::make_unique<CRageTrailLook>(drone));
    constexpr int kTicks = 80;
    for (int tick = 0; tick <= kTicks; ++tick) {
        // The angle runs from -2.0 rad at tick 0 to 2.8 rad at tick 80, 4.8 rad or about three
        // quarters of a turn; each step of 0.06 rad on a radius of 220 moves the drone 13.2 units.
        const float angle = 0.06f * static_cast<float>(tick) - 2.0f;
        drone->SetPos(Vector2(220.0f * std::cos(angle), 220.0f * std::sin(angle)));
        // kTicks * 2 / 3 is 53 in integer arithmetic, so rage is on for ticks 54 to 80, the last
        // 27 of 81 updates.
        rage->mOn = tick > kTicks * 2 / 3;
        // Position and rage are set before each update, so the update sees the drone where it now
        // is and with its present look.
        drone->Update();
    }

    Kit::MemoryImage screen;
    GameDataTest::DrawLookScene(screen, false);

    EXPECT_TRUE(KitTest::ReportRecorder::Messages().empty());
    EXPECT_TRUE(KitTest::MatchesReference(screen.GetBits(), 800, 600, fs::path(KIT_TEST_DATA_DIR) / "drone_trail_approved.png",
                                          fs::path(KIT_BINARY_DIR) / "screenshots"));
    // Removes the drone and its trail and drops the manifest's definitions and images again.
    Scene::Clear();
    Scene::gDynamics.Clear();
    Animation::AniDefs.clear();
    ClearImageCache();
}

}  // namespace
