// The settings dialog in both forms, its screen-mode box, a credits page rising and at rest, and the
// question-mark window with a picture and with an animation, as a player sees them with the built data set
// over the menu level; each against a picture approved after a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/widgets/checkbox.h"
#include "space/flow/board.h"
#include "space/ui/dialog_descriptions.h"
#include "space/flow/game_app.h"
#include "space/flow/logo_sequence.h"
#include "space/ui/credits_dialog.h"
#include "space/ui/main_menu.h"
#include "space/ui/options_dialog.h"
#include "space/ui/question_mark_dialog.h"
#include "space/world/starfield.h"
#include "support/game/game_harness.h"
#include "support/image_compare.h"

namespace {

namespace fs = std::filesystem;

const fs::path kShots = fs::path(KIT_BINARY_DIR) / "screenshots" / "dialogs";
const fs::path kReferences = fs::path(KIT_TEST_DATA_DIR) / "dialogs";

testing::AssertionResult MatchesApproved(const std::string& name)
{
    return KitTest::MatchesReferenceFile(kShots / (name + ".png"), kReferences / (name + ".png"), kShots);
}

CCustomDialog* Open(CGameApp& app, int id) { return dynamic_cast<CCustomDialog*>(app.GetDialog(id)); }

TEST(DialogLook, OptionsCreditsAndQuestionMarks)
{
    KitTest::GameHarness game;
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    fs::remove_all(kShots);
    int menuAt = -1;
    game.CloseWhen([&](CGameApp& app) {
        if (menuAt >= 0 || !LogoSequence::IsDone() || app.GetBoard()->GetLoadState() != ELS_Live || !app.mMainMenu)
            return false;
        menuAt = app.Clock().UpdateCount();
        const int m = menuAt;
        game.At(m + 5, [](CGameApp& a) { a.mMainMenu->OnButton("options", false); });
        game.ShotAt(m + 20, kShots / "options_main_menu.png");
        game.At(m + 25, [](CGameApp& a) {
            auto* options = dynamic_cast<COptionsDialog*>(Open(a, EDI_Options));
            ASSERT_NE(options, nullptr);
            auto* box = dynamic_cast<Kit::Checkbox*>(options->FindControl("fullscreen"));
            box->SetChecked(!box->mChecked, true);
            options->OnButton("ok", true);
        });
        game.ShotAt(m + 40, kShots / "screen_mode_box.png");
        game.At(m + 45, [](CGameApp& a) {
            ASSERT_NE(Open(a, EDI_MessageBox), nullptr);
            Open(a, EDI_MessageBox)->OnButton("ok", true);
            EXPECT_EQ(a.GetDialog(EDI_Options), nullptr);
            a.mMainMenu->OnButton("credits", false);
        });
        // The second page rising into place (its lower lines appear above the Back button, not under it),
        // then at rest.
        game.ShotAt(m + 46 + 420 + 30, kShots / "credits_rising.png");
        game.ShotAt(m + 46 + 420 + 200, kShots / "credits_page.png");
        game.At(m + 670, [](CGameApp& a) {
            Open(a, EDI_Credits)->OnButton("cancel", true);
            // The in-game form over the level, without the menu.
            a.KillDialog(EDI_MainMenu);
            a.GetBoard()->OpenOptions();
        });
        game.ShotAt(m + 690, kShots / "options_in_game.png");
        game.At(m + 695, [](CGameApp& a) {
            Open(a, EDI_Options)->KeyDown(27);
            CBoard& board = *a.GetBoard();
            board.ShowQuestionMark("FirstTimeDoor", board.ScreenToWorld(Vector2(250, 200)));
        });
        game.ShotAt(m + 780, kShots / "question_mark_picture.png");
        game.At(m + 785, [](CGameApp& a) {
            Open(a, EDI_QuestionMark)->KeyDown(32);
            CBoard& board = *a.GetBoard();
            board.ShowQuestionMark("Enraged", board.ScreenToWorld(Vector2(700, 450)));
        });
        game.ShotAt(m + 885, kShots / "question_mark_animation.png");
        return false;
    });
    game.CloseWhen([&](CGameApp& app) { return menuAt >= 0 && app.Clock().UpdateCount() >= menuAt + 890; });
    game.SetUpdateLimit(3000);
    EXPECT_EQ(game.Run(), 0);
    Starfield::gLoadState = Starfield::ELS_NotLoaded;
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;
    for (const char* name : {"options_main_menu", "screen_mode_box", "credits_rising", "credits_page",
                             "options_in_game", "question_mark_picture", "question_mark_animation"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(MatchesApproved(name));
    }
}

}  // namespace
