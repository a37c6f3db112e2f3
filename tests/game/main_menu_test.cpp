// The main menu over a profile store of the test's own: the list and its new-player row, names typed in
// (taken names, deleted names, refused characters), removal, and the sliding "play" and "remove" buttons.
#include "framework/widgets/button_widget.h"
#include "platform/desktop_test_hooks.h"
#include "platform/message_box.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/game_button.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"
#include "tests/game/front_end_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using FrontEndTest::FrontEndFixture;

class MainMenu : public FrontEndFixture {
protected:
    // Clicks the new-player row (the last line) and types the name.
    void CreateProfile(CMainMenu2* menu, const std::string& name)
    {
        menu->OnListClicked("profiles", menu->ProfileList()->GetLineCount() - 1, 1);
        ASSERT_TRUE(menu->EditBox()->mHasFocus);
        menu->EditBox()->SetText(name);
        Manager().KeyDown(13);
        Manager().KeyUp(13);
    }
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const PlayerProfile::SUser& user : PlayerProfile::gUsers)
            names.push_back(user.Name);
        return names;
    }
    // Answers the open question box with the button name.
    void Answer(const std::string& button)
    {
        auto* box = dynamic_cast<CCustomDialog*>(mApp.GetDialog(EDI_MessageBox));
        ASSERT_NE(box, nullptr);
        box->OnButton(button, true);
        Update();
    }
};

TEST_F(MainMenu, WithoutProfilesOnlyTheNewPlayerRowAndTheButtonsStartOffScreen)
{
    CMainMenu2* menu = OpenMainMenu();
    Kit::ListWidget* list = menu->ProfileList();
    EXPECT_EQ(Lines(list), std::vector<std::string>{"    - click here to create new player -"});
    EXPECT_EQ(list->mSelectIdx, 0);
    Update();
    EXPECT_EQ(menu->GetButton("play")->mX, menu->mPlayBaseX + CMainMenu2::kOffScreen);
    EXPECT_EQ(menu->GetButton("remove")->mX, menu->mRemoveBaseX - CMainMenu2::kOffScreen);
    // The list keeps its centre: one row high, around the laid-out list's middle.
    const int rowHeight = FrontEnd::RowHeight(list);
    EXPECT_EQ(list->mHeight, rowHeight + 8);
}

TEST_F(MainMenu, TypedNamesBecomeProfilesTakenNamesGetTheFirstFreeSuffix)
{
    CMainMenu2* menu = OpenMainMenu();
    CreateProfile(menu, "Hole");
    EXPECT_EQ(Names(), std::vector<std::string>{"Hole"});
    EXPECT_EQ(PlayerProfile::LastActive, 0);
    EXPECT_FALSE(menu->EditBox()->mVisible);
    CreateProfile(menu, "Hole");
    // Another case is another name.
    CreateProfile(menu, "hole");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Hole", "Hole_1", "hole"}));
    EXPECT_EQ(PlayerProfile::LastActive, 2);
    CreateProfile(menu, "Hole");
    EXPECT_EQ(Names().back(), "Hole_2");
    // The typing limit does not apply to the suffix.
    const std::string fifteen = "HelloHelloHello";
    CreateProfile(menu, fifteen);
    CreateProfile(menu, fifteen);
    EXPECT_EQ(Names().back(), fifteen + "_1");
    EXPECT_EQ(Lines(menu->ProfileList()).size(), 7u);  // six profiles and the new-player row
}

TEST_F(MainMenu, AnEmptyOrBlankNameCreatesNothing)
{
    for (const char* name : {"", "   "}) {
        SCOPED_TRACE(std::string("'") + name + "'");
        CMainMenu2* menu = OpenMainMenu();
        CreateProfile(menu, name);
        EXPECT_TRUE(Names().empty());
        EXPECT_FALSE(menu->EditBox()->mVisible);
        EXPECT_EQ(Lines(menu->ProfileList()).back(), menu->mNewPlayerText);
    }
}

TEST_F(MainMenu, ADeletedNameAsksFirst)
{
    struct Case {
        const char* answer;
        std::vector<std::string> names;
        bool keepsRecords;
        int deletedLeft;
    } cases[] = {
        {"ok", {"Hell", "Hole"}, true, 0},
        {"replace", {"Hell", "Hole"}, false, 0},
        {"cancel", {"Hell"}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        PlayerProfile::CreateTables();
        AddProfiles({"Hole", "Hell"});
        PlayerProfile::gUsers[0].Levels["level1"].Score = 500;
        PlayerProfile::LastActive = 1;
        ASSERT_TRUE(PlayerProfile::DeleteUser(0));
        CMainMenu2* menu = OpenMainMenu();
        menu->mPlayRequested = true;
        CreateProfile(menu, "Hole");
        ASSERT_NE(mApp.GetDialog(EDI_MessageBox), nullptr);
        EXPECT_EQ(Names(), std::vector<std::string>{"Hell"});  // nothing before the answer
        Answer(c.answer);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(static_cast<int>(PlayerProfile::gDeletedUsers.size()), c.deletedLeft);
        if (c.names.size() == 2) {
            EXPECT_EQ(PlayerProfile::LastActive, 1);
            EXPECT_EQ(PlayerProfile::gUsers[1].Levels.count("level1"), c.keepsRecords ? 1u : 0u);
        }
        // A pending play goes on to the level select, unless the answer was cancel.
        const bool cancelled = c.names.size() == 1;
        EXPECT_EQ(mApp.GetDialog(EDI_LevelSelect) == nullptr, cancelled);
        if (cancelled) {
            EXPECT_FALSE(menu->mPlayRequested);
        }
        mApp.KillDialog(EDI_LevelSelect);
        mApp.KillDialog(EDI_MainMenu);
        Update();
    }
}

TEST_F(MainMenu, TheNewPlayerRowGoesAtTheProfileLimit)
{
    AddProfiles({"H", "e", "l", "o", "He", "el", "lo"});
    PlayerProfile::LastActive = 0;
    CMainMenu2* menu = OpenMainMenu();
    EXPECT_EQ(Lines(menu->ProfileList()).size(), 7u);
    EXPECT_EQ(Lines(menu->ProfileList()).back(), "lo");
    menu->mSelectedRow = 6;
    CMainMenu2::OnRemoveResult(menu, "ok", nullptr);
    EXPECT_EQ(Lines(menu->ProfileList()).back(), menu->mNewPlayerText);
}

TEST_F(MainMenu, ABrokenQuestionLayoutIsNamedAndTheQuestionClosesLeavingTheMenuUsable)
{
    mFolder.Write("messagebox2.xml", "<dialog>\n  <panel id=\"message\">\n</dialog>\n");
    std::vector<std::string> boxes;
    Platform::ScopedMessageBoxAnswerer answerer([&boxes](const Platform::MessageBoxRequest& box) {
        boxes.push_back(box.text);
        return Platform::IDOK;
    });
    AddProfiles({"Hole", "Hell"});
    CMainMenu2* menu = OpenMainMenu();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        menu->OnButton("remove", false);
        ASSERT_EQ(boxes.size(), static_cast<size_t>(attempt));
        EXPECT_EQ(boxes.back().rfind("The layout messagebox2.xml cannot be loaded:\nmessagebox2.xml, row 3, column ", 0),
                  0u)
            << boxes.back();
        Update();
        // The question went without removing anything; the menu is there and takes the next click.
        EXPECT_EQ(mApp.GetDialog(EDI_MessageBox), nullptr);
        EXPECT_EQ(mApp.GetDialog(EDI_MainMenu), menu);
        EXPECT_EQ(Names().size(), 2u);
    }
}

TEST_F(MainMenu, RemovingAsksAndMovesTheActiveProfile)
{
    AddProfiles({"Hole", "Hell", "Heel"});
    PlayerProfile::LastActive = 1;
    CMainMenu2* menu = OpenMainMenu();
    EXPECT_EQ(menu->mSelectedRow, 1);
    menu->OnButton("remove", false);
    auto* box = dynamic_cast<CCustomDialog*>(mApp.GetDialog(EDI_MessageBox));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetButton("ok")->mLabel, "Yes");
    EXPECT_EQ(box->GetButton("cancel")->mLabel, "No");
    Answer("cancel");
    EXPECT_EQ(Names().size(), 3u);
    menu->OnButton("remove", false);
    Answer("ok");
    // The profile before the removed one becomes active and selected.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Hole", "Heel"}));
    EXPECT_EQ(PlayerProfile::LastActive, 0);
    EXPECT_EQ(menu->mSelectedRow, 0);
    menu->OnButton("remove", false);
    Answer("ok");
    // The first profile removed: none is active, the first row is selected.
    EXPECT_EQ(Names(), std::vector<std::string>{"Heel"});
    EXPECT_EQ(PlayerProfile::LastActive, -1);
    EXPECT_EQ(menu->mSelectedRow, 0);
    EXPECT_EQ(menu->ProfileList()->mSelectIdx, 0);
    // "remove" on the new-player row asks nothing.
    menu->mSelectedRow = 1;
    menu->OnButton("remove", false);
    EXPECT_EQ(mApp.GetDialog(EDI_MessageBox), nullptr);
}

TEST_F(MainMenu, ARefusedCharacterShowsTheNoticeForFiftyUpdates)
{
    CMainMenu2* menu = OpenMainMenu();
    menu->OnListClicked("profiles", 0, 1);
    ASSERT_TRUE(menu->EditBox()->mHasFocus);
    TakeSounds();
    Manager().KeyChar('H');
    Manager().KeyChar('#');  // the small font has no glyph for it
    EXPECT_EQ(menu->EditBox()->mString, "H");
    EXPECT_TRUE(PanelVisible(menu, "inv_char"));
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"button_up"});
    Updates(49);
    EXPECT_TRUE(PanelVisible(menu, "inv_char"));
    Update();
    EXPECT_FALSE(PanelVisible(menu, "inv_char"));
}

TEST_F(MainMenu, PlayAppearsBesideTheSelectionOnceANameIsTyped)
{
    AddProfiles({"Hole"});
    PlayerProfile::LastActive = 0;
    CMainMenu2* menu = OpenMainMenu();
    Updates(40);
    Kit::ListWidget* list = menu->ProfileList();
    const int rowHeight = FrontEnd::RowHeight(list);
    Kit::ButtonWidget* play = menu->GetButton("play");
    EXPECT_EQ(play->mX, menu->mPlayBaseX);
    EXPECT_EQ(play->mY + play->mHeight / 2, list->mY + rowHeight / 2);
    menu->OnListClicked("profiles", 1, 1);
    Updates(40);
    EXPECT_EQ(play->mX, menu->mPlayBaseX + CMainMenu2::kOffScreen);
    EXPECT_EQ(menu->GetButton("remove")->mX, menu->mRemoveBaseX - CMainMenu2::kOffScreen);
    Manager().KeyChar('H');
    Updates(40);
    EXPECT_EQ(play->mX, menu->mPlayBaseX);
    // "play" with a typed name creates the profile and goes on to the level select at once.
    menu->OnButton("play", false);
    Update();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Hole", "H"}));
    EXPECT_NE(mApp.GetDialog(EDI_LevelSelect), nullptr);
    EXPECT_EQ(mApp.GetDialog(EDI_MainMenu), nullptr);
    EXPECT_EQ(Game::Shell().MenuHolds(), 1);  // the level select's
}

TEST_F(MainMenu, DoubleClickOnAProfileOpensTheLevelSelectForIt)
{
    AddProfiles({"Hole", "Hell"});
    PlayerProfile::LastActive = 0;
    CMainMenu2* menu = OpenMainMenu();
    menu->OnListClicked("profiles", 1, 2);
    Update();
    EXPECT_EQ(PlayerProfile::LastActive, 1);
    EXPECT_NE(mApp.GetDialog(EDI_LevelSelect), nullptr);
}

TEST_F(MainMenu, VersionTextNamesTheRevisionOrNa)
{
    EXPECT_EQ(OpenMainMenu()->mVersionText, "4701/na");
    mFolder.Write("revision.txt", "12 beta\n");
    EXPECT_EQ(OpenMainMenu()->mVersionText, "4701/12");
}

// "Buy now" hands the page about the game in the data folder (the current folder) to the desktop's opener by
// its full path, then ends the program; without a browser, or without the page, it says so and still ends it.
TEST_F(MainMenu, BuyNowOpensThePageOfTheDataFolderThenQuitsWhateverTheBrowserSays)
{
    struct Case {
        const char* name;
        bool pageThere;
        bool browser;
        const char* log;
    };
    const Case cases[] = {
        {"page and browser", true, true, ""},
        {"no browser", true, false, "(WARN) Cannot open the purchase page '"},
        {"no page", false, true, "(WARN) The purchase page 'web/about.html' is not in the data folder\n"},
    };
    const std::filesystem::path page = std::filesystem::current_path() / "web" / "about.html";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        std::filesystem::remove(page, ignored);
        if (c.pageThere)
            mFolder.Write("web/about.html", "<!DOCTYPE html>\n<title>Zorvandel</title>\n");
        std::vector<std::string> opened;
        Platform::SetWebPageHook([&](const std::string& address) {
            opened.push_back(address);
            return c.browser;
        });
        mApp.Run().mShutdown = false;
        mApp.Desktop().mWeb.mURLOpening = false;
        CMainMenu2* menu = OpenMainMenu();
        testing::internal::CaptureStdout();
        menu->OnButton("buynow", true);
        const std::string log = testing::internal::GetCapturedStdout();
        Platform::SetWebPageHook({});
        EXPECT_TRUE(mApp.Run().IsShutdown());
        if (c.pageThere)
            EXPECT_EQ(opened, std::vector<std::string>{page.string()});
        else
            EXPECT_TRUE(opened.empty());
        if (*c.log)
            EXPECT_EQ(log.rfind(c.log, 0), 0u) << log;
        else
            EXPECT_EQ(log, "");
        mApp.KillDialog(EDI_MainMenu);
    }
    mApp.Run().mShutdown = false;
    mApp.Desktop().mWeb.mURLOpening = false;
}

}  // namespace
