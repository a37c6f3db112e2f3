// How the dressed collision lines look with the generated data: a row of asteroids, slide, ramp (one piece
// glowing) and killer walls, and a closed flat wall over the star field at 800x600, against an approved
// picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "running_game_data.h"
#include "space/flow/game_assets.h"
#include "space/flow/game_context.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/file_io.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/objects/terrain.h"
#include "space/world/animation.h"
#include "space/world/animation_detail.h"
#include "space/world/camera.h"
#include "space/world/physics.h"
#include "space/world/starfield.h"
#include "space/world/world_clock.h"
#include "support/image_compare.h"
#include "support/report_recorder.h"

namespace {

namespace fs = std::filesystem;

Physics::SLineSource Line(int material, std::vector<Vector2> points, bool closed)
{
    Physics::SLineSource line;
    line.Material = material;
    line.Points = std::move(points);
    line.IsClosed = closed;
    return line;
}

TEST(TerrainLook, AsteroidsAndWallsLookAsApproved)
{
    GameDataTest::RunningGameData game;
    ASSERT_TRUE(game.Opened());
    KitTest::ReportRecorder reports;
    if (!LuaConfig::gState)
        LuaConfig::Init();
    InstallImageCache();
    Animation::AniDefs.clear();
    TextBuffer manifest(IO::ReadWholeFile("manifest.lua"));
    ASSERT_TRUE(manifest.Get());
    Animation::LoadManifest(manifest.Get());
    Starfield::gLoadState = Starfield::ELS_NotLoaded;
    gCamera = SCamera();
    gInterpolation = 1.0f;
    Scene::Init(BBox(-2000, -2000, 2000, 2000));
    Physics::gCollisionBounds = BBox(-1500, -1500, 1500, 1500);
    Game::gContext.Theme = "amber";
    Terrain::ResetRunStateForTesting();
    GameRandom::Seed(1);

    // World y runs up: the asteroid row along the top, the walls below it, the flat wall's box at the bottom.
    Physics::Lines = {
        Line(0, {{-380, 200}, {0, 260}, {380, 200}}, false),
        Line(1, {{-360, 90}, {-60, 90}}, false),
        Line(8, {{60, 60}, {200, 120}, {360, 60}}, false),
        Line(2, {{-360, -20}, {-200, -80}, {-60, -20}}, false),
        Line(3, {{100, -100}, {300, -100}, {300, -250}, {100, -250}}, true),
        Line(3, {{-350, -200}, {-150, -200}}, false),
    };
    Terrain::BuildTerrain();
    Scene::ResetAll();
    for (Scene::CEntity* entity : Scene::Ents)
        if (auto* ramp = dynamic_cast<CRampPiece*>(entity); ramp && entity->GetPos().x > 180 &&
                                                               entity->GetPos().x < 220)
            ramp->SetGlow(200);

    Kit::MemoryImage screen;
    screen.Create(800, 600);
    Kit::Graphics graphics(&screen);
    graphics.mColor = Kit::Color(3, 4, 18);
    graphics.FillRect(0, 0, 800, 600);
    Starfield::Draw(gCamera.ViewPos, &graphics);
    Animation::BuildVisibleLists(gCamera.ViewPos, 800, 600);
    Animation::DrawVisibleList(gCamera.ViewPos, graphics, 800, 600);

    EXPECT_TRUE(KitTest::ReportRecorder::Messages().empty());
    EXPECT_TRUE(KitTest::MatchesReference(screen.GetBits(), 800, 600, fs::path(KIT_TEST_DATA_DIR) / "terrain_approved.png",
                                          fs::path(KIT_BINARY_DIR) / "screenshots"));
    Physics::Lines.clear();
    Scene::Clear();
    Scene::gDynamics.Clear();
    Animation::AniDefs.clear();
    Starfield::gLoadState = Starfield::ELS_NotLoaded;
    ClearImageCache();
}

}  // namespace
