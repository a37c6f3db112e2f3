// The dialogs after a level over a headless application: the repository's layouts, the tests' small fonts,
// a profile store and level list of the test's own, and the result callback's names recorded.
#pragma once

#include "space/flow/level_list.h"
#include "space/flow/level_load.h"
#include "space/flow/player_profile.h"
#include "space/ui/custom_widget.h"
#include "tests/game/dialog_fixture.h"
#include "tests/game/game_fixture.h"
#include "tests/game/mini_fonts.h"

#include <string>
#include <vector>

namespace LevelEndTest {

class LevelEndFixture : public DialogTest::DialogFixture {
protected:
    LevelEndFixture()
    {
        LayoutTest::LoadMiniFonts(mFolder);
        for (const char* layout : {"level_complete.xml", "level_failed.xml", "messagebox2.xml", "medal.xml",
                                   "congratulations.xml", "game_complete.xml"})
            mFolder.Write(layout, GameTest::RepositoryData(layout));
        PlayerProfile::CreateTables();
        PlayerProfile::LastActive = -1;
        gLevelList.clear();
        gCurrentLevel = 0;
        GameEndValue = 1;
    }
    ~LevelEndFixture() override
    {
        for (int id : {10, 13, 21})
            mApp.KillDialog(id);
        Update();
        PlayerProfile::CreateTables();
        PlayerProfile::LastActive = -1;
        gLevelList.clear();
        gCurrentLevel = 0;
        GameEndValue = 0;
        FreeFonts();
    }

    // Adds the dialog with the recording callback.
    template <class TDialog>
    TDialog* Open(TDialog* dialog)
    {
        dialog->mUserData = this;
        dialog->mResultCallback = &Ended;
        mApp.AddDialog(dialog);
        return dialog;
    }
    static void Ended(void* self, const std::string& name, CCustomDialog* /*dialog*/)
    {
        static_cast<LevelEndFixture*>(self)->mEnded.push_back(name);
    }
    // A panel's words, joined by single blanks.
    static std::string PanelText(CCustomDialog* dialog, const std::string& id)
    {
        auto* panel = static_cast<UI::CPanel*>(dialog->mLayout->FindPanel(id));
        auto* widget = panel ? dynamic_cast<UI::CTextWidget*>(panel->GetWidget()) : nullptr;
        if (!widget)
            return "no text panel '" + id + "'";
        std::string text;
        for (const UI::STextWord& word : widget->mWords)
            text += (text.empty() ? "" : " ") + widget->mWordText.substr(word.Start, word.Length);
        return text;
    }
    static UI::CPanel* Panel(CCustomDialog* dialog, const std::string& id)
    {
        return static_cast<UI::CPanel*>(dialog->mLayout->FindPanel(id));
    }
    static int Alpha(uint32_t argb) { return static_cast<int>(argb >> 24); }

    std::vector<std::string> mEnded;
};

}  // namespace LevelEndTest
