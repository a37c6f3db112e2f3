// The main menu over the menu level: player profiles, the name entry and the ways out of the menu.
#include "space/ui/main_menu.h"

#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "framework/widgets/button_widget.h"
#include "framework/widgets/edit_widget.h"
#include "framework/widgets/list_widget.h"
#include "framework/widgets/widget_manager.h"
#include "space/flow/game_shell.h"
#include "space/flow/player_profile.h"
#include "space/flow/revision.h"
#include "space/foundation/base/log.h"
#include "space/foundation/localize.h"
#include "space/foundation/tweak_value.h"
#include "space/ui/credits_dialog.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/options_dialog.h"
#include "space/world/sound.h"

#include <cstdlib>
#include <filesystem>

// These four are plain globals so that RegisterMainMenuTweaks can hand the tweak registry their
// addresses. Of the four, gBuyNowPage is the only one that is not registered.
int gMainMenu2MaxProfiles = 7;
int gSelectionSpeed = 10;
int gButOffsetChangeSpeed = 15;
std::string gBuyNowPage = "web/about.html";

namespace {

// Opaque white, used for the list, edit and button labels and for the version text.
const Kit::Color kMenuWhite(255, 255, 255, 255);
// The version label's room from the screen's left and bottom edges (pixels).
constexpr int kVersionMargin = 6;
// Practically invisible: the menu draws its own selection bar.
const Kit::Color kMenuNearlyClear(0, 0, 0, 1);

// Moves value toward target by at most step.
int StepToward(int value, int target, int step)
{
    // The target is returned exactly once it is within one step, so the value never overshoots or
    // swings around it. With a step of 10, 30 moves to 20, while 7 lands on 0.
    if (std::abs(target - value) <= step)
        return target;
    return value < target ? value + step : value - step;
}

}  // namespace

// Each tweak is registered by address, so a changed value is read live the next time the menu uses
// it. The group name is set on each entry that RegisterTweak returns.
void RegisterMainMenuTweaks()
{
    TweakMap& registry = TweakRegistry();
    RegisterTweak("MainMenu2MaxProfiles", Tweak::CreateTweakValue(&gMainMenu2MaxProfiles), registry)->Group =
        "MainMenu2";
    RegisterTweak("SelectionSpeed", Tweak::CreateTweakValue(&gSelectionSpeed), registry)->Group = "MainMenu2";
    RegisterTweak("ButOffsetChangeSpeed", Tweak::CreateTweakValue(&gButOffsetChangeSpeed), registry)->Group =
        "MainMenu2";
}

// The image pointers take ownership of what LoadOwnedImage returns. Both texts are set before the
// layout loads, because RefreshProfiles and Draw read them.
CMainMenu2::CMainMenu2() : CMainDialog(EDI_MainMenu)
{
    mSelectionImage.reset(FrontEnd::LoadOwnedImage("main_menu2_sel"));
    mListFrameImage.reset(FrontEnd::LoadOwnedImage("dialog"));
    mLogoImage.reset(FrontEnd::LoadOwnedImage("zv_logo"));
    // Without any profile the two buttons start off screen rather than sliding out on the first frames.
    const int start = PlayerProfile::GetUserCount() == 0 ? kOffScreen : 0;
    // The offsets start equal to their targets, so nothing slides at start-up. With no profile all
    // four are 500, so "remove" sits 500 pixels left of its base and "play" 500 pixels right.
    mRemoveOffset = mPlayOffset = mRemoveTarget = mPlayTarget = start;
    mNewPlayerText = LocalizeString("$$CLICK_TO_CREATE_NEW_PLAYER$$    - click here to create new player -");
    mVersionText = VersionText(Revision::ReadRevision().mData);
    mCentered = true;
    LoadLayout(Dialogs::kMainMenu.Layout);
    // The menu makes itself known to the shell once its layout is loaded. The destructor reverses
    // this.
    Game::Shell().MainMenuOpened(this);
}

CMainMenu2::~CMainMenu2()
{
    Game::Shell().MainMenuClosed(this);
}

std::string CMainMenu2::VersionText(int revision)
{
    // The revision -1 stands for no revision: it gives "4701/na", while revision 123 gives
    // "4701/123".
    return std::to_string(kBuildNumber) + "/" + (revision == -1 ? std::string("na") : std::to_string(revision));
}

Kit::ListWidget* CMainMenu2::ProfileList()
{
    // The control is looked up afresh on every call and is null when missing or not a list. Every
    // caller checks for null; EditBox works the same way.
    return dynamic_cast<Kit::ListWidget*>(FindControl(Dialogs::kMainMenu.Name("profiles")));
}

Kit::EditWidget* CMainMenu2::EditBox()
{
    return dynamic_cast<Kit::EditWidget*>(FindControl(Dialogs::kMainMenu.Name("edit")));
}

// The list and edit box get nearly clear colours so that the menu's own frame and selection-bar
// images show through. The edit box stays hidden until StartEditBox places it over the new-player
// row.
void CMainMenu2::OnLayoutLoaded()
{
    mHasTransparencies = true;
    if (Kit::ListWidget* list = ProfileList()) {
        list->mHasTransparencies = true;
        list->mDrawOutline = false;
        list->SetColor(Kit::ListWidget::COLOR_BKG, kMenuNearlyClear);
        list->SetColor(Kit::ListWidget::COLOR_SELECT, kMenuNearlyClear);
        list->SetColor(Kit::ListWidget::COLOR_TEXT, kMenuWhite);
        list->SetColor(Kit::ListWidget::COLOR_HILITE, kMenuWhite);
    }
    if (Kit::EditWidget* edit = EditBox()) {
        edit->mVisible = false;
        edit->mHasTransparencies = true;
        edit->SetColor(Kit::EditWidget::COLOR_BKG, kMenuNearlyClear);
        edit->SetColor(Kit::EditWidget::COLOR_OUTLINE, kMenuNearlyClear);
        edit->SetColor(Kit::EditWidget::COLOR_TEXT, kMenuWhite);
        edit->SetColor(Kit::EditWidget::COLOR_HILITE, kMenuWhite);
        edit->SetColor(Kit::EditWidget::COLOR_HILITE_TEXT, Kit::Color(0, 0, 0, 255));
        edit->mMaxChars = kMaxNameChars;
    }
    for (const char* name : {"play", "remove", "quit", "credits", "options"}) {
        if (Kit::ButtonWidget* button = GetButton(name)) {
            button->mFrameNoDraw = true;
            button->SetColor(Kit::ButtonWidget::COLOR_LABEL, kMenuWhite);
            button->SetColor(Kit::ButtonWidget::COLOR_LABEL_HILITE, kMenuWhite);
        }
    }
}

void CMainMenu2::Resize(int x, int y, int width, int height)
{
    // The base X positions are read only after the base class has laid the buttons out. Update
    // slides the buttons relative to these bases, and a missing button gives 0.
    CMainDialog::Resize(x, y, width, height);
    RefreshProfiles();
    Kit::ButtonWidget* remove = GetButton(Dialogs::kMainMenu.Name("remove"));
    Kit::ButtonWidget* play = GetButton(Dialogs::kMainMenu.Name("play"));
    mRemoveBaseX = remove ? remove->mX : 0;
    mPlayBaseX = play ? play->mX : 0;
}

void CMainMenu2::RefreshProfiles()
{
    Kit::ListWidget* list = ProfileList();
    if (!list)
        return;
    CloseEditBox();
    if (mPlayRequested && PlayerProfile::GetUser(mSelectedRow).IsValid) {
        if (mSelectedRow >= 0)
            PlayerProfile::SetActiveUser(mSelectedRow);
        OpenLevelSelect();
    }
    // The request is always cleared, even when it did not go ahead. The bar jumps without sliding,
    // and the selection returns to the last active profile, or to row 0 when there is none.
    mPlayRequested = false;
    mBarOffset = 0;
    mSelectedRow = PlayerProfile::LastActive >= 0 ? PlayerProfile::LastActive : 0;

    list->RemoveAll();
    const int users = PlayerProfile::GetUserCount();
    for (int i = 0; i < users; ++i) {
        const PlayerProfile::SUserRef user = PlayerProfile::GetUser(i);
        // An invalid user gives no row.
        if (user.IsValid)
            list->AddLine(user.User->Name, false);
    }
    // With 7 profiles and the default limit of 7 there is no new-player row, so every row is a
    // profile.
    if (users < gMainMenu2MaxProfiles)
        list->AddLine(mNewPlayerText, false);
    list->mSelectIdx = mSelectedRow;
    list->MarkDirty();

    // The list's height follows its lines around the same vertical centre.
    const int lines = list->GetLineCount();
    const int rowHeight = FrontEnd::RowHeight(list);
    // The new top keeps the list's centre. For y 100, height 108, a row height of 20 and 3 lines:
    // top = 100 + 50 - 30 = 120 and height = 68, so the centre stays at 154.
    const int top = list->mY + (list->mHeight - 8) / 2 - rowHeight * lines / 2;
    list->Resize(list->mX, top, list->mWidth, rowHeight * lines + 8);
}

void CMainMenu2::OpenLevelSelect()
{
    // The shell is asked for the level select first; the menu then ends itself with an empty
    // result.
    Game::Shell().OpenLevelSelect();
    CMainDialog::EndDialog("");
}

void CMainMenu2::OnListClicked(const std::string& /*name*/, int row, int clickCount)
{
    // Any unfinished name is dropped first.
    Kit::ListWidget* list = ProfileList();
    if (!list)
        return;
    CloseEditBox();
    list->mSelectIdx = row;
    // The bar keeps its old screen position and slides from there. Going from row 2 to row 0 with
    // 20-pixel rows adds 40, which Update removes at 10 per update, taking 4 updates.
    mBarOffset += (mSelectedRow - row) * FrontEnd::RowHeight(list);
    mSelectedRow = row;
    const int users = PlayerProfile::GetUserCount();
    // A row past the last profile is the new-player row.
    if (row >= users) {
        StartEditBox();
        return;
    }
    if (row >= 0)
        PlayerProfile::LastActive = row;
    if (clickCount > 1) {
        // A double click plays through RefreshProfiles, which opens the level select for a valid
        // row.
        mPlayRequested = true;
        RefreshProfiles();
    }
}

void CMainMenu2::StartEditBox()
{
    Kit::ListWidget* list = ProfileList();
    Kit::EditWidget* edit = EditBox();
    if (!list || !edit)
        return;
    // The row under the box is blanked so that its text does not show through.
    list->SetLine(mSelectedRow, "");
    const int rowHeight = FrontEnd::RowHeight(list);
    // The 4-pixel drop matches half of the 8 pixels that RefreshProfiles adds to the list's
    // height.
    edit->Resize(list->mX, list->mY + mSelectedRow * rowHeight + 4, list->mWidth, rowHeight);
    edit->SetText("");
    edit->mVisible = true;
    edit->MarkDirty();
    if (!edit->mHasFocus && mWidgetManager)
        mWidgetManager->SetFocus(edit);
}

bool CMainMenu2::CloseEditBox()
{
    Kit::ListWidget* list = ProfileList();
    Kit::EditWidget* edit = EditBox();
    // Without focus on the box there is nothing to close, so this returns false and changes
    // nothing.
    if (!list || !edit || !edit->mHasFocus)
        return false;
    if (mWidgetManager)
        mWidgetManager->SetFocus(this);
    edit->mVisible = false;
    const int lines = list->GetLineCount();
    // There are more lines than users only when the new-player row exists; that last row gets its
    // text back.
    if (lines > PlayerProfile::GetUserCount())
        list->SetLine(lines - 1, mNewPlayerText);
    MarkDirty();
    return true;
}

bool CMainMenu2::ApplyEditBox()
{
    Kit::ListWidget* list = ProfileList();
    Kit::EditWidget* edit = EditBox();
    if (!list || !edit)
        return false;
    // A name of blanks only would show as an empty row: refused like an empty one.
    if (!edit->mHasFocus || edit->mString.find_first_not_of(' ') == std::string::npos) {
        // Refreshing here still carries out a pending play for a selected profile row. This is how
        // "play" works when no name is being typed.
        RefreshProfiles();
        return false;
    }
    // A taken name gets the first free "_n"; the typing limit does not apply to the suffix.
    std::string name = edit->mString;
    if (PlayerProfile::FindUser(name) >= 0) {
        // The loop ends at the first free suffix: with "Ann" and "Ann_1" both taken, the name
        // becomes "Ann_2".
        for (int n = 1;; ++n) {
            std::string candidate = edit->mString + "_" + std::to_string(n);
            if (PlayerProfile::FindUser(candidate) < 0) {
                name = std::move(candidate);
                break;
            }
        }
        // The name is written back because OnDeletedNameResult looks it up again from the edit
        // box.
        edit->mString = name;
        edit->MarkDirty();
    }
    // A name that belongs to a deleted profile adds nothing yet. The question box's callback
    // decides what happens, and true is returned as for a handled name.
    if (PlayerProfile::FindDeletedUser(name) >= 0) {
        auto* box = new CCustomDialog(EDI_MessageBox);
        box->mCentered = true;
        box->LoadLayout(Dialogs::kDeletedProfileBox.Layout);
        box->UpdateLayout();
        box->mUserData = this;
        box->mResultCallback = &CMainMenu2::OnDeletedNameResult;
        Game::Shell().ShowDialog(box);
        return true;
    }
    // The profile is added and made active. RefreshProfiles then opens the level select if play
    // was requested.
    PlayerProfile::SetActiveUser(PlayerProfile::AddUser(name));
    // Kept at once: a pilot just made survives a crash.
    PlayerProfile::Save();
    RefreshProfiles();
    return true;
}

void CMainMenu2::OnDeletedNameResult(void* userData, const std::string& name, CCustomDialog* /*dialog*/)
{
    // userData is the menu that ApplyEditBox stored in the box.
    auto* menu = static_cast<CMainMenu2*>(userData);
    Kit::EditWidget* edit = menu->EditBox();
    if (!edit)
        return;
    const int deleted = PlayerProfile::FindDeletedUser(edit->mString);
    // If the deleted profile can no longer be found, nothing happens, not even a refresh.
    if (deleted < 0)
        return;
    // "ok" restores the old profile, and "replace" discards it for a fresh one under the same
    // name. "cancel" drops the pending play. Any other result only refreshes.
    if (name == "ok") {
        PlayerProfile::SetActiveUser(PlayerProfile::RestoreUser(deleted));
    } else if (name == "replace") {
        PlayerProfile::PurgeDeletedUser(deleted);
        PlayerProfile::SetActiveUser(PlayerProfile::AddUser(edit->mString));
    } else if (name == "cancel") {
        menu->mPlayRequested = false;
    }
    if (name == "ok" || name == "replace")
        PlayerProfile::Save();
    menu->RefreshProfiles();
}

void CMainMenu2::OnRemoveResult(void* userData, const std::string& name, CCustomDialog* /*dialog*/)
{
    auto* menu = static_cast<CMainMenu2*>(userData);
    // Only "ok" removes the profile; any other result leaves the list as it is.
    if (name != "ok")
        return;
    // Profiles are saved only when the deletion succeeds, but the list is refreshed either way.
    if (PlayerProfile::DeleteUser(menu->mSelectedRow))
        PlayerProfile::Save();
    menu->RefreshProfiles();
}

void CMainMenu2::MouseDown(int x, int y, int /*button*/, int /*clickCount*/)
{
    Kit::EditWidget* edit = EditBox();
    // A click outside the box closes it. CloseEditBox itself ignores a box that has no focus.
    if (edit && !edit->GetRect().Contains(x, y))
        CloseEditBox();
}

bool CMainMenu2::AllowEditKey(const std::string& name, int keyCode)
{
    if (name != "edit")
        return false;
    // These are the ASCII codes for carriage return and escape. Every other key on the edit box
    // returns true.
    constexpr int kKeyEnter = 13;
    constexpr int kKeyEscape = 27;
    if (keyCode == kKeyEnter) {
        ApplyEditBox();
        return false;
    }
    if (keyCode == kKeyEscape) {
        CloseEditBox();
        return false;
    }
    return true;
}

void CMainMenu2::OnEditCharRejected(const std::string& /*name*/)
{
    if (UI::IPanel* notice = mLayout ? mLayout->FindPanel(Dialogs::kMainMenu.Name("inv_char")) : nullptr)
        notice->SetVisible(true);
    // A new rejected character restarts the countdown. Update hides the notice when the countdown
    // reaches zero.
    mRefusedCountdown = kRefusedUpdates;
    Sound::Play("button_up", 0, false);
}

void CMainMenu2::OnButton(const std::string& name, bool /*endModal*/)
{
    IGameShell& shell = Game::Shell();
    if (name == "quit") {
        // The menu ends before the shell is asked to quit.
        CMainDialog::EndDialog("");
        shell.Quit();
    } else if (name == "options") {
        shell.ShowDialog(new COptionsDialog(false));
    } else if (name == "play") {
        // With no name being typed, ApplyEditBox only refreshes, which plays the selected profile.
        mPlayRequested = true;
        ApplyEditBox();
    } else if (name == "credits") {
        // The menu ends only when the shell reports that it showed the credits.
        if (shell.ShowDialog(new CCredits()))
            CMainDialog::EndDialog("");
    } else if (name == "buynow") {
        // The data folder is the current folder; the browser gets the page's full path as it is.
        std::error_code error;
        // A relative page path resolves against the current folder. A failure to resolve or a
        // missing file gives a warning instead of a page.
        const std::filesystem::path page = std::filesystem::absolute(gBuyNowPage, error);
        if (error || !std::filesystem::is_regular_file(page, error))
            LogWarn("The purchase page '%s' is not in the data folder\n", gBuyNowPage.c_str());
        else if (!shell.OpenWebPageAtQuit(page.string()))
            LogWarn("Cannot open the purchase page '%s'\n", page.string().c_str());
        // The program quits whether or not the page could be handed over.
        shell.Quit();
    } else if (name == "remove") {
        // "remove" does nothing on the new-player row.
        if (mSelectedRow >= PlayerProfile::GetUserCount())
            return;
        auto* box = new CCustomDialog(EDI_MessageBox);
        box->mCentered = true;
        box->LoadLayout(Dialogs::kQuestionBox.Layout);
        if (UI::IPanel* message = box->mLayout->FindPanel(Dialogs::kQuestionBox.Name("message")))
            message->SetText(Localize("$$ARE_YOU_SURE$$Are you sure?"));
        if (Kit::ButtonWidget* ok = box->GetButton(Dialogs::kQuestionBox.Name("ok")))
            ok->mLabel = Localize("$$YES$$Yes");
        if (Kit::ButtonWidget* cancel = box->GetButton(Dialogs::kQuestionBox.Name("cancel")))
            cancel->mLabel = Localize("$$NO$$No");
        box->UpdateLayout();
        box->mUserData = this;
        // OnRemoveResult receives the answer, with the menu as its user data.
        box->mResultCallback = &CMainMenu2::OnRemoveResult;
        shell.ShowDialog(box);
    }
}

void CMainMenu2::CloseForBrokenLayout()
{
    CMainDialog::EndDialog("");
    Game::Shell().EndWithFailure();
}

void CMainMenu2::Update()
{
    CMainDialog::Update();
    // With a failed layout nothing is positioned.
    if (mLayoutFailed)
        return;
    Kit::ListWidget* list = ProfileList();
    Kit::EditWidget* edit = EditBox();
    if (!list || !edit)
        return;
    // On the new-player row "remove" hides, and "play" shows only while a non-empty name is typed
    // into the focused box.
    if (mSelectedRow >= PlayerProfile::GetUserCount()) {
        mRemoveTarget = kOffScreen;
        mPlayTarget = edit->mHasFocus && !edit->mString.empty() ? 0 : kOffScreen;
    } else {
        mRemoveTarget = mPlayTarget = 0;
    }
    mBarOffset = StepToward(mBarOffset, 0, gSelectionSpeed);
    mRemoveOffset = StepToward(mRemoveOffset, mRemoveTarget, gButOffsetChangeSpeed);
    // At 15 pixels per update a button needs 34 updates to cover 500 pixels: 33 steps leave 5
    // pixels, and the last step snaps to the target.
    mPlayOffset = StepToward(mPlayOffset, mPlayTarget, gButOffsetChangeSpeed);

    const int rowHeight = FrontEnd::RowHeight(list);
    // mBarOffset is included, so shown buttons follow the bar while it slides.
    const int rowCentre = list->mY + mSelectedRow * rowHeight + rowHeight / 2 + mBarOffset;
    // "remove" slides off to the left, "play" to the right; shown, they ride beside the selection bar.
    auto place = [rowCentre](Kit::ButtonWidget* button, int x, int target) {
        if (!button)
            return;
        // A button on its way off screen keeps its height on screen and slides straight sideways.
        const int y = target == kOffScreen ? button->mY : rowCentre - button->mHeight / 2;
        button->Resize(x, y, button->mWidth, button->mHeight);
    };
    // "remove" moves left of its base as its offset grows, and "play" moves right.
    place(GetButton(Dialogs::kMainMenu.Name("remove")), mRemoveBaseX - mRemoveOffset, mRemoveTarget);
    place(GetButton(Dialogs::kMainMenu.Name("play")), mPlayBaseX + mPlayOffset, mPlayTarget);

    if (UI::IPanel* caption = mLayout ? mLayout->FindPanel(Dialogs::kMainMenu.Name("text")) : nullptr) {
        // The caption's centre stays 30 pixels above the list whatever the list's height.
        caption->SetOffset({0, list->mY - caption->GetSize().height / 2 - caption->GetPos().y - 30});
    }
    // The countdown is decremented only while positive, so the notice is hidden exactly once when
    // it reaches zero.
    if (mRefusedCountdown > 0 && --mRefusedCountdown == 0) {
        if (UI::IPanel* notice = mLayout ? mLayout->FindPanel(Dialogs::kMainMenu.Name("inv_char")) : nullptr)
            notice->SetVisible(false);
    }
}

void CMainMenu2::Draw(Kit::Graphics* g)
{
    // Nothing is drawn while the screen is blacked out.
    if (IsBlackedOut())
        return;
    DrawBackdrop(g);
    if (mLogoImage)
        g->DrawImage(mLogoImage.get(), (mWidth - mLogoImage->GetWidth()) / 2, 30);
    Kit::ListWidget* list = ProfileList();
    if (list && mListFrameImage) {
        // The frame reaches 50 pixels beyond the list on every side.
        g->DrawImageBox(Kit::Rect(list->mX - 50, list->mY - 50, list->mWidth + 100, list->mHeight + 100),
                        mListFrameImage.get());
    }
    // The selection bar is drawn after the widgets, so it lies over the nearly clear list.
    CMainDialog::Draw(g);
    if (list && mSelectionImage) {
        const int rowHeight = FrontEnd::RowHeight(list);
        g->DrawImageBox(FrontEnd::SelectionBar(list, list->mY + mSelectedRow * rowHeight + mBarOffset + 1),
                        mSelectionImage.get());
    }
    // Without a font no version text is drawn.
    if (!g->mFont)
        return;
    // The version in the bottom-left corner, clear of both edges, over a shadow one pixel up and left.
    const int x = kVersionMargin, baseline = mHeight - kVersionMargin - g->mFont->GetDescent();
    g->mColor = Kit::Color(0, 0, 0, 255);
    g->DrawString(mVersionText, x - 1, baseline - 1);
    g->mColor = kMenuWhite;
    g->DrawString(mVersionText, x, baseline);
}

void CMainMenu2::OnScreenSaverEnd()
{
    // The name entry opens only by a click on the new-player row.
    if (Kit::EditWidget* edit = EditBox())
        edit->mVisible = false;
}
