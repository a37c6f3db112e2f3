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
#include "support/game/game_harness.h"

#include <set>
#include <sstream>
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
        LoadStringsFromText(English().c_str());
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

    // The game's English texts.
    static std::string English() { return GameTest::RepositoryData("language/english.txt"); }
    // The English texts with some lines ("ID text\n" each) in place of their own.
    static std::string EnglishWith(const std::string& lines)
    {
        std::set<std::string> replaced;
        std::istringstream given(lines);
        for (std::string line; std::getline(given, line);)
            replaced.insert(line.substr(0, line.find(' ')));
        std::string out = lines;
        std::istringstream english(English());
        for (std::string line; std::getline(english, line);)
            if (!replaced.count(line.substr(0, line.find(' '))))
                out += line + "\n";
        return out;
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
        return KitTest::JoinedWords(*widget);
    }
    static UI::CPanel* Panel(CCustomDialog* dialog, const std::string& id)
    {
        return static_cast<UI::CPanel*>(dialog->mLayout->FindPanel(id));
    }
    static int Alpha(uint32_t argb) { return static_cast<int>(argb >> 24); }

    std::vector<std::string> mEnded;
};

}  // namespace LevelEndTest
