// The game shell: the objects' and the menus' calls reach the board through the installed shell, and do nothing
// (but count the menus' pause) while none is installed.
#include <gtest/gtest.h>

#include <memory>

#include "platform/clock.h"
#include "space/flow/board.h"
#include "space/flow/game_shell.h"
#include "space/flow/game_shell_impl.h"
#include "space/ui/custom_widget.h"
#include "tests/game/dialog_fixture.h"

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

// The application's side, the same in the game application's shell and the bare one: a dialog shown is the
// application's and is found and closed by its number; without an application it is deleted at once (the leak
// check sees one kept) and the answers are those of nothing being there.
class GameShellApplication : public DialogTest::DialogFixture {};

TEST_F(GameShellApplication, DialogsReachTheApplicationAndAreDeletedWithoutOne)
{
    constexpr int kId = 4711;
    CBareGameShell bare;
    for (const bool bareShell : {false, true}) {
        std::unique_ptr<Game::CShellScope> scope;
        if (bareShell)
            scope = std::make_unique<Game::CShellScope>(bare);
        auto* dialog = new CCustomDialog(kId);
        ASSERT_TRUE(Game::Shell().ShowDialog(dialog)) << bareShell;
        EXPECT_TRUE(Game::Shell().IsDialogOpen(kId, dialog)) << bareShell;
        EXPECT_FALSE(Game::Shell().IsDialogOpen(kId + 1, dialog)) << bareShell;
        Game::Shell().CloseDialog(kId);
        EXPECT_FALSE(Game::Shell().IsDialogOpen(kId, dialog)) << bareShell;
        Update();

        Kit::KitAppBase* const app = Kit::gKitAppBase;
        Kit::gKitAppBase = nullptr;
        EXPECT_FALSE(Game::Shell().ShowDialog(new CCustomDialog(kId))) << bareShell;
        EXPECT_FALSE(Game::Shell().IsDialogOpen(kId, nullptr)) << bareShell;
        EXPECT_EQ(Game::Shell().LoadPicture("medal_shadow"), nullptr) << bareShell;
        EXPECT_EQ(Game::Shell().MusicVolume(), 0.0) << bareShell;
        int x = -1;
        int y = -1;
        EXPECT_FALSE(Game::Shell().LastPointerPosition(x, y)) << bareShell;
        EXPECT_EQ(x, -1) << bareShell;
        Kit::gKitAppBase = app;
    }
}

}  // namespace
