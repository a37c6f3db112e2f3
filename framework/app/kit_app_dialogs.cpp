// The application's message boxes and popups (kept out of the way of a full-screen picture, written to a
// file in screensaver mode) and its string table entries.
#include "framework/app/kit_app_base.h"

#include "framework/widgets/widget_manager.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/window.h"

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
    mStringProperties[id] = text;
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
    if (!mIsWindowed)
        mPopupShown = true;
}

void KitAppBase::EndPopup()
{
    if (!mIsWindowed)
        mPopupShown = false;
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
    if (mScreenSaver) {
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
    if (mScreenSaver) {
        LogScreenSaverError(text);
        return;
    }
    BeginPopup();
    if (!mShutdown)
        Platform::MessageBox(text, GetString("FATAL_ERROR", "FATAL ERROR"), Platform::MB_ICONERROR);
    EndPopup();
}

void KitAppBase::Popup(const std::wstring& text)
{
    Popup(WideToNarrow(text));
}

}  // namespace Kit
