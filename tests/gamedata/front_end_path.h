// The way from a fresh start into a campaign level as a new player takes it, by window input alone (so a demo
// records it): the logos, a new pilot's name typed in the main menu, the level select (every level unlocked by
// its typed code when the level is not the first a new pilot is offered), the level chosen and started at full
// speed, and the controls a new pilot is shown closed.
#pragma once

#include <string>

#include "platform/messages.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/level_list.h"
#include "space/flow/logo_sequence.h"
#include "space/flow/player_profile.h"
#include "space/ui/custom_widget.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/help_dialog.h"
#include "space/ui/level_select_dialog.h"
#include "space/ui/main_menu.h"
#include "support/game/game_harness.h"
#include "support/window_inject.h"

namespace GameDataTest {

class FrontEndPath {
public:
    // Where the player is on the way.
    enum EStage { ES_Logos, ES_Menu, ES_NameTyped, ES_LevelSelect, ES_Loading, ES_InLevel };

    explicit FrontEndPath(std::string level, std::string pilotName = "Pilot")
        : mLevel(std::move(level)), mPilotName(std::move(pilotName))
    {
    }

    // One framework update's input. False while the way goes on or once it failed (Failed() says so); true
    // from the update the level is live on.
    bool Step(CGameApp& app)
    {
        const int now = app.Clock().UpdateCount();
        const int inStage = now - mStageSince;
        CBoard* board = app.GetBoard();
        const bool live = board && board->GetLoadState() == ELS_Live;
        switch (mStage) {
        case ES_Logos:
            mSawLogos = mSawLogos || !LogoSequence::IsDone();
            if (LogoSequence::IsDone() && live && app.mMainMenu && Game::gContext.LevelName == "main_menu")
                Enter(ES_Menu, now);
            break;
        case ES_Menu:
            // No profile yet: the list's first row is the new-pilot row, which opens the name entry.
            if (inStage == 30) {
                auto* menu = dynamic_cast<CCustomDialog*>(app.GetDialog(EDI_MainMenu));
                Kit::Widget* list = menu ? menu->FindControl("profiles") : nullptr;
                if (!list)
                    return Fail("no pilot list in the main menu");
                const Kit::Point at = list->GetAbsPos();
                KitTest::GameHarness::ClickAt(app, at.mX + list->mWidth / 2, at.mY + 10);
            }
            if (inStage == 40)
                Platform::Inject::PushText(app.GetMainWindow(), mPilotName);
            if (inStage == 45)
                PressKey(app, Platform::VK_RETURN);
            if (inStage > 45 && PlayerProfile::GetUserCount() == 1)
                Enter(ES_NameTyped, now);
            break;
        case ES_NameTyped:
            if (inStage == 10 && !Click(app, EDI_MainMenu, "play"))
                return Fail("no play button in the main menu");
            if (app.GetDialog(EDI_LevelSelect) && !gLevelList.empty())
                Enter(ES_LevelSelect, now);
            break;
        case ES_LevelSelect:
            return ChooseLevel(app, inStage);
        case ES_Loading:
            if (Game::gContext.LevelName == mLevel && live)
                Enter(ES_InLevel, now);
            break;
        case ES_InLevel:
            // The controls are shown to a new pilot once (First Light shows them after its greeting): read, then
            // closed.
            if (app.GetDialog(EDI_Help)) {
                if (mHelpSince < 0)
                    mHelpSince = now;
                if (now - mHelpSince == 30)
                    Click(app, EDI_Help, "resume_game");
                return false;
            }
            mHelpSince = -1;
            return true;
        }
        return false;
    }

    EStage Stage() const { return mStage; }
    bool SawLogos() const { return mSawLogos; }
    const std::string& Failure() const { return mFailure; }
    bool Failed() const { return !mFailure.empty(); }
    // The level a new pilot is offered first.
    const std::string& FirstLevel() const { return mFirstLevel; }
    // Each stage and the update it began at, for a failure message.
    const std::string& Stages() const { return mStages; }

    // Clicks the middle of a dialog's control as the mouse would; false when the dialog or control is missing.
    static bool Click(CGameApp& app, int dialogId, const std::string& control)
    {
        auto* dialog = dynamic_cast<CCustomDialog*>(app.GetDialog(dialogId));
        Kit::Widget* widget = dialog ? dialog->FindControl(control) : nullptr;
        if (!widget || !widget->mVisible)
            return false;
        KitTest::GameHarness::ClickMiddleOf(app, *widget);
        return true;
    }
    static void PressKey(CGameApp& app, int virtualKey)
    {
        Platform::Inject::PushKey(app.GetMainWindow(), virtualKey, true);
        Platform::Inject::PushKey(app.GetMainWindow(), virtualKey, false);
    }

private:
    // Updates between two keys typed in the level select.
    static constexpr int kKeyGap = 3;
    // The code that unlocks every level in the level select.
    static constexpr char kUnlockCode[] = "KTWZUD";

    void Enter(EStage next, int now)
    {
        mStage = next;
        mStageSince = now;
        mStages += " " + std::to_string(next) + "@" + std::to_string(now);
    }
    bool Fail(const std::string& why)
    {
        mFailure = why + " (stages:" + mStages + ")";
        return false;
    }

    // The first level is offered to a new pilot as it is; another is unlocked by the code and reached with the
    // arrow keys from the top of the list. Then the start button.
    bool ChooseLevel(CGameApp& app, int inStage)
    {
        mFirstLevel = gLevelList.front().Name;
        int row = -1;
        for (size_t i = 0; i < gLevelList.size(); ++i)
            if (gLevelList[i].Name == mLevel)
                row = static_cast<int>(i);
        if (row < 0)
            return Fail("no level " + mLevel + " in the level list");
        // Key number k (from 0) is typed at 30 + k x the gap: the code's letters, Home, then Down to the row.
        const int codeKeys = row == 0 ? 0 : static_cast<int>(sizeof(kUnlockCode) - 1);
        const int keys = codeKeys + (row == 0 ? 0 : 1 + row);
        const int key = inStage - 30;
        if (key >= 0 && key % kKeyGap == 0 && key / kKeyGap < keys) {
            const int k = key / kKeyGap;
            PressKey(app, k < codeKeys ? static_cast<int>(kUnlockCode[k]) : k == codeKeys ? static_cast<int>(Platform::VK_HOME) : static_cast<int>(Platform::VK_DOWN));
        }
        const int startAt = 30 + keys * kKeyGap + 20;
        // Full speed, as the pilot flies every level: a click at the speed slider's right end.
        if (inStage == startAt - 10) {
            auto* select = dynamic_cast<CCustomDialog*>(app.GetDialog(EDI_LevelSelect));
            Kit::Widget* slider = select ? select->FindControl("diff") : nullptr;
            if (!slider || !slider->mVisible)
                return Fail("no speed slider in the level select");
            const Kit::Point at = slider->GetAbsPos();
            KitTest::GameHarness::ClickAt(app, at.mX + slider->mWidth - 1, at.mY + slider->mHeight / 2);
        }
        if (inStage == startAt && !Click(app, EDI_LevelSelect, "start"))
            return Fail("no start button in the level select");
        if (inStage > startAt && !app.GetDialog(EDI_LevelSelect))
            Enter(ES_Loading, app.Clock().UpdateCount());
        return false;
    }

    std::string mLevel;
    std::string mPilotName;
    EStage mStage = ES_Logos;
    int mStageSince = 0;
    int mHelpSince = -1;
    bool mSawLogos = false;
    std::string mFirstLevel;
    std::string mFailure;
    std::string mStages;
};

} // namespace GameDataTest
