// The program in a real X window on a virtual server, with and without a window manager: full screen shows
// the whole picture (drawn in 2D or through the 3D device, placed alike), a lost focus pauses a level but opens nothing in the front end, the pointer is held in
// the window only while it steers the drone (never during the menu's screen saver) and keeps its spot of the
// picture through Alt+Enter to a window, and the window comes back where it was left. From start to menu no
// frame flashes white, and in full screen a click on Quit ends the program; a window destroyed from outside
// ends it as a close, and an X server that goes away ends it with its exit saves and status 1. As the
// desktop's screensaver, the fourth move of the pointer ends the program, in a window and in full screen. The
// cursor option shows or hides the system arrow at once, and the click that activates the window presses the
// control under it. The tests start themselves again under xvfb-run; skipped where Xvfb is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/imagelib/image_lib.h"
#include "framework/widgets/button_widget.h"
#include "framework/widgets/widget_manager.h"
#include "game_fixture.h"
#include "gamedata/level_switch.h"
#include "platform/surface_test_hooks.h"
#include "platform/window.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/main_menu.h"
#include "space/ui/options_dialog.h"
#include "support/game/window_steps.h"
#include "support/image_compare.h"
#include "support/server_cursor.h"
#include "support/window_inject.h"
#include "support/xvfb_run.h"

namespace {

namespace fs = std::filesystem;
using KitTest::GameHarness;
using Platform::Inject::WindowEvent;

// A screen wider than the picture: full screen shows it as high as the screen, centred between black bars.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;
// The same screen as the server's argument.
const std::string kScreen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";

// Where the window is moved to in the first run (the client area lands there, or by a frame's edges further).
constexpr int kMovedX = 200;
constexpr int kMovedY = 150;

using Clock = std::chrono::steady_clock;
using KitTest::CentreOf;
using KitTest::ClickControl;
using KitTest::EndedFromOutside;
using KitTest::MenuUp;
using KitTest::Options;
using KitTest::OptionsOpen;
using KitTest::RealWait;
using KitTest::RunSteps;
using KitTest::ServerPointerTo;
using KitTest::Step;
using KitTest::Updates;
using KitTest::WaitFor;
using KitTest::kPatience;

// Whether the server shows the program's window as the program has it: mapped, covering the screen in full
// screen, and a window's client area where the program has it (the manager has placed it, and the program has
// heard where).
bool ShownAsPlaced(CGameApp& app)
{
    Platform::IntRect shown;
    if (!KitTest::ServerShowsWindow("Zorvandel", shown))
        return false;
    if (app.GetMainWindow()->IsFullScreen()) {
        const Platform::IntPoint screen = Platform::GetScreenSize();
        return shown.left == 0 && shown.top == 0 && shown.Width() == screen.x && shown.Height() == screen.y;
    }
    const Platform::IntRect rect = app.GetMainWindow()->GetNormalRect();
    return shown.left == rect.left && shown.top == rect.top;
}

bool ServerCursorShown()
{
    std::string why;
    const bool shown = KitTest::ServerCursorShown(why);
    EXPECT_EQ(why, "");
    return shown;
}

void MovePointer(CGameApp& app, int x, int y)
{
    const Platform::IntPoint real = Platform::Inject::ClientToReal(app.GetMainWindow(), {x, y});
    Platform::Inject::PushMouseMove(app.GetMainWindow(), real.x, real.y);
}

// Fills the screen image with blocks of 100 x 100 pixels, each of its own colour and none black, and presents it.
void PaintBlocks(CGameApp& app)
{
    Kit::DDInterface* display = app.GetDisplay();
    ASSERT_NE(display, nullptr);
    for (int by = 0; by < 6; ++by)
        for (int bx = 0; bx < 8; ++bx)
            display->GetScreenImage()->FillRect(Kit::Rect(bx * 100, by * 100, 100, 100),
                                            Kit::Color(40 + bx * 30, 40 + by * 40, 200 - bx * 10), 0);
    ASSERT_TRUE(display->Redraw());
}

void WriteScreen(int width, int height, const std::vector<uint32_t>& screen, const fs::path& shot)
{
    ImageLib::Image picture(width, height);
    for (size_t i = 0; i < screen.size(); ++i)
        picture.GetBits()[i] = 0xFF000000u | screen[i];
    EXPECT_TRUE(ImageLib::WritePNGImage(shot.string(), picture));
}

// Keeps what the server shows now as a picture, for a look.
void SaveScreen(const fs::path& frameBuffer, const fs::path& shot)
{
    int width = 0, height = 0;
    std::vector<uint32_t> screen;
    ASSERT_TRUE(KitTest::ReadXvfbScreen(frameBuffer, width, height, screen));
    WriteScreen(width, height, screen, shot);
}

// The screen shows the last presented 800x600 frame scaled into the window's presentation rectangle: every
// sampled picture point shows its frame pixel (or a neighbour's, where scaling rounds), and the bars are black.
// Nothing else is presented while this runs: the screen is read again until it shows that (the server takes a
// moment, more on a busy machine), for the patience at most.
void ExpectWholePictureOnScreen(CGameApp& app, const fs::path& fbdir, const fs::path& shot)
{
    int frameWidth = 0, frameHeight = 0;
    std::vector<uint32_t> frame;
    ASSERT_TRUE(Platform::GetLastPresentedFrame(frameWidth, frameHeight, frame));
    ASSERT_EQ(frameWidth, 800);
    ASSERT_EQ(frameHeight, 600);
    auto near = [](uint32_t a, uint32_t b) { return KitTest::ChannelDistance(a, b) <= 24; };
    // The picture as high as the screen, centred: black bars left and right.
    const int pictureWidth = kScreenHeight * 4 / 3;
    const int bar = (kScreenWidth - pictureWidth) / 2;
    int width = 0, height = 0;
    std::vector<uint32_t> screen;
    int samples = 0, matching = 0, barPixels = 0, blackBarPixels = 0;
    for (const Clock::time_point end = Clock::now() + kPatience;;) {
        ASSERT_TRUE(KitTest::ReadXvfbScreen(fbdir / "Xvfb_screen0", width, height, screen));
        ASSERT_EQ(width, kScreenWidth);
        ASSERT_EQ(height, kScreenHeight);
        samples = matching = 0;
        for (int y = 1; y < 599; y += 7) {
            for (int x = 1; x < 799; x += 7) {
                const Platform::IntPoint real = Platform::Inject::ClientToReal(app.GetMainWindow(), {x, y});
                ASSERT_TRUE(real.x >= 0 && real.y >= 0 && real.x < width && real.y < height) << x << "," << y;
                const uint32_t shown = screen[static_cast<size_t>(real.y) * width + real.x];
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx)
                        found = near(shown, frame[static_cast<size_t>(y + dy) * 800 + (x + dx)] & 0xFFFFFFu);
                ++samples;
                matching += found ? 1 : 0;
            }
        }
        barPixels = blackBarPixels = 0;
        for (int y = 0; y < height; y += 5) {
            for (int x : {0, bar / 2, bar - 2, kScreenWidth - bar + 1, kScreenWidth - 1}) {
                ++barPixels;
                blackBarPixels += screen[static_cast<size_t>(y) * width + x] == 0 ? 1 : 0;
            }
        }
        if ((matching >= samples * 95 / 100 && blackBarPixels == barPixels) || Clock::now() > end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The screen is kept beside the server's frame buffer, for a look.
    WriteScreen(width, height, screen, shot);
    EXPECT_GE(matching, samples * 95 / 100) << "of " << samples << " picture points shown; the screen is in " << shot;
    EXPECT_EQ(blackBarPixels, barPixels) << "bar pixels black; the screen is in " << shot;
}

// The desktops: with a window manager, and without one, where SDL's full-screen request reaches nobody; with
// OpenGL, where SDL's OpenGL renderer presents, and on a server without it (SDL's software renderer).
struct SDesktop {
    const char* mName;
    bool mWindowManager;
    bool mOpenGL;
    bool m3D = false;  // the display draws through the 3D device (OpenGL); full screen places it as 2D does
};

class DesktopRun : public testing::TestWithParam<SDesktop> {};

TEST_P(DesktopRun, FullScreenFocusPointerAndWindowPlace)
{
    const bool windowManager = GetParam().mWindowManager;
    const char* fbdir = std::getenv("KIT_XVFB_FBDIR");
    if (!fbdir) {
        if (!KitTest::XvfbInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        if (!KitTest::OnPath("xdotool") || (windowManager && !KitTest::OnPath("openbox")))
            GTEST_SKIP() << "xdotool or openbox is not installed";
        KitTest::TempDir dir;
        KitTest::SXvfbOptions options;
        options.mScreen = kScreen;
        options.mWindowManager = windowManager;
        options.mLeakChecks = false;
        // A black root window: white on the screen before the menu can only be the program's (or its manager's).
        options.mServerArguments = std::string("-br") + (GetParam().mOpenGL ? "" : " -extension GLX");
        std::string text;
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        const int rc = KitTest::RunSelfUnderXvfb(dir.Path(), "*DesktopRun.FullScreenFocusPointerAndWindowPlace/" +
                                                                 name.substr(name.find('/') + 1),
                                                 text, options);
        EXPECT_EQ(rc, 0) << text;
        EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
        return;
    }

    GameHarness game;
    game.KeepVideoDriver(true);
    GameTest::WriteMinimalGame(game);
    // A short idle time before the menu's screen saver: the fade begins after 20 updates.
    game.WriteData("tweaks.lua", "Tweaks = { Language = \"english\", MainMenuScreenSaverTime = 20 }\n");
    game.WriteData("level_list.lua", "\"t_one\",\n");
    // A level of the menu level's walls.
    game.WriteData("levels/t_one.ld", "Spheres = {},\n"
                                      "Splines = { { Name = 'coll_wall', Lines = { { {-500,-500,0}, {500,-500,0}, "
                                      "{500,500,0}, {-500,500,0}, Ids = {1,1,1,1} } } } }\n");
    Platform::SetFrameCapture(true);

    // The first run starts in full screen, the default.
    auto level = std::make_shared<GameDataTest::CLevelSwitch>("t_one", 0);
    int pauseBefore = -1;
    Platform::IntRect moved;
    // From the program's start to its menu the screen is sampled again and again: no sample shows more pure
    // white than the menu itself draws (a window shown before it is cleared flashes white, and so does a window
    // manager's frame while it grows ahead of a window going full screen). The run stays at the menu until the
    // sampler has read it twice, so no later step shows in a sample. A read begun before the menu counts as
    // one of the start.
    std::atomic<bool> menuShown{false};
    std::atomic<bool> runEnded{false};
    std::atomic<bool> samplerDone{false};
    std::vector<double> startWhite, menuWhite;
    std::vector<uint32_t> whitestStart;
    std::thread sampler([&] {
        while (menuWhite.size() < 2) {
            const bool menu = menuShown.load();
            int width = 0, height = 0;
            std::vector<uint32_t> screen;
            if (!KitTest::ReadXvfbScreen(fs::path(fbdir) / "Xvfb_screen0", width, height, screen)) {
                if (runEnded.load())
                    break;
                continue;
            }
            size_t white = 0;
            for (uint32_t pixel : screen)
                white += pixel == 0xFFFFFFu ? 1 : 0;
            const double share = static_cast<double>(white) / static_cast<double>(screen.size());
            if (!menu && (startWhite.empty() || share > *std::max_element(startWhite.begin(), startWhite.end())))
                whitestStart = screen;
            (menu ? menuWhite : startWhite).push_back(share);
        }
        samplerDone = true;
    });
    RunSteps(game, {
        [&](CGameApp& app) {
            menuShown = MenuUp(app);
            return menuShown.load();
        },
        // The sampler's look at the menu as it is drawn.
        [&](CGameApp&) { return samplerDone.load(); },
        [threeD = GetParam().m3D](CGameApp& app) {
            if (threeD) {
                app.Set3DMode(true, true);
                EXPECT_TRUE(app.GetDisplay()->Is3D()) << "no 3D device";
            }
            return true;
        },
        Updates(5),
        [&](CGameApp& app) {
            EXPECT_TRUE(app.GetMainWindow()->IsFullScreen());
            // A picture with something in every part (the menu over the small data folder is mostly black),
            // presented as every frame is.
            PaintBlocks(app);
            ExpectWholePictureOnScreen(app, fbdir, fs::path(fbdir) / "full_screen.png");
            pauseBefore = app.GetBoard()->GetPauseCount();
            Platform::Inject::PushWindowEvent(app.GetMainWindow(), WindowEvent::FocusLost);
            return true;
        },
        Updates(10),
        [&](CGameApp& app) {
            // The menu is left as it was: no pause dialog, the menu's own pause only.
            EXPECT_FALSE(app.GetWindowInput().IsActive());
            EXPECT_FALSE(OptionsOpen(app));
            EXPECT_EQ(app.GetBoard()->GetPauseCount(), pauseBefore);
            Platform::Inject::PushWindowEvent(app.GetMainWindow(), WindowEvent::FocusGained);
            return true;
        },
        [](CGameApp& app) { return app.GetWindowInput().IsActive() && app.mMainMenu && app.mMainMenu->mScreenSaverActive; },
        [](CGameApp& app) {
            EXPECT_FALSE(app.GetWindowInput().GetClipCursor());
            MovePointer(app, 400, 300);
            return true;
        },
        Updates(2),
        [](CGameApp& app) {
            EXPECT_EQ(Platform::GetClipCursorWindow(), nullptr) << "the pointer was held during the screen saver";
            EXPECT_FALSE(OptionsOpen(app));
            return true;
        },
        [level](CGameApp& app) { return level->Step(app); },
        Updates(20),
        [](CGameApp& app) {
            EXPECT_TRUE(app.GetBoard()->PlayingLevel());
            EXPECT_TRUE(app.GetWindowInput().GetClipCursor());
            MovePointer(app, 410, 310);
            return true;
        },
        Updates(2),
        [](CGameApp& app) {
            EXPECT_EQ(Platform::GetClipCursorWindow(), app.GetMainWindow()) << "the pointer was free while steering";
            Platform::Inject::PushWindowEvent(app.GetMainWindow(), WindowEvent::FocusLost);
            return true;
        },
        Updates(10),
        [](CGameApp& app) {
            EXPECT_TRUE(OptionsOpen(app)) << "a lost focus did not pause the level";
            EXPECT_GE(app.GetBoard()->GetPauseCount(), 1);
            EXPECT_EQ(Platform::GetClipCursorWindow(), nullptr);
            Platform::Inject::PushWindowEvent(app.GetMainWindow(), WindowEvent::FocusGained);
            // Into a window (Alt+Enter), which the user then moves.
            Platform::Inject::PushKey(app.GetMainWindow(), Platform::VK_MENU, true);
            Platform::Inject::PushKey(app.GetMainWindow(), Platform::VK_RETURN, true);
            Platform::Inject::PushKey(app.GetMainWindow(), Platform::VK_RETURN, false);
            Platform::Inject::PushKey(app.GetMainWindow(), Platform::VK_MENU, false);
            return true;
        },
        // Until the window is placed, with the pointer on its spot.
        WaitFor([](CGameApp& app) {
            if (app.GetMainWindow()->IsFullScreen() || !ShownAsPlaced(app))
                return false;
            const Platform::IntPoint origin = KitTest::ServerClientOrigin("Zorvandel");
            const Platform::IntPoint pointer = KitTest::ServerPointer();
            return pointer.x - origin.x == 410 && pointer.y - origin.y == 310;
        }),
        [](CGameApp& app) {
            EXPECT_FALSE(app.GetMainWindow()->IsFullScreen());
            // The pointer is on its spot of the picture in the window, however a manager framed the window.
            const Platform::IntPoint origin = KitTest::ServerClientOrigin("Zorvandel");
            const Platform::IntPoint pointer = KitTest::ServerPointer();
            EXPECT_EQ(pointer.x - origin.x, 410);
            EXPECT_EQ(pointer.y - origin.y, 310);
            // The window starts centred, above the place it is moved to.
            EXPECT_LT(app.GetMainWindow()->GetNormalRect().top, kMovedY);
            // As a user's drag: the server moves the window and the program hears of it. A window manager
            // puts its frame's corner there, so the client area lands where the frame lets it.
            const std::string move =
                "xdotool search --name '^Zorvandel$' windowmove " + std::to_string(kMovedX) + " " + std::to_string(kMovedY);
            EXPECT_EQ(std::system(move.c_str()), 0);
            return true;
        },
        // Until the program has heard of the move, and of where the manager put the client area.
        WaitFor([](CGameApp& app) {
            const Kit::ScreenSettings& screen = app.Screen();
            return screen.mPreferredX >= kMovedX && screen.mPreferredX < kMovedX + 50 &&
                   screen.mPreferredY >= kMovedY && screen.mPreferredY < kMovedY + 50 && ShownAsPlaced(app);
        }),
        [&](CGameApp& app) {
            moved = app.GetMainWindow()->GetNormalRect();
            EXPECT_EQ(app.Screen().mPreferredX, moved.left);
            EXPECT_EQ(app.Screen().mPreferredY, moved.top);
            return true;
        },
    });
    const int firstRun = game.Run();
    menuShown = true;
    runEnded = true;
    sampler.join();
    ASSERT_EQ(firstRun, 0);
    // The run's standard output, failures of the steps included, went to its log.
    ASSERT_FALSE(HasFailure()) << game.Log();
    ASSERT_FALSE(startWhite.empty()) << "no sample before the menu";
    ASSERT_FALSE(menuWhite.empty()) << "no sample of the menu";
    const double menuShare = *std::max_element(menuWhite.begin(), menuWhite.end());
    const fs::path whitest = fs::path(fbdir) / "whitest_start.png";
    WriteScreen(kScreenWidth, kScreenHeight, whitestStart, whitest);
    for (size_t i = 0; i < startWhite.size(); ++i)
        EXPECT_LE(startWhite[i], menuShare + 0.005) << "sample " << i << " of " << startWhite.size()
                                                    << " before the menu; the menu's own share " << menuShare
                                                    << "; the whitest is in " << whitest;
    ASSERT_GE(level->LiveAt(), 0);

    // The second run starts in a window, where the first left it (its client area).
    game.ClearScript();
    Platform::IntRect placed;
    int savedX = -1, savedY = -1;
    RunSteps(game, {
        [](CGameApp& app) { return MenuUp(app); },
        WaitFor(ShownAsPlaced),
        [&](CGameApp& app) {
            EXPECT_FALSE(app.GetMainWindow()->IsFullScreen());
            placed = app.GetMainWindow()->GetNormalRect();
            savedX = app.Screen().mPreferredX;
            savedY = app.Screen().mPreferredY;
            return true;
        },
    });
    ASSERT_EQ(game.Run(), 0);
    ASSERT_FALSE(HasFailure()) << game.Log();
    EXPECT_EQ(placed.left, moved.left);
    EXPECT_EQ(placed.top, moved.top);
    EXPECT_EQ(savedX, moved.left);
    EXPECT_EQ(savedY, moved.top);

    // The third run goes to full screen from the menu (through the 3D device where the desktop is a 3D one),
    // and a click of the server's pointer on Quit ends the program: input maps to the picture as it is shown.
    game.ClearScript();
    // The menu's screen saver stays off in this run. The virtual clock runs thousands of updates a second, so
    // after the pointer's move has woken the saver it hides the buttons again within a few milliseconds; on a
    // busy machine the click then came after that and found no button.
    game.WriteData("tweaks.lua", "Tweaks = { Language = \"english\", MainMenuScreenSaverTime = 1000000 }\n");
    auto clicked = std::make_shared<bool>(false);
    RunSteps(game, {
        [](CGameApp& app) { return MenuUp(app); },
        [threeD = GetParam().m3D](CGameApp& app) {
            app.SwitchScreenMode(false, threeD, true);
            return true;
        },
        WaitFor(ShownAsPlaced),
        [&, threeD = GetParam().m3D](CGameApp& app) {
            EXPECT_TRUE(app.GetMainWindow()->IsFullScreen());
            EXPECT_EQ(app.GetDisplay()->Is3D(), threeD);
            Kit::ButtonWidget* quit = app.mMainMenu ? app.mMainMenu->GetButton("quit") : nullptr;
            EXPECT_NE(quit, nullptr);
            if (!quit)
                return true;
            SaveScreen(fs::path(fbdir) / "Xvfb_screen0", fs::path(fbdir) / "full_screen_menu.png");
            const Kit::Point corner = quit->GetAbsPos();
            const Platform::IntPoint real = Platform::Inject::ClientToReal(
                app.GetMainWindow(), {corner.mX + quit->mWidth / 2, corner.mY + quit->mHeight / 2});
            // Full screen: the window's client area is the screen's.
            const std::string click =
                "xdotool mousemove --sync " + std::to_string(real.x) + " " + std::to_string(real.y) + " click 1";
            EXPECT_EQ(std::system(click.c_str()), 0);
            *clicked = true;
            return true;
        },
        // Only Quit ends the run from here.
        RealWait(kPatience),
        [](CGameApp&) {
            ADD_FAILURE() << "a click on Quit did not end the program";
            return true;
        },
    });
    ASSERT_EQ(game.Run(), 0);
    ASSERT_FALSE(HasFailure()) << game.Log();
    EXPECT_TRUE(*clicked);
    Platform::SetFrameCapture(false);
}

// The program's window destroyed from outside in the menu (`xdotool windowclose`, as a desktop's kill does): SDL
// still asks the server about the window and the frame it had (its place, after the destroy), the server answers
// with errors about windows that are gone, and the program ends as after a close, with status 0 and no X error
// (Xlib's default handler printed "BadWindow ... X_TranslateCoords" and ended it with status 1). With a window
// manager, which frames the window, and without one.
TEST(DesktopWindowRun, AWindowDestroyedFromOutsideEndsTheProgramAsAClose)
{
    if (!std::getenv("KIT_XVFB_FBDIR")) {
        KitTest::RunSelfWithAndWithoutWindowManager("DesktopWindowRun.AWindowDestroyedFromOutsideEndsTheProgramAsAClose");
        return;
    }
    GameHarness game;
    game.KeepVideoDriver(true);
    GameTest::WriteMinimalGame(game);
    auto destroyed = std::make_shared<bool>(false);
    RunSteps(game, EndedFromOutside({
        [](CGameApp& app) { return MenuUp(app); },
        WaitFor(ShownAsPlaced),
        [destroyed](CGameApp&) {
            EXPECT_EQ(std::system("xdotool search --name '^Zorvandel$' windowclose"), 0);
            *destroyed = true;
            return true;
        },
    }, "the destroyed window"));
    EXPECT_EQ(game.Run(), 0);
    EXPECT_TRUE(*destroyed);
    ASSERT_FALSE(HasFailure()) << game.Log();
}

// The start of a test that runs the game under openbox on a virtual server with a screen of this size
// ("WxHxD"): outside the server it runs the named test again there, takes the child's outcome and returns false
// (skipped without Xvfb, xdotool, openbox or one of `programs`); under the server it returns true and the test
// goes on.
bool UnderOpenbox(const std::string& name, const std::string& screen, std::initializer_list<const char*> programs = {})
{
    if (std::getenv("KIT_XVFB_FBDIR"))
        return true;
    [&] {
        if (!KitTest::XvfbInstalled() || !KitTest::OnPath("xdotool") || !KitTest::OnPath("openbox"))
            GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
        for (const char* program : programs)
            if (!KitTest::OnPath(program))
                GTEST_SKIP() << program << " is not installed";
        KitTest::TempDir dir;
        KitTest::SXvfbOptions options;
        options.mScreen = screen;
        options.mWindowManager = true;
        options.mLeakChecks = false;
        std::string text;
        const int rc = KitTest::RunSelfUnderXvfb(dir.Path(), name, text, options);
        EXPECT_EQ(rc, 0) << text;
        EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
    }();
    return false;
}

// Run as the desktop's screensaver, three small jitters of the pointer (one pixel each) are swallowed and its
// fourth change of place ends the program, with a windowed profile as with a full-screen one. The moves were
// counted where the program thought the pointer was: before its first event it did not know (a first move
// that was none), in a window the manager was still placing it was off by the frame (another), and in full
// screen the picture scaled onto the display took neighbouring pixels for one point (moves lost): the third
// move ended a window, the fifth full screen. Under openbox, which frames the window.
TEST(DesktopWindowRun, AsTheScreensaverTheFourthPointerMoveEndsIt)
{
    if (!UnderOpenbox("DesktopWindowRun.AsTheScreensaverTheFourthPointerMoveEndsIt", "1024x768x24"))
        return;
    for (const bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "a windowed profile" : "a full-screen profile");
        GameHarness game;
        game.KeepVideoDriver(true);
        GameTest::WriteMinimalGame(game);
        std::ofstream(game.SettingsFile()) << "[SOFTWARE\\KezGames\\Zorvandel]\n\"ScreenMode\"=dword:0000000"
                                           << (windowed ? 0 : 1) << "\n";
        // The pointer rests in the middle of the 1024x768 screen, inside the window and the picture alike.
        ASSERT_EQ(std::system("xdotool mousemove 512 384"), 0);
        auto moves = std::make_shared<int>(0);
        // Moves the pointer one pixel to the right; then the updates run on until the program has taken the
        // pointer's new place (or ends), and it is still there unless this was the fourth move.
        auto jitter = [moves](CGameApp&) {
            ++*moves;
            return std::system(("xdotool mousemove " + std::to_string(512 + *moves) + " 384").c_str()) == 0;
        };
        auto taken = [moves] {
            return WaitFor([moves](CGameApp& app) {
                return app.Desktop().mSaver.mScrEnding || app.Desktop().mSaver.mScrRefX == 512 + *moves;
            });
        };
        auto goesOn = [moves](CGameApp& app) {
            EXPECT_FALSE(app.Desktop().mSaver.mScrEnding) << "move " << *moves << " ended the program";
            return true;
        };
        RunSteps(game, {
            [](CGameApp& app) { return MenuUp(app); },
            // The window settles where the manager puts it.
            WaitFor(ShownAsPlaced),
            [windowed](CGameApp& app) {
                EXPECT_EQ(app.Screen().mIsPhysWindowed, windowed) << "the profile's screen mode was not taken";
                return true;
            },
            jitter, taken(), goesOn,
            jitter, taken(), goesOn,
            jitter, taken(), goesOn,
            jitter,
            // Only the fourth move ends the run from here.
            RealWait(kPatience),
            [](CGameApp&) {
                ADD_FAILURE() << "the fourth move did not end the program";
                return true;
            },
        });
        EXPECT_EQ(game.Run({"-screensaver"}), 0);
        EXPECT_EQ(*moves, 4);
        ASSERT_FALSE(HasFailure()) << game.Log();
    }
}

// The system arrow and the board's own pointer, where the server's pointer rests over the picture: with the game's
// cursor the system arrow is hidden and the board draws its pointer, without it the system arrow shows and the
// board draws none. Never both, never neither.
void ExpectPointers(CGameApp& app, bool gameCursor, const char* when)
{
    SCOPED_TRACE(when);
    EXPECT_EQ(app.Screen().mCustomCursorsEnabled, gameCursor);
    EXPECT_EQ(ServerCursorShown(), !gameCursor) << "the system arrow";
    EXPECT_EQ(app.GetBoard()->DrawnCursorForm() != BoardCursor::ECF_None, gameCursor) << "the board's pointer";
}

// A step that waits until the pointers are as ExpectPointers wants them: the server has SDL's cursor, and the
// board has drawn a frame since.
Step UntilPointers(bool gameCursor)
{
    return WaitFor([gameCursor](CGameApp& app) {
        std::string why;
        return app.Screen().mCustomCursorsEnabled == gameCursor && KitTest::ServerCursorShown(why) == !gameCursor &&
               (app.GetBoard()->DrawnCursorForm() != BoardCursor::ECF_None) == gameCursor;
    });
}

// A game of the minimal data folder with the options dialog, the menu's screen saver off (it would hide the
// buttons a test clicks), started in a window or in full screen.
void WriteMenuGame(GameHarness& game, bool windowed)
{
    GameTest::WriteMinimalGame(game);
    game.WriteData("tweaks.lua", "Tweaks = { Language = \"english\", MainMenuScreenSaverTime = 1000000 }\n");
    for (const char* layout : {"options.xml", "messagebox.xml"})
        game.WriteData(layout, GameTest::RepositoryData(layout));
    std::ofstream(game.SettingsFile()) << "[SOFTWARE\\KezGames\\Zorvandel]\n\"ScreenMode\"=dword:0000000"
                                       << (windowed ? 0 : 1) << "\n";
}

// Options -> the "Game cursor" box -> OK, by the server's pointer: the steps end with the dialog closed.
std::vector<Step> ToggleGameCursor()
{
    return {
        [](CGameApp& app) { return ClickControl(app, app.mMainMenu ? app.mMainMenu->GetButton("options") : nullptr); },
        [](CGameApp& app) { return Options(app) != nullptr; },
        // The dialog as the player sees it.
        RealWait(std::chrono::milliseconds(300)),
        [](CGameApp& app) { return ClickControl(app, Options(app)->FindControl("custom_cursor")); },
        RealWait(std::chrono::milliseconds(300)),
        [](CGameApp& app) { return ClickControl(app, Options(app)->GetButton("ok")); },
        [](CGameApp& app) { return !OptionsOpen(app); },
    };
}

// The cursor option takes effect at once, in a window and in full screen: after OK in the options the system
// arrow is shown or hidden as the option says while the pointer rests where OK was, and a move keeps it so. The
// option changed only its flag: the system arrow stayed hidden, or shown over the board's pointer, until the
// pointer left the window (in full screen, the picture) and came back. Under openbox.
TEST(DesktopWindowRun, TheCursorOptionTakesEffectAtOnce)
{
    if (!UnderOpenbox("DesktopWindowRun.TheCursorOptionTakesEffectAtOnce", kScreen))
        return;
    for (const bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "in a window" : "in full screen");
        GameHarness game;
        game.KeepVideoDriver(true);
        WriteMenuGame(game, windowed);
        std::vector<Step> steps = {
            [](CGameApp& app) { return MenuUp(app); },
            // The window settles where the manager puts it.
            WaitFor(ShownAsPlaced),
            [windowed](CGameApp& app) {
                EXPECT_EQ(app.GetMainWindow()->IsFullScreen(), !windowed);
                return ServerPointerTo(app, {700, 120});
            },
            UntilPointers(true),
            [](CGameApp& app) {
                ExpectPointers(app, true, "at the start");
                return true;
            },
        };
        for (const bool gameCursor : {false, true}) {
            for (Step& step : ToggleGameCursor())
                steps.push_back(std::move(step));
            steps.push_back(UntilPointers(gameCursor));
            steps.push_back([gameCursor](CGameApp& app) {
                ExpectPointers(app, gameCursor, "after OK");
                // A move of a few pixels, within OK.
                const Platform::IntPoint p = KitTest::ServerPointer();
                return std::system(("xdotool mousemove --sync " + std::to_string(p.x + 3) + " " +
                                    std::to_string(p.y + 2)).c_str()) == 0;
            });
            steps.push_back(UntilPointers(gameCursor));
            steps.push_back([gameCursor](CGameApp& app) {
                ExpectPointers(app, gameCursor, "after a move");
                return true;
            });
        }
        RunSteps(game, std::move(steps));
        EXPECT_EQ(game.Run(), 0);
        ASSERT_FALSE(HasFailure()) << game.Log();
    }
}

// Another program's window on the server (xmessage, in the screen's bottom right corner, clear of the game's
// window), for as long as the object lives.
class CAnotherProgram {
public:
    CAnotherProgram()
    {
        const char* argv[] = {"xmessage", "-geometry", "-0-0", "another program", nullptr};
        if (posix_spawnp(&mPid, "xmessage", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
            mPid = 0;
        EXPECT_GT(mPid, 0) << "xmessage did not start";
    }
    ~CAnotherProgram()
    {
        if (mPid <= 0)
            return;
        ::kill(mPid, SIGTERM);
        int status = 0;
        ::waitpid(mPid, &status, 0);
    }
    CAnotherProgram(const CAnotherProgram&) = delete;
    CAnotherProgram& operator=(const CAnotherProgram&) = delete;

    // Its window takes the focus, as a click on it would give it: the game is then not active.
    static Step Activate()
    {
        return [](CGameApp&) {
            return std::system("xdotool search --sync --name '^xmessage$' windowactivate --sync") == 0;
        };
    }

private:
    pid_t mPid = 0;
};

Step UntilInactive()
{
    return [](CGameApp& app) { return !app.GetWindowInput().IsActive(); };
}

// With another program's window active, the game's window is activated with the pointer resting on a button: the
// board draws its pointer there and the button is lit from the activation on. A click on the inactive window's
// Quit then ends the program, as a click on the active one does. SDL dropped the click that activated the window,
// and moves made while it was inactive never reached the widgets: the click did nothing, and neither pointer nor
// highlight showed until the pointer moved. Under openbox, which gives the focus on a click.
TEST(DesktopWindowRun, AClickOnTheInactiveWindowPressesTheControlUnderIt)
{
    if (!UnderOpenbox("DesktopWindowRun.AClickOnTheInactiveWindowPressesTheControlUnderIt", kScreen, {"xmessage"}))
        return;
    GameHarness game;
    game.KeepVideoDriver(true);
    WriteMenuGame(game, true);
    auto other = std::make_shared<std::unique_ptr<CAnotherProgram>>();
    auto spot = std::make_shared<Platform::IntPoint>();
    auto clicked = std::make_shared<bool>(false);
    RunSteps(game, EndedFromOutside({
        [](CGameApp& app) { return MenuUp(app); },
        WaitFor(ShownAsPlaced),
        [](CGameApp& app) { return ServerPointerTo(app, {700, 120}); },
        [other](CGameApp&) {
            *other = std::make_unique<CAnotherProgram>();
            return true;
        },
        CAnotherProgram::Activate(),
        UntilInactive(),
        // The pointer comes to rest on Options while the game is not active.
        [spot](CGameApp& app) {
            Kit::ButtonWidget* options = app.mMainMenu->GetButton("options");
            EXPECT_NE(options, nullptr);
            if (!options)
                return true;
            *spot = CentreOf(*options);
            return ServerPointerTo(app, *spot);
        },
        RealWait(std::chrono::milliseconds(300)),
        [](CGameApp& app) {
            EXPECT_FALSE(app.GetWindowInput().IsActive()) << "the pointer's move activated the game";
            return std::system("xdotool search --name '^Zorvandel$' windowactivate") == 0;
        },
        // The first update after the activation.
        [spot](CGameApp& app) {
            if (!app.GetWindowInput().IsActive())
                return false;
            const auto widgets = app.GetWidgetManager();
            EXPECT_EQ(widgets->mLastMouseX, spot->x);
            EXPECT_EQ(widgets->mLastMouseY, spot->y);
            EXPECT_EQ(widgets->mOverWidget, app.mMainMenu->GetButton("options")) << "Options is not lit";
            return true;
        },
        Updates(3),
        [](CGameApp& app) {
            EXPECT_NE(app.GetBoard()->DrawnCursorForm(), BoardCursor::ECF_None) << "no pointer drawn";
            return true;
        },
        CAnotherProgram::Activate(),
        UntilInactive(),
        [clicked](CGameApp& app) {
            *clicked = ClickControl(app, app.mMainMenu->GetButton("quit"));
            return true;
        },
    }, "the click on Quit"));
    EXPECT_EQ(game.Run(), 0);
    EXPECT_TRUE(*clicked);
    other->reset();
    ASSERT_FALSE(HasFailure()) << game.Log();
}

// The X server of this run, from its lock file (/tmp/.X<n>-lock holds its process number); 0 when unknown.
pid_t XServerProcess()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || display[0] != ':')
        return 0;
    std::ifstream lock("/tmp/.X" + std::to_string(std::atoi(display + 1)) + "-lock");
    long pid = 0;
    lock >> pid;
    return static_cast<pid_t>(pid);
}

// Stops the X server while the menu shows, or while the menu level plays with the menu taken away (drawn
// every update): the run ends as after a window destroyed from outside, with its exit saves (the settings'
// run marker back at 0), a line in the log and status 1. Xlib ended the process at once, status 1, with
// nothing saved and the run marker left at 1.
void ExpectALostDisplayToEndTheRun(bool inPlay)
{
    GameHarness game;
    game.KeepVideoDriver(true);
    GameTest::WriteMinimalGame(game);
    auto stopped = std::make_shared<bool>(false);
    RunSteps(game, EndedFromOutside({
        [](CGameApp& app) { return MenuUp(app); },
        [inPlay](CGameApp& app) {
            if (inPlay)
                app.KillDialog(EDI_MainMenu);
            return true;
        },
        RealWait(std::chrono::milliseconds(500)),
        [stopped](CGameApp&) {
            const pid_t server = XServerProcess();
            EXPECT_GT(server, 0);
            *stopped = server > 0 && ::kill(server, SIGTERM) == 0;
            return true;
        },
    }, "the lost display"));
    EXPECT_EQ(game.Run(), 1);
    EXPECT_TRUE(*stopped);
    std::ifstream file(game.SettingsFile());
    const std::string settings((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(settings.find("\"InProgress\"=dword:00000000"), std::string::npos) << settings;
    EXPECT_NE(game.Log().find("(ERROR) The connection to the display was lost: the program ends\n"), std::string::npos)
        << game.Log();
}

// Outside the X server: runs the named test again under one of its own, whose end it is. xvfb-run then fails
// at its clean-up, stopping a server that is gone: the child's own verdict counts.
bool UnderXvfbToLose(const std::string& name)
{
    if (std::getenv("KIT_XVFB_FBDIR"))
        return true;
    [&name] {
        if (!KitTest::XvfbInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        KitTest::TempDir dir;
        std::string text;
        static_cast<void>(KitTest::RunSelfUnderXvfb(dir.Path(), name, text, false));
        EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
    }();
    return false;
}

TEST(DesktopWindowRun, ALostDisplayAtTheMenuEndsTheRunWithItsExitSaves)
{
    if (UnderXvfbToLose("DesktopWindowRun.ALostDisplayAtTheMenuEndsTheRunWithItsExitSaves"))
        ExpectALostDisplayToEndTheRun(false);
}

TEST(DesktopWindowRun, ALostDisplayInPlayEndsTheRunWithItsExitSaves)
{
    if (UnderXvfbToLose("DesktopWindowRun.ALostDisplayInPlayEndsTheRunWithItsExitSaves"))
        ExpectALostDisplayToEndTheRun(true);
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopRun,
                         testing::Values(SDesktop{"WindowManager", true, true},
                                         SDesktop{"NoWindowManager", false, true},
                                         SDesktop{"NoWindowManagerNoOpenGL", false, false},
                                         SDesktop{"WindowManager3D", true, true, true},
                                         SDesktop{"NoWindowManager3D", false, true, true}),
                         [](const testing::TestParamInfo<SDesktop>& info) { return std::string(info.param.mName); });

}  // namespace
