// Screensaver mode's filter (jitter, keys, refused commands, the monitor power grace), idle blanking with
// a fake idle provider, and web pages: the opener's one argument, spawn failure and the focus/timer
// watchdog on virtual time.
#include "support/window_inject.h"
#include "app/app_fixture.h"
#include "app/loop_fixture.h"
#include "platform/window_test_hooks.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/window.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace {

using namespace Platform;

intptr_t NullProc(Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

intptr_t MousePos(int x, int y) { return static_cast<intptr_t>((y & 0xFFFF) << 16 | (x & 0xFFFF)); }

class ScreenSaverTest : public KitTest::AppTest {
protected:
    ScreenSaverTest()
    {
        WindowCreateInfo info;
        info.className = "SaverWindow";
        info.messageOnly = true;
        info.proc = NullProc;
        mWindow = Window::Create(info);
        mApp.Desktop().mSaver.mScreenSaver = true;
        mApp.InstallParts({.mMainWindow = mWindow});
    }
    ~ScreenSaverTest() override
    {
        mApp.InstallParts({.mMainWindow = nullptr});  // the window is the test's, not the application's
        Drain();
        Window::Destroy(mWindow);
    }
    // Sends one message through the filter; returns handled, with the result in mResult.
    bool Filter(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        mResult = -1;
        return mApp.ScreenSaverWindowProc(lParam, mResult, mWindow, message, wParam);
    }
    int ClosesQueued()
    {
        int n = 0;
        for (const Message& m : Drain())
            n += m.message == WM_CLOSE;
        return n;
    }
    std::vector<Message> Drain()
    {
        std::vector<Message> out;
        Message m;
        while (PeekMessage(m))
            if (m.window == mWindow)
                out.push_back(m);
        return out;
    }

    KitTest::TestApp mApp;
    Window* mWindow = nullptr;
    intptr_t mResult = -1;
};

TEST_F(ScreenSaverTest, ThreeJittersAreSwallowedAndTheFourthEndsTheSaver)
{
    // The pointer is where the desktop has it: the moves' messages carry other places, which do not count.
    Platform::Inject::SetCursorScreenPos({300, 200}, mWindow);
    EXPECT_FALSE(Filter(0x0001));  // creation: the reference is taken, nothing handled
    // The same position as the reference is no move at all.
    EXPECT_TRUE(Filter(WM_MOUSEMOVE, 0, MousePos(7, 7)));
    EXPECT_EQ(mResult, 0);
    for (int i = 1; i <= 3; ++i) {
        Platform::Inject::SetCursorScreenPos({300 + i, 200}, mWindow);
        EXPECT_TRUE(Filter(WM_MOUSEMOVE, 0, MousePos(7, 7))) << i;
        EXPECT_EQ(mResult, 0);
        // A move's messages at the same place are one move.
        EXPECT_TRUE(Filter(WM_MOUSEMOVE, 0, MousePos(8, 8))) << i;
    }
    EXPECT_EQ(ClosesQueued(), 0);
    Platform::Inject::SetCursorScreenPos({304, 200}, mWindow);
    EXPECT_FALSE(Filter(WM_MOUSEMOVE, 0, MousePos(7, 7)));
    EXPECT_EQ(ClosesQueued(), 1);
    // From now on every message passes unfiltered.
    EXPECT_FALSE(Filter(WM_SYSCOMMAND, SC_SCREENSAVE));
    EXPECT_FALSE(Filter(WM_KEYDOWN, 'A'));
    EXPECT_EQ(ClosesQueued(), 0);
}

TEST_F(ScreenSaverTest, KeysButtonsAndDeactivationEndTheSaverAndSystemCommandsAreRefused)
{
    struct Case {
        uint32_t message;
        uintptr_t wParam;
        bool ends;
    } cases[] = {
        {WM_KEYDOWN, 'A', true},       {WM_SYSKEYDOWN, VK_F4, true}, {WM_LBUTTONDOWN, 0, true},
        {WM_RBUTTONDOWN, 0, true},     {WM_MBUTTONDOWN, 0, true},    {WM_CLOSE, 0, true},
        {WM_ACTIVATEAPP, 0, true},     {WM_ACTIVATE, 0, true},       {0x0086, 0, true},
        {WM_ACTIVATEAPP, 1, false},    {WM_KEYUP, 'A', false},       {WM_TIMER, 100, false},
    };
    for (const Case& c : cases) {
        KitTest::TestApp app;
        app.Desktop().mSaver.mScreenSaver = true;
        app.InstallParts({.mMainWindow = mWindow});
        intptr_t result = -1;
        EXPECT_FALSE(app.ScreenSaverWindowProc(0, result, mWindow, c.message, c.wParam)) << c.message;
        EXPECT_EQ(ClosesQueued(), c.ends ? 1 : 0) << c.message;
        app.InstallParts({.mMainWindow = nullptr});
    }
    for (uintptr_t command : {uintptr_t{SC_SCREENSAVE}, uintptr_t{SC_CLOSE}, uintptr_t{0xF040}, uintptr_t{0xF050}}) {
        EXPECT_TRUE(Filter(WM_SYSCOMMAND, command | 2));
        EXPECT_EQ(mResult, 0);
    }
    EXPECT_FALSE(Filter(WM_SYSCOMMAND, SC_MONITORPOWER));
    EXPECT_EQ(ClosesQueued(), 0);
}

TEST_F(ScreenSaverTest, MonitorPowerOffGraceAndOtherWindows)
{
    VirtualClock clock;
    ScopedClock scoped(clock);
    mApp.GetWindowInput().SetMonitorPowerTick(TickCount());
    clock.AdvanceMs(500);
    EXPECT_FALSE(Filter(WM_ACTIVATEAPP, 0));
    EXPECT_FALSE(Filter(WM_CLOSE));
    EXPECT_EQ(ClosesQueued(), 0);
    // A key is no side effect of the monitor going off.
    KitTest::TestApp other;
    other.Desktop().mSaver.mScreenSaver = true;
    intptr_t result = 0;
    // Not the main window: ends nothing.
    EXPECT_FALSE(other.ScreenSaverWindowProc(0, result, mWindow, WM_KEYDOWN, 'A'));
    EXPECT_EQ(ClosesQueued(), 0);
    EXPECT_FALSE(Filter(WM_KEYDOWN, 'A'));
    EXPECT_EQ(ClosesQueued(), 1);
}

// Answers as the test sets it.
struct FakeIdle : IdleProvider {
    int mTimeout = 2;
    bool mActive = true;
    uint32_t mLastInput = 0;
    bool mRunning = false;
    bool GetScreenSaverTimeout(int& seconds, bool& active) override
    {
        seconds = mTimeout;
        active = mActive;
        return true;
    }
    bool GetLastInputTick(uint32_t& tick) override
    {
        tick = mLastInput;
        return true;
    }
    bool IsScreenSaverRunning() override { return mRunning; }
};

class IdleTest : public KitTest::AppTest {
protected:
    IdleTest()
    {
        auto fake = std::make_unique<FakeIdle>();
        mIdle = fake.get();
        SetIdleProvider(std::move(fake));
        mApp.Screen().mIsPhysWindowed = true;
    }
    ~IdleTest() override { SetIdleProvider(nullptr); }
    FakeIdle* mIdle = nullptr;
    KitTest::TestApp mApp;
};

TEST_F(IdleTest, ShortTimeoutGivesOneSecondLimitAndBlanksAfterIt)
{
    mIdle->mLastInput = 50000;
    mApp.CheckIdleBlank(50000);
    EXPECT_EQ(mApp.Desktop().mIdle.mIdleLimit, 1000u);
    mApp.CheckIdleBlank(51000);
    EXPECT_FALSE(mApp.Desktop().mIdle.mIdleBlanked);  // idle must exceed the limit
    mApp.CheckIdleBlank(51001);
    EXPECT_TRUE(mApp.Desktop().mIdle.mIdleBlanked);
    // The system's screensaver running keeps the blanking whatever the input says.
    mIdle->mLastInput = 51500;
    mIdle->mRunning = true;
    mApp.CheckIdleBlank(51600);
    EXPECT_TRUE(mApp.Desktop().mIdle.mIdleBlanked);
    mIdle->mRunning = false;
    mApp.CheckIdleBlank(51700);
    EXPECT_FALSE(mApp.Desktop().mIdle.mIdleBlanked);
    // A last-input tick in the future is taken as now.
    mIdle->mLastInput = 60000;
    mApp.CheckIdleBlank(52000);
    EXPECT_EQ(mApp.GetWindowInput().GetLastInputTime(), 52000u);

    // A longer timeout: limit = timeout - 2 s, read again only after 10 s.
    mIdle->mTimeout = 60;
    mApp.CheckIdleBlank(60000);
    EXPECT_EQ(mApp.Desktop().mIdle.mIdleLimit, 1000u);
    mApp.CheckIdleBlank(60001);
    EXPECT_EQ(mApp.Desktop().mIdle.mIdleLimit, 58000u);
}

TEST_F(IdleTest, NoBlankingInFullScreenInScreensaverModeOrWithoutAScreensaver)
{
    mIdle->mLastInput = 0;
    mApp.Screen().mIsPhysWindowed = false;
    mApp.CheckIdleBlank(100000);
    EXPECT_FALSE(mApp.Desktop().mIdle.mIdleBlanked);
    mApp.Screen().mIsPhysWindowed = true;
    mApp.Desktop().mSaver.mScreenSaver = true;
    mApp.CheckIdleBlank(100000);
    EXPECT_FALSE(mApp.Desktop().mIdle.mIdleBlanked);
    mApp.Desktop().mSaver.mScreenSaver = false;
    mIdle->mActive = false;
    mApp.CheckIdleBlank(100000);
    EXPECT_FALSE(mApp.Desktop().mIdle.mIdleBlanked);
    // The system default: no screensaver timeout on this platform.
    SetIdleProvider(nullptr);
    KitTest::TestApp plain;
    plain.Screen().mIsPhysWindowed = true;
    plain.GetWindowInput().SetLastInputTime(0);
    plain.CheckIdleBlank(1000000);
    EXPECT_FALSE(plain.Desktop().mIdle.mIdleBlanked);
}

class UrlTest : public KitTest::AppTest {
protected:
    ~UrlTest() override { SetWebPageOpener(""); }
    // A stand-in for the opener that writes its argument count and arguments into a file.
    std::string MakeRecorder()
    {
        mOut = mDir.Path() / "args.txt";
        auto script = mDir.Write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + mOut.string() +
                                                  ".tmp\"\nmv \"" + mOut.string() + ".tmp\" \"" + mOut.string() +
                                                  "\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script.string();
    }
    // The opener's record once it is written (a started program takes a moment, more on a busy machine; 30 s at
    // most).
    std::string WaitForRecord()
    {
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !std::filesystem::exists(mOut) && std::chrono::steady_clock::now() < until;)
            SleepMs(10);
        std::ifstream in(mOut);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path mOut;
};

TEST_F(UrlTest, TheAddressReachesTheOpenerAsOneArgumentAndRunsNothingElse)
{
    SetWebPageOpener(MakeRecorder());
    KitTest::TestApp app;
    std::string address = "http://example.invalid/a b;touch '" + (mDir.Path() / "pwned").string() +
                          "'&x=$(touch " + (mDir.Path() / "pwned2").string() + ")|`id`";
    EXPECT_TRUE(app.OpenURL(address));
    EXPECT_TRUE(app.Desktop().mWeb.mURLOpening);
    EXPECT_EQ(WaitForRecord(), "1\n" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists(mDir.Path() / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(mDir.Path() / "pwned2"));
    // The same address again while pending: true, nothing started.
    std::filesystem::remove(mOut);
    EXPECT_TRUE(app.OpenURL(address));
    SleepMs(100);
    EXPECT_FALSE(std::filesystem::exists(mOut));
}

TEST_F(UrlTest, SpawnFailureAndEmptyAddressFailAtOnce)
{
    SetWebPageOpener((mDir.Path() / "no-such-opener").string());
    KitTest::TestApp app;
    EXPECT_FALSE(app.OpenURL("http://example.invalid/"));
    EXPECT_FALSE(app.Desktop().mWeb.mURLOpening);
    SetWebPageOpener("");
    EXPECT_FALSE(app.OpenURL(""));
    EXPECT_FALSE(app.Desktop().mWeb.mURLOpening);
}

// Records the outcome hooks.
class UrlApp : public KitTest::TestApp {
public:
    std::vector<std::string> mOutcomes;
    void URLOpenSucceeded(const std::string& a) override
    {
        mOutcomes.push_back("ok " + a);
        TestApp::URLOpenSucceeded(a);
    }
    void URLOpenFailed(const std::string& a) override
    {
        mOutcomes.push_back("fail " + a);
        TestApp::URLOpenFailed(a);
    }
};

TEST_F(UrlTest, WatchdogDecidesByFocusAndFlowingTimer)
{
    SetWebPageOpener("true");
    VirtualClock clock;
    ScopedClock scoped(clock);
    struct Case {
        bool active;
        uint32_t decidedAfterMs;  // first timer tick (100 ms apart) at which the outcome comes
        const char* outcome;
    } cases[] = {{false, 8100, "ok u"}, {true, 12100, "fail u"}};
    for (const Case& c : cases) {
        UrlApp app;
        app.GetWindowInput().SetActive(c.active);
        uint32_t t0 = TickCount();
        app.GetWindowInput().SetLastTimerTick(t0);
        app.Desktop().mWeb.mTimerResumeTick = t0;
        ASSERT_TRUE(app.OpenURL("u"));
        uint32_t decided = 0;
        for (uint32_t t = 100; t <= 20000 && !decided; t += 100) {
            clock.AdvanceMs(100);
            app.URLCheckTimer(TickCount());
            if (!app.mOutcomes.empty())
                decided = t;
        }
        EXPECT_EQ(decided, c.decidedAfterMs) << c.outcome;
        EXPECT_EQ(app.mOutcomes, std::vector<std::string>{c.outcome});
    }
    // A stalled timer restarts the 5 s of flow; focus loss decides at once; success may shut down.
    UrlApp app;
    app.GetWindowInput().SetLastTimerTick(TickCount());
    ASSERT_TRUE(app.OpenURL("v", true));
    clock.AdvanceMs(9000);
    app.URLCheckTimer(TickCount());  // a stall: no decision yet
    EXPECT_TRUE(app.mOutcomes.empty());
    app.URLCheckActivateApp(true);
    EXPECT_TRUE(app.mOutcomes.empty());
    app.URLCheckActivateApp(false);
    EXPECT_EQ(app.mOutcomes, std::vector<std::string>{"ok v"});
    EXPECT_TRUE(app.Run().IsShutdown());
}

}  // namespace

namespace {

// The filter inside the real window procedure: pointer jitter is swallowed before the input queue, the
// fourth move closes the program, and so does a key.
class ScreenSaverLoopTest : public KitTest::LoopTest {
protected:
    void StartSaver()
    {
        MakeApp().Desktop().mSaver.mScreenSaver = true;
        InitAndShow();
        ASSERT_FALSE(mApp->Run().IsShutdown());
    }
};

TEST_F(ScreenSaverLoopTest, TheFourthPointerMoveEndsTheProgram)
{
    StartSaver();
    Platform::Window* w = mApp->GetMainWindow();
    Platform::IntPoint origin = w->ClientToScreen({0, 0});
    Platform::Inject::SetCursorScreenPos({origin.x + 100, origin.y + 100}, w);
    for (int i = 1; i <= 3; ++i) {
        Platform::Inject::PushMouseMove(w, 100 + i, 100);
        Settle();
        EXPECT_FALSE(mApp->Run().IsShutdown()) << i;
    }
    EXPECT_EQ(mPort->Count("MouseMove"), 0);  // swallowed before the queue
    Platform::Inject::PushMouseMove(w, 104, 100);
    Settle();
    Settle();
    EXPECT_TRUE(mApp->Run().IsShutdown());
}

TEST_F(ScreenSaverLoopTest, AKeyEndsTheProgram)
{
    StartSaver();
    Platform::Inject::PushKey(mApp->GetMainWindow(), 'A', true);
    Settle();
    Settle();
    EXPECT_TRUE(mApp->Run().IsShutdown());
}

}  // namespace
