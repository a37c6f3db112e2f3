// The main loop on virtual time: catching up after a stall, step length and the multiplier, forced draws,
// the once-a-second present, a stopped loop that still takes input, and a whole run ended by a close.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/surface_test_hooks.h"
#include "support/test_support.h"
#include "support/window_inject.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/stereo_output.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"
#include "loop_fixture.h"
#include "platform/window_test_hooks.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"

namespace {

using KitTest::LoopApp;
using KitTest::LoopTest;

TEST_F(LoopTest, AStallRunsTwentyUpdatesThenSleeps)
{
    MakeApp();
    InitAndShow();
    int updates = mApp->Clock().UpdateCount();
    int sleeps = mApp->Clock().SleepCount();
    mClock.AdvanceMs(300);
    for (int i = 0; i < 500 && mApp->Clock().SleepCount() == sleeps; ++i)
        mApp->UpdateAppStep(nullptr);
    EXPECT_EQ(mApp->Clock().UpdateCount() - updates, 20);  // 200 ms banked at most
    EXPECT_EQ(mApp->Clock().SleepCount(), sleeps + 1);
    EXPECT_LT(mApp->Clock().TimeBank(), 10.0);
}

TEST_F(LoopTest, TheMultiplierSetsTheStepAndTheForcedDraws)
{
    struct Case {
        double multiplier;
        uint32_t stepMs;
        int forcedAfter;  // ceil(10 x multiplier) updates in a row
    } cases[] = {{1.0, 10, 10}, {0.25, 40, 3}, {2.0, 5, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiplier);
        MakeApp();
        InitAndShow();
        mApp->Clock().SetMultiplier(c.multiplier);
        // A stall: the catch-up updates run back to back, a draw forced after every `forcedAfter`.
        mApp->mDrawAtUpdate.clear();
        int first = mApp->Clock().UpdateCount();
        mClock.AdvanceMs(200);
        int sleeps = mApp->Clock().SleepCount();
        for (int i = 0; i < 1000 && mApp->Clock().SleepCount() == sleeps; ++i)
            mApp->UpdateAppStep(nullptr);
        ASSERT_FALSE(mApp->mDrawAtUpdate.empty());
        EXPECT_EQ(mApp->mDrawAtUpdate.front() - first, c.forcedAfter);
        // In steady state the updates are one step apart.
        mApp->mUpdateTimes.clear();
        for (int i = 0; i < 400; ++i)
            mApp->UpdateAppStep(nullptr);
        ASSERT_GE(mApp->mUpdateTimes.size(), 5u);
        for (size_t i = 1; i < mApp->mUpdateTimes.size(); ++i)
            EXPECT_EQ(mApp->mUpdateTimes[i] - mApp->mUpdateTimes[i - 1], c.stepMs) << i;
        EndApp();
    }
}

TEST_F(LoopTest, MultiplierZeroRunsNoUpdatesButTakesInput)
{
    MakeApp();
    InitAndShow();
    mApp->Clock().SetMultiplier(0.0);
    int updates = mApp->Clock().UpdateCount();
    int draws = mApp->Clock().DrawCount();
    uint32_t start = Platform::TimeMs();
    Steps(300);
    EXPECT_GT(Platform::TimeMs() - start, 500u);  // time went on
    Platform::Inject::PushKey(mApp->GetMainWindow(), 'A', true);
    Settle();
    EXPECT_EQ(mPort->Count("KeyDown 65"), 1);
    EXPECT_EQ(mApp->Clock().UpdateCount(), updates);
    EXPECT_EQ(mApp->Clock().DrawCount(), draws);
}

TEST_F(LoopTest, APresentHappensAtLeastOnceASecond)
{
    MakeApp();
    InitAndShow();
    // Nothing is ever dirty: only the once-a-second present shows a frame.
    mApp->Loop().mLastDrawTime = Platform::TimeMs();
    int presents = Platform::GetDisplayCounters().presents;
    uint32_t start = Platform::TimeMs();
    while (Platform::TimeMs() - start < 3500)
        mApp->UpdateAppStep(nullptr);
    EXPECT_EQ(mApp->Clock().DrawCount(), 3);
    EXPECT_EQ(Platform::GetDisplayCounters().presents - presents, 3);
}

TEST_F(LoopTest, ARedScreenIsPresentedRed)
{
    MakeApp();
    InitAndShow();
    mPort->mDrawSomething = true;
    mClock.AdvanceMs(10);
    int draws = mApp->Clock().DrawCount();
    for (int i = 0; i < 50 && mApp->Clock().DrawCount() == draws; ++i)
        mApp->UpdateAppStep(nullptr);
    int w = 0, h = 0;
    std::vector<uint32_t> frame;
    ASSERT_TRUE(Platform::GetLastPresentedFrame(w, h, frame));
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    EXPECT_EQ(frame[0], 0xFFFF0000u);
    EXPECT_EQ(frame[static_cast<size_t>(w) * h - 1], 0xFFFF0000u);
}

TEST_F(LoopTest, AWholeRunEndsWithTheClose)
{
    LoopApp& app = MakeApp();
    app.mCloseAtUpdate = 30;
    app.Init();
    // The statistics go to the debugger channel, which is on standard error when asked for.
    KitTest::ScopedEnv debugOutput(Platform::kDebugOutputVariable, "1");
    ::testing::internal::CaptureStderr();
    app.Start();
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(app.Run().IsShutdown());
    EXPECT_TRUE(app.Demo().IsClosing());
    EXPECT_GE(app.Clock().UpdateCount(), 30);
    EXPECT_LT(app.Clock().UpdateCount(), 40);
    EXPECT_NE(out.find("Update Count  = " + std::to_string(app.Clock().UpdateCount())), std::string::npos) << out;
}

TEST_F(LoopTest, SafeDeletesWaitUntilTheirDepthUnwinds)
{
    MakeApp();
    mApp->Loop().mUpdateDepth = 2;
    mApp->SafeDeleteWidget(nullptr);
    mApp->Loop().mUpdateDepth = 3;
    mApp->ProcessSafeDeleteList();
    EXPECT_EQ(mPort->Count("DeleteWidget"), 0);
    mApp->Loop().mUpdateDepth = 2;
    mApp->ProcessSafeDeleteList();
    EXPECT_EQ(mPort->Count("DeleteWidget"), 1);
    EXPECT_TRUE(mApp->Loop().mSafeDeleteList.empty());
}

}  // namespace

namespace {

// A widget that fills itself and logs the keys and wheel turns it gets.
class KeyWidget : public Kit::Widget {
public:
    std::vector<std::string> mLog;
    void KeyDown(int key) override { mLog.push_back("KeyDown " + std::to_string(key)); }
    void KeyChar(char ch) override { mLog.push_back("KeyChar " + std::to_string(static_cast<unsigned char>(ch))); }
    void MouseWheel(int delta) override { mLog.push_back("MouseWheel " + std::to_string(delta)); }
    void Draw(Kit::Graphics* g) override
    {
        g->mColor = Kit::Color(0, 0, 255);
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

// The stereo driver's calls as the frame drawing and the present make them.
std::vector<std::string>& StereoCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

TEST_F(LoopTest, StereoFramesAlternateEyes)
{
    gStereoSetStereo = [](int handle, int on) { StereoCalls().push_back("SetStereo " + std::to_string(handle) + " " + std::to_string(on)); };
    gStereoWaitForAck = [](int handle, int eye) { StereoCalls().push_back("WaitForAck " + std::to_string(handle) + " " + std::to_string(eye)); };
    gStereoSetLR = [](int handle, int eye) { StereoCalls().push_back("SetLR " + std::to_string(handle) + " " + std::to_string(eye)); };
    StereoCalls().clear();
    MakeApp();
    InitAndShow();
    mPort->mDrawSomething = true;
    gStereoHandle = 7;
    gStereoRequested = 1;
    for (int frames = 0; frames < 4;) {
        const int draws = mApp->Clock().DrawCount();
        mClock.AdvanceMs(10);
        mApp->UpdateAppStep(nullptr);
        frames += mApp->Clock().DrawCount() - draws;
    }
    // Switched on once; every frame flips the eye, waits for the driver and presents that eye.
    const std::vector<std::string> calls = StereoCalls();
    ASSERT_GE(calls.size(), 9u);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetStereo 7 1"), 1);
    EXPECT_EQ(calls[0], "SetStereo 7 1");
    int expectEye = 1;
    for (size_t i = 1; i < calls.size(); ++i) {
        if (calls[i].rfind("WaitForAck", 0) == 0) {
            EXPECT_EQ(calls[i], "WaitForAck 7 " + std::to_string(expectEye)) << i;
            expectEye = 1 - expectEye;
        } else {
            // The present names the eye of the frame drawn last.
            EXPECT_EQ(calls[i], "SetLR 7 " + std::to_string(1 - expectEye)) << i;
        }
    }
    EXPECT_EQ(gStereoActive, 1);

    // Stereo no longer wanted: switched off once, eye 0, no more driver calls per frame.
    gStereoRequested = 0;
    StereoCalls().clear();
    for (const int draws = mApp->Clock().DrawCount(); mApp->Clock().DrawCount() < draws + 3;) {
        mClock.AdvanceMs(10);
        mApp->UpdateAppStep(nullptr);
    }
    EXPECT_EQ(StereoCalls(), (std::vector<std::string>{"SetStereo 7 0"}));
    EXPECT_EQ(gStereoEye, 0);
    EXPECT_EQ(gStereoActive, 0);

    gStereoHandle = -1;
    gStereoSetStereo = gStereoWaitForAck = gStereoSetLR = nullptr;
}

}  // namespace

TEST_F(LoopTest, TheWidgetManagerGetsInputAndDrawsTheScreen)
{
    LoopApp& app = MakeApp();
    ASSERT_NE(app.GetWidgetManager(), nullptr);
    app.InstallParts({.mWidgetManager = app.GetWidgetManager()});
    mPort = nullptr;
    InitAndShow();
    KeyWidget widget;
    widget.Resize(0, 0, 800, 600);
    app.GetWidgetManager()->AddWidget(&widget);
    app.GetWidgetManager()->SetFocus(&widget);
    Platform::Inject::PushKey(app.GetMainWindow(), 'Q', true);
    Platform::Inject::PushText(app.GetMainWindow(), "q");
    Platform::Inject::PushWheel(app.GetMainWindow(), 1);
    Settle();
    EXPECT_EQ(widget.mLog, (std::vector<std::string>{"KeyDown 81", "KeyChar 113", "MouseWheel 1"}));
    // The dirty widget is drawn into the display's screen image and presented.
    mClock.AdvanceMs(10);
    int draws = app.Clock().DrawCount();
    for (int i = 0; i < 50 && app.Clock().DrawCount() == draws; ++i)
        app.UpdateAppStep(nullptr);
    int w = 0, h = 0;
    std::vector<uint32_t> frame;
    ASSERT_TRUE(Platform::GetLastPresentedFrame(w, h, frame));
    uint32_t centre = frame[static_cast<size_t>(w) * h / 2 + 400];
    EXPECT_EQ(centre & 0xFFFFFF00u, 0xFF000000u);  // blue (the surface fill may round the last step)
    EXPECT_GE(centre & 0xFFu, 0xF0u);
    app.GetWidgetManager()->RemoveWidget(&widget);
}
