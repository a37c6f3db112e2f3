// A real window on a virtual X server: the test starts itself again under xvfb-run with SDL's X11
// driver, fills the screen red through the loop, and reads the server's frame buffer file back. Skips
// where Xvfb is not installed.
#include "loop_fixture.h"
#include "support/xvfb_run.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using KitTest::AppTest;

uint32_t BigEndian32(const std::string& data, size_t at)
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(data[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(data[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(data[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(data[at + 3]));
}

// Counts the pure red pixels of the X server's screen, read from its frame buffer file (XWD layout:
// big-endian header fields, colour entries of 12 bytes, then the rows). -1 when it cannot be read.
int CountRedPixels(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 100)
        return -1;
    uint32_t headerSize = BigEndian32(data, 0);
    uint32_t width = BigEndian32(data, 16);
    uint32_t height = BigEndian32(data, 20);
    uint32_t byteOrder = BigEndian32(data, 28);  // 0: least significant byte first
    uint32_t mBitsPerPixel = BigEndian32(data, 44);
    uint32_t bytesPerLine = BigEndian32(data, 48);
    uint32_t mRedMask = BigEndian32(data, 56);
    uint32_t mGreenMask = BigEndian32(data, 60);
    uint32_t mBlueMask = BigEndian32(data, 64);
    uint32_t colors = BigEndian32(data, 76);
    size_t offset = static_cast<size_t>(headerSize) + static_cast<size_t>(colors) * 12;
    if (mBitsPerPixel != 32 || offset + static_cast<size_t>(bytesPerLine) * height > data.size())
        return -1;
    int red = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            size_t at = offset + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * 4;
            uint32_t b[4];
            for (int i = 0; i < 4; ++i)
                b[i] = static_cast<unsigned char>(data[at + static_cast<size_t>(i)]);
            uint32_t v = byteOrder == 0 ? (b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24)
                                        : (b[3] | b[2] << 8 | b[1] << 16 | b[0] << 24);
            if ((v & mRedMask) == mRedMask && (v & mGreenMask) == 0 && (v & mBlueMask) == 0)
                ++red;
        }
    }
    return red;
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
    app.mWidth = 320;
    app.mHeight = 240;
    app.mWidgetPort.reset(port);
    app.Init();
    ASSERT_NE(app.mHWnd, nullptr);
    app.mHWnd->Show(true);
    app.mRunning = true;
    app.mLoadingThreadCompletedHandled = true;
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
