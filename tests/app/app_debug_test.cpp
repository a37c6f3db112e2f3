// Debug keys and what they make: overlay switches and the frame-rate measurement, the update multiplier and
// single steps, screenshots numbered after the largest one present, the image dump's HTML and files, and
// the video statistics text.
#include "app/app_fixture.h"
#include "platform/surface_test_hooks.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"

#include "framework/app/perf_timer.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/font.h"
#include "framework/imagelib/image_lib.h"
#include "platform/clock.h"
#include "platform/d3d_test_hooks.h"
#include "platform/message_box.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "support/headless_display.h"

#include <fstream>
#include <sstream>

namespace {

using Platform::VK_CONTROL;
using Platform::VK_F10;
using Platform::VK_F11;
using Platform::VK_SHIFT;
// Function key codes run on from F1 one by one, so F3 is F1 + 2 and F8 is F1 + 7.
constexpr int kF3 = Platform::VK_F1 + 2;
constexpr int kF8 = Platform::VK_F1 + 7;

// Gives every test an application with a widget manager, whose key table Press writes, and a
// widget port.
class AppDebugTest : public KitTest::AppTest {
protected:
    AppDebugTest()
    {
        // A manager is created when there is none; a manager that is present but has no widget
        // port is installed again rather than replaced, keeping its state.
        if (!mApp.GetWidgetManager())
            mApp.InstallParts({.mWidgetManager = std::make_shared<Kit::WidgetManager>(&mApp)});
        else if (!mApp.GetWidgetPort())
            mApp.InstallParts({.mWidgetManager = mApp.GetWidgetManager()});
    }
    // Presses the key with the modifiers held in the widget manager's key table.
    bool Press(int key, std::initializer_list<int> modifiers = {})
    {
        // The modifiers are held only for this one DebugKeyDown call and released after it, so no
        // modifier carries over into the next press; the result is whether the debug handler
        // reports the key as used.
        for (int m : modifiers)
            mApp.GetWidgetManager()->mKeyDown[m] = true;
        bool used = mApp.DebugKeyDown(key);
        for (int m : modifiers)
            mApp.GetWidgetManager()->mKeyDown[m] = false;
        return used;
    }
    // The whole file as text; a file that does not open gives an empty string.
    std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    KitTest::TestApp mApp;
};

// Shift+F3 turns the frame rate on and steps the overlay mode 1, then 0, and plain F3 turns it
// off, all reported as not used; the F10 keys and Q follow.
TEST_F(AppDebugTest, OverlayMultiplierAndStepKeys)
{
    EXPECT_FALSE(Press(kF3, {VK_SHIFT}));
    EXPECT_TRUE(mApp.Overlays().mShowFPS);
    EXPECT_EQ(mApp.Overlays().mOverlayMode, 1);
    EXPECT_FALSE(Press(kF3, {VK_SHIFT}));
    EXPECT_TRUE(mApp.Overlays().mShowFPS);
    EXPECT_EQ(mApp.Overlays().mOverlayMode, 0);
    EXPECT_FALSE(Press(kF3));
    EXPECT_FALSE(mApp.Overlays().mShowFPS);

    // Ctrl+F10 takes 1 and 0.5 to 0.25, and 0.25 back to 1.
    struct Case {
        double before;
        double after;
    } cases[] = {{1.0, 0.25}, {0.25, 1.0}, {0.5, 0.25}};
    for (const Case& c : cases) {
        mApp.Clock().SetMultiplier(c.before);
        EXPECT_TRUE(Press(VK_F10, {VK_CONTROL}));
        EXPECT_EQ(mApp.Clock().Multiplier(), c.after) << c.before;
    }
    EXPECT_TRUE(Press(VK_F10));
    EXPECT_EQ(mApp.Clock().StepMode(), Kit::LoopClock::STEP_ONE);
    EXPECT_TRUE(Press(VK_F10, {VK_SHIFT}));
    EXPECT_EQ(mApp.Clock().StepMode(), Kit::LoopClock::STEP_OFF);
    EXPECT_FALSE(Press('Q'));
    // Alt+R finds no constants to re-read: the key table is cleared.
    mApp.GetWidgetManager()->mKeyDown[static_cast<int>('W')] = true;
    EXPECT_FALSE(Press('R', {Platform::VK_MENU}));
    EXPECT_FALSE(mApp.GetWidgetManager()->IsKeyDown('W'));
}

// The virtual clock stands in for the program's clock while `scoped` lives, so the test sets every
// frame's time itself.
TEST_F(AppDebugTest, FrameRateIsZeroFirstThenMeasuredPerSecond)
{
    Platform::VirtualClock clock;
    Platform::ScopedClock scoped(clock);
    Press(kF3);
    ASSERT_TRUE(mApp.Overlays().mShowFPS);
    EXPECT_EQ(mApp.GetFPSText(), "FPS: 0");
    // 50 frames 20 ms apart: the value changes once a full second has passed.
    std::string text;
    // 49 steps of 20 ms reach only 980 ms, so the text stays "FPS: 0"; the 50th reaches 1000 ms
    // and shows the 50 frames counted.
    for (int i = 0; i < 50; ++i) {
        clock.AdvanceMs(20);
        text = mApp.GetFPSText();
        if (i < 49) {
            EXPECT_EQ(text, "FPS: 0") << i;
        }
    }
    EXPECT_EQ(text, "FPS: 50");
    // 30 steps of 40 ms take 1200 ms: the 25 frames of the first 1000 ms give "FPS: 25", and the
    // last 200 ms do not complete another second.
    for (int i = 0; i < 30; ++i) {
        clock.AdvanceMs(40);
        text = mApp.GetFPSText();
    }
    EXPECT_EQ(text, "FPS: 25");
    // The pointer overlay shows the last pointer position.
    mApp.Overlays().mOverlayMode = 1;
    mApp.GetWidgetManager()->mLastMouseX = 12;
    mApp.GetWidgetManager()->mLastMouseY = 34;
    EXPECT_EQ(mApp.GetFPSText(), "12,34");
}

TEST_F(AppDebugTest, DemoTimeTextShowsTheTimeLeft)
{
    // At 10 ms an update, the 366100 updates left are 3661 s, which the text shows as 01:01:01.
    ASSERT_EQ(mApp.Clock().FrameTime(), 10);
    mApp.Demo().PlayStream({}, 366100 + 200);  // 1 h 1 min 1 s left after 200 updates
    mApp.Clock().SetUpdateCount(200);
    EXPECT_EQ(mApp.GetDemoTimeText(), "01:01:01");
    // Ends the playback the test started.
    mApp.Demo().End();
}

// A display of the given size for the application, made the display of the program for the test.
class DisplayScope : public KitTest::HeadlessDisplay {
public:
    DisplayScope(Kit::KitAppBase& app, int width, int height)
    {
        app.Screen().mWidth = width;
        app.Screen().mHeight = height;
        app.Screen().mBitsPerPixel = 32;
        Make(app.GetDisplaySettings());
        // -1 when Make produced no window, else the result of the display's Init.
        mResult = mWindow ? mDisplay->Init(mWindow, true) : -1;
        Kit::DDInterface::SetAppDisplay(mDisplay.get());
    }
    ~DisplayScope() { Kit::DDInterface::SetAppDisplay(nullptr); }
    int mResult = -1;
};

// Only names of the form image<N>.png count: image12.txt and other9.png are passed over, the
// largest is 7, so the shot is image8.png.
TEST_F(AppDebugTest, ScreenshotTakesTheNextNumberAndTheDrawSurfacesPixels)
{
    DisplayScope scope(mApp, 64, 48);
    ASSERT_EQ(scope.mResult, Kit::DDInterface::RESULT_OK);
    Kit::DDInterface& display = *scope.mDisplay;
    ASSERT_NE(display.GetDrawSurface(), nullptr);
    display.GetScreenImage()->FillRect(Kit::Rect(0, 0, 64, 48), Kit::Color(0x3060A0u), Kit::DRAWMODE_NORMAL);
    display.GetScreenImage()->FillRect(Kit::Rect(10, 5, 4, 4), Kit::Color(0xFF0000u), Kit::DRAWMODE_NORMAL);

    std::filesystem::path folder = WritePath("_screenshots");
    std::filesystem::create_directories(folder);
    for (const char* name : {"image1.png", "image7.png", "image12.txt", "other9.png"})
        std::ofstream(folder / name) << "x";
    // The screen's pixels are copied before the press, for comparison with the written file.
    std::vector<uint32_t> screen(display.GetScreenImage()->GetBits(), display.GetScreenImage()->GetBits() + 64 * 48);
    EXPECT_TRUE(Press(VK_F11));
    auto shot = ImageLib::GetPNGImage((folder / "image8.png").string());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->GetWidth(), 64);
    EXPECT_EQ(shot->GetHeight(), 48);
    for (int i = 0; i < 64 * 48; ++i)
        ASSERT_EQ(shot->GetBits()[i], screen[static_cast<size_t>(i)] | 0xFF000000u) << i;
    // Pixel (11, 6) lies in the red square, so the shot is checked against a screen that is not
    // one colour.
    EXPECT_NE(screen[6 * 64 + 11] & 0xFFFFFF, screen[0] & 0xFFFFFF);
    EXPECT_NE(display.GetDrawSurface(), nullptr);  // given back to the display
}

// The frame-rate image is 50 pixels wide, 4 taller than its font, and drawn 10 pixels in from the
// right and bottom edges.
TEST_F(AppDebugTest, FrameRateOverlayIsRenderedAndPlacedBottomRight)
{
    DisplayScope scope(mApp, 200, 100);
    ASSERT_EQ(scope.mResult, Kit::DDInterface::RESULT_OK);
    Kit::DDImage* screen = scope.mDisplay->GetScreenImage();
    screen->FillRect(Kit::Rect(0, 0, 200, 100), Kit::Color(0x0000FFu), Kit::DRAWMODE_NORMAL);
    mApp.RenderOverlays();
    // While the overlay is off no image is made.
    EXPECT_EQ(mApp.Overlays().mFPSImage, nullptr);  // nothing while the overlay is off
    Press(kF3);
    mApp.RenderOverlays();
    ASSERT_NE(mApp.Overlays().mFPSImage, nullptr);
    int w = mApp.Overlays().mFPSImage->GetWidth();
    int h = mApp.Overlays().mFPSImage->GetHeight();
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, mApp.Overlays().mFPSFont->GetHeight() + 4);
    EXPECT_GT(h, 4);
    mApp.DrawOverlayImages(screen);
    const uint32_t* bits = screen->GetBits();
    auto at = [&](int x, int y) { return bits[y * 200 + x] & 0xFFFFFF; };
    // For a 200 x 100 screen the image's top left is (200 - w - 10, 100 - h - 10).
    int left = 200 - w - 10;
    int top = 100 - h - 10;
    EXPECT_EQ(at(left, top), 0u);  // black background
    uint32_t background = at(0, 0);
    EXPECT_NE(background, 0u);
    EXPECT_EQ(at(left - 1, top), background);  // outside: untouched
    EXPECT_EQ(at(left + w, top + h), background);
    // The blue channel of pixels inside the black box is bright only where the text is drawn.
    int bright = 0;
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x)
            bright += (at(x, y) & 0xFF) > 128 ? 1 : 0;
    EXPECT_GT(bright, 5);  // the text "FPS: 0"
}

// F2 starts profiling without a box; the second F2 stops it and shows the report in a box
// captioned "Perf Results". Neither press is reported as used.
TEST_F(AppDebugTest, F2StartsTheProfilerAndShowsItsResultsTheSecondTime)
{
    std::vector<Platform::MessageBoxRequest> shown;
    // Every message box is recorded here and answered with OK.
    Platform::ScopedMessageBoxAnswerer answerer([&](const Platform::MessageBoxRequest& r) {
        shown.push_back(r);
        return Platform::IDOK;
    });
    EXPECT_FALSE(Press(Platform::VK_F1 + 1));
    EXPECT_TRUE(Kit::KitPerf::IsProfiling());
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(Press(Platform::VK_F1 + 1));
    EXPECT_FALSE(Kit::KitPerf::IsProfiling());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Perf Results");
    EXPECT_EQ(shown[0].text, Kit::KitPerf::ProfileReport());
}

// Without a display set no screenshot is written.
TEST_F(AppDebugTest, ScreenshotWithoutDisplayWritesNothing)
{
    mApp.TakeScreenshot();
    EXPECT_FALSE(std::filesystem::exists(WritePath("_screenshots/image1.png")));
}

// The dump empties _dump first (stale.txt goes), then lists the images largest first, writes each
// as img<N>.png with a 64 x 64 thumb<N>.jpg, and totals the bytes.
TEST_F(AppDebugTest, ImageDumpWritesTheIndexImagesAndThumbnails)
{
    std::filesystem::create_directories(WritePath("_dump"));
    std::ofstream(WritePath("_dump/stale.txt")) << "old";
    auto small = std::make_unique<Kit::DDImage>();
    small->Create(2, 2);
    small->mFilePath = "pics/small";
    small->GetBits();
    auto big = std::make_unique<Kit::DDImage>();
    big->Create(100, 10);
    // The 50 left columns of each row are red, the 50 right ones blue.
    for (int i = 0; i < 1000; ++i)
        big->GetBits()[i] = 0xFF000000u | static_cast<uint32_t>(i % 100 < 50 ? 0xFF0000 : 0x0000FF);
    big->BitsChanged();
    big->SetVolatile(true);
    EXPECT_TRUE(Press(VK_F11, {VK_SHIFT}));

    EXPECT_FALSE(std::filesystem::exists(WritePath("_dump/stale.txt")));
    std::string html = Read(WritePath("_dump/imagelist.html"));
    EXPECT_EQ(html.rfind("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>", 0), 0u) << html;
    // 100 x 10 x 4 bytes = 4,000 and 2 x 2 x 4 = 16, 4,016 together.
    EXPECT_NE(html.find("Total Image Allocation: 4,016 bytes<BR><TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>"),
              std::string::npos)
        << html;
    // Largest first: the 100 x 10 image is img0000.
    const std::string firstRow =
        "<TR>\n<TD><A HREF=img0000.png><IMG SRC=thumb0000.jpg WIDTH=64 HEIGHT=64></A></TD>\n"
        "<TD ALIGN=RIGHT>100 x 10<BR>4,000 bytes</TD>\n<TD>mBits<BR>4,000</TD>\n<TD>&nbsp;</TD>\n"
        "<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>Volatile</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n"
        "<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n</TR>\n";
    EXPECT_NE(html.find(firstRow), std::string::npos) << html;
    EXPECT_NE(html.find("<TD ALIGN=RIGHT>2 x 2<BR>16 bytes</TD>"), std::string::npos);
    EXPECT_NE(html.find("<TD>pics/small</TD>\n</TR>\n"), std::string::npos);
    EXPECT_NE(html.find("<TR>\n<TD>Totals</TD>\n<TD>4,016</TD>\n<TD>4,016</TD>\n<TD>0</TD>\n"), std::string::npos);
    // The page ends with exactly these 31 characters.
    EXPECT_EQ(html.substr(html.size() - 31), "</TABLE></CENTER></BODY></HTML>");

    auto img = ImageLib::GetPNGImage(WritePath("_dump/img0000.png").string());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->GetWidth(), 100);
    // Index 99 is the last pixel of the first row, in the blue half.
    EXPECT_EQ(img->GetBits()[99], 0xFF0000FFu);
    auto thumb = ImageLib::GetJPEGImage(WritePath("_dump/thumb0000.jpg").string());
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->GetWidth(), 64);
    // The thumbnail is 64 x 64 for the 100 x 10 image too; the aspect is not kept.
    EXPECT_EQ(thumb->GetHeight(), 64);
    // Nearest sampling: the left half red, the right half blue.
    EXPECT_GT((thumb->GetBits()[5] >> 16) & 0xFF, 200u);
    EXPECT_GT(thumb->GetBits()[60] & 0xFF, 200u);
    // The 2 x 2 image, second by size, gets index 0001.
    EXPECT_TRUE(std::filesystem::exists(WritePath("_dump/thumb0001.jpg")));
}

// With no images, the table holds only the Totals row and the total is 0 bytes.
TEST_F(AppDebugTest, ImageDumpWithoutImagesHasAnEmptyTable)
{
    mApp.DumpImages();
    std::string html = Read(WritePath("_dump/imagelist.html"));
    EXPECT_NE(html.find("Total Image Allocation: 0 bytes<BR><TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4><TR>\n"
                        "<TD>Totals</TD>\n<TD>0</TD>\n"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("img0000"), std::string::npos);
}

TEST_F(AppDebugTest, VideoStatsShowTheImageCountInABox)
{
    std::vector<Platform::MessageBoxRequest> shown;
    Platform::ScopedMessageBoxAnswerer answerer([&](const Platform::MessageBoxRequest& r) {
        shown.push_back(r);
        return Platform::IDOK;
    });
    Kit::DDImage one;
    // 64 << 20 bytes are 65,536 KB, the total the text shows.
    Platform::GetD3DBackend().mVideoMemory = 64u << 20;
    // The one DDImage alive is counted as "Num Images: 1"; without 3D no textures exist, so every
    // count is 0.
    EXPECT_TRUE(Press(kF8));
    // Reset after the press, so later tests start from the default backend.
    Platform::ResetD3DBackend();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Video Stats");
    EXPECT_EQ(shown[0].text,
              "3D-Mode is Off (3D is Unsupported on this system)\r\n\r\nNum Images: 1\r\nNum Sounds: 0\r\n"
              "Video Memory: 0/65,536 KB\r\nTexture Memory: 0 KB\r\nA8R8G8B8: 0 - 0 KB\r\nA4R4G4B4: 0 - 0 KB\r\n"
              "R5G6B5: 0 - 0 KB\r\nPalette8: 0 - 0 KB\r\n");
}

// In 3D mode the statistics count the textures of the images drawn: an opaque 100 x 40 image takes one
// 128 x 64 R5G6B5 texture (16 KB), a 64 x 64 one with alpha one A8R8G8B8 texture (16 KB); the video memory
// in use is what the textures hold.
TEST_F(AppDebugTest, VideoStatsIn3DModeCountTexturesByFormat)
{
    std::vector<Platform::MessageBoxRequest> shown;
    Platform::ScopedMessageBoxAnswerer answerer([&](const Platform::MessageBoxRequest& r) {
        shown.push_back(r);
        return Platform::IDOK;
    });
    Platform::GetD3DBackend().mVideoMemory = 64u << 20;
    {
        DisplayScope scope(mApp, 200, 100);
        Kit::DDInterface& display = *scope.mDisplay;
        // The display is initialised again after switching to 3D so that blits go through
        // textures.
        display.Set3D(true);
        ASSERT_EQ(display.Init(scope.mWindow, true), Kit::DDInterface::RESULT_OK);
        Kit::DDImage opaque, soft;
        opaque.Create(100, 40);
        // Alpha 0xFF makes the image opaque; 0x80 below gives the second image partial alpha.
        std::fill(opaque.GetBits(), opaque.GetBits() + 100 * 40, 0xFF204080u);
        opaque.BitsChanged();
        soft.Create(64, 64);
        std::fill(soft.GetBits(), soft.GetBits() + 64 * 64, 0x80FF0000u);
        soft.BitsChanged();
        // Drawing each image makes its texture: 100 x 40 rounds up to 128 x 64 at 2 bytes a pixel
        // (16,384 bytes), 64 x 64 at 4 bytes a pixel is 16,384 too.
        display.GetScreenImage()->Blt(&opaque, 0, 0, Kit::Rect(0, 0, 100, 40), Kit::Color::White, 0);
        display.GetScreenImage()->Blt(&soft, 100, 0, Kit::Rect(0, 0, 64, 64), Kit::Color::White, 0);
        EXPECT_TRUE(Press(kF8));
    }
    Platform::ResetD3DBackend();
    ASSERT_EQ(shown.size(), 1u);
    const std::string& text = shown[0].text;
    // The mode reads On while the system still reports 3D as unsupported.
    EXPECT_EQ(text.rfind("3D-Mode is On (3D is Unsupported on this system)\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("Video Memory: 32/65,536 KB\r\nTexture Memory: 32 KB\r\nA8R8G8B8: 1 - 16 KB\r\n"
                        "A4R4G4B4: 0 - 0 KB\r\nR5G6B5: 1 - 16 KB\r\nPalette8: 0 - 0 KB\r\n"),
              std::string::npos)
        << text;
}

}  // namespace
