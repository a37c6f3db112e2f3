// The level script in the running game: its message window over the board, answered by a button, and the
// script going on with the pressed index; what it sets for its run ends with the run.
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"
#include "space/flow/game_app.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/game_button.h"
#include "space/ui/simple_dialog.h"
#include "space/world/fake_3d_item.h"

namespace {

using KitTest::GameHarness;

TEST(LevelScriptGameThread, MessageWindowOpensOverThePlayingBoardAndItsButtonResumesTheScript)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    game.WriteData("levels/default_script.lua",
                   "function LevelScript()\n"
                   "  SetMessageHeader('Header')\n"
                   "  Print('pressed ' .. MainMessage('Some text') .. '\\n')\n"
                   "  while true do Update() end\n"
                   "end\n");
    std::string labels;
    game.CloseWhen([&](CGameApp& app) {
        if (auto* dialog = dynamic_cast<CSimpleDialog*>(app.GetDialog(EDI_ScriptMessage))) {
            for (const auto& button : dialog->mButtons)
                labels += button->mLabel + ";";
            dialog->ButtonDepress(0);
        }
        return game.Log().find("pressed 0\n") != std::string::npos;
    });
    game.SetUpdateLimit(3000);
    EXPECT_EQ(game.Run(), 0);
    EXPECT_EQ(labels, "Ok;");
    EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
}

// The bands' detail flag a script sets holds for the rest of its run; the next run in the same process (the
// table's second, in one harness) starts without it, as a fresh process does: the menu level of a later run
// drew its detail-only bands at low detail.
TEST(LevelScriptGameRun, TheBandsDetailFlagItSetsEndsWithItsRun)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    game.SetUpdateLimit(3000);
    struct SRun {
        const char* script;
        bool flagExpected;
    };
    const SRun runs[] = {
        {"AlwaysDrawFake3DArrays(1)", true},
        {"", false},
    };
    for (const SRun& run : runs) {
        SCOPED_TRACE(run.script);
        game.WriteData("levels/default_script.lua", std::string("function LevelScript()\n  ") + run.script +
                                                        "\n  Print('script ran\\n')\n"
                                                        "  while true do Update() end\nend\n");
        bool flag = !run.flagExpected;
        game.ClearScript();
        game.CloseWhen([&](CGameApp&) {
            if (game.Log().find("script ran\n") == std::string::npos)
                return false;
            flag = Fake3D::gForceDetail;
            return true;
        });
        EXPECT_EQ(game.Run(), 0);
        EXPECT_EQ(flag, run.flagExpected);
        EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
    }
}

}  // namespace
