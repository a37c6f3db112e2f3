// The training room as a new pilot meets it in the running program on the built data set, from a fresh start:
// entered from First Light's greeting (Learn, then Train) and left unfinished through the in-game options (Main
// menu, OK), it opens no level of the level select; nothing of First Light comes up over it (the controls a new
// pilot is shown); and its "Entering" caption is not drawn over the screens that follow (the main menu's credits).
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "framework/widgets/widget_manager.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/hud.h"
#include "space/flow/player_profile.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/game_button.h"
#include "space/ui/level_select_dialog.h"
#include "space/ui/simple_dialog.h"
#include "space/ui/ui_layout.h"
#include "tests/gamedata/campaign_run.h"
#include "tests/gamedata/front_end_path.h"

namespace {

using GameDataTest::FrontEndPath;
using KitTest::GameHarness;

// Updates a player takes to read a message or a screen before the next click.
constexpr int kReading = 30;
// Updates the credits are watched.
constexpr int kCreditsUpdates = 60;

// A HUD panel's words without their colour codes ("^RRGGBB*" before each character).
std::string Uncoded(const std::string& coded)
{
    std::string plain;
    for (size_t i = 0; i < coded.size(); ++i) {
        if (coded[i] == '^' && i + 7 < coded.size() && coded[i + 7] == '*')
            i += 7;
        else
            plain += coded[i];
    }
    return plain;
}

// Where the player is on the way.
enum EStage { ES_FrontEnd, ES_Greeting, ES_Training, ES_WayOut, ES_Credits };

// One click of the way out of the room: the control of the dialog in front, read for a moment first.
struct SClick {
    int Dialog;
    const char* Control;
};
// The in-game options' "Main menu", its question's OK (back at the level select over the menu level), the level
// select's "Main menu", then the main menu's "Credits".
const SClick kWayOut[] = {{EDI_Options, "ask_for_main_menu"},
                          {EDI_MessageBox, "ok"},
                          {EDI_LevelSelect, "main_menu"},
                          {EDI_MainMenu, "credits"}};

TEST(TrainingRoomRun, LeftUnfinishedItOpensNoLevelAndItsCaptionEndsWithIt)
{
    GameDataTest::CampaignGame game("c01_first_light", GameDataTest::EStart::Fresh);
    FrontEndPath path("c01_first_light", "Tester");
    EStage stage = ES_FrontEnd;
    int since = 0;
    int greetingClicks = 0;
    size_t click = 0;
    int inFront = -1;  // the dialog of the way out that was last in front
    // The level select the player is back at: whether level 2 may be started, and whether First Light has an entry.
    int rows = 0;
    bool secondOpen = true;
    bool firstHasEntry = true;
    int creditsDraws = 0;
    std::string captionOverCredits;
    bool helpInRoom = false;
    game.Game().EachDraw([&](CGameApp& app) {
        CBoard* board = app.GetBoard();
        if (!app.GetDialog(EDI_Credits) || !board || !board->GetHUD())
            return;
        ++creditsDraws;
        auto* caption = static_cast<UI::CPanel*>(board->GetHUD()->GetLayout()->FindPanel("level_name"));
        if (caption && caption->IsVisible() && captionOverCredits.empty())
            captionOverCredits = Uncoded(KitTest::JoinedWords(*static_cast<UI::CTextWidget*>(caption->GetWidget())));
    });
    game.Game().SetUpdateLimit(6000);
    game.Run({}, [&](CGameApp& app) {
        const int now = app.Clock().UpdateCount();
        CBoard* board = app.GetBoard();
        const bool live = board && board->GetLoadState() == ELS_Live;
        const auto enter = [&](EStage next) {
            stage = next;
            since = now;
        };
        switch (stage) {
        case ES_FrontEnd:
            if (path.Step(app))
                enter(ES_Greeting);
            return path.Failed();
        case ES_Greeting:
            // "Learn" on the greeting, then "Train" on the message that follows: both the second button.
            if (auto* message = dynamic_cast<CSimpleDialog*>(app.GetDialog(EDI_ScriptMessage))) {
                if (now - since >= kReading && message->mButtons.size() == 2) {
                    GameHarness::ClickMiddleOf(app, *message->mButtons[1]);
                    ++greetingClicks;
                    since = now;
                }
            }
            if (live && Game::gContext.LevelName == "c00_training")
                enter(ES_Training);
            return false;
        case ES_Training:
            // Nothing of First Light comes up over the room (the controls a new pilot is shown wait for the flight
            // there); the room is flown a moment, then Escape pauses it in the options.
            helpInRoom = helpInRoom || app.GetDialog(EDI_Help) != nullptr;
            if (now - since == kReading * 3)
                FrontEndPath::PressKey(app, Platform::VK_ESCAPE);
            if (app.GetDialog(EDI_Options))
                enter(ES_WayOut);
            return false;
        case ES_WayOut: {
            const SClick& next = kWayOut[click];
            // The level select counts once it stands over the menu level.
            if (!app.GetDialog(next.Dialog) || (next.Dialog == EDI_LevelSelect && !live))
                return false;
            if (inFront != next.Dialog) {
                inFront = next.Dialog;
                since = now;
            }
            if (now - since < kReading)
                return false;
            if (next.Dialog == EDI_LevelSelect) {
                auto* select = dynamic_cast<CLevelSelectDialog*>(app.GetDialog(EDI_LevelSelect));
                rows = static_cast<int>(select->mLevelRows.size());
                secondOpen = rows > 1 && select->mLevelRows[1].Unlocked;
                const PlayerProfile::SUserRef user = PlayerProfile::GetActiveUser();
                firstHasEntry = user.IsValid && user.User->Levels.count("c01_first_light") != 0;
            }
            FrontEndPath::Click(app, next.Dialog, next.Control);
            if (++click == std::size(kWayOut))
                enter(ES_Credits);
            return false;
        }
        case ES_Credits:
            if (!app.GetDialog(EDI_Credits))
                since = now;
            return now - since >= kCreditsUpdates;
        }
        return false;
    });
    for (const std::string& report : game.Game().Reports())
        ADD_FAILURE() << report;
    ASSERT_EQ(stage, ES_Credits) << path.Failure() << " front end:" << path.Stages() << ", stage " << stage
                                 << " click " << click << " since " << since;
    EXPECT_EQ(greetingClicks, 2);
    EXPECT_FALSE(helpInRoom) << "First Light's controls came up over the training room";
    ASSERT_GT(rows, 1);
    EXPECT_FALSE(secondOpen) << "level 2 opened by a visit to the training room";
    EXPECT_FALSE(firstHasEntry) << "First Light has an entry without being flown";
    EXPECT_GT(creditsDraws, kCreditsUpdates / 2);
    EXPECT_EQ(captionOverCredits, "") << "drawn over the credits";
}

}  // namespace
