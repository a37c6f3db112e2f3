// The hold on the desktop screensaver that listens on the session bus: a private bus with a stand-in service
// sees the program hold it off in full screen and while loading, only while its window is in front, let it go
// in a window, behind another window, minimised and at exit, leave it alone when the program itself runs as the
// screensaver, warn of a call the service refused, and hear nothing from the 3D probe's child.
#include "app/app_fixture.h"
#include "app/loop_fixture.h"
#include "framework/graphics/dd_interface.h"
#include "support/fake_screensaver_service.h"
#include "support/xvfb_run.h"

#include <string>
#include <vector>

namespace {

using KitTest::AppTest;
using KitTest::FakeScreenSaverService;
using Platform::Inject::WindowEvent;
using Calls = std::vector<std::string>;

class SessionSaverTest : public AppTest {
protected:
    void SetUp() override
    {
        if (!KitTest::DBusDaemonInstalled())
            GTEST_SKIP() << "dbus-daemon is not installed";
    }

    // An application in the given state that has told the desktop what it allows.
    static std::unique_ptr<KitTest::TestApp> MakeApp(bool loaded, bool windowed, bool screenSaverMode)
    {
        auto app = std::make_unique<KitTest::TestApp>();
        app->Identity().mTitle = "Zorvandel Test";
        app->Loader().mLoadingThreadCompletedHandled = loaded;
        app->Screen().mIsWindowed = windowed;
        app->Desktop().mSaver.mScreenSaver = screenSaverMode;
        app->UpdateDesktopScreenSaver();
        return app;
    }
};

TEST_F(SessionSaverTest, HeldInFullScreenAndWhileLoadingReleasedInAWindowAndAtExit)
{
    FakeScreenSaverService bus;
    ASSERT_TRUE(bus.Ready()) << bus.Problem();
    const struct {
        const char* what;
        bool loaded;
        bool windowed;
        bool screenSaverMode;
        bool held;
    } cases[] = {
        {"full screen", true, false, false, true},
        {"loading in a window", false, true, false, true},
        {"window", true, true, false, false},
        {"screensaver mode, full screen", true, false, true, false},
        {"screensaver mode, loading", false, false, true, false},
    };
    for (const auto& c : cases) {
        bus.ClearCalls();
        auto app = MakeApp(c.loaded, c.windowed, c.screenSaverMode);
        const Calls whileRunning = bus.Calls();
        app.reset();
        const Calls atExit = bus.Calls();
        if (c.held) {
            ASSERT_EQ(whileRunning.size(), 1u) << c.what;
            const std::string& inhibit = whileRunning[0];
            EXPECT_EQ(inhibit.rfind("Inhibit Zorvandel Test -> ", 0), 0u) << c.what << ": " << inhibit;
            // The exit gives back the cookie the hold was answered with.
            const std::string cookie = inhibit.substr(inhibit.rfind(' ') + 1);
            EXPECT_EQ(atExit, (Calls{inhibit, "UnInhibit " + cookie})) << c.what;
        } else {
            EXPECT_TRUE(atExit.empty()) << c.what << ": " << atExit.front();
        }
    }
}

TEST_F(SessionSaverTest, SwitchingToAWindowAndBackReleasesAndHoldsAgainOnce)
{
    FakeScreenSaverService bus;
    ASSERT_TRUE(bus.Ready()) << bus.Problem();
    auto app = MakeApp(true, false, false);
    // Every idle poll tells the desktop again: the service hears of changes only.
    app->UpdateDesktopScreenSaver();
    EXPECT_EQ(bus.Calls(), (Calls{"Inhibit Zorvandel Test -> 1"}));
    app->Screen().mIsWindowed = true;
    app->UpdateDesktopScreenSaver();
    app->UpdateDesktopScreenSaver();
    EXPECT_EQ(bus.Calls(), (Calls{"Inhibit Zorvandel Test -> 1", "UnInhibit 1"}));
    app->Screen().mIsWindowed = false;
    app->UpdateDesktopScreenSaver();
    app.reset();
    EXPECT_EQ(bus.Calls(),
              (Calls{"Inhibit Zorvandel Test -> 1", "UnInhibit 1", "Inhibit Zorvandel Test -> 2", "UnInhibit 2"}));
}

TEST_F(SessionSaverTest, ABusWithoutTheServiceOrNoBusAtAllChangesNothing)
{
    // A bus without the service, then none at all: the hold is asked for, nothing is held, and so nothing
    // is given back when the service has come since.
    std::unique_ptr<KitTest::TestApp> withoutService;
    std::unique_ptr<KitTest::TestApp> withoutBus;
    {
        FakeScreenSaverService bus(false);
        ASSERT_TRUE(bus.Ready()) << bus.Problem();
        withoutService = MakeApp(true, false, false);
    }
    {
        KitTest::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
        withoutBus = MakeApp(true, false, false);
    }
    FakeScreenSaverService bus;
    ASSERT_TRUE(bus.Ready()) << bus.Problem();
    withoutService.reset();
    withoutBus.reset();
    EXPECT_TRUE(bus.Calls().empty()) << bus.Calls().front();
    // A new hold finds the bus that came.
    ASSERT_TRUE(bus.Ready()) << bus.Problem();
    MakeApp(true, false, false).reset();
    EXPECT_EQ(bus.Calls(), (Calls{"Inhibit Zorvandel Test -> 1", "UnInhibit 1"}));
}

TEST_F(SessionSaverTest, ARefusedCallIsAWarningInTheLog)
{
    FakeScreenSaverService bus;
    ASSERT_TRUE(bus.Ready()) << bus.Problem();
    auto app = MakeApp(true, false, false);
    bus.Refuse(true);
    testing::internal::CaptureStdout();
    app->Screen().mIsWindowed = true;
    app->UpdateDesktopScreenSaver();
    app->Screen().mIsWindowed = false;
    app->UpdateDesktopScreenSaver();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(bus.Calls(),
              (Calls{"Inhibit Zorvandel Test -> 1", "UnInhibit 1 refused", "Inhibit Zorvandel Test refused"}));
    EXPECT_NE(log.find("(WARN) The desktop's screensaver service: UnInhibit failed: refused by the test's service\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("(WARN) The desktop's screensaver service: Inhibit failed: refused by the test's service\n"),
              std::string::npos)
        << log;
    // Nothing is held after a refused hold: the exit gives nothing back.
    bus.Refuse(false);
    app.reset();
    EXPECT_EQ(bus.Calls().size(), 3u) << bus.Calls().back();
}

// The holds with a real window: the full-screen game holds both while it is in front, and neither behind
// another window or minimised.
class SessionSaverWindowTest : public KitTest::LoopTest {
protected:
    void SetUp() override
    {
        if (!KitTest::DBusDaemonInstalled())
            GTEST_SKIP() << "dbus-daemon is not installed";
    }
    // A full-screen application, started and shown.
    void StartFullScreen()
    {
        MakeApp();
        mApp->Identity().mTitle = "Zorvandel Test";
        mApp->Screen().mIsWindowed = false;
        InitAndShow();
    }
    // Whether the program holds the X server's screensaver (or SDL's) off, as it last told the desktop.
    bool DesktopHeld() const { return mApp->Desktop().mIdle.mDesktopSaverAllowed == 0; }
};

TEST_F(SessionSaverWindowTest, BothHoldsFollowTheFullScreenWindowInFront)
{
    FakeScreenSaverService bus;
    ASSERT_TRUE(bus.Ready()) << bus.Problem();
    StartFullScreen();
    ASSERT_EQ(bus.Calls(), (Calls{"Inhibit Zorvandel Test -> 1"}));
    ASSERT_TRUE(DesktopHeld());
    const struct {
        WindowEvent event;
        bool held;
        const char* call;  // the one call the service gets
    } steps[] = {
        {WindowEvent::FocusLost, false, "UnInhibit 1"},
        {WindowEvent::FocusGained, true, "Inhibit Zorvandel Test -> 2"},
        {WindowEvent::Minimized, false, "UnInhibit 2"},
        {WindowEvent::Restored, true, "Inhibit Zorvandel Test -> 3"},
        {WindowEvent::FocusLost, false, "UnInhibit 3"},
        {WindowEvent::Minimized, false, nullptr},
        {WindowEvent::Restored, false, nullptr},
        {WindowEvent::FocusGained, true, "Inhibit Zorvandel Test -> 4"},
    };
    Calls expected = bus.Calls();
    for (const auto& step : steps) {
        Platform::Inject::PushWindowEvent(mApp->GetMainWindow(), step.event);
        Settle();
        if (step.call)
            expected.push_back(step.call);
        EXPECT_EQ(bus.Calls(), expected) << static_cast<int>(step.event);
        EXPECT_EQ(DesktopHeld(), step.held) << static_cast<int>(step.event);
    }
    // In front, the holds still follow the screen mode.
    mApp->SwitchScreenMode(true);
    Settle();
    expected.push_back("UnInhibit 4");
    EXPECT_EQ(bus.Calls(), expected);
    EXPECT_FALSE(DesktopHeld());
}

// Under X the 3D test's probe starts the program again in a child, whose SDL would hold the screensaver on the
// session bus by itself (and leave it held): a start that probes makes the program's own calls only.
TEST_F(SessionSaverWindowTest, AStartThatProbesFor3DMakesOnlyTheProgramsOwnCalls)
{
    if (!KitTest::UnderXvfb(mDir.Path(), "SessionSaverWindowTest.AStartThatProbesFor3DMakesOnlyTheProgramsOwnCalls",
                            false))
        return;
    FakeScreenSaverService bus;
    ASSERT_TRUE(bus.Ready()) << bus.Problem();
    MakeApp();
    mApp->Identity().mTitle = "Zorvandel Test";
    mApp->Screen().mIsWindowed = false;
    mApp->Screen().mTest3D = true;
    InitAndShow();
    ASSERT_TRUE(mApp->GetDisplay()->Tested3D());
    EndApp();
    EXPECT_EQ(bus.Calls(), (Calls{"Inhibit Zorvandel Test -> 1", "UnInhibit 1"}));
}

}  // namespace
