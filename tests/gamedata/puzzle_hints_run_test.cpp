// The puzzle and hints test levels in the running program on the built data set: the level loader builds
// the puzzle, the hint lines, the bonus line and the question mark; the drone picks a piece up into its tail,
// the hint lines tick while seen, and the drone's touch opens the question mark's window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "level_switch.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/objects/bonus_line.h"
#include "space/objects/hint.h"
#include "space/objects/player_interface.h"
#include "space/objects/puzzle.h"
#include "space/objects/question_mark.h"
#include "space/objects/tail.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/question_mark_dialog.h"
#include "space/world/world_clock.h"
#include "support/game/game_harness.h"

namespace {

namespace fs = std::filesystem;
using KitTest::GameHarness;

// Scans the live list of Scene::gDynamics for this exact pointer, so it is true only while the
// object is registered to get ticks.
bool Ticking(const Scene::IDynamic* object)
{
    for (const Scene::SDynamicRef& ref : Scene::gDynamics.Live)
        if (ref.Object == object)
            return true;
    return false;
}

// Builds a contact set with one filled slot whose other side is gPlayerEntity and hands it to the
// object, as if the drone had touched it; Count stays 1 because only slot 0 is set.
void TouchByDrone(Physics::IBodyListener* object)
{
    Physics::SContacts contacts;
    contacts.Count = 1;
    contacts.Contacts[0].Other = gPlayerEntity;
    object->OnContact(contacts);
}

TEST(PuzzleHintsRun, TheLoaderBuildsPuzzleHintsBonusLineAndQuestionMarkAndTheDroneUsesThem)
{
    GameHarness game;
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    const fs::path shots = fs::path(KIT_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);

    GameDataTest::CLevelSwitch puzzleLevel("t_puzzle");
    GameDataTest::CLevelSwitch hintsLevel("t_hints");
    // Each -1 marks a value never measured, so a phase that was never reached fails its
    // expectation plainly instead of passing on a zero.
    int puzzleObjects[2] = {-1, -1};
    int missing = -1;
    size_t goalTargets = 0;
    int tailAfterPickup = -1;
    int hintObjects[4] = {-1, -1, -1, -1};
    bool linesTicking = false;
    bool dialogOpened = false;
    int puzzleTicks = -1;
    bool touchedPiece = false;
    bool touchedMark = false;
    // Phase switch: -1 while on the puzzle level, 0 once the puzzle checks are done and the hints
    // level should load, then the tick at which the hints level was first seen.
    int hintsTicks = -1;
    game.CloseWhen([&](CGameApp& app) {
        if (hintsTicks < 0) {
            // Nothing is measured until the switch's Step returns true and a player exists.
            if (!puzzleLevel.Step(app) || !gPlayer)
                return false;
            // Counts are taken on the first tick seen here, before any pickup, so all three pieces
            // are still entities.
            if (puzzleTicks < 0) {
                puzzleTicks = gTickCount;
                puzzleObjects[0] = static_cast<int>(GameDataTest::EntitiesOf<CPuzzleHost>().size());
                puzzleObjects[1] = static_cast<int>(GameDataTest::EntitiesOf<CPuzzle>().size());
                goalTargets = Game::gContext.GoalTargets.size();
                // If the context's host is null or not an IPuzzleHost, missing stays -1 and its
                // expectation fails.
                if (auto* host = dynamic_cast<IPuzzleHost*>(Game::gContext.PuzzleHost))
                    missing = host->CountMissingPieces();
                game.ShotAt(app.Clock().UpdateCount() + 3, shots / "puzzle_level.png");
            }
            // Several game ticks may pass in one update.
            if (!touchedPiece && gTickCount >= puzzleTicks + 5 && !GameDataTest::EntitiesOf<CPuzzle>().empty()) {
                touchedPiece = true;
                TouchByDrone(GameDataTest::EntitiesOf<CPuzzle>().back());
            }
            // Three ticks after the touch at +5, the drone's tail is read, and hintsTicks moves
            // from -1 to 0 to start the hints phase.
            if (gTickCount >= puzzleTicks + 8 && tailAfterPickup < 0) {
                tailAfterPickup = gPlayer->GetTail()->GetCount();
                hintsTicks = 0;
            }
            return false;
        }
        if (!hintsLevel.Step(app) || !gPlayer)
            return false;
        // On the first step of the hints phase, 0 is replaced by the current tick, so these counts
        // are taken only once.
        if (hintsTicks == 0) {
            hintsTicks = gTickCount;
            hintObjects[0] = static_cast<int>(GameDataTest::EntitiesOf<CHintPiece>().size());
            hintObjects[1] = static_cast<int>(GameDataTest::EntitiesOf<CQBonus>().size());
            hintObjects[2] = static_cast<int>(GameDataTest::EntitiesOf<CQBonusMan>().size());
            hintObjects[3] = static_cast<int>(GameDataTest::EntitiesOf<CQuestionMark>().size());
            game.ShotAt(app.Clock().UpdateCount() + 3, shots / "hints_level.png");
        }
        // linesTicking starts true and is ANDed over the pieces of index 0, so it stays true if no
        // such piece exists. It is read before the mark is touched.
        if (!touchedMark && gTickCount >= hintsTicks + 5) {
            touchedMark = true;
            linesTicking = true;
            for (CHintPiece* piece : GameDataTest::EntitiesOf<CHintPiece>())
                if (piece->GetIndex() == 0)
                    linesTicking = linesTicking && Ticking(piece);
            TouchByDrone(GameDataTest::EntitiesOf<CQuestionMark>().at(0));
        }
        dialogOpened = dialogOpened || app.GetDialog(EDI_QuestionMark) != nullptr;
        // The close is latched on the dialog, with a fallback of 60 ticks after the hints level
        // starts so the run ends even if no dialog appears.
        return dialogOpened || gTickCount > hintsTicks + 60;
    });
    // The update limit bounds the whole run if neither close condition is ever met.
    game.SetUpdateLimit(4000);
    ASSERT_EQ(game.Run(), 0);
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;

    EXPECT_EQ(puzzleObjects[0], 1) << "puzzle hosts";
    EXPECT_EQ(puzzleObjects[1], 3) << "puzzle pieces";
    EXPECT_EQ(goalTargets, 3u);
    EXPECT_EQ(missing, 3);
    // One touched piece should leave exactly one entry in the drone's tail.
    EXPECT_EQ(tailAfterPickup, 1);
    const auto& sounds = game.Sounds();
    EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(), [](const auto& s) { return s.Name == "puzzle_pickup"; }));
    EXPECT_EQ(hintObjects[0], 19) << "waymarks of the hint lines of 9 and 10";
    EXPECT_EQ(hintObjects[1], 5) << "bonus line waymarks";
    EXPECT_EQ(hintObjects[2], 1);
    EXPECT_EQ(hintObjects[3], 1);
    EXPECT_TRUE(linesTicking);
    EXPECT_TRUE(dialogOpened);
}

}  // namespace
