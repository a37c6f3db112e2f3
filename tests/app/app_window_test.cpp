// The window procedure and the input queue with injected SDL events, the main window's placement, and
// the display results that decide between going on, falling back to the other mode, and stopping.
#include "loop_fixture.h"
#include "platform/d3d_test_hooks.h"
#include "platform/message_box.h"
#include "platform/surface_test_hooks.h"
#include "platform/window_test_hooks.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"
#include "support/window_inject.h"
#include "framework/graphics/d3d_interface.h"

namespace {

using KitTest::LoopApp;
using KitTest::LoopTest;
using Platform::Inject::WindowEvent;

TEST_F(LoopTest, KeysWheelAndCharactersReachTheWidgets)
{
    MakeApp();
    InitAndShow();
    Platform::Window* w = mApp->GetMainWindow();
    for (int vk : {int('A'), int(Platform::VK_F10), int(Platform::VK_ADD)}) {
        Platform::Inject::PushKey(w, vk, true);
        Platform::Inject::PushKey(w, vk, false);
    }
    Platform::Inject::PushText(w, "a");
    Platform::Inject::PushWheel(w, -2);
    Platform::Inject::PushWheel(w, 1);
    Settle();
    std::vector<std::string> expected = {"KeyDown 65", "KeyUp 65",       "KeyDown 121",    "KeyUp 121",
                                         "KeyDown 107", "KeyUp 107",     "KeyChar 97",     "MouseWheel -2",
                                         "MouseWheel 1"};
    std::vector<std::string> got;
    for (const std::string& s : mPort->mLog)
        if (s.rfind("Key", 0) == 0 || s.rfind("MouseWheel", 0) == 0)
            got.push_back(s);
    EXPECT_EQ(got, expected);
}

TEST_F(LoopTest, QueueingRules)
{
    MakeApp();
    InitAndShow();
    Platform::Window* w = mApp->GetMainWindow();
    // Two timers in a row while the loop is busy: one is queued.
    Platform::SendMessage(w, Platform::WM_TIMER, Kit::kFrameTimerId, 0);
    Platform::SendMessage(w, Platform::WM_TIMER, Kit::kFrameTimerId, 0);
    EXPECT_EQ(mApp->GetWindowInput().QueuedCount(), 1u);
    Platform::SendMessage(w, Platform::WM_KEYDOWN, 'B', 0);
    Platform::SendMessage(w, Platform::WM_TIMER, Kit::kFrameTimerId, 0);
    EXPECT_EQ(mApp->GetWindowInput().QueuedCount(), 3u);
    // One colour or display change at a time.
    Platform::SendMessage(w, Platform::WM_DISPLAYCHANGE, 32, 0);
    Platform::SendMessage(w, Platform::WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(mApp->GetWindowInput().QueuedCount(), 4u);
    Settle();
    EXPECT_EQ(mPort->Count("SysColorChanged"), 1);

    // After a close nothing more is queued, and the close shuts the program down.
    Platform::Inject::PushWindowEvent(w, WindowEvent::Close);
    Platform::Inject::PushKey(w, 'C', true);
    Steps(3);
    EXPECT_TRUE(mApp->Run().IsShutdown());
    EXPECT_TRUE(mApp->Demo().IsClosing());
    EXPECT_EQ(mPort->Count("KeyDown 67"), 0);
    EXPECT_FALSE(mApp->UpdateAppStep(nullptr));
}

TEST_F(LoopTest, AltEnterAndMaximiseSwitchTheMode)
{
    struct Case {
        const char* name;
        bool maximise;           // a maximise event instead of Alt+Enter
        bool fullScreenFailed;   // set before
        bool expectFullScreen;
    } cases[] = {
        {"Alt+Enter", false, false, true},
        {"Alt+Enter after full screen failed", false, true, false},
        {"maximise", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeApp();
        InitAndShow();
        mApp->Screen().mFullScreenFailed = c.fullScreenFailed;
        Platform::Window* before = mApp->GetMainWindow();
        // Window objects may reuse a freed address: the SDL window id tells windows apart.
        const uint32_t beforeId = before->GetNativeId();
        if (c.maximise) {
            Platform::Inject::PushWindowEvent(before, WindowEvent::Maximized);
        } else {
            Platform::Inject::PushKey(before, Platform::VK_MENU, true);
            Platform::Inject::PushKey(before, Platform::VK_RETURN, true);
            Platform::Inject::PushKey(before, Platform::VK_RETURN, false);
            Platform::Inject::PushKey(before, Platform::VK_MENU, false);
        }
        Settle();
        EXPECT_EQ(mApp->Screen().mIsWindowed, !c.expectFullScreen);
        EXPECT_EQ(mApp->Screen().mIsPhysWindowed, !c.expectFullScreen);
        if (c.expectFullScreen) {
            EXPECT_NE(mApp->GetMainWindow()->GetNativeId(), beforeId);  // a new window for the new mode
            EXPECT_TRUE(mApp->GetMainWindow()->IsFullScreen());
            EXPECT_TRUE(mApp->GetDisplay()->IsInitialized());
            EXPECT_EQ(mPort->Count("KeyDown 13"), 0);
        } else {
            EXPECT_EQ(mApp->GetMainWindow()->GetNativeId(), beforeId);
            EXPECT_EQ(mPort->Count("KeyDown 13"), 1);  // an ordinary key
        }
        EndApp();
    }
}

// A full-screen window is shown only once the display has made it full screen, as the program starts in full
// screen and as Alt+Enter switches to it, and it is then the active window. Shown as it was made, it stood at
// 800x600 in a corner while the display started and then grew to the screen, and a window manager grew its
// frame first: the frame's white showed around the window meanwhile.
TEST_F(LoopTest, AFullScreenWindowIsShownOnlyOnceItCoversTheScreen)
{
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "started in full screen" : "switched to full screen");
        LoopApp& app = MakeApp();
        app.Screen().mIsWindowed = !atStart;
        app.Init();
        if (!atStart) {
            app.GetMainWindow()->Show(true);
            Settle();
            Platform::Inject::PushKey(app.GetMainWindow(), Platform::VK_MENU, true);
            Platform::Inject::PushKey(app.GetMainWindow(), Platform::VK_RETURN, true);
            Platform::Inject::PushKey(app.GetMainWindow(), Platform::VK_RETURN, false);
            Platform::Inject::PushKey(app.GetMainWindow(), Platform::VK_MENU, false);
            Settle();
        }
        ASSERT_FALSE(app.mShownAtDisplayStart.empty());
        EXPECT_FALSE(app.mShownAtDisplayStart.back()) << "shown before the display made it full screen";
        EXPECT_TRUE(app.GetMainWindow()->IsFullScreen());
        EXPECT_NE(app.GetMainWindow()->GetStyle() & Platform::WS_VISIBLE, 0u) << "not shown";
        EXPECT_TRUE(app.GetWindowInput().IsActive());
        EndApp();
    }
}

TEST_F(LoopTest, WindowPlacement)
{
    const Platform::IntRect work = {0, 30, 1920, 1040};
    struct Case {
        int x, y;          // preferred position
        int w, h;          // outer size
        int wantX, wantY;
    } cases[] = {
        {-1, -1, 800, 600, 560, 30 + static_cast<int>(0.382 * (1010 - 600))},  // centred, 38.2 % down
        {100, 200, 800, 600, 100, 200},                                          // kept
        {-50, 0, 800, 600, 4, 34},                                               // inside the margin
        {1500, 900, 800, 600, 1920 - 4 - 800, 1040 - 4 - 600},                   // pulled back
        {10, 10, 1920, 1010, -4, 30 - 4},                                        // larger than the area
    };
    for (const Case& c : cases) {
        Platform::IntPoint p = Kit::KitAppBase::WindowPlacement(work, c.w, c.h, c.x, c.y);
        EXPECT_EQ(p.x, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.wantY) << c.x << "," << c.y;
    }
    // The real window goes there too, and moving it moves the preferred position.
    LoopApp& app = MakeApp();
    app.Screen().mPreferredX = 1500;
    app.Screen().mPreferredY = 900;
    InitAndShow();
    Platform::IntRect r = app.GetMainWindow()->GetNormalRect();
    EXPECT_EQ(r.left, 1920 - 4 - 800);
    EXPECT_EQ(r.top, 1040 - 4 - 600);
    Platform::Inject::PushWindowEvent(app.GetMainWindow(), WindowEvent::Moved, 300, 200);
    Settle();
    EXPECT_EQ(app.Screen().mPreferredX, 300);
    EXPECT_EQ(app.Screen().mPreferredY, 200);
}

TEST_F(LoopTest, PointerLeavingWithoutAMouseMessageIsSeenAtTheNextTick)
{
    MakeApp();
    InitAndShow();
    Platform::Window* w = mApp->GetMainWindow();
    Platform::IntPoint origin = w->ClientToScreen({0, 0});
    Platform::Inject::SetCursorScreenPos({origin.x + 10, origin.y + 10}, w);
    Platform::Inject::PushMouseMove(w, 10, 10);
    Settle();
    EXPECT_TRUE(mApp->GetWindowInput().IsMouseIn());
    EXPECT_EQ(mPort->Count("MouseMove 10,10"), 1);
    // The pointer goes away through another window: no mouse event, only the next timer tick sees it.
    Platform::Inject::SetCursorScreenPos({origin.x - 50, origin.y + 10}, nullptr);
    mClock.AdvanceMs(static_cast<uint64_t>(mApp->Clock().FrameTime()));
    Settle();
    Settle();
    EXPECT_FALSE(mApp->GetWindowInput().IsMouseIn());
    EXPECT_EQ(mPort->Count("ClearMouseIn"), 1);
    EXPECT_EQ(mPort->Count("MouseExit"), 1);
}

TEST_F(LoopTest, ButtonsCaptureThePointerUntilTheLastIsReleased)
{
    MakeApp();
    InitAndShow();
    Platform::Window* w = mApp->GetMainWindow();
    Platform::Inject::PushMouseButton(w, 1, true, 5, 5);
    Platform::Inject::PushMouseButton(w, 3, true, 5, 5);
    Platform::Inject::PushMouseButton(w, 1, false, 5, 5);
    Settle();
    EXPECT_EQ(Platform::GetCapture(), w);  // the right button is still held
    Platform::Inject::PushMouseButton(w, 3, false, 5, 5);
    Platform::Inject::PushMouseButton(w, 1, true, 5, 5, 2);
    Platform::Inject::PushMouseButton(w, 1, false, 5, 5, 2);
    Settle();
    EXPECT_EQ(Platform::GetCapture(), nullptr);
    EXPECT_EQ(mPort->Count("MouseDown 1"), 1);
    EXPECT_EQ(mPort->Count("MouseDown -1"), 1);
    EXPECT_EQ(mPort->Count("MouseUp -1"), 1);
    EXPECT_EQ(mPort->Count("MouseDown 2"), 1);
    EXPECT_EQ(mPort->Count("MouseUp 1"), 2);
}

TEST_F(LoopTest, FocusLossMutesAndReleasesEverything)
{
    MakeApp();
    InitAndShow();
    EXPECT_TRUE(mApp->GetWindowInput().HasFocus());
    int autoMutes = mApp->Volumes().mAutoMuteCount;
    Platform::Inject::PushWindowEvent(mApp->GetMainWindow(), WindowEvent::FocusLost);
    Settle();
    EXPECT_FALSE(mApp->GetWindowInput().IsActive());
    EXPECT_FALSE(mApp->GetWindowInput().HasFocus());
    EXPECT_EQ(mApp->Volumes().mAutoMuteCount, autoMutes + 1);
    EXPECT_EQ(mPort->Count("ReleaseAllKeys"), 1);
    EXPECT_EQ(mPort->Count("ReleaseAllButtons"), 1);
    Platform::Inject::PushWindowEvent(mApp->GetMainWindow(), WindowEvent::FocusGained);
    Settle();
    EXPECT_TRUE(mApp->GetWindowInput().HasFocus());
    EXPECT_EQ(mApp->Volumes().mAutoMuteCount, autoMutes);
    EXPECT_EQ(mPort->Count("GotFocus"), 1);
}

TEST_F(LoopTest, EndOfSessionShutsDown)
{
    MakeApp();
    InitAndShow();
    Platform::Inject::RaiseEndSession();
    Steps(3);
    EXPECT_TRUE(mApp->Run().IsShutdown());
}

// ---- display results ----

TEST_F(LoopTest, DisplayResultsFallBackToTheOtherMode)
{
    struct Case {
        const char* name;
        bool windowed;
        int desktopBits;
        bool refuseExclusive;
        bool refuseMode;
        bool expectWindowed;
        bool windowedFailed;
        bool fullScreenFailed;
    } cases[] = {
        {"windowed", true, 32, false, false, true, false, false},
        {"desktop depth refused in a window", true, 24, false, false, false, true, false},
        {"exclusive level refused", false, 32, true, false, true, false, true},
        {"display mode refused", false, 32, false, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::ResetDisplayBackend();
        Platform::GetDisplayBackend().desktopBitsPerPixel = c.desktopBits;
        Platform::GetDisplayBackend().refuseExclusive = c.refuseExclusive;
        Platform::GetDisplayBackend().refuseDisplayMode = c.refuseMode;
        LoopApp& app = MakeApp();
        app.Screen().mIsWindowed = c.windowed;
        app.Init();
        EXPECT_EQ(app.Screen().mIsWindowed, c.expectWindowed);
        EXPECT_EQ(app.Screen().mWindowedModeFailed, c.windowedFailed);
        EXPECT_EQ(app.Screen().mFullScreenFailed, c.fullScreenFailed);
        EXPECT_TRUE(app.GetDisplay()->IsInitialized());
        EXPECT_EQ(mPort->mScreen, app.GetDisplay()->GetScreenImage());
        EndApp();
    }
}

TEST_F(LoopTest, TheDisplayTakesTheApplicationsSettingsAndHandsBackWhereItPresents)
{
    struct Case {
        const char* name;
        bool stretch;
        Kit::Rect expected;  // the window widened to 16:9 around the 800x600 draw buffer
    } cases[] = {
        {"centred", false, Kit::Rect(133, 0, 800, 600)},
        {"stretched", true, Kit::Rect(0, 0, 1066, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopApp& app = MakeApp();
        app.Screen().mForceWindowAspect = true;
        app.Screen().mWindowAspectNum = 16;
        app.Screen().mWindowAspectDen = 9;
        app.Screen().mStretch = c.stretch;
        app.Init();
        ASSERT_TRUE(app.GetDisplay()->IsInitialized());
        EXPECT_EQ(app.GetDisplay()->GetPresentationRect(), c.expected);
        const int* kept = app.Screen().mPresentationRect;
        EXPECT_EQ(Kit::Rect(kept[0], kept[1], kept[2], kept[3]), c.expected);
        // Each present takes the application's current choices.
        app.Screen().mAllowPageFlip = false;
        app.Redraw(nullptr);
        EXPECT_FALSE(app.GetDisplay()->GetSettings().mAllowPageFlip);
        EndApp();
    }
}

TEST_F(LoopTest, AStored3DChoiceFallsBackTo2DAndIsErased)
{
    // A machine without a 3D device.
    Platform::GetD3DBackend().mAvailable = false;
    {
        MakeApp();
        uint32_t one = 1;
        ASSERT_TRUE(mApp->RegistryWrite("Is3D", Platform::ERVT_Dword, &one, sizeof one));
        mApp->Init();
        EXPECT_FALSE(mApp->GetDisplay()->Is3D());
        EXPECT_TRUE(mApp->GetDisplay()->IsInitialized());
        mApp.reset();
    }
    uint32_t value = 0;
    EXPECT_FALSE(StoredDword("SOFTWARE\\Maker\\Game", "Is3D", value));
    // Asking for 3D later finds no device either: the display comes back in 2D.
    MakeApp();
    InitAndShow();
    mApp->SwitchScreenMode(true, true, false);
    EXPECT_FALSE(mApp->GetDisplay()->Is3D());
    EXPECT_TRUE(mApp->Screen().mSwitched3D);
    EXPECT_TRUE(mApp->GetDisplay()->IsInitialized());
    Platform::ResetD3DBackend();
}

TEST_F(LoopTest, FatalDisplayResultsShowTheirMessageAndExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        bool windowed;
        int desktopBits;
        bool refuseMode;
        int failSurface;
        const char* message;
    } cases[] = {
        {"no mode works, from full screen", false, 24, true, -1, "Please set your desktop color depth to 16 bit\\."},
        // The window's depth sends it to full screen, which fails too: no mode is left.
        {"no mode works, from a window", true, 8, true, -1, "Please set your desktop color depth to 16 bit\\."},
        {"surface refused", true, 32, false, 0,
         "Failed to initialize DirectDraw: RESULT_SURFACE_FAIL CreateSurface Windowed Primary: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                Platform::GetDisplayBackend().desktopBitsPerPixel = c.desktopBits;
                Platform::GetDisplayBackend().refuseDisplayMode = c.refuseMode;
                Platform::GetDisplayBackend().failSurfaceCreation = c.failSurface;
                LoopApp& app = MakeApp();
                app.Screen().mIsWindowed = c.windowed;
                app.Init();
                std::_Exit(5);
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}

}  // namespace

TEST_F(LoopTest, ExitConfirmsASwitchedOnHardwareAcceleration)
{
    struct Case {
        const char* name;
        bool storedChoice;   // "Is3D" = 0 stored before the run
        int answer;          // to the question, when it is asked
        bool expectAsked;
        int expectStored;    // -1: no value
    } cases[] = {
        {"stored choice: the state is written without a question", true, Platform::IDNO, false, 1},
        {"no choice, kept on", false, Platform::IDYES, true, 1},
        {"no choice, switched off", false, Platform::IDNO, true, -1},
        {"no choice, the box closed from outside", false, Platform::kClosedFromOutside, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        Platform::ScopedMessageBoxAnswerer answerer(
            [&](const Platform::MessageBoxRequest& box) {
                ++asked;
                EXPECT_NE(box.text.find("Hardware Acceleration was switched on"), std::string::npos);
                EXPECT_NE(box.caption.find("Hardware Acceleration Confirmation"), std::string::npos);
                return c.answer;
            });
        MakeApp();
        if (c.storedChoice) {
            uint32_t zero = 0;
            ASSERT_TRUE(mApp->RegistryWrite("Is3D", Platform::ERVT_Dword, &zero, sizeof zero));
        }
        InitAndShow();
        // As if 3D had come on during the run.
        mApp->Screen().mSwitched3D = true;
        mApp->GetDisplay()->Set3D(true);
        mApp.reset();
        EXPECT_EQ(asked, c.expectAsked ? 1 : 0);
        uint32_t value = 99;
        bool stored = StoredDword("SOFTWARE\\Maker\\Game", "Is3D", value);
        EXPECT_EQ(stored ? static_cast<int>(value) : -1, c.expectStored);
        EndApp();
    }
}

TEST_F(LoopTest, ExitAsksAboutAFailingThreeDBackEnd)
{
    struct Case {
        const char* name;
        bool screenSaver;
        bool switched3D;     // 3D came on during the run, with a stored "Is3D" = 1 (no first question)
        bool failedPresent;  // a present failed after the render target's failure
        int answer;
        bool expectAsked;
        int expectStored;  // -1: no value
    } cases[] = {
        {"No turns 3D off for the next run", false, false, false, Platform::IDNO, true, 0},
        {"Yes stores nothing", false, false, false, Platform::IDYES, true, -1},
        // The session's end, a lost display or a crash closed it: its No is nobody's choice.
        {"a box closed from outside stores nothing", false, false, false, Platform::kClosedFromOutside, true, -1},
        {"after the switched-on state was written", false, true, false, Platform::IDNO, true, 0},
        {"not in screensaver mode", true, false, false, Platform::IDNO, false, -1},
        {"a failed present clears the failure", false, false, true, Platform::IDNO, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        Platform::ScopedMessageBoxAnswerer answerer([&](const Platform::MessageBoxRequest& box) {
            ++asked;
            EXPECT_NE(box.text.find("Hardware Acceleration may not have been working correctly"), std::string::npos);
            EXPECT_NE(box.caption.find("Hardware Acceleration Confirmation"), std::string::npos);
            return c.answer;
        });
        MakeApp();
        if (c.switched3D) {
            uint32_t one = 1;
            ASSERT_TRUE(mApp->RegistryWrite("Is3D", Platform::ERVT_Dword, &one, sizeof one));
        }
        InitAndShow();
        mApp->Desktop().mSaver.mScreenSaver = c.screenSaver;
        mApp->Screen().mSwitched3D = c.switched3D;
        Kit::gD3DRenderTargetFailed = true;
        if (c.failedPresent) {
            mApp->GetDisplay()->Cleanup();
            mApp->Redraw(nullptr);
            EXPECT_FALSE(Kit::gD3DRenderTargetFailed);
        }
        mApp->GetDisplay()->Set3D(c.switched3D);
        mApp.reset();
        Kit::gD3DRenderTargetFailed = false;
        EXPECT_EQ(asked, c.expectAsked ? 1 : 0);
        uint32_t value = 99;
        const bool stored = StoredDword("SOFTWARE\\Maker\\Game", "Is3D", value);
        EXPECT_EQ(stored ? static_cast<int>(value) : -1, c.expectStored);
        EndApp();
    }
}

// The application hears of a 3D test whose results differ from the cached ones, and only then.
TEST_F(LoopTest, AChangedThreeDTestResultCallsTheHook)
{
    class HookApp : public LoopApp {
    public:
        int* mCalls = nullptr;
        void ThreeDTestHook() override { ++*mCalls; }
    };
    // A stored choice asks for the test at start; the first run has no cached results.
    int calls[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        auto app = std::make_unique<HookApp>();
        app->mCalls = &calls[run];
        mApp = std::move(app);
        uint32_t one = 1;
        ASSERT_TRUE(mApp->RegistryWrite("Is3D", Platform::ERVT_Dword, &one, sizeof one));
        InitAndShow();
        ASSERT_TRUE(mApp->GetDisplay()->Tested3D());
        mApp.reset();
    }
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 0);  // the same results as cached by the first run
}

TEST_F(LoopTest, AFailedPresentRecoversOnceTheWindowIsNotMinimised)
{
    MakeApp();
    InitAndShow();
    mApp->GetDisplay()->Cleanup();  // the display lost its surfaces
    mApp->GetWindowInput().SetMinimized(true);
    mApp->Redraw(nullptr);
    EXPECT_TRUE(mApp->Loop().mRedrawFailing);
    EXPECT_FALSE(mApp->GetDisplay()->IsInitialized());  // no attempt while minimised
    mApp->GetWindowInput().SetMinimized(false);
    mApp->Redraw(nullptr);
    EXPECT_TRUE(mApp->GetDisplay()->IsInitialized());
    EXPECT_EQ(mPort->mScreen, mApp->GetDisplay()->GetScreenImage());
    mApp->Redraw(nullptr);
    EXPECT_FALSE(mApp->Loop().mRedrawFailing);
}

// A later copy's hand-over brings the minimised window back as the player's restore does: the application is no
// longer minimised, so its widgets update, it has the focus and its sound again, and it draws in full. Input that
// reached the window while it was minimised (the widgets were not updated then) is not handed on, then or later:
// only what comes after the restore acts. The restore cleared the window's flag alone, and the game stayed
// minimised in a window back on the screen, holding the player's clicks until a minimise and restore by hand.
TEST_F(LoopTest, ALaterCopyBringsTheMinimisedWindowBack)
{
    MakeApp();
    InitAndShow();
    Platform::Window* window = mApp->GetMainWindow();
    Platform::Inject::PushWindowEvent(window, WindowEvent::Minimized);
    Settle();
    EXPECT_TRUE(window->IsMinimized());
    EXPECT_TRUE(mApp->GetWindowInput().IsMinimized());
    EXPECT_FALSE(mApp->GetWindowInput().HasFocus());
    EXPECT_TRUE(mApp->IsMuted());
    // While minimised: a click, a key and the wheel reach the window, and the widgets are not updated.
    Platform::Inject::PushMouseMove(window, 40, 30);
    Platform::Inject::PushMouseButton(window, 1, true, 40, 30);
    Platform::Inject::PushMouseButton(window, 1, false, 40, 30);
    Platform::Inject::PushKey(window, 'P', true);
    Platform::Inject::PushKey(window, 'P', false);
    Platform::Inject::PushWheel(window, 1);
    const int updatesBefore = mPort->mUpdates;
    Steps(50);
    EXPECT_EQ(mPort->mUpdates, updatesBefore);

    ASSERT_NE(mApp->GetWindowInput().GetNotifyMessage(), 0u);
    Platform::PostMessage(window, mApp->GetWindowInput().GetNotifyMessage(), 0, 0);
    Settle();
    EXPECT_FALSE(window->IsMinimized());
    EXPECT_EQ(Platform::GetActiveWindow(), window);
    EXPECT_FALSE(mApp->GetWindowInput().IsMinimized());
    EXPECT_TRUE(mApp->GetWindowInput().HasFocus());
    EXPECT_FALSE(mApp->IsMuted());
    EXPECT_GE(mPort->Count("MarkAllDirty"), 1);
    EXPECT_EQ(mPort->Count("GotFocus"), 1);
    Steps(50);
    EXPECT_GT(mPort->mUpdates, updatesBefore);
    for (const char* held : {"MouseMove", "MouseDown", "MouseUp", "KeyDown", "KeyUp", "KeyChar", "MouseWheel"})
        EXPECT_EQ(mPort->Count(held), 0) << held;

    // After the restore the player's input acts.
    Platform::Inject::PushMouseButton(window, 1, true, 40, 30);
    Platform::Inject::PushMouseButton(window, 1, false, 40, 30);
    Settle();
    EXPECT_EQ(mPort->Count("MouseDown 1"), 1);
    EXPECT_EQ(mPort->Count("MouseUp 1"), 1);
}
