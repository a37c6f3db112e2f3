// How puzzles, hint lines, a bonus line and a question mark look with the generated data: the puzzle's frame
// with one piece docked, one flying into its place and one lying free, a hint line with its first waymarks
// passed beside one still dim, a bonus line with a touched waymark gone, and the question sign, over the
// star field at 800x600, against an approved picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "level_switch.h"
#include "look_scene.h"
#include "running_game_data.h"
#include "space/foundation/game_random.h"
#include "space/objects/bonus_line.h"
#include "space/objects/hint.h"
#include "support/game/plain_entity.h"
#include "space/objects/player_interface.h"
#include "space/objects/puzzle.h"
#include "space/world/world_clock.h"
#include "support/image_compare.h"
#include "support/report_recorder.h"

namespace {

namespace fs = std::filesystem;

const char* const kLevel = R"(LevelData = {
  Splines = {
    { Name = "hint_lit", Lines = { { {-360, -120, 0}, {-60, -120, 0}, {-60, -230, 0}, IsClosed = 0, Ids = {100, 100} } } },
    { Name = "hint_dim", Lines = { { {-360, -240, 0}, {-160, -240, 0}, IsClosed = 0, Ids = {100} } } },
  },
  Spheres = {
    { Name = "puzzle_host", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 150, 60, 0 } },
    { Name = "puzzle_1", PuzzleId = 1, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 150, 60, 0 } },
    { Name = "puzzle_2", PuzzleId = 2, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 20, 0 } },
    { Name = "puzzle_3", PuzzleId = 3, Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -260, 160, 0 } },
    { Name = "trajectory_1", Spline = { {120, -200, 0}, {190, -230, 0}, {260, -230, 0}, {330, -200, 0}, {370, -140, 0} } },
    { Name = "question_mark_1", ID = "HintLines", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -120, 40, 0 } },
  },
})";

TEST(PuzzleHintsLook, APuzzleDockingHintAndBonusLinesAndTheQuestionSignLookAsApproved)
{
    GameDataTest::RunningGameData game;
    ASSERT_TRUE(game.Opened());
    KitTest::ReportRecorder reports;
    GameDataTest::StartLookScene();
    GameRandom::Seed(1);

    GameDataTest::LoadLookLevel(kLevel, Hints::LoadHintLines);
    KitTest::CPlainEntity drone("drone");
    gPlayerEntity = &drone;

    // Piece 1 docked in its place, piece 2 flying into it, piece 3 lying free.
    CPuzzleHost* host = GameDataTest::EntitiesOf<CPuzzleHost>().at(0);
    const std::vector<CPuzzle*> pieces = GameDataTest::EntitiesOf<CPuzzle>();
    ASSERT_EQ(pieces.size(), 3u);
    pieces[0]->StartDocking(host);
    for (int tick = 0; tick < 100 && pieces[0]->GetState() != CPuzzle::sDocked; ++tick)
        Scene::gDynamics.Update();
    pieces[1]->StartDocking(host);
    for (int tick = 0; tick < 6; ++tick)
        Scene::gDynamics.Update();

    // The first four waymarks of the lit line passed.
    std::vector<CHintPiece*> waymarks = GameDataTest::EntitiesOf<CHintPiece>();
    CHintLine* lit = waymarks.at(0)->GetLine();
    for (int i = 0; i < 4; ++i)
        lit->OnWaymarkPassed(lit->Pieces[static_cast<size_t>(i)]->GetWeight());
    // The second bonus of the line touched.
    GameDataTest::EntitiesOf<CQBonus>().at(1)->OnContact([&] {
        Physics::SContacts contacts;
        contacts.Count = 1;
        contacts.Contacts[0].Other = &drone;
        return contacts;
    }());
    for (int tick = 0; tick < 3; ++tick)
        Scene::gDynamics.Update();
    gPlayerEntity = nullptr;
    Animation::gLastDrawnTick = gTickCount;

    Kit::MemoryImage screen;
    GameDataTest::DrawLookScene(screen);

    EXPECT_EQ(KitTest::ReportRecorder::Messages(), std::vector<std::string>{});
    EXPECT_TRUE(KitTest::MatchesReference(screen.GetBits(), 800, 600,
                                          fs::path(KIT_TEST_DATA_DIR) / "puzzle_hints_approved.png",
                                          fs::path(KIT_BINARY_DIR) / "screenshots"));
    GameDataTest::EndLookScene();
}

}  // namespace
