// First Light for a new pilot in the running program on the built data set: once the controls ("How to play")
// are closed, the drone still waits on the launcher and the hint the player reads is the launch hint, however
// long the controls were open; after the demonstration as after a plain flight, the link is taught only once the
// drone flies.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/hud.h"
#include "space/flow/target_arrow.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/game_button.h"
#include "space/ui/simple_dialog.h"
#include "tests/gamedata/campaign_run.h"
#include "tests/gamedata/front_end_path.h"

namespace {

// The link lesson's words (data/language/english.txt, TUT_LINK).
constexpr const char* kLinkLesson = "stick point and hold the button";
// Updates the controls stay open, and updates watched after they close.
constexpr int kHelpUpdates = 550;
constexpr int kAfterResumeUpdates = 550;

struct SWay {
    const char* Name;
    // The greeting's buttons taken in turn: Fly (0); or Learn (1), then Watch (0).
    std::vector<int> Choices;
    // Whether the launch hint shows at once after Resume: after a plain flight it does; the demonstration's
    // pilot saw it before the restart, and it comes back after 25 s of waiting.
    bool HintAtOnce;
};

TEST(LaunchHintRun, AfterTheControlsCloseTheHintShownOnTheLauncherIsTheLaunchHint)
{
    const SWay ways[] = {{"fly", {0}, true}, {"learn, watch", {1, 0}, false}};
    for (const SWay& way : ways) {
        SCOPED_TRACE(way.Name);
        GameDataTest::CampaignGame game("c01_first_light");
        // A pilot who has seen neither the controls nor the launch hint.
        std::ofstream(game.ProfileFile(), std::ios::binary | std::ios::trunc)
            << "Users =\n{\n\tLastActive = 0;\n\t{\n\t\tName = \"Pilot\";\n\t\tSelAndFireShowed = 0;\n"
               "\t\tHelpShown = false;\n\t}\n}\n";
        size_t choice = 0;
        int messageSince = -1;
        int helpSince = -1;
        int resumedAt = -1;
        int hintAt = -1;
        int helpUpdates = 0;
        std::string lessonOnLauncher;
        bool launched = false;
        game.Game().SetUpdateLimit(9000);
        game.Run({}, [&](CGameApp& app) {
            CBoard* board = app.GetBoard();
            if (!board || board->GetLoadState() != ELS_Live || Game::gContext.LevelName != "c01_first_light")
                return false;
            const int now = app.Clock().UpdateCount();
            if (auto* message = dynamic_cast<CSimpleDialog*>(app.GetDialog(EDI_ScriptMessage))) {
                // Each message is read for a moment, then its button taken.
                if (messageSince < 0)
                    messageSince = now;
                if (now - messageSince == 30 && choice < way.Choices.size() &&
                    static_cast<size_t>(way.Choices[choice]) < message->mButtons.size()) {
                    KitTest::GameHarness::ClickMiddleOf(app, *message->mButtons[way.Choices[choice]]);
                    ++choice;
                    messageSince = -1;
                }
                return false;
            }
            messageSince = -1;
            if (app.GetDialog(EDI_Help)) {
                // The controls are read at length: longer than the hint's whole show (5 s).
                if (helpSince < 0)
                    helpSince = now;
                ++helpUpdates;
                if (now - helpSince == kHelpUpdates)
                    GameDataTest::FrontEndPath::Click(app, EDI_Help, "resume_game");
                return false;
            }
            if (helpSince < 0)
                return false;
            if (resumedAt < 0)
                resumedAt = now;
            // The drone is never launched: it waits on the launcher all along.
            launched = launched || Game::GetGameState() != EGS_WaitingForInput;
            const CHUD* hud = board->GetHUD();
            const CSelAndFireHint::EState state = hud->GetHint()->GetState();
            if (hintAt < 0 && (state == CSelAndFireHint::EHS_FadingIn || state == CSelAndFireHint::EHS_Shown))
                hintAt = now;
            const SHudMessage& lesson = hud->GetMessage(EHM_TutorialHint);
            if (lessonOnLauncher.empty() && lesson.TimeLeft > 0 &&
                std::string(lesson.Text).find(kLinkLesson) != std::string::npos)
                lessonOnLauncher = lesson.Text;
            // Past the 5 s after which the level once taught the link.
            return now >= resumedAt + kAfterResumeUpdates;
        });
        for (const std::string& report : game.Game().Reports())
            ADD_FAILURE() << report;
        ASSERT_GE(helpUpdates, kHelpUpdates) << "the controls were not shown";
        ASSERT_GE(resumedAt, 0);
        if (way.HintAtOnce) {
            EXPECT_GE(hintAt, resumedAt) << "no launch hint after the controls closed";
            EXPECT_LE(hintAt, resumedAt + 20);
        }
        EXPECT_FALSE(launched);
        EXPECT_EQ(lessonOnLauncher, "") << "the link lesson showed while the drone waited on the launcher";
    }
}

}  // namespace
