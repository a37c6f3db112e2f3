// Idle blanking on a real X server: with the server's screensaver timeout at 5 s, a program idle in a window
// stops updating and drawing (resting, not spinning), the server's screensaver comes on, and both end at the
// user's input, or when the user's first input switches the program to full screen; in full screen, in
// screensaver mode and while the user works in another window neither happens. A windowed start on a desktop
// already idle blanks while it loads and lets the desktop's screensaver start once the load ends. The tests
// start themselves again under xvfb-run.
#include "app/app_fixture.h"
#include "app/loop_fixture.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"
#include "support/fake_screensaver_service.h"
#include "support/window_inject.h"
#include "support/xvfb_run.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would clash with names of the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

using KitTest::AppTest;
using Clock = std::chrono::steady_clock;

// Counts the frames the program draws.
class CountingPort : public KitTest::RecordingPort {
public:
    bool DrawScreen() override
    {
        ++mDraws;
        return RecordingPort::DrawScreen();
    }
    int mDraws = 0;
};

struct XDisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The test's own connection to the X server, whose screensaver is set to start after `seconds` without input;
// null without a server or its screensaver extension.
std::unique_ptr<Display, XDisplayCloser> ServerWithSaverTimeout(int seconds)
{
    std::unique_ptr<Display, XDisplayCloser> display(XOpenDisplay(nullptr));
    int eventBase = 0, errorBase = 0;
    if (!display || !XScreenSaverQueryExtension(display.get(), &eventBase, &errorBase))
        return nullptr;
    XSetScreenSaver(display.get(), seconds, 0, DontPreferBlanking, AllowExposures);
    XSync(display.get(), False);
    return display;
}

// Whether the X server's screensaver is on now, as the screensaver extension tells it.
bool XScreenSaverOn(Display* display)
{
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    const bool on = info && XScreenSaverQueryInfo(display, DefaultRootWindow(display), info) &&
                    info->state == ScreenSaverOn;
    XFree(info);
    return on;
}

// How long (ms) the X server has had no input from the user; -1 when it cannot tell.
long XIdleMs(Display* display)
{
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    const long idle =
        info && XScreenSaverQueryInfo(display, DefaultRootWindow(display), info) ? static_cast<long>(info->idle) : -1;
    XFree(info);
    return idle;
}

// How long the tests wait at most for what the X server or the program is to do (real time): a busy machine
// takes a few seconds more than a quick one, and each wait ends as soon as it came.
constexpr std::chrono::seconds kPatience{30};

// The command that moves the pointer to a point of the program's window, `shift` pixels right of its centre.
std::string PointerMove(Kit::KitAppBase& app, int shift = 0)
{
    const Platform::IntPoint at = app.GetMainWindow()->ClientToScreen({160 + shift, 120});
    return "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y);
}

TEST_F(AppTest, IdleBlankingFollowsTheXServersScreensaverInAWindowOnly)
{
    if (!std::getenv("KIT_XVFB_FBDIR")) {
        if (!KitTest::XvfbInstalled() || !KitTest::OnPath("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        std::string text;
        const int rc =
            KitTest::RunSelfUnderXvfb(mDir.Path(), "AppTest.IdleBlankingFollowsTheXServersScreensaverInAWindowOnly", text);
        EXPECT_EQ(rc, 0) << text;
        EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
        return;
    }

    // Under the X server: its screensaver starts after 5 s without input; the program's idle limit is 3 s.
    const auto display = ServerWithSaverTimeout(5);
    ASSERT_TRUE(display);

    const struct {
        const char* what;
        bool fullScreen;
        bool screenSaverMode;
        bool inputElsewhere;  // the user moves the pointer outside the program's window all along
        bool blanks;          // the program blanks and the server's screensaver comes on
        bool altEnter = false;  // the user's first input after the blank is Alt+Enter, to full screen
    } cases[] = {
        {"window", false, false, false, true},
        {"full screen", true, false, false, false},
        {"screensaver mode", false, true, false, false},
        {"window, the user working elsewhere", false, false, true, false},
        {"window, then Alt+Enter", false, false, false, true, true},
    };
    for (const auto& c : cases) {
        auto app = std::make_unique<KitTest::LoopApp>();
        auto* port = new CountingPort;
        // A picture that shows on the screen: red.
        port->mDrawSomething = c.altEnter;
        app->InstallParts({.mWidgetPort = std::unique_ptr<Kit::AppWidgetPort>(port)});
        app->Screen().mWidth = 320;
        app->Screen().mHeight = 240;
        app->Desktop().mSaver.mScreenSaver = c.screenSaverMode;
        app->Init();
        ASSERT_NE(app->GetMainWindow(), nullptr) << c.what;
        if (c.fullScreen)
            app->SwitchScreenMode(false);
        app->GetMainWindow()->Show(true);
        // As the main loop starts: the user's last input is now.
        app->Run().mRunning = true;
        app->GetWindowInput().SetLastTimerTick(Platform::TimeMs());
        app->GetWindowInput().NoteInput();
        // The loader is done: its completion is handled at the next update.
        app->Loader().mLoadingThreadFinished = true;
        // The program starts up while the user is busy with it (however slow the machine): the server has
        // seen input, and the window's input counts where the server's is not asked.
        ASSERT_EQ(std::system(PointerMove(*app, -40).c_str()), 0);
        for (const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
             Clock::now() < end && app->mUpdateTimes.size() < 20;) {
            app->GetWindowInput().SetLastInputTime(Platform::TimeMs());
            app->UpdateAppStep(nullptr);
        }
        ASSERT_TRUE(app->Loader().mLoadingThreadCompletedHandled) << c.what;

        // The user's last input: the pointer moves into the window.
        ASSERT_EQ(std::system(PointerMove(*app).c_str()), 0);
        // No input from here: a case that blanks runs until the program has blanked, the server's screensaver is
        // on and the program has rested 2 s blanked (or until the patience ran out); one that does not runs 8 s,
        // past the program's idle limit and the server's timeout.
        bool blanked = false;
        bool saverOn = false;
        size_t updatesAtBlank = 0;
        int drawsAtBlank = 0;
        Clock::time_point blankedAt;
        int passesBlanked = 0;
        const size_t updatesBefore = app->mUpdateTimes.size();
        // The pointer's path outside the window: the screen's bottom right corner.
        const Platform::IntPoint corner = app->GetMainWindow()->ClientToScreen({320, 240});
        ASSERT_LT(corner.x, 1000) << c.what;
        ASSERT_LT(corner.y, 740) << c.what;
        Clock::time_point nextMove = Clock::now();
        Clock::time_point nextSaverCheck = Clock::now();
        int moves = 0;
        for (const Clock::time_point end = Clock::now() + (c.blanks ? kPatience : std::chrono::seconds(8));
             Clock::now() < end;) {
            // The switch needs the blank, not the server's screensaver: a little rest after the blank is enough.
            if (c.blanks && blanked && (saverOn || c.altEnter) && Clock::now() > blankedAt + std::chrono::seconds(2))
                break;
            app->UpdateAppStep(nullptr);
            passesBlanked += blanked ? 1 : 0;
            if (app->Desktop().mIdle.mIdleBlanked && !blanked) {
                blanked = true;
                updatesAtBlank = app->mUpdateTimes.size();
                drawsAtBlank = port->mDraws;
                blankedAt = Clock::now();
            }
            if (c.inputElsewhere && Clock::now() >= nextMove) {
                nextMove = Clock::now() + std::chrono::milliseconds(500);
                const std::string move = "xdotool mousemove " + std::to_string(1000 + moves % 2 * 10) + " 740";
                ++moves;
                ASSERT_EQ(std::system(move.c_str()), 0);
            }
            // The server is asked a few times a second: the loop's own processor time is measured below.
            if (Clock::now() >= nextSaverCheck) {
                nextSaverCheck = Clock::now() + std::chrono::milliseconds(100);
                saverOn = saverOn || XScreenSaverOn(display.get());
            }
        }
        if (blanked) {
            // While blanked the loop rests a frame time at every other pass (the message pump's passes between):
            // it makes two passes a frame time at most, fewer on a busy machine; one that did not rest would make
            // thousands a second.
            const double realMs = std::chrono::duration<double, std::milli>(Clock::now() - blankedAt).count();
            const double frameMs = app->Clock().FrameTime();
            EXPECT_LE(passesBlanked, 2 * realMs / frameMs + 2)
                << c.what << ": " << passesBlanked << " passes in " << realMs << " ms";
        }
        EXPECT_EQ(blanked, c.blanks) << c.what;
        if (!c.altEnter) {
            EXPECT_EQ(saverOn, c.blanks) << c.what;
        }
        EXPECT_GT(blanked ? updatesAtBlank : app->mUpdateTimes.size(), updatesBefore + 10) << c.what;
        if (c.blanks) {
            EXPECT_TRUE(app->Desktop().mIdle.mIdleBlanked);
            // Nothing updated or drawn since.
            EXPECT_EQ(app->mUpdateTimes.size(), updatesAtBlank);
            EXPECT_EQ(port->mDraws, drawsAtBlank);

            if (c.altEnter) {
                // Alt+Enter: the program leaves its window for full screen, where no idle poll runs. The blank
                // ends with the switch, and the picture comes on the screen.
                Platform::Window* window = app->GetMainWindow();
                Platform::Inject::PushKey(window, Platform::VK_MENU, true);
                Platform::Inject::PushKey(window, Platform::VK_RETURN, true);
                Platform::Inject::PushKey(window, Platform::VK_RETURN, false);
                Platform::Inject::PushKey(window, Platform::VK_MENU, false);
                for (const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
                     Clock::now() < end && app->Screen().mIsPhysWindowed;)
                    app->UpdateAppStep(nullptr);
                ASSERT_FALSE(app->Screen().mIsPhysWindowed) << "Alt+Enter did not switch to full screen";
                // The key went to the program only: the server hears of the user too, which ends its screensaver.
                ASSERT_EQ(std::system(PointerMove(*app).c_str()), 0);
                // The program draws again, and the server shows its picture (the screen is read between passes).
                uint32_t centre = 0;
                for (const Clock::time_point end = Clock::now() + kPatience;
                     Clock::now() < end && (port->mDraws <= drawsAtBlank || centre != 0xFF0000u);) {
                    for (int i = 0; i < 10; ++i)
                        app->UpdateAppStep(nullptr);
                    int width = 0, height = 0;
                    std::vector<uint32_t> screen;
                    if (KitTest::ReadXvfbScreen(std::string(std::getenv("KIT_XVFB_FBDIR")) + "/Xvfb_screen0", width,
                                                height, screen))
                        centre = screen[static_cast<size_t>(height / 2 * width + width / 2)];
                }
                EXPECT_GT(port->mDraws, drawsAtBlank) << "nothing drawn after the switch";
                EXPECT_EQ(centre, 0xFF0000u) << "the full-screen picture stayed black";
                EXPECT_FALSE(app->Desktop().mIdle.mIdleBlanked);
                EXPECT_GT(app->mUpdateTimes.size(), updatesAtBlank);
            } else {
                // The user moves the pointer into the window: the server's screensaver ends, and the program
                // updates and draws again within its next idle polls.
                ASSERT_EQ(std::system(PointerMove(*app, 40).c_str()), 0);
                bool resumed = false;
                for (const Clock::time_point end = Clock::now() + kPatience; Clock::now() < end && !resumed;) {
                    app->UpdateAppStep(nullptr);
                    resumed = !app->Desktop().mIdle.mIdleBlanked && app->mUpdateTimes.size() > updatesAtBlank + 10 &&
                              port->mDraws > drawsAtBlank + 2;
                }
                EXPECT_TRUE(resumed);
                EXPECT_FALSE(XScreenSaverOn(display.get()));
            }
        }
        app.reset();
        // The next program starts from the defaults, not from the screen mode this one saved.
        std::filesystem::remove(mDir.Path() / "config" / "settings.ini");
    }
}


// The windowed game started with no input (an autostart) on a desktop idle past the program's limit: it blanks
// while its loader runs, holding the desktop's screensaver off (the X server's and the session bus's service) as
// any start does while it loads; at its next passes after the load's end it holds neither, and the server's
// screensaver comes on.
TEST_F(AppTest, AWindowedStartOnAnIdleDesktopLetsTheScreensaverStartOnceLoaded)
{
    if (!KitTest::DBusDaemonInstalled() || !KitTest::OnPath("xdotool"))
        GTEST_SKIP() << "dbus-daemon or xdotool is not installed";
    if (!KitTest::UnderXvfb(mDir.Path(), "AppTest.AWindowedStartOnAnIdleDesktopLetsTheScreensaverStartOnceLoaded"))
        return;
    // The server's screensaver starts after 5 s without input; the program's idle limit is 3 s.
    const auto display = ServerWithSaverTimeout(5);
    ASSERT_TRUE(display);
    KitTest::FakeScreenSaverService bus;
    ASSERT_TRUE(bus.Ready()) << bus.Problem();
    // The user's last input, then the desktop idle past the program's limit (not yet the server's timeout).
    ASSERT_EQ(std::system("xdotool mousemove 900 700"), 0);
    for (const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
         Clock::now() < end && XIdleMs(display.get()) < 3300;)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(XIdleMs(display.get()), 3300);

    auto app = std::make_unique<KitTest::LoopApp>();
    app->InstallParts({.mWidgetPort = std::make_unique<KitTest::RecordingPort>()});
    app->Identity().mTitle = "Zorvandel Test";
    app->Screen().mWidth = 320;
    app->Screen().mHeight = 240;
    // The loader runs from before the window is made until the test ends it.
    app->Loader().mLoadingThreadStarted = true;
    app->Loader().mLoadingThreadRunning = true;
    app->Init();
    ASSERT_NE(app->GetMainWindow(), nullptr);
    app->GetMainWindow()->Show(true);
    app->Run().mRunning = true;
    app->GetWindowInput().SetLastTimerTick(Platform::TimeMs());
    for (const Clock::time_point end = Clock::now() + kPatience;
         Clock::now() < end && !app->Desktop().mIdle.mIdleBlanked;)
        app->UpdateAppStep(nullptr);
    ASSERT_TRUE(app->Desktop().mIdle.mIdleBlanked) << "the idle desktop did not blank the loading window";
    ASSERT_EQ(app->Desktop().mIdle.mDesktopSaverAllowed, 0) << "the loading window in front holds nothing";
    ASSERT_EQ(bus.WaitForCalls(1), (std::vector<std::string>{"Inhibit Zorvandel Test -> 1"}));

    // The load ends while blanked: the blanked loop takes its end at its next passes.
    app->Loader().mLoadingThreadFinished = true;
    for (const Clock::time_point end = Clock::now() + kPatience;
         Clock::now() < end &&
         !(app->Loader().mLoadingThreadCompletedHandled && app->Desktop().mIdle.mDesktopSaverAllowed == 1);)
        app->UpdateAppStep(nullptr);
    EXPECT_TRUE(app->Loader().mLoadingThreadCompletedHandled);
    EXPECT_EQ(app->Desktop().mIdle.mDesktopSaverAllowed, 1) << "the X server's screensaver is still held off";
    EXPECT_EQ(bus.WaitForCalls(2), (std::vector<std::string>{"Inhibit Zorvandel Test -> 1", "UnInhibit 1"}));
    // Nothing holds the server's screensaver any more: it comes on as the idle time passes its timeout. The server
    // counts its idle time afresh from the hold's end, so that is 5 s after the end: some 4 s after this point,
    // later on a busy machine.
    bool saverOn = false;
    for (const Clock::time_point end = Clock::now() + kPatience; Clock::now() < end && !saverOn;) {
        app->UpdateAppStep(nullptr);
        saverOn = XScreenSaverOn(display.get());
    }
    EXPECT_TRUE(saverOn) << "the server's screensaver did not come on";
    EXPECT_TRUE(app->Desktop().mIdle.mIdleBlanked);
}

}  // namespace
