// How the dressed collision lines look with the generated data: a row of asteroids, slide, ramp (one piece
// glowing) and killer walls, and a closed flat wall over the star field at 800x600, against an approved
// picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "look_scene.h"
#include "running_game_data.h"
#include "space/flow/game_context.h"
#include "space/foundation/game_random.h"
#include "space/objects/terrain.h"
#include "support/game/run_state_resets.h"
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
    GameDataTest::StartLookScene();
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
    GameDataTest::DrawLookScene(screen);

    EXPECT_TRUE(KitTest::ReportRecorder::Messages().empty());
    EXPECT_TRUE(KitTest::MatchesReference(screen.GetBits(), 800, 600, fs::path(KIT_TEST_DATA_DIR) / "terrain_approved.png",
                                          fs::path(KIT_BINARY_DIR) / "screenshots"));
    Physics::Lines.clear();
    GameDataTest::EndLookScene();
}

}  // namespace
