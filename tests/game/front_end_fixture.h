// The front-end menus over a headless application: the repository's layouts, the tests' small fonts
// (glyphs H, e, l, o only), a profile store and level list of the test's own, and the menu-pause count
// back at 0 afterwards.
#pragma once

#include "framework/widgets/edit_widget.h"
#include "framework/widgets/list_widget.h"
#include "space/flow/board.h"
#include "space/flow/game_shell.h"
#include "space/ui/dialog_descriptions.h"
#include "space/flow/level_list.h"
#include "space/flow/level_load.h"
#include "space/flow/player_profile.h"
#include "space/ui/front_end_dialog.h"
#include "space/ui/level_select_dialog.h"
#include "space/ui/main_menu.h"
#include "space/world/animation_detail.h"
#include "tests/game/dialog_fixture.h"
#include "tests/game/game_fixture.h"
#include "tests/game/mini_fonts.h"
#include "support/game/game_harness.h"

#include <string>
#include <vector>

namespace FrontEndTest {

class FrontEndFixture : public DialogTest::DialogFixture {
protected:
    FrontEndFixture()
    {
        LayoutTest::LoadMiniFonts(mFolder);
        for (const char* layout : {"main_menu2.xml", "level_select.xml", "messagebox2.xml", "mm2_msgbox.xml"})
            mFolder.Write(layout, GameTest::RepositoryData(layout));
        LoadStringsFromText("CLICK_TO_CREATE_NEW_PLAYER     - click here to create new player -\nYES Yes\nNO No\n");
        PlayerProfile::CreateTables();
        PlayerProfile::LastActive = -1;
        gLevelList.clear();
        gCurrentLevel = 0;
        gAllLevelsUnlocked = false;
        gUnlockCodeBuffer = {};
        // The medal pictures: nine medals, no medal, the lock.
        Animation::AniDefs["medals_small"].NumFrames = 11;
        Animation::AniDefs["medals_small"].Size = {16, 16};
    }
    ~FrontEndFixture() override
    {
        // Menus still open are taken off before the stores they read are emptied.
        for (int id : {EDI_MainMenu, EDI_LevelSelect, EDI_MessageBox})
            mApp.KillDialog(id);
        Update();
        // Every menu gave its request back, whether it ended or was deleted.
        EXPECT_EQ(Game::Shell().MenuHolds(), 0);
        while (Game::Shell().MenuHolds() != 0)
            Game::Shell().PauseBoard(Game::Shell().MenuHolds() > 0 ? -1 : +1);
        PlayerProfile::CreateTables();
        PlayerProfile::LastActive = -1;
        gLevelList.clear();
        gAllLevelsUnlocked = false;
        gUnlockCodeBuffer = {};
        Animation::AniDefs.erase("medals_small");
        FreeFonts();
    }

    static void AddProfiles(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            PlayerProfile::AddUser(name);
    }
    CMainMenu2* OpenMainMenu()
    {
        auto* menu = new CMainMenu2();
        mApp.AddDialog(menu);
        return menu;
    }
    CLevelSelectDialog* OpenLevelSelect()
    {
        auto* dialog = new CLevelSelectDialog();
        mApp.AddDialog(dialog);
        return dialog;
    }
    void Updates(int count)
    {
        for (int i = 0; i < count; ++i)
            Update();
    }
    // Types the text into the focused control, then presses Enter.
    void TypeAndEnter(const std::string& text)
    {
        for (char ch : text)
            Manager().KeyChar(ch);
        Manager().KeyDown(13);
        Manager().KeyUp(13);
    }
    // Every line of a list.
    static std::vector<std::string> Lines(Kit::ListWidget* list) { return list->mLines; }
    // A panel's words, joined by single blanks.
    static std::string PanelText(UI::IPanel* panel)
    {
        auto* widget = dynamic_cast<UI::CTextWidget*>(static_cast<UI::CPanel*>(panel)->GetWidget());
        return KitTest::JoinedWords(*widget);
    }
    static bool PanelVisible(CCustomDialog* dialog, const std::string& id)
    {
        return static_cast<UI::CPanel*>(dialog->mLayout->FindPanel(id))->IsVisible();
    }
};

}  // namespace FrontEndTest
