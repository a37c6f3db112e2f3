// The game shell: the objects' and the menus' calls reach the board through the installed shell, and do nothing
// (but count the menus' pause) while none is installed.
#include <gtest/gtest.h>

#include <memory>

#include "platform/clock.h"
#include "space/flow/board.h"
#include "space/flow/game_shell.h"
#include "space/flow/game_shell_impl.h"

namespace {

TEST(GameShell, ReachesTheBoardOnlyOnceInstalled)
{
    Platform::VirtualClock clock;
    Platform::ScopedClock scoped(clock);
    for (const bool installed : {false, true}) {
        CBoard board;
        ASSERT_EQ(Game::Shell().MenuHolds(), 0);
        {
            std::unique_ptr<CScopedGameShell> shell;
            if (installed)
                shell = std::make_unique<CScopedGameShell>(nullptr);
            Game::Shell().ShowQuestionMark("Hint", Vector2(10, 20));
            EXPECT_EQ(board.GetPauseCount(), installed ? 1 : 0) << installed;
            Game::Shell().PauseBoard(+1);
            EXPECT_EQ(Game::Shell().MenuHolds(), 1) << installed;
            EXPECT_EQ(board.GetPauseCount(), installed ? 2 : 0) << installed;
            Game::Shell().RequestLevel("level_7");
            EXPECT_EQ(board.LoadRequested(), installed) << installed;
            Game::Shell().PauseBoard(-1);
        }
        EXPECT_EQ(Game::Shell().MenuHolds(), 0) << installed;
    }
    // The scope put back the shell it replaced: none.
    EXPECT_EQ(Game::SetShell(nullptr), nullptr);
}

}  // namespace
