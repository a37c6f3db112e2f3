// The board's chain of dialogs after a level's end: failed, or the tutorial's completion, or medal, record,
// the game's completion and the level end, each opened when the one before it ends.
#include "framework/app/kit_app_base.h"
#include "space/flow/board.h"
#include "space/flow/game_context.h"
#include "space/flow/level_list.h"
#include "space/flow/level_load.h"
#include "space/flow/player_profile.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/level_end_dialog.h"
#include "space/ui/medal_dialog.h"

namespace {

// Dialog number of the tutorial's completion.

// The result the chain's dialog was opened with.
Game::SLevelResult ResultOf(CCustomDialogTemplate<CDummy>* dialog)
{
    // Only a CLevelResultDialog carries a result. Any other dialog, or null, gives a default-built
    // SLevelResult to the next step.
    const auto* own = dynamic_cast<CLevelResultDialog*>(dialog);
    return own ? own->mResult : Game::SLevelResult();
}

// These are the chain's result callbacks. Each gets the board as its user data and hands the
// ending dialog's result on, so a medal leads to the record step and a record leads to the level
// end.
void MedalEnded(void* board, const std::string&, CCustomDialogTemplate<CDummy>* dialog)
{
    static_cast<CBoard*>(board)->ShowRecord(ResultOf(dialog));
}

void RecordEnded(void* board, const std::string&, CCustomDialogTemplate<CDummy>* dialog)
{
    static_cast<CBoard*>(board)->ShowLevelEnd(ResultOf(dialog));
}

void GameCompleteEnded(void* board, const std::string&, CCustomDialogTemplate<CDummy>* dialog)
{
    if (Kit::gKitAppBase) {
        const Game::SLevelResult result = ResultOf(dialog);
        static_cast<CBoard*>(board)->OpenDialog(*Kit::gKitAppBase, CLevelEndDialog::Create(&result), &CBoard::DialogCommand);
    }
}

}  // namespace

// The play phase turns to ended even when there is no application to show a dialog. A failed level
// opens only the failed dialog. A completed one enters the medal chain when the final score is
// shown, and otherwise opens the tutorial's completion layout.
void CBoard::OnLevelEnd(EGameEndReason reason, const Game::SLevelResult& result)
{
    mPlayPhase = EPP_Ended;
    Kit::KitAppBase* app = Kit::gKitAppBase;
    if (!app)
        return;
    if (reason != EGER_Complete) {
        OpenDialog(*app, CLevelFailedDialog::Create(), &CBoard::DialogCommand);
        return;
    }
    if (Game::gContext.ShowFinalScore) {
        ShowMedal(result);
        return;
    }
    auto* done = new CCustomDialog(EDI_LevelEnd);
    done->mCentered = true;
    done->LoadLayout(Dialogs::kTutorialComplete.Layout);
    OpenDialog(*app, done, &CBoard::DialogCommand);
}

// With no medal (Medal 0), or no application, the chain goes straight to the record step.
void CBoard::ShowMedal(const Game::SLevelResult& result)
{
    if (result.Medal != 0 && Kit::gKitAppBase)
        OpenDialog(*Kit::gKitAppBase, new CMedalDialog(result), &MedalEnded);
    else
        ShowRecord(result);
}

// A record is a best time or any nonzero high-score place; without one the chain goes on to the
// level end.
void CBoard::ShowRecord(const Game::SLevelResult& result)
{
    if ((result.MadeBestTime || result.HiscorePlace != 0) && Kit::gKitAppBase)
        OpenDialog(*Kit::gKitAppBase, new CCongratulationsDialog(result), &RecordEnded);
    else
        ShowLevelEnd(result);
}

void CBoard::ShowLevelEnd(const Game::SLevelResult& result)
{
    Kit::KitAppBase* app = Kit::gKitAppBase;
    if (!app)
        return;
    const PlayerProfile::SUserRef user = PlayerProfile::GetActiveUser();
    // With 12 levels, gCurrentLevel 11 still counts as more levels and 12 does not.
    const bool moreLevels = gCurrentLevel < LevelList::GetCount();
    if (moreLevels || !user.IsValid || !user.User || user.User->GameComplete) {
        OpenDialog(*app, CLevelEndDialog::Create(&result), &CBoard::DialogCommand);
        return;
    }
    // The flag is saved before the dialog opens, so each user sees the game-complete dialog once;
    // after that, the last level leads to the plain level-end dialog.
    user.User->GameComplete = true;
    PlayerProfile::Save();
    OpenDialog(*app, new CGameCompleteDialog(result), &GameCompleteEnded);
}
