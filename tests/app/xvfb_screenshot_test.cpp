// A real window on a virtual X server: the test starts itself again under xvfb-run with SDL's X11
// driver, fills the screen red through the loop, and reads the server's frame buffer file back. Skips
// where Xvfb is not installed.
#include "loop_fixture.h"
#include "support/app_access.h"
#include "support/xvfb_run.h"

#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using KitTest::AppTest;

// Counts the pure red pixels of the X server's screen; -1 when it cannot be read.
int CountRedPixels(const std::filesystem::path& file)
{
    int width = 0, height = 0;
    std::vector<uint32_t> screen;
    if (!KitTest::ReadXvfbScreen(file, width, height, screen))
        return -1;
    return static_cast<int>(std::count(screen.begin(), screen.end(), 0xFF0000u));
}

TEST_F(AppTest, ARedFrameReachesARealXServer)
{
    const char* fbdir = std::getenv("KIT_XVFB_FBDIR");
    if (!fbdir) {
        if (!KitTest::XvfbInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        std::string text;
        int rc = KitTest::RunSelfUnderXvfb(mDir.Path(), "AppTest.ARedFrameReachesARealXServer", text);
        EXPECT_EQ(rc, 0) << text;
        EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
        return;
    }

    // Under the X server: a real window, and a loop on real time.
    auto* port = new KitTest::RecordingPort;
    port->mDrawSomething = true;
    KitTest::LoopApp app;
    KitTest::AppAccess::Screen(app).mWidth = 320;
    KitTest::AppAccess::Screen(app).mHeight = 240;
    KitTest::AppAccess::SetWidgetPort(app, std::unique_ptr<Kit::AppWidgetPort>(port));
    app.Init();
    ASSERT_NE(app.GetMainWindow(), nullptr);
    app.GetMainWindow()->Show(true);
    // As the main loop starts: the user's last input is now (the server's screensaver timeout makes idle blanking
    // count from it).
    KitTest::AppAccess::Run(app).mRunning = true;
    KitTest::AppAccess::Input(app).mLastInputTime = KitTest::AppAccess::Input(app).mLastTimerTick = Platform::TimeMs();
    KitTest::AppAccess::Loader(app).mLoadingThreadCompletedHandled = true;
    int red = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < 20; ++i)
            app.UpdateAppStep(nullptr);
        red = CountRedPixels(std::filesystem::path(fbdir) / "Xvfb_screen0");
        if (red >= 320 * 240)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GE(red, 320 * 240);
}

}  // namespace
