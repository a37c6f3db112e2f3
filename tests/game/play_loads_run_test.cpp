// Files opened during play, which the game keeps at none, as the running program counts them: an open in a
// level that has ticked counts and is logged; one while a dialog holds the board paused is the front end's.
// (The fixture's data lack the HUD's pictures, which the game asks for again at every draw: the run's own
// total is no figure here; the kept demos' replays hold the real data to none.)
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"
#include "space/flow/board.h"
#include "support/game/board_probe.h"
#include "space/flow/game_app.h"
#include "space/flow/level_load.h"
#include "space/foundation/file_io.h"

namespace {

using KitTest::GameHarness;

TEST(GamePlayLoads, AnOpenInPlayIsCountedAndOneUnderAPausingDialogIsNot)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    game.WriteData("levels/t_play.ld", "Splines = { { Name = 'coll_wall', Lines = { { {-500,-500,0}, "
                                       "{500,-500,0}, {500,500,0}, {-500,500,0}, Ids = {1,1,1,1} } } } }\n");
    game.WriteData("notes.txt", "a data file nothing else reads");
    // Started straight in the level: no menu level comes first.
    game.WriteData("level_list.lua", "\"t_play\",\n");
    game.WriteData("tweaks.lua", "Tweaks = { Language = \"english\", SkipMainMenu = true }\n");
    gCurrentLevel = 0;
    int liveAt = -1;
    int afterLive = -1;  // opens counted once the level had ticked
    int underDialog = -1;
    game.CloseWhen([&](CGameApp& app) {
        CBoard* board = app.GetBoard();
        if (liveAt < 0 && board->GetLoadState() == ELS_Live && CBoardProbe(*board).Ticked())
            liveAt = app.Clock().UpdateCount();
        if (liveAt < 0 || app.Clock().UpdateCount() < liveAt + 10)
            return false;
        const int before = IO::OpensDuringPlay();
        static_cast<void>(IO::OpenFile("notes.txt"));
        if (afterLive < 0) {
            afterLive = IO::OpensDuringPlay() - before;
            Game::Shell().PauseBoard(1);
            return false;
        }
        underDialog = IO::OpensDuringPlay() - before;
        Game::Shell().PauseBoard(-1);
        return true;
    });
    game.SetUpdateLimit(2000);
    const int code = game.Run();
    // The debug switch is a global of the process: later runs start on the menu again.
    gSkipMainMenu = false;
    ASSERT_EQ(code, 0);
    EXPECT_EQ(afterLive, 1);
    EXPECT_EQ(underDialog, 0);
    EXPECT_NE(game.Log().find("Opened during play: notes.txt"), std::string::npos);
}

}  // namespace
