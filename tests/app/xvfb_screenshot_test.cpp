// A real window on a virtual X server: the test starts itself again under xvfb-run with SDL's X11
// driver, fills the screen red through the loop, and reads the server's frame buffer file back. Skips
// where Xvfb is not installed.
#include "loop_fixture.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"
#include "support/xvfb_run.h"
#include "support/data_folder.h"
#include "framework/imagelib/image_lib.h"

#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using KitTest::AppTest;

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
    app.Screen().mWidth = 320;
    app.Screen().mHeight = 240;
    app.InstallParts({.mWidgetPort = std::unique_ptr<Kit::AppWidgetPort>(port)});
    app.Init();
    ASSERT_NE(app.GetMainWindow(), nullptr);
    const int red = KitTest::StepUntilScreenShows(app, std::filesystem::path(fbdir) / "Xvfb_screen0", 0xFF0000u,
                                                  320 * 240);
    EXPECT_GE(red, 320 * 240);
}

// The window's icon as the desktop reads it (_NET_WM_ICON: width, height, then 0xAARRGGBB pixels) through
// xprop; empty when the window or its icon is not there.
std::vector<uint32_t> ReadWindowIcon(const std::string& title)
{
    // The format "$0+" lists every value (xprop otherwise draws the icon as text).
    const std::string command = "xprop -name '" + title + "' -f _NET_WM_ICON 32c ' = $0+\\n' _NET_WM_ICON 2>/dev/null";
    const std::string text = KitTest::CommandOutput(command);
    const size_t equals = text.find(" = ");
    if (equals == std::string::npos)
        return {};
    std::vector<uint32_t> values;
    std::istringstream in(text.substr(equals + 3));
    for (std::string item; std::getline(in, item, ',');) {
        if (item.find_first_of("0123456789") == std::string::npos)
            return {};
        values.push_back(static_cast<uint32_t>(std::stoul(item)));
    }
    return values;
}

// The main window carries the application's icon picture, as the desktop sees it: the 64 x 64 emblem with
// its alpha (the desktop takes one picture from the program and scales it for its small uses).
TEST_F(AppTest, TheMainWindowShowsItsIconOnARealXServer)
{
    if (!KitTest::UnderXvfb(mDir.Path(), "AppTest.TheMainWindowShowsItsIconOnARealXServer"))
        return;
    KitTest::ScopedDataFolder data;
    std::filesystem::create_directories("icon");
    constexpr int kSize = 64;
    ImageLib::Image picture(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            picture.GetBits()[y * kSize + x] = static_cast<uint32_t>(x * 4) << 24 | 0x00FF00u | static_cast<uint32_t>(y);
    ASSERT_TRUE(ImageLib::WritePNGImage("icon/emblem_64.png", picture));

    KitTest::LoopApp app;
    app.Identity().mTitle = "Icon Probe";
    app.Identity().mIconFile = "icon/emblem_64";
    app.Screen().mWidth = 320;
    app.Screen().mHeight = 240;
    app.Init();
    ASSERT_NE(app.GetMainWindow(), nullptr);
    app.GetMainWindow()->Show(true);
    app.Run().mRunning = true;
    app.Loader().mLoadingThreadCompletedHandled = true;
    std::vector<uint32_t> icon;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (icon.empty() && std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < 5; ++i)
            app.UpdateAppStep(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        icon = ReadWindowIcon("Icon Probe");
    }
    ASSERT_EQ(icon.size(), 2u + kSize * kSize);
    EXPECT_EQ(icon[0], static_cast<uint32_t>(kSize));
    EXPECT_EQ(icon[1], static_cast<uint32_t>(kSize));
    EXPECT_EQ(icon[2 + 0], 0x0000FF00u);               // top-left: see-through
    EXPECT_EQ(icon[2 + 5 * kSize + 63], 0xFC00FF05u);  // right edge of row 5: nearly opaque
}

}  // namespace
