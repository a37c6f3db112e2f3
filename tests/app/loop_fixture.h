// A headless application with a real window and display on virtual time, and a widget port that logs
// what the shell hands to the widgets.
#pragma once

#include "app_fixture.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget.h"
#include "platform/clock.h"
#include "platform/surface.h"
#include "platform/surface_test_hooks.h"
#include "platform/window.h"
#include "platform/window_test_hooks.h"
#include "framework/widgets/widget_manager.h"
#include "support/headless_display.h"
#include "support/window_inject.h"
#include "support/xvfb_run.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace KitTest {

class RecordingPort : public Kit::AppWidgetPort {
public:
    std::vector<std::string> mLog;
    Kit::Image* mScreen = nullptr;
    bool mDrawSomething = false;    // DrawScreen draws (fills the screen with mFill) and reports it
    uint32_t mFill = 0x00FF0000u;   // in the display's 32-bit format
    bool mWidgetUnderPointer = true;
    int mDownButtons = 0;
    bool mKeys[256] = {};
    int mUpdates = 0;  // the widgets' updates

    void Log(const std::string& s) { mLog.push_back(s); }
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& s : mLog)
            n += s.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    bool UpdateFrame() override
    {
        ++mUpdates;
        return false;
    }
    bool DrawScreen() override
    {
        if (!mDrawSomething)
            return false;
        auto* image = dynamic_cast<Kit::DDImage*>(mScreen);
        if (image && image->LockSurface()) {
            const Platform::SurfaceLock& l = image->mLockedSurfaceDesc;
            for (int y = 0; y < l.height; ++y)
                for (int x = 0; x < l.width; ++x)
                    reinterpret_cast<uint32_t*>(l.bits + static_cast<ptrdiff_t>(y) * l.pitch)[x] = mFill;
            image->UnlockSurface();
        }
        return true;
    }
    void MarkAllDirty() override { Log("MarkAllDirty"); }
    void SysColorChangedAll() override { Log("SysColorChanged"); }
    void SetScreenImage(Kit::Image* image) override { mScreen = image; }
    void DeleteWidget(Kit::Widget*) override { Log("DeleteWidget"); }
    void SetMouseMapping(const Kit::Rect&, const Kit::Rect&) override {}
    void RemapMouse(int&, int&) override {}
    void MouseMove(int x, int y) override { Log("MouseMove " + std::to_string(x) + "," + std::to_string(y)); }
    void MouseDown(int, int, int clicks) override
    {
        mDownButtons |= clicks == 1 || clicks == 2 ? 1 : clicks < 0 ? 2 : 4;
        Log("MouseDown " + std::to_string(clicks));
    }
    void MouseUp(int, int, int clicks) override
    {
        mDownButtons &= ~(clicks == 1 ? 1 : clicks < 0 ? 2 : 4);
        Log("MouseUp " + std::to_string(clicks));
    }
    void MouseExit() override { Log("MouseExit"); }
    void MouseWheel(int delta) override { Log("MouseWheel " + std::to_string(delta)); }
    void KeyDown(int key) override
    {
        if (key >= 0 && key < 255)
            mKeys[key] = true;
        Log("KeyDown " + std::to_string(key));
    }
    void KeyUp(int key) override
    {
        if (key >= 0 && key < 255)
            mKeys[key] = false;
        Log("KeyUp " + std::to_string(key));
    }
    void KeyChar(char ch) override { Log("KeyChar " + std::to_string(static_cast<unsigned char>(ch))); }
    bool IsKeyDown(int key) const override { return key >= 0 && key < 255 && mKeys[key]; }
    void ClearKeyTable() override
    {
        for (bool& k : mKeys)
            k = false;
    }
    void GotFocus() override { Log("GotFocus"); }
    void ReleaseAllKeys() override { Log("ReleaseAllKeys"); }
    void ReleaseAllButtons() override { Log("ReleaseAllButtons"); }
    int ActualDownButtons() const override { return mDownButtons; }
    void NoteInput() override {}
    void ClearMouseIn() override { Log("ClearMouseIn"); }
    bool HasWidgetAt(int, int) override { return mWidgetUnderPointer; }
};

// A port that deletes the widgets the application's deferred deletion hands it, and notes which.
class DeletingPort : public RecordingPort {
public:
    std::vector<Kit::Widget*> mDeleted;
    void DeleteWidget(Kit::Widget* widget) override
    {
        mDeleted.push_back(widget);
        delete widget;
    }
};

// The application the loop tests run: updates and draws are logged with the virtual time, and whether the main
// window was shown as each start of the display began.
class LoopApp : public TestApp {
public:
    std::vector<uint32_t> mUpdateTimes;
    std::vector<int> mDrawAtUpdate;
    std::vector<bool> mShownAtDisplayStart;
    int mCloseAtUpdate = -1;  // injects a window close at this update

    LoopApp()
    {
        mRealWindow = true;
        this->Screen().mWidth = 800;
        this->Screen().mHeight = 600;
        this->Screen().mBitsPerPixel = 32;
        this->Screen().mIsWindowed = true;
    }
    void UpdateFrames() override
    {
        mUpdateTimes.push_back(Platform::TimeMs());
        TestApp::UpdateFrames();
        if (Clock().UpdateCount() == mCloseAtUpdate)
            Platform::Inject::PushWindowEvent(GetMainWindow(), Platform::Inject::WindowEvent::Close);
    }
    bool DrawDirtyStuff() override
    {
        mDrawAtUpdate.push_back(Clock().UpdateCount());
        return TestApp::DrawDirtyStuff();
    }
    void PreDDInterfaceInitHook() override
    {
        mShownAtDisplayStart.push_back(GetMainWindow() && (GetMainWindow()->GetStyle() & Platform::WS_VISIBLE) != 0);
        TestApp::PreDDInterfaceInitHook();
    }
};

// Steps the loop of an application with a real window on a virtual X server as the main loop would run it (the
// window shown, the user active since now, the loading done) until the server's screen, read from its frame
// buffer file, holds at least `count` pixels of `rgb` (0xRRGGBB), for at most 20 s of real time. Returns the last
// count (-1: the screen could not be read).
inline int StepUntilScreenShows(LoopApp& app, const std::filesystem::path& screenFile, uint32_t rgb, int count)
{
    app.GetMainWindow()->Show(true);
    // As the main loop starts: the user's last input is now (the server's screensaver timeout makes idle blanking
    // count from it).
    app.Run().mRunning = true;
    app.GetWindowInput().SetLastTimerTick(Platform::TimeMs());
    app.GetWindowInput().NoteInput();
    app.Loader().mLoadingThreadCompletedHandled = true;
    int shown = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < 20; ++i)
            app.UpdateAppStep(nullptr);
        int width = 0, height = 0;
        std::vector<uint32_t> screen;
        shown = ReadXvfbScreen(screenFile, width, height, screen)
                    ? static_cast<int>(std::count(screen.begin(), screen.end(), rgb))
                    : -1;
        if (shown >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return shown;
}

// Virtual time, a 1920 x 1080 desktop, a fresh display backend with frame capture.
class LoopTest : public AppTest {
protected:
    LoopTest() : mClockScope(mClock)
    {
        Platform::ResetDisplayBackend();
        Platform::SetFrameCapture(true);
        Platform::Inject::SetScreen(1920, 1080, {0, 0, 1920, 1040});
    }
    ~LoopTest() override
    {
        mApp.reset();
        KitTest::ResetDisplayTestState();
    }

    // Makes and starts up the application with a recording widget port; the loader counts as done.
    LoopApp& MakeApp()
    {
        mApp = std::make_unique<LoopApp>();
        mPort = new RecordingPort;
        mApp->InstallParts({.mWidgetPort = std::unique_ptr<Kit::AppWidgetPort>(mPort)});
        return *mApp;
    }
    // Ends the application and forgets the settings it wrote (screen mode, position), so that the next
    // one starts from the defaults.
    void EndApp()
    {
        mApp.reset();
        std::filesystem::remove(mDir.Path() / "config" / "settings.ini");
    }
    void InitAndShow()
    {
        mApp->Init();
        ASSERT_NE(mApp->GetMainWindow(), nullptr);
        mApp->GetMainWindow()->Show(true);
        mApp->Run().mRunning = true;
        mApp->Loader().mLoadingThreadCompletedHandled = true;
        Settle();
        mApp->ClearUpdateBacklog();
        if (mPort)
            mPort->mLog.clear();
    }
    // Runs loop steps (message pump, one queued message, updates, draws, sleeps).
    void Steps(int n)
    {
        for (int i = 0; i < n && !mApp->Run().IsShutdown(); ++i)
            mApp->UpdateAppStep(nullptr);
    }
    // Runs loop steps until the pump ran and the queued messages are all handled.
    void Settle()
    {
        bool pumped = false;
        for (int i = 0; i < 200 && !mApp->Run().IsShutdown(); ++i) {
            int before = mApp->Loop().mLoopState;
            mApp->UpdateAppStep(nullptr);
            pumped = pumped || before == 0 || before == 3;
            if (pumped && !mApp->GetWindowInput().HasQueued() &&
                mApp->Loop().mLoopState != 0)
                break;
        }
    }

    Platform::VirtualClock mClock;
    Platform::ScopedClock mClockScope;
    std::unique_ptr<LoopApp> mApp;
    RecordingPort* mPort = nullptr;
};

}  // namespace KitTest
