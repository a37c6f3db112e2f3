// The application's dialogs by id, message boxes and popups (kept out of the way of a full-screen picture,
// written to a file in screensaver mode) and its string table entries, over its dialog registry.
#include "framework/app/kit_app_base.h"

#include "framework/graphics/sys_font.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/widget_manager.h"
#include "framework/widgets/widget_services.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace Kit {

void KitAppBase::SetString(const std::string& id, const std::wstring& text)
{
    mDialogs.SetString(id, text);
}

void KitAppBase::LogScreenSaverError(const std::string& text)
{
    DialogRegistry::LogScreenSaverError(text);
}

void KitAppBase::BeginPopup()
{
    // The box needs no flip to the desktop's surface here: SDL shows it above the full-screen window.
    // Input is not queued while it is up.
    mDialogs.BeginMessageBox(mScreen.mIsWindowed);
}

void KitAppBase::EndPopup()
{
    mDialogs.EndMessageBox(mScreen.mIsWindowed);
    // The time the box was up is not caught up on, and keys released meanwhile are not held.
    ClearUpdateBacklog();
    ClearKeyStates();
    // If a mouse button was down when the box opened, its release went to the box, so the widget
    // manager's held buttons are released and the pointer capture is given up.
    if (mWidgetManager && mWidgetManager->mDownButtons != 0) {
        mWidgetManager->ReleaseAllButtons();
        Platform::ReleaseCapture();
    }
}

int KitAppBase::MsgBox(const std::string& text, const std::string& caption, unsigned flags)
{
    // In screensaver mode no box is shown: the text goes to the registry's log and the answer is
    // always IDOK, so a yes/no question there reads as OK.
    if (mDesktop.mSaver.mScreenSaver) {
        LogScreenSaverError(text);
        return Platform::IDOK;
    }
    BeginPopup();
    int answer = Platform::MessageBox(text, caption, flags);
    EndPopup();
    return answer;
}

int KitAppBase::MsgBox(const std::wstring& text, const std::wstring& caption, unsigned flags)
{
    return MsgBox(WideToNarrow(text), WideToNarrow(caption), flags);
}

void KitAppBase::Popup(const std::string& text)
{
    if (mDesktop.mSaver.mScreenSaver) {
        LogScreenSaverError(text);
        return;
    }
    BeginPopup();
    // During shutdown the box itself is skipped, but BeginPopup and EndPopup still run as a pair;
    // the caption comes from the string table's FATAL_ERROR entry, with "FATAL ERROR" as its
    // fallback.
    if (!mRun.mShutdown)
        Platform::MessageBox(text, GetString("FATAL_ERROR", "FATAL ERROR"), Platform::MB_ICONERROR);
    EndPopup();
}

void KitAppBase::Popup(const std::wstring& text)
{
    Popup(WideToNarrow(text));
}

Dialog* KitAppBase::NewDialog(int id, bool modal, const std::string& header, const std::string& lines,
                              const std::string& footer, int buttonMode)
{
    // The application listens to each dialog made here; callers such as the demo controls may put
    // their own listener in its place afterwards.
    auto* dialog = new Dialog(id, modal, header, lines, footer, buttonMode);
    dialog->mDialogListener = this;
    return dialog;
}

Dialog* KitAppBase::DoDialog(int id, bool modal, const std::string& header, const std::string& lines,
                             const std::string& footer, int buttonMode)
{
    // Whatever dialog already holds this id is killed first, so an id never names two dialogs.
    KillDialog(id);
    Dialog* dialog = NewDialog(id, modal, header, lines, footer, buttonMode);
    AddDialog(id, dialog);
    return dialog;
}

void KitAppBase::AddDialog(int id, Dialog* dialog)
{
    KillDialog(id);
    // A dialog with zero width is placed by the registry from the screen's size before it is
    // registered.
    if (dialog->mWidth == 0)
        DialogRegistry::PlaceUnsized(*dialog, mScreen.mWidth, mScreen.mHeight);
    mDialogs.Add(id, dialog);
    if (mWidgetManager) {
        mWidgetManager->AddWidget(dialog);
        // A modal dialog becomes a base modal of the widget manager and is counted through
        // ModalOpen; KillDialog undoes both through ModalClose and RemoveBaseModal.
        if (dialog->IsModal()) {
            mWidgetManager->AddBaseModal(dialog, mWidgetManager->mDefaultBelowModalFlagsMod);
            ModalOpen();
        }
    }
}

void KitAppBase::AddDialog(Dialog* dialog)
{
    AddDialog(dialog->mId, dialog);
}

Dialog* KitAppBase::GetDialog(int id)
{
    return mDialogs.Find(id);
}

bool KitAppBase::KillDialog(int id, bool removeWidget, bool deleteWidget)
{
    Dialog* dialog = mDialogs.Remove(id);
    if (!dialog)
        return false;
    if (removeWidget && mWidgetManager)
        mWidgetManager->RemoveWidget(dialog);
    if (dialog->IsModal()) {
        ModalClose();
        if (mWidgetManager)
            mWidgetManager->RemoveBaseModal(dialog);
    }
    // The delete is deferred: SafeDeleteWidget records the current update depth, and
    // ProcessSafeDeleteList frees the dialog only once the depth is back at or below it, so a
    // dialog killed from its own button handler is not freed under that handler.
    if (deleteWidget)
        SafeDeleteWidget(dialog);
    return true;
}

bool KitAppBase::KillDialog(int id)
{
    return KillDialog(id, true, true);
}

bool KitAppBase::KillDialog(Dialog* dialog)
{
    return KillDialog(dialog->mId);
}

int KitAppBase::GetDialogCount()
{
    return mDialogs.Count();
}

void KitAppBase::DialogButtonPress(int dialogId, int buttonId)
{
    // Only Yes and No reach ButtonPress, as ids offset from the dialog's: dialog 5's Yes becomes
    // button 2005 and its No 3005.
    if (buttonId == Dialog::ID_YES)
        ButtonPress(dialogId + 2000);
    else if (buttonId == Dialog::ID_NO)
        ButtonPress(dialogId + 3000);
}

void KitAppBase::DialogButtonDepress(int dialogId, int buttonId)
{
    if (buttonId == Dialog::ID_YES)
        ButtonDepress(dialogId + 2000);
    else if (buttonId == Dialog::ID_NO)
        ButtonDepress(dialogId + 3000);
}

void KitAppBase::ReleaseDialogs()
{
    // Unlike KillDialog, each dialog here is deleted at once rather than through the safe-delete
    // list, and no modal count is closed.
    for (Dialog* dialog : mDialogs.TakeAll()) {
        if (mWidgetManager)
            mWidgetManager->RemoveWidget(dialog);
        delete dialog;
    }
}

void KitAppBase::InstallWidgetServices()
{
    WidgetServices& services = GetWidgetServices();
    // The font is built from the request's face, size and character set; Init runs again with the
    // style flags only when bold, italic or underline is asked for.
    services.mMakeSystemFont = [this](const SystemFontRequest& r) -> Font* {
        auto* font = new SysFont(this, r.mFace, r.mPointSize, r.mCharSet);
        if (r.mBold || r.mItalic || r.mUnderline)
            font->Init(this, r.mFace, r.mPointSize, r.mCharSet, r.mBold, r.mItalic, r.mUnderline);
        return font;
    };
    // Widgets can run one step of the main loop through this hook; no updated flag is passed back.
    services.mUpdateAppStep = [this] { return UpdateAppStep(nullptr); };
    services.mKillDialog = [this](int id) { KillDialog(id); };
    services.mCopyToClipboard = [this](const std::string& text) { CopyToClipboard(text); };
    services.mGetClipboard = [this] { return GetClipboard(); };
}

void KitAppBase::RemoveWidgetServices()
{
    // The five hooks that InstallWidgetServices set are cleared, each set to null.
    WidgetServices& services = GetWidgetServices();
    services.mMakeSystemFont = nullptr;
    services.mUpdateAppStep = nullptr;
    services.mKillDialog = nullptr;
    services.mCopyToClipboard = nullptr;
    services.mGetClipboard = nullptr;
}

}  // namespace Kit
