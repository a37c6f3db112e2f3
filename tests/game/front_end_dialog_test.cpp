// The front-end menus' base: the board held paused, the idle count, the fade, the screen saver and what
// ends it, the news ticker, and the player's mouse look kept apart while the saver runs.
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/widgets/widget_manager.h"
#include "space/flow/game_context.h"
#include "space/flow/mouse_look.h"
#include "tests/game/front_end_fixture.h"
#include "space/ui/dialog_descriptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using FrontEndTest::FrontEndFixture;

// With the saver limit at 100 updates, the fade runs from idle update 100 to 200 and the saver
// starts at update 200.
class ScreenSaver : public FrontEndFixture {
protected:
    ScreenSaver()
    {
        gMainMenuScreenSaverTime = 100;
        AddProfiles({"Hello"});
        PlayerProfile::LastActive = 0;
        mMenu = OpenMainMenu();
    }
    // With exceptEdit set, the menu's edit box is skipped; it stays hidden after the saver ends
    // and is checked on its own.
    bool AllControlsVisible(bool exceptEdit)
    {
        for (Kit::Widget* child : mMenu->mWidgets)
            if (child != mMenu->EditBox() || !exceptEdit)
                if (!child->mVisible)
                    return false;
        return true;
    }
    bool NoControlVisible()
    {
        for (Kit::Widget* child : mMenu->mWidgets)
            if (child->mVisible)
                return false;
        return true;
    }
    // The screen's pixel at (x, y) after the fade and overlay were drawn over white.
    uint32_t DrawnOverWhite(int x, int y)
    {
        mScreen.Create(800, 600);
        Kit::Graphics g(&mScreen);
        g.mColor = Kit::Color(255, 255, 255, 255);
        g.FillRect(0, 0, 800, 600);
        mMenu->DrawAfterChildren(&g);
        // Masking off the top byte leaves the colour: undrawn white reads 0xFFFFFF and full black
        // reads 0. Pixels are row-major, 800 per row.
        return mScreen.GetBits()[y * 800 + x] & 0xFFFFFF;
    }

    CMainMenu2* mMenu = nullptr;
    Kit::MemoryImage mScreen;
};

TEST_F(ScreenSaver, FadesToBlackThenStartsWithTheBoardRunningAndTheControlsHidden)
{
    Game::gContext.MouseLook = true;
    // The open menu holds the board paused once; the saver gives that hold back when it starts.
    EXPECT_EQ(Game::Shell().MenuHolds(), 1);
    Updates(99);
    EXPECT_EQ(DrawnOverWhite(400, 300), 0xFFFFFFu);  // nothing before the limit
    Update();
    EXPECT_EQ(mMenu->mIdleTicks, 100);
    // At update 100 the fade's alpha is 1, so a channel drops from 255 to about 254; 0xFD allows
    // for rounding.
    EXPECT_GE(DrawnOverWhite(400, 300) & 0xFF, 0xFDu);  // alpha 1
    Updates(50);
    // Fifty updates later alpha is 128, leaving about 255 - 128 = 127 over white.
    EXPECT_NEAR(static_cast<int>(DrawnOverWhite(400, 300) & 0xFF), 127, 2);  // alpha 128
    EXPECT_FALSE(mMenu->mScreenSaverActive);
    Updates(49);
    EXPECT_FALSE(mMenu->mScreenSaverActive);
    Update();  // update 200
    EXPECT_TRUE(mMenu->mScreenSaverActive);
    EXPECT_EQ(DrawnOverWhite(400, 300), 0u);
    EXPECT_TRUE(mMenu->IsBlackedOut());
    EXPECT_EQ(Game::Shell().MenuHolds(), 0);
    EXPECT_TRUE(NoControlVisible());
    // The saver turns mouse look off, yet PlayerChoice still reports the player's own setting.
    EXPECT_FALSE(Game::gContext.MouseLook);
    EXPECT_TRUE(MouseLook::PlayerChoice());
    Update();  // update 201: the black lifts (alpha 253)
    // Sampled at row 100, away from the ticker's bottom rows; alpha 253 over white leaves about 2.
    EXPECT_NEAR(static_cast<int>(DrawnOverWhite(400, 100) & 0xFF), 2, 1);
    EXPECT_TRUE(mMenu->mScreenSaverActive);
}

TEST_F(ScreenSaver, TickerReachesTheLeftEdge800UpdatesAfterTheStart)
{
    LoadStringsFromText("SCREENSAVER_1 Hello\nSCREENSAVER_2 Hello\nSCREENSAVER_3 Hello\nSCREENSAVER_4 Hello\n"
                        "SCREENSAVER_5 Hello\n");
    mMenu->mNewsText.clear();
    // The ticker text is taken at construction, so a fresh menu picks up the strings loaded above.
    CMainMenu2 fresh;  // builds its ticker from the strings now loaded
    mMenu->mNewsText = fresh.mNewsText;
    ASSERT_EQ(mMenu->mNewsText.substr(0, 5), "Hello");
    // Ink on the ticker's row within the first 12 columns, drawn over black.
    auto inkAtLeftEdge = [&](int m) {
        mScreen.Create(800, 600);
        Kit::Graphics g(&mScreen);
        g.mFont = gFonts[2];
        // Sets the idle count so that m updates have passed since the saver started; at 700 the
        // text has not reached columns 0 to 11, at 800 it has.
        mMenu->mIdleTicks = gMainMenuScreenSaverTime + CMainDialog::kFadeUpdates + m;
        mMenu->DrawAfterChildren(&g);
        for (int y = 570; y < 600; ++y)
            for (int x = 0; x < 12; ++x)
                if ((mScreen.GetBits()[y * 800 + x] & 0xFF) > 0x80)
                    return true;
        return false;
    };
    EXPECT_FALSE(inkAtLeftEdge(700));
    EXPECT_TRUE(inkAtLeftEdge(800));
}

TEST_F(ScreenSaver, AnyInputEndsItAndBringsTheMenuBack)
{
    struct Case {
        const char* what;
        std::function<void()> input;
    } cases[] = {
        {"pointer move", [this] { Manager().MouseMove(Manager().mLastMouseX + 5, 200); }},
        {"held key", [this] { Manager().mKeyDown[65] = true; }},
        {"held button", [this] { Manager().mActualDownButtons = 1; }},
        {"wheel", [this] { mMenu->MouseWheel(1); }},
        {"focus lost", [this] { mApp.AddDialog(new CCustomDialog(9)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game::gContext.MouseLook = true;
        // The idle count restarts with every case, so 200 updates always bring the saver back on.
        Updates(200);
        ASSERT_TRUE(mMenu->mScreenSaverActive);
        c.input();
        Update();
        EXPECT_FALSE(mMenu->mScreenSaverActive);
        // The idle count restarts, so at most 1 after the update that saw the input.
        EXPECT_LE(mMenu->mIdleTicks, 1);
        EXPECT_EQ(Game::Shell().MenuHolds(), 1);
        EXPECT_TRUE(AllControlsVisible(true));
        EXPECT_FALSE(mMenu->EditBox()->mVisible);
        EXPECT_TRUE(Game::gContext.MouseLook);
        // The held key and button are cleared on the way out, so they do not count again.
        EXPECT_FALSE(Manager().mKeyDown[65]);
        EXPECT_EQ(Manager().mActualDownButtons, 0);
        // Each case ends by killing EDI_Options and updating once before the next case idles
        // again.
        mApp.KillDialog(EDI_Options);
        Update();
    }
}

TEST_F(ScreenSaver, NeverIdlesUnderAnotherDialog)
{
    // With another dialog on top, the count stays at most 1 over 300 updates.
    mApp.AddDialog(new CCustomDialog(9));
    Updates(300);
    EXPECT_LE(mMenu->mIdleTicks, 1);
    EXPECT_FALSE(mMenu->mScreenSaverActive);
}

TEST_F(ScreenSaver, ClosingDuringTheSaverKeepsThePlayersMouseLook)
{
    Game::gContext.MouseLook = true;
    Updates(200);
    ASSERT_TRUE(mMenu->mScreenSaverActive);
    // What the settings store gets at exit, before the dialogs are deleted.
    EXPECT_TRUE(MouseLook::PlayerChoice());
    // The menu is taken off and deleted directly, without ending, yet mouse look returns to the
    // player's choice.
    mApp.KillDialog(EDI_MainMenu, true, false);
    delete mMenu;
    mMenu = nullptr;
    EXPECT_TRUE(Game::gContext.MouseLook);
    EXPECT_TRUE(MouseLook::PlayerChoice());
}

TEST_F(ScreenSaver, EndingTheMenuReleasesTheBoardOnce)
{
    // After quit and one update the hold is released and the menu is gone; the fixture's
    // destructor then expects 0, so a second release would be caught.
    mMenu->OnButton("quit", false);
    Update();
    EXPECT_EQ(Game::Shell().MenuHolds(), 0);
    EXPECT_EQ(mApp.GetDialog(EDI_MainMenu), nullptr);
}

TEST_F(ScreenSaver, AMenuReplacedWithoutEndingLetsTheBoardGo)
{
    // Adding a menu of the same id takes the old one away without ending it.
    mMenu = OpenMainMenu();
    // The replaced menu gives its hold back and the new menu holds, leaving a count of 1.
    Update();
    EXPECT_EQ(Game::Shell().MenuHolds(), 1);
    mMenu->OnButton("quit", false);
    // Quit releases the hold at once, without an update.
    EXPECT_EQ(Game::Shell().MenuHolds(), 0);
}

TEST(MouseLookOverride, NestedOverridesGiveTheChoiceBackOnlyAtTheLast)
{
    Game::gContext.MouseLook = true;
    {
        // Ending the first override while the second is still begun keeps mouse look off; the
        // value comes back only when both scopes close.
        MouseLook::CScopedOverride saver;
        MouseLook::CScopedOverride credits;
        saver.Begin();
        credits.Begin();
        saver.End();
        EXPECT_FALSE(Game::gContext.MouseLook);
        EXPECT_TRUE(MouseLook::PlayerChoice());
    }
    EXPECT_TRUE(Game::gContext.MouseLook);
    // Resets the shared context for later tests.
    Game::gContext = {};
}

}  // namespace
