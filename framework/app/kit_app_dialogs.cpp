// The application's message boxes and popups (kept out of the way of a full-screen picture, written to a
// file in screensaver mode) and its string table entries.
#include "framework/app/kit_app_base.h"

#include "framework/graphics/sys_font.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/widget_manager.h"
#include "framework/widgets/widget_services.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/window.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

namespace Kit {

namespace {

// The first screensaver message of the run starts the file afresh.
std::atomic<bool> gFirstScreenSaverError{true};

}  // namespace

void KitAppBase::SetString(const std::string& id, const std::wstring& text)
{
    mDialogs.mStringProperties[id] = text;
}

void KitAppBase::LogScreenSaverError(const std::string& text)
{
    bool first = gFirstScreenSaverError.exchange(false);
    FILE* file = std::fopen("ScrError.txt", first ? "w" : "a+");
    if (!file)
        return;
    char timeText[16] = "00:00:00";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(timeText, sizeof(timeText), "%H:%M:%S", &local);
    std::fprintf(file, "%s %s %u\n", text.c_str(), timeText, Platform::TickCount());
    std::fclose(file);
}

void KitAppBase::RestartScreenSaverErrorLog() { gFirstScreenSaverError = true; }

void KitAppBase::BeginPopup()
{
    // The box needs no flip to the desktop's surface here: SDL shows it above the full-screen window.
    // Input is not queued while it is up.
    if (!mScreen.mIsWindowed)
        mInput.mPopupShown = true;
}

void KitAppBase::EndPopup()
{
    if (!mScreen.mIsWindowed)
        mInput.mPopupShown = false;
    // The time the box was up is not caught up on, and keys released meanwhile are not held.
    ClearUpdateBacklog();
    ClearKeyStates();
    if (mWidgetManager && mWidgetManager->mDownButtons != 0) {
        mWidgetManager->ReleaseAllButtons();
        Platform::ReleaseCapture();
    }
}

int KitAppBase::MsgBox(const std::string& text, const std::string& caption, unsigned flags)
{
    if (mSaver.mScreenSaver) {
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
    if (mSaver.mScreenSaver) {
        LogScreenSaverError(text);
        return;
    }
    BeginPopup();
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
    auto* dialog = new Dialog(id, modal, header, lines, footer, buttonMode);
    dialog->mDialogListener = this;
    return dialog;
}

Dialog* KitAppBase::DoDialog(int id, bool modal, const std::string& header, const std::string& lines,
                             const std::string& footer, int buttonMode)
{
    KillDialog(id);
    Dialog* dialog = NewDialog(id, modal, header, lines, footer, buttonMode);
    AddDialog(id, dialog);
    return dialog;
}

void KitAppBase::AddDialog(int id, Dialog* dialog)
{
    KillDialog(id);
    if (dialog->mWidth == 0) {
        // Half the screen wide, centred, a fifth of the screen down, as tall as its content needs.
        int width = mScreen.mWidth / 2;
        dialog->Resize((mScreen.mWidth - width) / 2, mScreen.mHeight / 5, width, dialog->GetPreferredHeight(width));
    }
    mDialogs.mDialogMap[id] = dialog;
    mDialogs.mDialogList.push_back(dialog);
    if (mWidgetManager) {
        mWidgetManager->AddWidget(dialog);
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

Dialog* KitAppBase::DialogRegistry::Find(int id) const
{
    auto it = mDialogMap.find(id);
    return it == mDialogMap.end() ? nullptr : it->second;
}

Dialog* KitAppBase::GetDialog(int id)
{
    return mDialogs.Find(id);
}

bool KitAppBase::KillDialog(int id, bool removeWidget, bool deleteWidget)
{
    auto it = mDialogs.mDialogMap.find(id);
    if (it == mDialogs.mDialogMap.end())
        return false;
    Dialog* dialog = it->second;
    if (dialog->mResult == -1)
        dialog->mResult = 0;
    auto listed = std::find(mDialogs.mDialogList.begin(), mDialogs.mDialogList.end(), dialog);
    if (listed != mDialogs.mDialogList.end())
        mDialogs.mDialogList.erase(listed);
    mDialogs.mDialogMap.erase(it);
    if (removeWidget && mWidgetManager)
        mWidgetManager->RemoveWidget(dialog);
    if (dialog->IsModal()) {
        ModalClose();
        if (mWidgetManager)
            mWidgetManager->RemoveBaseModal(dialog);
    }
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
    return static_cast<int>(mDialogs.mDialogMap.size());
}

void KitAppBase::DialogButtonPress(int dialogId, int buttonId)
{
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
    for (auto& [id, dialog] : mDialogs.mDialogMap) {
        if (mWidgetManager)
            mWidgetManager->RemoveWidget(dialog);
        delete dialog;
    }
    mDialogs.mDialogMap.clear();
    mDialogs.mDialogList.clear();
}

void KitAppBase::InstallWidgetServices()
{
    WidgetServices& services = GetWidgetServices();
    services.mMakeSystemFont = [this](const SystemFontRequest& r) -> Font* {
        auto* font = new SysFont(this, r.mFace, r.mPointSize, r.mCharSet);
        if (r.mBold || r.mItalic || r.mUnderline)
            font->Init(this, r.mFace, r.mPointSize, r.mCharSet, r.mBold, r.mItalic, r.mUnderline);
        return font;
    };
    services.mUpdateAppStep = [this] { return UpdateAppStep(nullptr); };
    services.mKillDialog = [this](int id) { KillDialog(id); };
    services.mCopyToClipboard = [this](const std::string& text) { CopyToClipboard(text); };
    services.mGetClipboard = [this] { return GetClipboard(); };
}

void KitAppBase::RemoveWidgetServices()
{
    WidgetServices& services = GetWidgetServices();
    services.mMakeSystemFont = nullptr;
    services.mUpdateAppStep = nullptr;
    services.mKillDialog = nullptr;
    services.mCopyToClipboard = nullptr;
    services.mGetClipboard = nullptr;
}

}  // namespace Kit
