// The front-end menus in the running game on a small data folder: the screen saver restarts the menu level
// once and not while a load runs, comes soon and without a pointer when the program runs as the desktop's
// screensaver, and a level started from the level select releases the board once and asks it to load.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game_fixture.h"
#include "platform/window.h"
#include "support/window_inject.h"
#include "space/flow/board.h"
#include "space/ui/dialog_descriptions.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/level_list.h"
#include "space/flow/level_load.h"
#include "space/flow/player_profile.h"
#include "space/ui/game_slider.h"
#include "space/ui/level_select_dialog.h"
#include "space/ui/main_menu.h"

namespace {

using KitTest::GameHarness;

// A star count no level has: a level start counts the stars again and so replaces it.
constexpr int kMarker = 9999;

class FrontEndRun : public testing::Test {
protected:
    FrontEndRun()
    {
        GameTest::WriteMinimalGame(mGame);
        // A short idle time: the fade begins after 20 updates, the saver starts after 120.
        mGame.WriteData("tweaks.lua", "Tweaks = { Language = \"english\", MainMenuScreenSaverTime = 20 }\n");
    }

    // Schedules the checks once the main menu is up over the live menu level; the close comes `length`
    // updates later.
    void WhenMenuUp(int length, std::function<void(int menuAt)> schedule)
    {
        mGame.CloseWhen([this, length, schedule](CGameApp& app) {
            if (mMenuAt < 0 && app.mMainMenu && app.GetBoard()->GetLoadState() == ELS_Live &&
                !app.GetBoard()->LoadRequested()) {
                mMenuAt = app.Clock().UpdateCount();
                schedule(mMenuAt);
            }
            return mMenuAt >= 0 && app.Clock().UpdateCount() >= mMenuAt + length;
        });
        mGame.SetUpdateLimit(3000);
    }

    GameHarness mGame;
    int mMenuAt = -1;
};

TEST_F(FrontEndRun, TheSaverRestartsTheMenuLevelOnceWithTheBoardRunningThread)
{
    int pauseBefore = -1, pauseDuring = -1, pauseAfter = -1;
    bool restarted = false;
    bool restartedAgain = true;
    WhenMenuUp(160, [&](int menuAt) {
        mGame.At(menuAt + 60, [&](CGameApp& app) {
            pauseBefore = app.GetBoard()->GetPauseCount();
            Game::gContext.StarsTotal = kMarker;
        });
        mGame.At(menuAt + 130, [&](CGameApp&) {
            restarted = Game::gContext.StarsTotal != kMarker;
            Game::gContext.StarsTotal = kMarker;
        });
        mGame.At(menuAt + 140, [&](CGameApp& app) {
            pauseDuring = app.GetBoard()->GetPauseCount();
            restartedAgain = Game::gContext.StarsTotal != kMarker;
            app.mMainMenu->MouseWheel(1);
        });
        mGame.At(menuAt + 150, [&](CGameApp& app) { pauseAfter = app.GetBoard()->GetPauseCount(); });
    });
    EXPECT_EQ(mGame.Run(), 0);
    EXPECT_TRUE(mGame.Reports().empty()) << mGame.Reports().front();
    EXPECT_EQ(pauseBefore, 1);
    EXPECT_EQ(pauseDuring, 0);
    EXPECT_EQ(pauseAfter, 1);
    EXPECT_TRUE(restarted);
    EXPECT_FALSE(restartedAgain);
}

// Run as the desktop's screensaver, the menu shows the attract picture after the usual 100 idle updates and its
// fade, however long the tweak keeps the normal menu up, and the board draws no pointer over anything.
TEST_F(FrontEndRun, AsTheDesktopsScreensaverThePictureComesSoonWithNoPointer)
{
    mGame.WriteData("tweaks.lua", "Tweaks = { Language = \"english\", MainMenuScreenSaverTime = 6000 }\n");
    BoardCursor::ECursorForm onTheMenu = BoardCursor::ECF_Menu;
    BoardCursor::ECursorForm onThePicture = BoardCursor::ECF_Menu;
    bool picture = false;
    WhenMenuUp(230, [&](int menuAt) {
        // The pointer rests over the full-screen picture, as it does on the desktop.
        mGame.At(menuAt + 1, [&](CGameApp& app) {
            Platform::Inject::SetCursorScreenPos(app.GetMainWindow()->ClientToScreen({400, 300}), app.GetMainWindow());
            app.GetWindowInput().SetMouseIn(true);
        });
        mGame.At(menuAt + 50, [&](CGameApp& app) { onTheMenu = app.GetBoard()->DrawnCursorForm(); });
        mGame.At(menuAt + 225, [&](CGameApp& app) {
            picture = app.mMainMenu && app.mMainMenu->mScreenSaverActive;
            onThePicture = app.GetBoard()->DrawnCursorForm();
        });
    });
    EXPECT_EQ(mGame.Run({"-screensaver"}), 0);
    EXPECT_TRUE(mGame.Reports().empty()) << mGame.Reports().front();
    EXPECT_TRUE(picture);
    EXPECT_EQ(onTheMenu, BoardCursor::ECF_None);
    EXPECT_EQ(onThePicture, BoardCursor::ECF_None);
}

TEST_F(FrontEndRun, NoRestartWhileALoadRunsThread)
{
    bool restarted = true;
    WhenMenuUp(160, [&](int menuAt) {
        mGame.At(menuAt + 50, [&](CGameApp& app) {
            Game::gContext.StarsTotal = kMarker;
            mGame.HoldLoads(true);
            app.GetBoard()->RequestLevel("main_menu");
        });
        mGame.At(menuAt + 150, [&](CGameApp& app) {
            EXPECT_EQ(app.GetBoard()->GetLoadState(), ELS_Loading);
            restarted = Game::gContext.StarsTotal != kMarker;
        });
    });
    EXPECT_EQ(mGame.Run(), 0);
    EXPECT_FALSE(restarted);
}

TEST_F(FrontEndRun, StartingALevelReleasesTheBoardOnceAndAsksForTheLoadThread)
{
    mGame.WriteData("level_list.lua", "\"main_menu\",\n");
    bool requested = false;
    int pause = -1;
    int difficulty = -1;
    WhenMenuUp(20, [&](int menuAt) {
        mGame.At(menuAt + 5, [&](CGameApp& app) {
            PlayerProfile::SetActiveUser(PlayerProfile::AddUser("Hello"));
            app.mMainMenu->mPlayRequested = true;
            app.mMainMenu->RefreshProfiles();
        });
        mGame.At(menuAt + 10, [&](CGameApp& app) {
            auto* select = dynamic_cast<CLevelSelectDialog*>(app.GetDialog(EDI_LevelSelect));
            ASSERT_NE(select, nullptr);
            select->SpeedSlider()->SetStep(10);
            select->OnButton("start", false);
            requested = app.GetBoard()->LoadRequested();
            pause = app.GetBoard()->GetPauseCount();
            difficulty = Game::gContext.Difficulty;
        });
    });
    EXPECT_EQ(mGame.Run(), 0);
    EXPECT_TRUE(requested);
    EXPECT_EQ(pause, 0);
    EXPECT_EQ(difficulty, 9);
}

}  // namespace
