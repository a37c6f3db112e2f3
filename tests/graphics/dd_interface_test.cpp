// The display: set-up results, pixel formats and tables, geometry, error texts and presenting.
#include "platform/surface_test_hooks.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/matrix3.h"
#include "framework/graphics/sys_font.h"
#include "platform/d3d_test_hooks.h"
#include "platform/clock.h"
#include "platform/surface.h"
#include "platform/window.h"

#include "graphics/display_fixture.h"
#include "support/draw_log.h"
#include "support/window_inject.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

class DisplayTest : public KitTest::DisplayFixture {
protected:
    void SetUp() override
    {
        MakeDisplay(800, 600);
        Platform::SetFrameCapture(true);
    }
};

}  // namespace

TEST_F(DisplayTest, WindowedInitLogsTheRequestAndSetsUpA32BitDisplay)
{
    EXPECT_FALSE(mDisplay->Redraw());  // nothing to present before Init
    testing::internal::CaptureStdout();
    ASSERT_EQ(mDisplay->Init(mWindow, true), Kit::DDInterface::RESULT_OK);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Application requests  800 x  600 [ 4: 3]"), std::string::npos) << log;
    EXPECT_EQ(mDisplay->mPixelFormat.mBitsPerPixel, 32);
    EXPECT_EQ(mDisplay->mPixelFormat.mRedShift, 16);
    EXPECT_TRUE(Kit::gDisplayRGBOrdered);
    ASSERT_NE(mDisplay->GetScreenImage(), nullptr);
    EXPECT_EQ(mDisplay->GetScreenImage()->mWidth, 800);
    EXPECT_EQ(mDisplay->GetOldCursorAreaImage()->mWidth, 64);
}

TEST_F(DisplayTest, A565PrimaryGivesItsShiftsAndTables)
{
    Platform::GetDisplayBackend().desktopBitsPerPixel = 16;
    ASSERT_EQ(mDisplay->Init(mWindow, true), 0);
    const Kit::PixelFormat& f = mDisplay->mPixelFormat;
    EXPECT_EQ(f.mRedShift, 11);
    EXPECT_EQ(f.mGreenShift, 5);
    EXPECT_EQ(f.mBlueShift, 0);
    EXPECT_EQ(f.mRedBits, 5);
    EXPECT_EQ(f.mGreenBits, 6);
    EXPECT_EQ(f.mBlueBits, 5);
    EXPECT_EQ(mDisplay->GetAddTable(0).size(), 63u);
    EXPECT_EQ(mDisplay->GetAddTable(1).size(), 127u);
    EXPECT_EQ(mDisplay->GetAddTable(2).size(), 63u);
    EXPECT_EQ(mDisplay->GetAddTable(0)[62], 31);
    EXPECT_EQ(mDisplay->GetConvTable(0)[128], (128u * 0xF800u / 255u) & 0xF800u);
}

TEST_F(DisplayTest, ResultCodesAndErrorTexts)
{
    struct Case {
        const char* name;
        int desktopBits;
        bool windowed;
        bool refuseMode;
        bool refuseExclusive;
        int expected;
        const char* error;
    } cases[] = {
        {"24-bit desktop", 24, true, false, false, Kit::DDInterface::RESULT_INVALID_COLORDEPTH, ""},
        {"8-bit desktop", 8, true, false, false, Kit::DDInterface::RESULT_INVALID_COLORDEPTH, ""},
        {"mode refused", 32, false, true, false, Kit::DDInterface::RESULT_DISPCHANGE_FAIL,
         "SetDisplayMode FullScreen: DDERR_INVALIDMODE"},
        {"exclusive refused", 32, false, false, true, Kit::DDInterface::RESULT_EXCLUSIVE_FAIL,
         "SetCooperativeLevel FullScreen: DDERR_NOEXCLUSIVEMODE"},
        {"full screen", 32, false, false, false, Kit::DDInterface::RESULT_OK, ""},
    };
    for (const Case& c : cases) {
        Platform::ResetDisplayBackend();
        Platform::GetDisplayBackend().desktopBitsPerPixel = c.desktopBits;
        Platform::GetDisplayBackend().refuseDisplayMode = c.refuseMode;
        Platform::GetDisplayBackend().refuseExclusive = c.refuseExclusive;
        EXPECT_EQ(mDisplay->Init(mWindow, c.windowed), c.expected) << c.name;
        if (*c.error) {
            EXPECT_EQ(mDisplay->GetErrorString(), c.error) << c.name;
        }
        EXPECT_EQ(mDisplay->IsInitialized(), c.expected == 0) << c.name;
    }
    EXPECT_EQ(Kit::DDInterface::ResultToString(6), "RESULT_INVALID_COLORDEPTH");
    EXPECT_EQ(Kit::DDInterface::ResultToString(7), "RESULT_UNKNOWN");
}

// Full screen keeps the draw buffer's mode in 2D and 3D alike, on any desktop: the window letterboxes that
// mode into the desktop and maps the pointer back through the same rectangle, so both paths show the picture
// in one place and hit-test it alike. (A 3D mode as wide as the desktop put the picture 240, 100 pixels off
// and cut it, with the pointer mapped by another rectangle.)
TEST_F(DisplayTest, FullScreenKeepsTheDrawBuffersModeIn2DAnd3DOnEveryDesktop)
{
    struct Case {
        const char* name;
        int screenWidth, screenHeight;
        bool is3D, stretch;
    } cases[] = {
        {"16:9, 3D", 1920, 1080, true, false},   {"16:9, 3D stretched", 1920, 1080, true, true},
        {"16:10, 3D", 1280, 800, true, false},   {"16:9, 2D", 1920, 1080, false, false},
        {"4:3, 3D", 1600, 1200, true, false},    {"16:10, 2D stretched", 1280, 800, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::Inject::SetScreen(c.screenWidth, c.screenHeight, {0, 0, c.screenWidth, c.screenHeight - 40});
        ChangeSettings([&](Kit::DisplaySettings& s) { s.mStretch = c.stretch; });
        mDisplay->Set3D(c.is3D);
        ASSERT_EQ(mDisplay->Init(mWindow, false), 0);
        EXPECT_EQ(mDisplay->Is3D(), c.is3D);
        EXPECT_FALSE(mDisplay->IsWidescreen());
        EXPECT_EQ(mDisplay->GetWidth(), 800);
        EXPECT_EQ(mDisplay->GetDisplayWidth(), 800);
        EXPECT_EQ(mDisplay->GetDisplayHeight(), 600);
        EXPECT_EQ(mDisplay->GetPresentationRect(), Kit::Rect(0, 0, 800, 600));
        EXPECT_EQ(mWindow->GetClientRect().Width(), 800);
        EXPECT_EQ(mWindow->GetClientRect().Height(), 600);
    }
}

// A windowed mode widened to a forced aspect leaves nothing of its widening to the full-screen mode after it.
TEST_F(DisplayTest, AWidenedWindowedModeDoesNotCarryIntoFullScreen)
{
    ChangeSettings([&](Kit::DisplaySettings& s) {
        s.mForceWindowAspect = true;
        s.mWindowAspectNum = 16;
        s.mWindowAspectDen = 9;
    });
    ASSERT_EQ(mDisplay->Init(mWindow, true), 0);
    EXPECT_TRUE(mDisplay->IsWidescreen());
    ASSERT_EQ(mDisplay->Init(mWindow, false), 0);
    EXPECT_FALSE(mDisplay->IsWidescreen());
    EXPECT_EQ(mDisplay->GetPresentationRect(), Kit::Rect(0, 0, 800, 600));
}

// The 3D device's viewport covers the window's client area from its origin, depth 0 to 1, from the device's
// start, and follows a change of mode.
TEST_F(DisplayTest, The3DDevicesViewportCoversTheClientAreaAndFollowsAModeChange)
{
    struct Case {
        const char* name;
        bool windowed;
        bool widen;  // the window widened to 16:9 around the draw buffer
        uint32_t width, height;
    } cases[] = {
        {"window", true, false, 800, 600},
        {"widened window", true, true, 1066, 600},
        {"full screen", false, false, 800, 600},
        {"window again", true, false, 800, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeSettings([&](Kit::DisplaySettings& s) {
            s.mForceWindowAspect = c.widen;
            s.mWindowAspectNum = 16;
            s.mWindowAspectDen = 9;
        });
        mDisplay->Set3D(true);
        ASSERT_EQ(mDisplay->Init(mWindow, c.windowed), Kit::DDInterface::RESULT_OK) << mDisplay->GetErrorString();
        ASSERT_TRUE(mDisplay->Is3D());
        const Kit::D3DInterface& d3d = *mDisplay->GetD3DInterface();
        EXPECT_EQ(d3d.mViewportX, 0u);
        EXPECT_EQ(d3d.mViewportY, 0u);
        EXPECT_EQ(d3d.mViewportWidth, c.width);
        EXPECT_EQ(d3d.mViewportHeight, c.height);
        EXPECT_EQ(d3d.mViewportMinZ, 0.0f);
        EXPECT_EQ(d3d.mViewportMaxZ, 1.0f);
        ASSERT_NE(d3d.mDevice.Get(), nullptr);
        Platform::Viewport onDevice;
        ASSERT_EQ(d3d.mDevice->GetViewport(onDevice), Platform::DD_OK);
        EXPECT_EQ(onDevice, (Platform::Viewport{0, 0, c.width, c.height, 0.0f, 1.0f}));
    }
}

TEST_F(DisplayTest, RatiosAndTheAspectTest)
{
    EXPECT_EQ(Kit::DDInterface::ReducedRatio(800, 600).mNum, 4);
    EXPECT_EQ(Kit::DDInterface::ReducedRatio(1920, 1080).mDen, 9);
    EXPECT_EQ(Kit::DDInterface::ReducedRatio(5, 0).mDen, 0);
    EXPECT_TRUE(Kit::DDInterface::IsWider({16, 9}, {4, 3}));
    EXPECT_FALSE(Kit::DDInterface::IsWider({4, 3}, {16, 9}));
    EXPECT_FALSE(Kit::DDInterface::IsWider({4, 3}, {4, 3}));
    EXPECT_FALSE(Kit::DDInterface::IsWider({1, 0}, {4, 3}));  // a zero height is never wider
    EXPECT_FALSE(Kit::DDInterface::IsWider({4, 3}, {1, 0}));
}

TEST_F(DisplayTest, ARedScreenIsPresentedRed)
{
    ASSERT_EQ(mDisplay->Init(mWindow, true), 0);
    Kit::DDImage* screen = mDisplay->GetScreenImage();
    ASSERT_TRUE(screen->LockSurface());
    const Platform::SurfaceLock& l = screen->mLockedSurfaceDesc;
    for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x)
            reinterpret_cast<uint32_t*>(l.bits + y * l.pitch)[x] = 0x00FF0000u;
    ASSERT_TRUE(screen->UnlockSurface());
    ASSERT_TRUE(mDisplay->Redraw());
    int w = 0, h = 0;
    std::vector<uint32_t> frame;
    ASSERT_TRUE(Platform::GetLastPresentedFrame(w, h, frame));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(frame[0], 0xFFFF0000u);
    EXPECT_EQ(frame[800 * 600 - 1], 0xFFFF0000u);
}

TEST_F(DisplayTest, SurfaceImagesConvertAndKeyTheirPixels)
{
    Platform::GetDisplayBackend().desktopBitsPerPixel = 16;
    ASSERT_EQ(mDisplay->Init(mWindow, true), 0);
    {
        // 5-6-5 white reads back with zero low bits.
        Kit::DDImage image(mDisplay.get());
        uint32_t px[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
        image.SetBits(px, 2, 1);
        ASSERT_NE(image.GetSurface(), nullptr);
        image.DeleteAllNonSurfaceData();
        EXPECT_EQ(image.GetBits()[0], 0xFFF8FCF8u);
    }
    {
        // The first transparent pixel converts like an opaque one: the key is the lowest free value.
        Kit::DDImage image(mDisplay.get());
        uint32_t px[3] = {0xFF000000u, 0x00000000u, 0xFF000008u};
        image.SetBits(px, 3, 1);
        ASSERT_TRUE(image.GenerateDDSurface());
        ASSERT_TRUE(image.LockSurface());
        ASSERT_TRUE(image.LockSurface());  // nested: one platform lock
        const uint16_t* row = reinterpret_cast<const uint16_t*>(image.mLockedSurfaceDesc.bits);
        EXPECT_EQ(row[0], 0u);
        EXPECT_EQ(row[1], 2u);  // 0 and 1 (0x08 blue) are taken by visible pixels
        EXPECT_EQ(row[2], 1u);
        image.UnlockSurface();
        EXPECT_TRUE(image.mSurface->IsLocked());
        image.UnlockSurface();
        EXPECT_FALSE(image.mSurface->IsLocked());
    }
    {
        // An image with alpha never gets a surface.
        Kit::DDImage image(mDisplay.get());
        uint32_t px[1] = {0x80FFFFFFu};
        image.SetBits(px, 1, 1);
        EXPECT_FALSE(image.GenerateDDSurface());
        EXPECT_EQ(image.mSurface, nullptr);
    }
}

// Paints the draw surface in one colour (0x00RRGGBB).
void PaintDrawSurface(Kit::DDInterface& display, uint32_t rgb)
{
    Platform::SurfaceLock l;
    ASSERT_EQ(display.GetDrawSurface()->Lock(nullptr, l, Platform::DDLOCK_WRITEONLY), Platform::DD_OK);
    for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x)
            reinterpret_cast<uint32_t*>(l.bits + y * l.pitch)[x] = rgb;
    display.GetDrawSurface()->Unlock();
}

TEST_F(DisplayTest, TheSplitPresentIsBoundedAndGivesUpAfterThreeMisses)
{
    Platform::VirtualClock clock;
    Platform::ScopedClock scope(clock);
    ASSERT_EQ(mDisplay->Init(mWindow, true), 0);
    ChangeSettings([&](Kit::DisplaySettings& s) { s.mWaitForVSync = true; });
    Platform::DisplayBackend& backend = Platform::GetDisplayBackend();

    // The beam passes the split line once, then seems to stand still below it: the second wait ends
    // by its time bound and the frame is still copied.
    backend.scanLines = {100, 400};
    backend.scanLineCalls = 0;
    int blts = Platform::GetDisplayCounters().blts;
    uint32_t start = Platform::TickCount();
    EXPECT_TRUE(mDisplay->Redraw());
    EXPECT_GE(Platform::TickCount() - start, 200u);
    EXPECT_LT(Platform::TickCount() - start, 1000u);
    EXPECT_EQ(Platform::GetDisplayCounters().blts - blts, 1);
    EXPECT_EQ(mDisplay->GetScanLineFailCount(), 0);

    // Never above the split line: each frame misses; after three misses the present only waits for
    // the vertical blank and no longer polls.
    backend.scanLines = {400};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(mDisplay->GetScanLineFailCount(), 3);
    size_t calls = backend.scanLineCalls;
    blts = Platform::GetDisplayCounters().blts;
    EXPECT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(backend.scanLineCalls, calls);
    EXPECT_EQ(Platform::GetDisplayCounters().blts - blts, 1);
}

// With the vertical sync wait in a window every picture the window shows is one whole frame: the split
// present once showed the new top half over the previous frame's bottom half.
TEST_F(DisplayTest, TheSplitPresentShowsOnlyWholeFrames)
{
    Platform::VirtualClock clock;
    Platform::ScopedClock scope(clock);
    ASSERT_EQ(mDisplay->Init(mWindow, true), 0);
    ChangeSettings([&](Kit::DisplaySettings& s) { s.mWaitForVSync = true; });
    Platform::DisplayBackend& backend = Platform::GetDisplayBackend();
    struct Case {
        const char* name;
        std::vector<int> scanLines;  // -1: in the vertical blank
    } cases[] = {
        {"beam passes the split, then the window's bottom", {100, 350, 650}},
        {"beam passes the split, then the blank", {100, -1}},
        {"beam never leaves the lower half", {100, 400}},
        {"vertical blank wait after misses", {400}},
    };
    uint32_t colour = 0x102030u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.scanLines = c.scanLines;
        backend.scanLineCalls = 0;
        for (int frame = 0; frame < 4; ++frame) {
            colour += 0x010203u;
            PaintDrawSurface(*mDisplay, colour);
            const int presents = Platform::GetDisplayCounters().presents;
            EXPECT_TRUE(mDisplay->Redraw());
            EXPECT_EQ(Platform::GetDisplayCounters().presents - presents, 1) << "frame " << frame;
            int w = 0, h = 0;
            std::vector<uint32_t> shown;
            ASSERT_TRUE(Platform::GetLastPresentedFrame(w, h, shown));
            ASSERT_EQ(shown.size(), size_t{800} * 600);
            EXPECT_EQ(shown[0] & 0xFFFFFFu, colour) << "frame " << frame;
            EXPECT_EQ(shown[800 * 599 + 799] & 0xFFFFFFu, colour) << "frame " << frame;
        }
    }
}

TEST_F(DisplayTest, In3DModeTheScreenImageDrawsThroughTheDevice)
{
    mDisplay->Set3D(true);
    ASSERT_EQ(mDisplay->Init(mWindow, true), Kit::DDInterface::RESULT_OK);
    KitTest::ScopedDrawLog drawLog;
    mDisplay->GetScreenImage()->FillRect(Kit::Rect(10, 20, 30, 5), Kit::Color(0, 0, 255), 0);
    ASSERT_EQ(drawLog.Calls().size(), 1u);
    EXPECT_TRUE(mDisplay->Redraw());
    EXPECT_TRUE(mDisplay->Is3D());
    Platform::SurfaceLock l;
    ASSERT_EQ(mDisplay->GetDrawSurface()->Lock(nullptr, l, Platform::DDLOCK_READONLY), Platform::DD_OK);
    const uint32_t* row = reinterpret_cast<const uint32_t*>(l.bits + 20 * l.pitch);
    EXPECT_EQ(row[10] & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(row[39] & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(row[40] & 0xFFFFFFu, 0u);
    mDisplay->GetDrawSurface()->Unlock();
}

// Text is drawn into the surface after the frame's scene is closed; 3D drawing after it opens a new scene
// over the text.
TEST_F(DisplayTest, In3DModeTextClosesTheSceneAndLandsBetweenTheDrawings)
{
    mDisplay->Set3D(true);
    ASSERT_EQ(mDisplay->Init(mWindow, true), Kit::DDInterface::RESULT_OK);
    Kit::D3DInterface* d3d = mDisplay->GetD3DInterface();
    Kit::DDImage* screen = mDisplay->GetScreenImage();
    screen->FillRect(Kit::Rect(0, 0, 200, 60), Kit::Color(0, 0, 128), 0);
    EXPECT_TRUE(d3d->mSceneOpen);
    Kit::SysFont font(nullptr, "DejaVu Sans", 24);
    Kit::Graphics g(screen);
    g.mFont = &font;
    g.mColor = Kit::Color(255, 255, 255);
    g.DrawString("HHHH", 10, 40);
    EXPECT_FALSE(d3d->mSceneOpen) << "the text did not close the scene";
    // Over the right half of the text.
    screen->FillRect(Kit::Rect(40, 0, 160, 60), Kit::Color(0, 128, 0), 0);
    EXPECT_TRUE(d3d->mSceneOpen);
    ASSERT_TRUE(mDisplay->Redraw());

    Platform::SurfaceLock l;
    ASSERT_EQ(mDisplay->GetDrawSurface()->Lock(nullptr, l, Platform::DDLOCK_READONLY), Platform::DD_OK);
    int white = 0, blue = 0, green = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint32_t p = reinterpret_cast<const uint32_t*>(l.bits + y * l.pitch)[x] & 0xFFFFFFu;
            white += p == 0xFFFFFFu && x < 40 ? 1 : 0;
            blue += p == 0x000080u ? 1 : 0;
            green += p == 0x008000u ? 1 : 0;
        }
    mDisplay->GetDrawSurface()->Unlock();
    EXPECT_GT(white, 40) << "no text left of the second fill";
    EXPECT_GT(blue, 500);
    EXPECT_EQ(green, 160 * 60) << "the fill after the text covers it";
}

// The device has no coverage fill: the spans become an image drawn at their bounding box, which
// blends as the 2D span fill does.
TEST_F(DisplayTest, In3DModeCoverageSpansAreDrawnAsAnImageOfTheirBox)
{
    const Kit::Span spans[] = {{10, 20, 3}, {11, 21, 2}};
    const uint8_t coverage[] = {255, 127, 0, 0, 0,  //
                                0, 255, 64, 0, 0};
    auto drawAndRead = [&](bool in3D) {
        mDisplay->Set3D(in3D);
        EXPECT_EQ(mDisplay->Init(mWindow, true), Kit::DDInterface::RESULT_OK);
        mDisplay->GetScreenImage()->FillRect(Kit::Rect(0, 0, 40, 20), Kit::Color(0, 0, 0), 0);
        KitTest::ScopedDrawLog drawLog;
        mDisplay->GetScreenImage()->FillScanLinesWithCoverage(spans, 2, Kit::Color(255, 255, 255), 0, coverage, 20, 10,
                                                          5, 2);
        if (in3D) {
            EXPECT_EQ(drawLog.Calls().size(), 1u);
            EXPECT_NE(drawLog.Calls().at(0).mTexture, nullptr);
        }
        EXPECT_TRUE(mDisplay->Redraw());
        std::vector<uint32_t> out;
        Platform::SurfaceLock l;
        EXPECT_EQ(mDisplay->GetDrawSurface()->Lock(nullptr, l, Platform::DDLOCK_READONLY), Platform::DD_OK);
        for (int y = 9; y < 13; ++y)
            for (int x = 19; x < 25; ++x)
                out.push_back(reinterpret_cast<const uint32_t*>(l.bits + y * l.pitch)[x] & 0xFFu);
        mDisplay->GetDrawSurface()->Unlock();
        return out;
    };
    const std::vector<uint32_t> flat = drawAndRead(false);
    const std::vector<uint32_t> through3D = drawAndRead(true);
    ASSERT_EQ(flat.size(), through3D.size());
    for (size_t i = 0; i < flat.size(); ++i)
        EXPECT_NEAR(static_cast<int>(through3D[i]), static_cast<int>(flat[i]), 2) << "pixel " << i;
    EXPECT_GT(through3D[1 * 6 + 1], 250u);                                  // full coverage at (20, 10)
    EXPECT_NEAR(static_cast<int>(through3D[1 * 6 + 2]), 127, 3);            // half at (21, 10)
    EXPECT_EQ(through3D[2 * 6 + 3] , flat[2 * 6 + 3]);                       // a quarter at (22, 11)
    EXPECT_EQ(through3D[0], 0u);                                            // outside the spans
}

TEST_F(DisplayTest, NoDeviceFailsThe3DSetUpWithItsReason)
{
    Platform::GetD3DBackend().mAvailable = false;
    mDisplay->Set3D(true);
    EXPECT_EQ(mDisplay->Init(mWindow, true), Kit::DDInterface::RESULT_3D_FAIL);
    EXPECT_EQ(mDisplay->GetErrorString(), "3D init error: CreateDevice IID_IDirect3DHALDevice: DDERR_UNSUPPORTED");
}

namespace {

// An opaque picture of one colour, given the display's surface when asked.
std::unique_ptr<Kit::DDImage> OpaqueImage(Kit::DDInterface* display, int size, uint32_t argb, bool surface)
{
    auto image = std::make_unique<Kit::DDImage>(display);
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size), argb);
    image->SetBits(pixels.data(), size, size);
    if (surface) {
        EXPECT_TRUE(image->GenerateDDSurface());
    }
    return image;
}

uint32_t DrawSurfacePixel(Kit::DDInterface& display, int x, int y)
{
    Platform::SurfaceLock l;
    EXPECT_EQ(display.GetDrawSurface()->Lock(nullptr, l, Platform::DDLOCK_READONLY), Platform::DD_OK);
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(l.bits + static_cast<ptrdiff_t>(y) * l.pitch)[x];
    display.GetDrawSurface()->Unlock();
    return pixel & 0xFFFFFFu;
}

}  // namespace

// A device call that failed sends the display back to 2D at the frame's present, also when a surface copy or
// text closed the scene after it in the same frame.
TEST_F(DisplayTest, AFailedDeviceCallSendsTheDisplayBackTo2D)
{
    const std::function<void()> afterTheFailure[] = {
        [] {},
        [this] {
            auto red = OpaqueImage(mDisplay.get(), 8, 0xFFFF0000u, true);
            mDisplay->GetScreenImage()->Blt(red.get(), 20, 10, Kit::Rect(0, 0, 8, 8), Kit::Color::White,
                                              Kit::DRAWMODE_NORMAL);
            EXPECT_FALSE(mDisplay->GetD3DInterface()->mSceneOpen) << "no surface copy";
            mDisplay->GetD3DInterface()->RemoveImage(red.get());
        },
        [this] {
            Kit::SysFont font(nullptr, "DejaVu Sans", 24);
            Kit::Graphics g(mDisplay->GetScreenImage());
            g.mFont = &font;
            g.mColor = Kit::Color(255, 255, 255);
            g.DrawString("HHHH", 10, 40);
            EXPECT_FALSE(mDisplay->GetD3DInterface()->mSceneOpen) << "the text did not close the scene";
        },
    };
    for (size_t c = 0; c < std::size(afterTheFailure); ++c) {
        SCOPED_TRACE(c == 0 ? "present" : c == 1 ? "surface copy, present" : "text, present");
        Platform::GetD3DBackend().mDrawFailure = Platform::DD_OK;
        mDisplay->Set3D(true);
        ASSERT_EQ(mDisplay->Init(mWindow, true), Kit::DDInterface::RESULT_OK);
        std::string written;
        mDisplay->GetD3DInterface()->mRuntimeErrorWriter = [&](const std::string& text) { written = text; };
        Platform::GetD3DBackend().mDrawFailure = Platform::DDERR_SURFACELOST;
        mDisplay->GetScreenImage()->DrawLine(1, 1, 50, 40, Kit::Color(255, 255, 255), 0);
        EXPECT_EQ(written, "DrawPrimitive (Line): DDERR_SURFACELOST");
        afterTheFailure[c]();
        EXPECT_FALSE(mDisplay->Redraw());
        EXPECT_FALSE(mDisplay->Is3D());
        // Back in 2D the screen image draws on the surface again.
        mDisplay->GetScreenImage()->FillRect(Kit::Rect(0, 0, 2, 2), Kit::Color(255, 0, 0), 0);
        Platform::GetD3DBackend().mDrawFailure = Platform::DD_OK;
        EXPECT_TRUE(mDisplay->Redraw());
    }
}

// The drawing context knows when its destination is drawn by the 3D device: only the 3D display's draw
// surface is.
TEST_F(DisplayTest, OnlyTheThreeDDrawSurfaceGivesAThreeDContext)
{
    ASSERT_EQ(mDisplay->Init(mWindow, true), Kit::DDInterface::RESULT_OK);
    EXPECT_FALSE(Kit::Graphics(mDisplay->GetScreenImage()).mIs3D);
    mDisplay->Set3D(true);
    ASSERT_EQ(mDisplay->Init(mWindow, true), Kit::DDInterface::RESULT_OK);
    EXPECT_TRUE(Kit::Graphics(mDisplay->GetScreenImage()).mIs3D);
    auto other = OpaqueImage(mDisplay.get(), 4, 0xFF102030u, true);
    EXPECT_FALSE(Kit::Graphics(other.get()).mIs3D);
}

// On the 3D draw surface an opaque, white, normal-mode blit of a picture that already has a surface is a
// surface copy between the device's drawings; any other blit goes to the device.
TEST_F(DisplayTest, In3DModeAnOpaqueSurfacePictureIsCopiedSurfaceToSurface)
{
    mDisplay->Set3D(true);
    ASSERT_EQ(mDisplay->Init(mWindow, true), Kit::DDInterface::RESULT_OK);
    Kit::DDImage* screen = mDisplay->GetScreenImage();
    Kit::D3DInterface* d3d = mDisplay->GetD3DInterface();
    auto red = OpaqueImage(mDisplay.get(), 8, 0xFFFF0000u, true);
    screen->FillRect(Kit::Rect(0, 0, 100, 100), Kit::Color(0, 0, 255), Kit::DRAWMODE_NORMAL);
    KitTest::ScopedDrawLog drawLog;
    const int blts = Platform::GetDisplayCounters().blts;
    screen->Blt(red.get(), 20, 10, Kit::Rect(0, 0, 8, 8), Kit::Color::White, Kit::DRAWMODE_NORMAL);
    EXPECT_EQ(Platform::GetDisplayCounters().blts - blts, 1);
    EXPECT_TRUE(drawLog.Calls().empty());
    EXPECT_FALSE(d3d->mSceneOpen);
    // The device draws over the copy's right half afterwards.
    screen->FillRect(Kit::Rect(24, 0, 50, 100), Kit::Color(0, 255, 0), Kit::DRAWMODE_NORMAL);
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(DrawSurfacePixel(*mDisplay, 20, 10), 0xFF0000u);
    EXPECT_EQ(DrawSurfacePixel(*mDisplay, 23, 17), 0xFF0000u);
    EXPECT_EQ(DrawSurfacePixel(*mDisplay, 24, 10), 0x00FF00u);
    EXPECT_EQ(DrawSurfacePixel(*mDisplay, 19, 10), 0x0000FFu);

    auto bitsOnly = OpaqueImage(mDisplay.get(), 8, 0xFFFF0000u, false);
    struct Case {
        const char* name;
        Kit::DDImage* image;
        Kit::Color color;
        int32_t drawMode;
    } cases[] = {
        {"tinted", red.get(), Kit::Color(255, 255, 255, 128), Kit::DRAWMODE_NORMAL},
        {"additive", red.get(), Kit::Color::White, Kit::DRAWMODE_ADDITIVE},
        {"no surface", bitsOnly.get(), Kit::Color::White, Kit::DRAWMODE_NORMAL},
    };
    for (const Case& c : cases) {
        drawLog.Clear();
        const int before = Platform::GetDisplayCounters().blts;
        screen->Blt(c.image, 40, 40, Kit::Rect(0, 0, 8, 8), c.color, c.drawMode);
        EXPECT_EQ(Platform::GetDisplayCounters().blts, before) << c.name;
        EXPECT_FALSE(drawLog.Calls().empty()) << c.name;
    }
    EXPECT_EQ(bitsOnly->mSurface.Get(), nullptr);
    // Without an application nobody else lets the device forget the pictures' textures.
    for (Kit::DDImage* image : {red.get(), bitsOnly.get()})
        d3d->RemoveImage(image);
}

// A screen in video memory takes no drawing on its pixels: in 3D mode every operation that would go through
// them draws nothing (it wrote through a null pointer).
TEST_F(DisplayTest, In3DModeAVideoMemoryScreenIgnoresDrawingOnItsPixels)
{
    mDisplay->Set3D(true);
    ASSERT_EQ(mDisplay->Init(mWindow, true), Kit::DDInterface::RESULT_OK);
    mDisplay->SetVideoOnlyDraw(true);
    Kit::DDImage* screen = mDisplay->GetScreenImage();
    ASSERT_TRUE(screen->mNoLock);
    ASSERT_EQ(screen->Drawing3D(), nullptr);
    auto picture = OpaqueImage(mDisplay.get(), 8, 0xFF00FF00u, false);
    const Kit::Rect all(0, 0, 800, 600);
    const Kit::Rect source(0, 0, 8, 8);
    const Kit::Span span{5, 3, 20};
    const uint8_t coverage[4] = {255, 255, 255, 255};
    const std::function<void()> draws[] = {
        [&] { screen->FillRect(Kit::Rect(10, 10, 50, 50), Kit::Color(255, 0, 0), Kit::DRAWMODE_NORMAL); },
        [&] { screen->ClearRect(Kit::Rect(10, 10, 50, 50)); },
        [&] { screen->DrawLine(1, 1, 90, 40, Kit::Color(255, 0, 0), Kit::DRAWMODE_NORMAL); },
        [&] { screen->DrawLineAA(1, 1, 90, 40, Kit::Color(255, 0, 0), Kit::DRAWMODE_NORMAL); },
        [&] { screen->FillScanLinesWithCoverage(&span, 1, Kit::Color(255, 0, 0), 0, coverage, 0, 0, 2, 2); },
        [&] { screen->Blt(picture.get(), 3, 3, source, Kit::Color::White, Kit::DRAWMODE_NORMAL); },
        [&] { screen->BltF(picture.get(), 3.5f, 3.5f, source, all, Kit::Color::White, Kit::DRAWMODE_NORMAL); },
        [&] { screen->BltRotated(picture.get(), 30, 30, source, all, Kit::Color::White, 0, 0.5, 4, 4); },
        [&] { screen->StretchBlt(picture.get(), Kit::Rect(0, 0, 32, 32), source, all, Kit::Color::White, 0, false); },
        [&] { screen->BltMatrix(picture.get(), 50, 50, Kit::Matrix3(), all, Kit::Color::White, 0, source, true); },
    };
    for (const auto& draw : draws)
        draw();
    EXPECT_EQ(screen->mBits, nullptr);
    mDisplay->GetD3DInterface()->RemoveImage(picture.get());
}
