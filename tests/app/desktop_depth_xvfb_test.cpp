// The desktop's real colour depth on a virtual X server: at 8 bits a pixel no mode can be drawn to and the
// program asks for another depth and ends with status 1; at 16 and 24 bits it runs in a window and in full
// screen, and its frame reaches the screen.
#include "loop_fixture.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "platform/clock.h"
#include "support/xvfb_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using KitTest::AppTest;

constexpr char kDepthVariable[] = "KIT_TEST_DESKTOP_DEPTH";
constexpr char kTestName[] = "AppTest.TheDesktopsDepthDecidesWhetherTheProgramRuns";

// Fills the screen image with pure red in whatever format the display drew in.
class RedPort : public KitTest::RecordingPort {
public:
    bool DrawScreen() override
    {
        auto* image = dynamic_cast<Kit::DDImage*>(mScreen);
        if (!image || !image->LockSurface())
            return false;
        const Platform::SurfaceLock& l = image->mLockedSurfaceDesc;
        const int bytes = (l.format.mBitsPerPixel + 7) / 8;
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x)
                for (int i = 0; i < bytes; ++i)
                    l.bits[static_cast<ptrdiff_t>(y) * l.pitch + x * bytes + i] =
                        static_cast<uint8_t>(l.format.mRedMask >> (8 * i));
        image->UnlockSurface();
        return true;
    }
};

// Under the server: the checks for the depth the parent started it with.
void CheckUnderServer(int depth, const std::filesystem::path& screenFile, const std::filesystem::path& dir)
{
    // The program's boxes print their text and answer themselves.
    KitTest::ScopedEnv answer("KIT_MESSAGEBOX_ANSWER", "ok");
    if (depth == 8) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        for (const bool windowed : {true, false}) {
            SCOPED_TRACE(windowed ? "from a window" : "from full screen");
            EXPECT_EXIT(
                {
                    KitTest::LoopApp app;
                    app.Screen().mIsWindowed = windowed;
                    app.Init();
                    std::_Exit(5);
                },
                ::testing::ExitedWithCode(1), "Please set your desktop color depth to 16 bit\\.");
        }
        return;
    }
    for (const bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "in a window" : "in full screen");
        // Settings of each run's own: a run's exit saves its screen mode, which the next would read.
        KitTest::ScopedEnv settings("KIT_SETTINGS_FILE",
                                    (dir / (windowed ? "windowed.ini" : "full_screen.ini")).c_str());
        auto* port = new RedPort;
        KitTest::LoopApp app;
        app.Screen().mIsWindowed = windowed;
        app.InstallParts({.mWidgetPort = std::unique_ptr<Kit::AppWidgetPort>(port)});
        app.Init();
        ASSERT_NE(app.GetMainWindow(), nullptr);
        ASSERT_TRUE(app.GetDisplay()->IsInitialized());
        EXPECT_EQ(app.Screen().mIsWindowed, windowed);
        EXPECT_FALSE(app.Screen().mWindowedModeFailed);
        EXPECT_FALSE(app.Screen().mFullScreenFailed);
        // A window draws in the desktop's format; full screen in the mode the program asks for (32 bits).
        EXPECT_EQ(app.GetDisplay()->mPixelFormat.mBitsPerPixel, windowed && depth == 16 ? 16 : 32);
        const int red = KitTest::StepUntilScreenShows(app, screenFile, 0xFF0000u, 800 * 600);
        EXPECT_GE(red, 800 * 600);
    }
}

TEST_F(AppTest, TheDesktopsDepthDecidesWhetherTheProgramRuns)
{
    if (const char* fbdir = std::getenv("KIT_XVFB_FBDIR")) {
        const char* depth = std::getenv(kDepthVariable);
        ASSERT_NE(depth, nullptr);
        CheckUnderServer(std::atoi(depth), std::filesystem::path(fbdir) / "Xvfb_screen0", mDir.Path());
        return;
    }
    if (!KitTest::XvfbInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    for (const int depth : {8, 16, 24}) {
        SCOPED_TRACE("a desktop of depth " + std::to_string(depth));
        const std::filesystem::path dir = mDir.Path() / ("depth" + std::to_string(depth));
        std::filesystem::create_directories(dir);
        KitTest::ScopedEnv tell(kDepthVariable, std::to_string(depth).c_str());
        KitTest::SXvfbOptions options;
        options.mScreen = "1024x768x" + std::to_string(depth);
        options.mLeakChecks = false;
        std::string text;
        const int rc = KitTest::RunSelfUnderXvfb(dir, kTestName, text, options);
        EXPECT_EQ(rc, 0) << text;
        EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
    }
}

}  // namespace
