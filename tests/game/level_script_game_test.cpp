// The level script in the running game: its message window over the board, answered by a button, and the
// script going on with the pressed index.
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"
#include "space/flow/game_app.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/game_button.h"
#include "space/ui/simple_dialog.h"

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

}  // namespace
