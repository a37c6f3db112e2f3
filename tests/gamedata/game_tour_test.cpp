// The whole game as a player first meets it, driven by window input alone on the built data set: the logos
// and the menu music, the main menu over its level, a new profile typed in, the level select, the first
// level started with its greeting and the controls shown to the new pilot, paused to the in-game options and resumed, flown to its end by the scripted pilot, the
// level-end dialogs clicked through and back to the level select, with the profile and score table updated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/widgets/widget.h"
#include "space/flow/board.h"
#include "space/ui/dialog_descriptions.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/hud.h"
#include "space/flow/level_list.h"
#include "space/flow/logo_sequence.h"
#include "space/flow/music_selection.h"
#include "space/flow/player_profile.h"
#include "space/foundation/file_io.h"
#include "space/objects/player_interface.h"
#include "space/ui/custom_widget.h"
#include "space/ui/game_button.h"
#include "space/ui/help_dialog.h"
#include "space/ui/level_end_dialog.h"
#include "space/ui/level_select_dialog.h"
#include "space/ui/main_menu.h"
#include "space/ui/medal_dialog.h"
#include "space/ui/options_dialog.h"
#include "space/ui/simple_dialog.h"
#include "space/world/starfield.h"
#include "campaign_run.h"
#include "front_end_path.h"
#include "support/game/game_harness.h"
#include "support/game/scripted_pilot.h"
#include "support/window_inject.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEscape = 0x1B;

using KitTest::GameHarness;

using GameDataTest::FrontEndPath;

bool Click(CGameApp& app, int dialogId, const std::string& control)
{
    return FrontEndPath::Click(app, dialogId, control);
}

// What the player has gone through, in order.
enum EStage {
    ES_FrontEnd, // the logos, a new profile, the level select: FrontEndPath's
    ES_Loading,
    ES_Greeting,
    ES_Help,
    ES_Started,
    ES_Paused,
    ES_Flying,
    ES_LevelEnd,
    ES_BackAtMenu,
};

TEST(GameTour, LogosMenuProfileLevelSelectPlayPauseLevelEndAndBack)
{
    // A whole level flown: one of the long runs of the optimised tree (scripts/test.sh), too slow for the
    // sanitizer build, whose shorter runs cover the same menus and dialogs.
    const char* longRuns = std::getenv("KIT_LONG_RUNS");
    if (!longRuns || !*longRuns)
        GTEST_SKIP() << "a long run: set KIT_LONG_RUNS=1";
    std::string first;
    KitTest::GameHarness game;
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    KitTest::ScriptedPilot pilot;
    FrontEndPath path("c01_first_light", "Tester");
    EStage stage = ES_FrontEnd;
    bool menuMusic = false;
    bool sawOptions = false;
    int greetingButtons = 0;
    bool sawMedalOrEnd = false;
    std::string level;
    PlayerProfile::SUser user;
    std::vector<PlayerProfile::SHiscore> scores;
    int stageSince = 0;
    std::string stages;  // each stage and the update it began at, for a failure message
    auto enter = [&](EStage next, CGameApp& app) {
        stage = next;
        stageSince = app.Clock().UpdateCount();
        stages += " " + std::to_string(next) + "@" + std::to_string(stageSince);
    };
    game.CloseWhen([&](CGameApp& app) {
        const int now = app.Clock().UpdateCount();
        const int inStage = now - stageSince;
        CBoard* board = app.GetBoard();
        const bool live = board && board->GetLoadState() == ELS_Live;
        switch (stage) {
        case ES_FrontEnd:
            path.Step(app);
            if (path.Failed())
                return true;
            if (path.Stage() == FrontEndPath::ES_Menu)
                menuMusic = menuMusic || (app.GetMusicInterface() != nullptr && gCurrentMusic != 0);
            // The first level is offered to a new profile; its start is the button's.
            if (path.Stage() == FrontEndPath::ES_InLevel) {
                first = path.FirstLevel();
                level = Game::gContext.LevelName;
                enter(ES_Loading, app);
            }
            break;
        case ES_Loading:
            // The first level greets the player with its script's message.
            if (app.GetDialog(EDI_ScriptMessage))
                enter(ES_Greeting, app);
            break;
        case ES_Greeting:
            // Its first button flies the level; a new pilot is shown the controls next.
            if (inStage == 60) {
                auto* greeting = dynamic_cast<CSimpleDialog*>(app.GetDialog(EDI_ScriptMessage));
                if (!greeting || greeting->mButtons.empty())
                    return true;
                greetingButtons = static_cast<int>(greeting->mButtons.size());
                GameHarness::ClickMiddleOf(app, *greeting->mButtons.front());
            }
            if (app.GetDialog(EDI_Help))
                enter(ES_Help, app);
            break;
        case ES_Help:
            if (inStage == 30)
                Click(app, EDI_Help, "resume_game");
            if (inStage > 30 && !app.GetDialog(EDI_Help))
                enter(ES_Started, app);
            break;
        case ES_Started:
            if (inStage == 20) {
                Platform::Inject::PushKey(app.GetMainWindow(), kEscape, true);
                Platform::Inject::PushKey(app.GetMainWindow(), kEscape, false);
            }
            if (app.GetDialog(EDI_Options)) {
                sawOptions = true;
                enter(ES_Paused, app);
            }
            break;
        case ES_Paused:
            if (inStage == 30)
                Click(app, EDI_Options, "continue_level");
            if (inStage > 30 && !app.GetDialog(EDI_Options))
                enter(ES_Flying, app);
            break;
        case ES_Flying:
            pilot.Step(app);
            if (app.GetDialog(EDI_LevelEnd))
                enter(ES_LevelEnd, app);
            break;
        case ES_LevelEnd:
            // The medal and announcements take an OK; the level end offers the way back to the main menu,
            // which asks first.
            if (app.GetDialog(EDI_MessageBox) && inStage % 40 == 19)
                Click(app, EDI_MessageBox, "ok");
            if (app.GetDialog(EDI_LevelEnd) && inStage % 40 == 39) {
                sawMedalOrEnd = true;
                if (!Click(app, EDI_LevelEnd, "main_menu"))
                    Click(app, EDI_LevelEnd, "ok");
            }
            // Back over the menu level, at the level select the player came from.
            if (!app.GetDialog(EDI_LevelEnd) && live && Game::gContext.LevelName == "main_menu" &&
                app.GetDialog(EDI_LevelSelect)) {
                enter(ES_BackAtMenu, app);
                // The profile as the level end left it (the run unloads it when the program ends).
                if (PlayerProfile::GetUserCount() == 1)
                    user = *PlayerProfile::GetUser(0).User;
                if (PlayerProfile::gHiscores.count(first))
                    scores = PlayerProfile::gHiscores[first];
            }
            break;
        case ES_BackAtMenu:
            return inStage >= 20;
        }
        return false;
    });
    game.SetUpdateLimit(20000);
    EXPECT_EQ(game.Run(), 0);
    Starfield::gLoadState = Starfield::ELS_NotLoaded;

    EXPECT_EQ(stage, ES_BackAtMenu) << "stages:" << stages << ", ended after " << game.Updates() << " updates; "
                                    << path.Failure() << " front end:" << path.Stages();
    EXPECT_TRUE(path.SawLogos());
    EXPECT_TRUE(menuMusic);
    EXPECT_EQ(greetingButtons, 2);
    EXPECT_TRUE(sawOptions);
    EXPECT_TRUE(sawMedalOrEnd);
    EXPECT_EQ(level, "c01_first_light");
    EXPECT_TRUE(pilot.Finished());
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;
    // Every track the tour meets (menu, level, level complete) is found and played.
    EXPECT_EQ(game.Log().find("Music:"), std::string::npos) << game.Log();
    // The profile holds the new pilot's result for the level, and the level's score table names the pilot.
    EXPECT_EQ(user.Name, "Tester");
    ASSERT_TRUE(user.Levels.count(first));
    EXPECT_GT(user.Levels.at(first).Score, 0);
    bool listed = false;
    for (const auto& entry : scores)
        listed = listed || entry.Name == "Tester";
    EXPECT_TRUE(listed);
}

// First Light's greeting offers the flight or, through "Learn", two ways to learn it. "Watch" flies the launch
// for the player with the player's pointer shut out and the pressed, held and released pointer drawn, then
// starts the level over without the greeting; "Train" changes to the training room, whose script ends it once
// three stars are lit and changes back to First Light, which greets again, at the player's game speed; the room
// is passed, First Light is not. The
// room shows neither clock nor score, its star count is the three its text asks for, and the drone stands still
// and scores nothing under its closing message. Neither way opens a file during play (the demonstration draws
// the replay pointer and its veil). The pilot flies where the player would.
TEST(GameTour, FirstLightShowsTheLaunchOrOpensTheTrainingRoom)
{
    const char* longRuns = std::getenv("KIT_LONG_RUNS");
    if (!longRuns || !*longRuns)
        GTEST_SKIP() << "a long run: set KIT_LONG_RUNS=1";
    // The button of the second message.
    constexpr int kShowMe = 0;
    constexpr int kTraining = 1;
    for (const int choice : {kShowMe, kTraining}) {
        SCOPED_TRACE(choice);
        GameDataTest::CampaignGame game("c01_first_light");
        KitTest::ScriptedPilot pilot;
        int greetings = 0;
        int greetingSince = -1;
        // The game speed (difficulty) at the greeting, in the training room and back at First Light.
        int startSpeed = -1;
        int trainingSpeed = -1;
        int speedBack = -1;
        // The pilot's level entries back at First Light: the room completed is passed, First Light is not.
        std::map<std::string, PlayerProfile::SUserLevel> passed;
        std::string messageLabel; // the first button's label of the message shown, empty when none is
        bool inputShutOut = false;
        std::vector<std::string> demonstrationLines;
        bool cursorShown = false;
        bool launched = false;
        bool restarted = false;
        bool trainingRoom = false;
        bool trainingEnded = false;
        bool levelEndDialog = false;
        bool shot = false;
        // The training room: its stars, the HUD parts it shows, and the drone under the closing message.
        int trainingStars = -1;
        int trainingHud = -1;
        int closingUpdates = 0;
        Vector2 heldAt;
        int heldScore = -1;
        bool movedUnderMessage = false;
        bool scoredUnderMessage = false;
        std::vector<std::string> levels;
        // Pictures of the demonstration and of the training room, for a look.
        const fs::path shots = fs::path(KIT_BINARY_DIR) / "screenshots" / "campaign";
        fs::create_directories(shots);
        game.Game().SetUpdateLimit(12000);
        game.Run({}, [&](CGameApp& app) {
            CBoard* board = app.GetBoard();
            if (!board || board->GetLoadState() != ELS_Live)
                return false;
            const std::string& level = Game::gContext.LevelName;
            if (levels.empty() || levels.back() != level)
                levels.push_back(level);
            auto* greeting = dynamic_cast<CSimpleDialog*>(app.GetDialog(EDI_ScriptMessage));
            if (greeting && level == "c01_first_light") {
                // The greeting's buttons are "Fly" and "Learn"; learning offers "Watch" and "Train".
                // The learning message takes the greeting's place within one update: the labels tell them apart.
                const std::string label = greeting->mButtons.empty() ? "" : greeting->mButtons.front()->mLabel;
                const bool first = label == "Fly";
                if (label != messageLabel) {
                    messageLabel = label;
                    greetingSince = app.Clock().UpdateCount();
                    if (first && ++greetings == 1 && choice == kShowMe)
                        game.Game().ShotAt(app.Clock().UpdateCount() + 20, shots / "c01_greeting.png");
                }
                if (greetings == 1)
                    startSpeed = Game::gContext.Difficulty;
                // Back from the training room, greeted again: done.
                if (trainingEnded) {
                    speedBack = Game::gContext.Difficulty;
                    const PlayerProfile::SUserRef user = PlayerProfile::GetActiveUser();
                    if (user.IsValid)
                        passed = user.User->Levels;
                    return true;
                }
                if (app.Clock().UpdateCount() - greetingSince == 30 && greeting->mButtons.size() == 2) {
                    GameHarness::ClickMiddleOf(app, *greeting->mButtons[first ? 1 : static_cast<size_t>(choice)]);
                }
                return false;
            }
            messageLabel.clear();
            levelEndDialog = levelEndDialog || app.GetDialog(EDI_LevelEnd) != nullptr;
            if (choice == kShowMe) {
                // The demonstration: the script has the pointer and the button.
                inputShutOut = inputShutOut || !board->MouseInputEnabled();
                // The tutorial lines shown meanwhile, each once in order.
                const SHudMessage& line = board->GetHUD()->GetMessage(EHM_TutorialHint);
                if (!board->MouseInputEnabled() && line.TimeLeft > 0 &&
                    (demonstrationLines.empty() || demonstrationLines.back() != line.Text))
                    demonstrationLines.push_back(line.Text);
                cursorShown = cursorShown || board->GetReplayCursor() != 0;
                launched = launched || (!board->MouseInputEnabled() && GameState == EGS_Playing);
                if (!shot && board->GetReplayCursor() == 2 && launched) {
                    shot = true;
                    game.Game().ShotAt(app.Clock().UpdateCount() + 60, shots / "c01_demonstration.png");
                }
                if (launched && !restarted && board->MouseInputEnabled() && GameState == EGS_WaitingForInput)
                    restarted = true;
                if (restarted)
                    pilot.Step(app);
                return pilot.Finished() && levelEndDialog;
            }
            trainingRoom = trainingRoom || level == "c00_training";
            if (level == "c00_training") {
                trainingSpeed = Game::gContext.Difficulty;
                trainingStars = Game::gContext.StarsTotal;
                trainingHud = board->GetHudParts();
                trainingEnded = trainingEnded || GameState == EGS_Finishing;
                if (!shot && app.GetDialog(EDI_ScriptMessage)) {
                    shot = true;
                    game.Game().ShotAt(app.Clock().UpdateCount() + 5, shots / "c00_training_done.png");
                }
                if (app.GetDialog(EDI_ScriptMessage) && gPlayerEntity && gPlayer) {
                    const Vector2 at = gPlayerEntity->GetPos();
                    const int score = gPlayer->GetScore()->Score;
                    if (closingUpdates++ == 0) {
                        heldAt = at;
                        heldScore = score;
                    }
                    movedUnderMessage = movedUnderMessage || at.x != heldAt.x || at.y != heldAt.y;
                    scoredUnderMessage = scoredUnderMessage || score != heldScore;
                }
                pilot.Step(app);
            }
            return false;
        });
        for (const std::string& report : game.Game().Reports())
            ADD_FAILURE() << report;
        EXPECT_EQ(IO::OpensDuringPlay(), 0) << GameDataTest::OpenedDuringPlay(game.Game().Log());
        std::string visited;
        for (const std::string& level : levels)
            visited += level + " ";
        if (choice == kShowMe) {
            EXPECT_TRUE(inputShutOut && cursorShown && launched && restarted)
                << inputShutOut << cursorShown << launched << restarted;
            EXPECT_EQ(greetings, 1) << "the level starts over without the greeting";
            // Its own instructions stay up while it flies: the drone's first link and star are the player's.
            EXPECT_EQ(demonstrationLines,
                      (std::vector<std::string>{"Watch: aim to the right with the mouse...",
                                                "...press the button and let go: the drone launches.",
                                                "Hold the button near a stick point to swing round it."}));
            EXPECT_TRUE(pilot.Finished());
            EXPECT_TRUE(levelEndDialog);
        } else {
            EXPECT_TRUE(trainingRoom) << visited;
            EXPECT_TRUE(trainingEnded);
            EXPECT_FALSE(levelEndDialog) << "the training room has no level-end tables";
            EXPECT_EQ(greetings, 2) << visited;
            // The room runs two steps slower and gives the player's speed back.
            EXPECT_EQ(trainingSpeed, startSpeed - 2);
            EXPECT_EQ(speedBack, startSpeed);
            EXPECT_EQ(visited, "c01_first_light c00_training c01_first_light ");
            EXPECT_EQ(passed.count("c00_training"), 1u);
            EXPECT_EQ(passed.count("c01_first_light"), 0u) << "First Light passed by a visit to the training room";
            EXPECT_EQ(trainingStars, 3);
            EXPECT_EQ(trainingHud & (HUD_SCORE | HUD_TIMER), 0) << "the room shows a clock or a score";
            EXPECT_GT(closingUpdates, 1);
            EXPECT_FALSE(movedUnderMessage) << "the drone flew on under the closing message";
            EXPECT_FALSE(scoredUnderMessage) << "the drone scored under the closing message";
        }
    }
}

}  // namespace
