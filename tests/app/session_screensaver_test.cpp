// The hold on the desktop screensaver that listens on the session bus: a private bus with a stand-in service
// sees the program hold it off in full screen and while loading, only while its window is in front, let it go
// in a window, behind another window, minimised and at exit, leave it alone when the program itself runs as the
// screensaver, warn of a call the service refused, take an answer that comes late, never wait for a service
// that does not answer (and ask it nothing more), and hear nothing from the 3D probe's child.
#include "app/app_fixture.h"
#include "app/loop_fixture.h"
#include "framework/graphics/dd_interface.h"
#include "platform/desktop_test_hooks.h"
#include "support/fake_screensaver_service.h"
#include "support/test_support.h"
#include "support/xvfb_run.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using KitTest::AppTest;
using KitTest::FakeScreenSaverService;
using Platform::Inject::WindowEvent;
using Calls = std::vector<std::string>;
using SteadyClock = std::chrono::steady_clock;

// Has the application tell the desktop again, as its idle poll does, until the service has seen `count` calls
// (for 30 s at most): the program takes the service's answers only then, and a cookie that came after the
// program let go is given back so. Returns the calls.
Calls PollUntilCalls(Kit::KitAppBase& app, const FakeScreenSaverService& bus, size_t count)
{
    for (const auto end = SteadyClock::now() + std::chrono::seconds(30);
         SteadyClock::now() < end && bus.Calls().size() < count;) {
        app.UpdateDesktopScreenSaver();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return bus.Calls();
}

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
        const Calls whileRunning = c.held ? bus.WaitForCalls(1) : bus.Calls();
        // The exit waits for the answers still to come.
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
    EXPECT_EQ(PollUntilCalls(*app, bus, 1), (Calls{"Inhibit Zorvandel Test -> 1"}));
    app->Screen().mIsWindowed = true;
    EXPECT_EQ(PollUntilCalls(*app, bus, 2), (Calls{"Inhibit Zorvandel Test -> 1", "UnInhibit 1"}));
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
    PollUntilCalls(*app, bus, 1);
    bus.Refuse(true);
    testing::internal::CaptureStdout();
    // Each change waits for the service to hear it: the service saw the first call before the program took its
    // answer, and a hold let go before its cookie came is given back only when it comes.
    app->Screen().mIsWindowed = true;
    PollUntilCalls(*app, bus, 2);
    app->Screen().mIsWindowed = false;
    EXPECT_EQ(PollUntilCalls(*app, bus, 3),
              (Calls{"Inhibit Zorvandel Test -> 1", "UnInhibit 1 refused", "Inhibit Zorvandel Test refused"}));
    // Both answers are taken by the exit at the latest.
    bus.Refuse(false);
    app.reset();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("(WARN) The desktop's screensaver service: UnInhibit failed: refused by the test's service\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("(WARN) The desktop's screensaver service: Inhibit failed: refused by the test's service\n"),
              std::string::npos)
        << log;
    // Nothing is held after a refused hold: the exit gives nothing back.
    EXPECT_EQ(bus.Calls().size(), 3u) << bus.Calls().back();
}

// A service that answers late: the program lets go (or holds again) meanwhile, and the cookie that comes is
// given back, or kept, at the next poll; a hold asked for again while its call is out sends no second call.
TEST_F(SessionSaverTest, AnAnswerThatComesLateIsTakenAtALaterPoll)
{
    const struct {
        const char* what;
        bool holdAgain;       // the program holds again before the answer comes
        Calls beforeExit;     // once the answer came
    } cases[] = {
        {"let go meanwhile", false,
         {"Inhibit Zorvandel Test withheld", "Inhibit Zorvandel Test -> 1", "UnInhibit 1"}},
        {"held again meanwhile", true, {"Inhibit Zorvandel Test withheld", "Inhibit Zorvandel Test -> 1"}},
    };
    for (const auto& c : cases) {
        FakeScreenSaverService bus;
        ASSERT_TRUE(bus.Ready()) << bus.Problem();
        bus.Withhold(true);
        auto app = MakeApp(true, false, false);
        ASSERT_EQ(bus.WaitForCalls(1), (Calls{"Inhibit Zorvandel Test withheld"})) << c.what;
        app->Screen().mIsWindowed = true;
        app->UpdateDesktopScreenSaver();
        if (c.holdAgain) {
            app->Screen().mIsWindowed = false;
            app->UpdateDesktopScreenSaver();
        }
        bus.Withhold(false);
        bus.AnswerWithheld();
        EXPECT_EQ(PollUntilCalls(*app, bus, c.beforeExit.size()), c.beforeExit) << c.what;
        // Nothing more while it runs, and what is held is given back at the exit.
        for (int i = 0; i < 20; ++i) {
            app->UpdateDesktopScreenSaver();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(bus.Calls(), c.beforeExit) << c.what;
        app.reset();
        Calls atExit = c.beforeExit;
        if (c.holdAgain)
            atExit.push_back("UnInhibit 1");
        EXPECT_EQ(bus.Calls(), atExit) << c.what;
    }
}

// A service that owns its name and never answers costs the program nothing while it runs: the calls go out
// without waiting, the silence past the limit is one warning in the log, and the service is asked nothing more
// in the run. The program leaves the bus as it gives the call up, so its end has nothing to wait for: an
// answer that comes after that, before the end, is never taken (an end still holding the call would wait for
// it, take the cookie and give it back).
TEST_F(SessionSaverTest, AServiceThatNeverAnswersIsOneWarningAndAskedNothingMore)
{
    FakeScreenSaverService bus;
    ASSERT_TRUE(bus.Ready()) << bus.Problem();
    bus.Withhold(true);
    // A short limit, for the silence to come soon.
    constexpr int kShortLimitMs = 100;
    Platform::SetSessionScreenSaverAnswerLimit(kShortLimitMs);
    testing::internal::CaptureStdout();
    auto app = MakeApp(true, false, false);
    ASSERT_EQ(bus.WaitForCalls(1), (Calls{"Inhibit Zorvandel Test withheld"}));
    // Past the limit the program gives the call up: the next polls and changes find the service silent.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kShortLimitMs));
    for (const bool windowed : {true, false, true, false}) {
        app->Screen().mIsWindowed = windowed;
        app->UpdateDesktopScreenSaver();
        app->UpdateDesktopScreenSaver();
    }
    // The answer comes now, and an end that waited for it would have the stand-in's whole limit to take it.
    Platform::SetSessionScreenSaverAnswerLimit(FakeScreenSaverService::kAnswerLimitMs);
    bus.Withhold(false);
    bus.AnswerWithheld();
    app.reset();
    const std::string log = testing::internal::GetCapturedStdout();
    // A moment for a call that should not have been made to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(bus.Calls(), (Calls{"Inhibit Zorvandel Test withheld", "Inhibit Zorvandel Test -> 1"}));
    EXPECT_EQ(KitTest::Occurrences(log, "(WARN) The desktop's screensaver service: Inhibit was not answered within " +
                                            std::to_string(kShortLimitMs) +
                                            " ms: the service is not asked again in this run\n"),
              1u)
        << log;
    EXPECT_EQ(KitTest::Occurrences(log, "screensaver service"), 1u) << log;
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
    ASSERT_EQ(bus.WaitForCalls(1), (Calls{"Inhibit Zorvandel Test -> 1"}));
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
        EXPECT_EQ(PollUntilCalls(*mApp, bus, expected.size()), expected) << static_cast<int>(step.event);
        EXPECT_EQ(DesktopHeld(), step.held) << static_cast<int>(step.event);
    }
    // In front, the holds still follow the screen mode.
    mApp->SwitchScreenMode(true);
    Settle();
    expected.push_back("UnInhibit 4");
    EXPECT_EQ(PollUntilCalls(*mApp, bus, expected.size()), expected);
    EXPECT_FALSE(DesktopHeld());
}

// A service that owns its name and does not answer while the full-screen game loses and regains the focus and is
// minimised and restored: none of those changes may hold the main thread up waiting for the answer (each waited
// until the call failed, where the calls waited). So the call is still out when they are done, and the answer
// that comes then is taken and given back at the end; a change that had waited for it would have given the call
// up, with a warning, once the limit passed, which is far longer here than the changes take.
TEST_F(SessionSaverWindowTest, ActivationChangesDoNotWaitForAServiceThatNeverAnswers)
{
    FakeScreenSaverService bus;
    ASSERT_TRUE(bus.Ready()) << bus.Problem();
    bus.Withhold(true);
    testing::internal::CaptureStdout();
    StartFullScreen();
    ASSERT_EQ(bus.WaitForCalls(1), (Calls{"Inhibit Zorvandel Test withheld"}));
    const WindowEvent changes[] = {WindowEvent::FocusLost, WindowEvent::FocusGained, WindowEvent::Minimized,
                                   WindowEvent::Restored,  WindowEvent::FocusLost,   WindowEvent::FocusGained};
    for (const WindowEvent change : changes) {
        Platform::Inject::PushWindowEvent(mApp->GetMainWindow(), change);
        Settle();
    }
    EXPECT_TRUE(DesktopHeld());
    // Only now does the service answer.
    bus.Withhold(false);
    bus.AnswerWithheld();
    EXPECT_EQ(PollUntilCalls(*mApp, bus, 2), (Calls{"Inhibit Zorvandel Test withheld", "Inhibit Zorvandel Test -> 1"}));
    EndApp();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(bus.Calls(), (Calls{"Inhibit Zorvandel Test withheld", "Inhibit Zorvandel Test -> 1", "UnInhibit 1"}));
    EXPECT_EQ(KitTest::Occurrences(log, "screensaver service"), 0u) << log;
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
