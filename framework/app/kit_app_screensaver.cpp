// Screensaver mode's message filter, idle blanking after the system screensaver's timeout, and opening
// web pages with the decision whether the browser came up.
#include "framework/app/kit_app_base.h"

#include "framework/widgets/widget_manager.h"
#include "space/foundation/base/log.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace Kit {

namespace {

// Messages and system commands only the filter looks at.
constexpr uint32_t kWmCreate = 0x0001;
constexpr uint32_t kWmNcActivate = 0x0086;
constexpr uint32_t kScNextWindow = 0xF040;
constexpr uint32_t kScPrevWindow = 0xF050;

// Messages caused by switching the monitor off do not end the saver for this long (ms).
constexpr uint32_t kMonitorPowerGraceMs = 1000;

}  // namespace

bool KitAppBase::ScreenSaverWindowProc(intptr_t /*lParam*/, intptr_t& result, Platform::Window* window,
                                       uint32_t message, uintptr_t wParam)
{
    if (mDesktop.mSaver.mScrEnding)
        return false;

    // The pointer's reference is taken when the window is made. The layer sends no creation message,
    // so the first message the filter sees stands for it. The pointer's places are the desktop's, as the
    // system has them: before its first event the program does not know where the pointer is, its idea of
    // a window a manager is still placing may be off by the frame, and a full-screen picture scaled onto
    // the display maps neighbouring pixels to one point. Each of these made moves that were none, or hid
    // real ones, so that a different move ended the saver in a window and in full screen.
    if (!mDesktop.mSaver.mScrCreated) {
        mDesktop.mSaver.mScrCreated = true;
        Platform::IntPoint p = Platform::GetDesktopCursorPos();
        mDesktop.mSaver.TakeReference(p.x, p.y);
        // There is no screensaver password check on this system (no old-Windows password library).
        if (message == kWmCreate)
            return false;
    }

    bool end = false;
    switch (message) {
    case Platform::WM_ACTIVATE:
    case Platform::WM_ACTIVATEAPP:
    case kWmNcActivate:
        if (wParam != 0)
            return false;
        end = true;
        break;
    case Platform::WM_CLOSE:
    case Platform::WM_KEYDOWN:
    case Platform::WM_SYSKEYDOWN:
    case Platform::WM_LBUTTONDOWN:
    case Platform::WM_RBUTTONDOWN:
    case Platform::WM_MBUTTONDOWN:
        end = true;
        break;
    case Platform::WM_SYSCOMMAND: {
        uint32_t command = static_cast<uint32_t>(wParam) & 0xFFF0u;
        if (command == Platform::SC_SCREENSAVE || command == Platform::SC_CLOSE || command == kScNextWindow ||
            command == kScPrevWindow) {
            result = 0;
            return true;
        }
        return false;
    }
    case Platform::WM_MOUSEMOVE: {
        Platform::IntPoint p = Platform::GetDesktopCursorPos();
        if (mDesktop.mSaver.IsJitter(p.x, p.y)) {
            result = 0;
            return true;
        }
        end = true;
        break;
    }
    default:
        return false;
    }
    if (!end)
        return false;

    // Ending the saver.
    if (window != mHWnd)
        return false;
    bool graced = message == Platform::WM_ACTIVATE || message == Platform::WM_ACTIVATEAPP ||
                  message == kWmNcActivate || message == Platform::WM_CLOSE || message == Platform::WM_MOUSEMOVE;
    if (graced && mInput.GetMonitorPowerTick() != 0 &&
        Platform::TickCount() - mInput.GetMonitorPowerTick() < kMonitorPowerGraceMs)
        return false;
    mDesktop.mSaver.mScrEnding = true;
    Platform::PostMessage(window, Platform::WM_CLOSE, 0, 0);
    return false;
}

void KitAppBase::CheckIdleBlank(uint32_t now)
{
    if (mDesktop.mSaver.mScreenSaver || !mScreen.mIsPhysWindowed)
        return;
    Platform::IdleProvider& provider = Platform::GetIdleProvider();
    if (mDesktop.mIdle.SettingsDue(now)) {
        int seconds = 0;
        bool active = false;
        provider.GetScreenSaverTimeout(seconds, active);
        mDesktop.mIdle.TakeSettings(now, seconds, active);
    }
    // Where the system tells the user's last input, it counts their work in other windows too (our own
    // window's input is part of it); elsewhere only our window's input counts.
    uint32_t lastInput = 0;
    if (provider.GetLastInputTick(lastInput))
        mInput.SetLastInputTime(static_cast<int32_t>(lastInput - now) > 0 ? now : lastInput);
    if (!mDesktop.mIdle.mScreenSaverActive)
        return;
    // The system is asked whether its screensaver shows only while blanked.
    const bool saverRunning = mDesktop.mIdle.mIdleBlanked && provider.IsScreenSaverRunning();
    if (mDesktop.mIdle.Poll(now - mInput.GetLastInputTime(), saverRunning) && mWidgetManager)
        mWidgetManager->MarkAllDirty();
}

bool KitAppBase::DesktopScreenSaverAllowed() const
{
    return mLoader.mLoadingThreadCompletedHandled && mScreen.mIsWindowed && !mDesktop.mSaver.mScreenSaver;
}

bool KitAppBase::WindowInFront() const
{
    // A playback's activation and minimise are the recording's; the desktop sees the window itself.
    if (mDemo.IsPlaying())
        return mHWnd && Platform::GetActiveWindow() == mHWnd && !mHWnd->IsMinimized();
    return mInput.IsActive() && !mInput.IsMinimized();
}

void KitAppBase::UpdateDesktopScreenSaver()
{
    // The program's refusal answers a request that only the window in front gets: behind another window or
    // minimised it holds nothing, and the desktop may blank and lock.
    const bool hold = !DesktopScreenSaverAllowed() && WindowInFront();
    const int allowed = hold ? 0 : 1;
    if (allowed != mDesktop.mIdle.mDesktopSaverAllowed) {
        mDesktop.mIdle.mDesktopSaverAllowed = allowed;
        Platform::AllowDesktopScreenSaver(allowed != 0);
    }
    // The session's screensaver service is held by the same rule, except while the program runs as the
    // screensaver: that service started it and must still lock the screen when its time comes.
    HoldSessionScreenSaver(hold && !mDesktop.mSaver.mScreenSaver);
}

void KitAppBase::HoldSessionScreenSaver(bool hold)
{
    // Made at every idle poll too: the service's answers, never waited for, are taken then.
    LogSessionScreenSaverFailures(Platform::HoldSessionScreenSaver(hold, mIdentity.mTitle));
}

void KitAppBase::LogSessionScreenSaverFailures(const std::vector<std::string>& failures)
{
    for (const std::string& failure : failures)
        LogWarn("The desktop's screensaver service: %s\n", failure.c_str());
}

bool KitAppBase::OpenURL(const std::string& address, bool shutdownAfter)
{
    if (!mDesktop.mWeb.Begin(address, shutdownAfter, Platform::TickCount()))
        return true;
    if (!Platform::OpenWebPage(address)) {
        URLOpenFailed(address);
        return false;
    }
    return true;
}

void KitAppBase::URLOpenFailed(const std::string& /*address*/)
{
    mDesktop.mWeb.End();
}

void KitAppBase::URLOpenSucceeded(const std::string& /*address*/)
{
    if (mDesktop.mWeb.End())
        Shutdown();
}

void KitAppBase::URLCheckActivateApp(bool active)
{
    if (mDesktop.mWeb.OnActivate(active) == WebPageOpening::Outcome::Succeeded)
        URLOpenSucceeded(mDesktop.mWeb.mURL);
}

void KitAppBase::URLCheckTimer(uint32_t tick)
{
    const WebPageOpening::Outcome outcome = mDesktop.mWeb.OnTimer(tick, mInput.GetLastTimerTick(), mInput.IsActive());
    mInput.SetLastTimerTick(tick);
    if (outcome == WebPageOpening::Outcome::Succeeded)
        URLOpenSucceeded(mDesktop.mWeb.mURL);
    else if (outcome == WebPageOpening::Outcome::Failed)
        URLOpenFailed(mDesktop.mWeb.mURL);
}

}  // namespace Kit
