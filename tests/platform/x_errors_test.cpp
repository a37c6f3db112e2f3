// Xlib's errors on the program's own X connection that must not end the program: a question about a window
// that is gone. Runs itself again under Xvfb.
#include "platform/window.h"
#include "support/test_support.h"
#include "support/xvfb_run.h"

#include <gtest/gtest.h>

#include <memory>

// Last: Xlib's macros (None, Bool, Status) would clash with names of the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

struct XDisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// A manager destroys its frame around a window of the program as it lets the window go (withdrawn by the crash
// handler, or hidden), and SDL, handling the events about it later on a busy machine, asks the server where the
// frame is: such a question about a window that is gone gets no answer and ends nothing. Xlib's default handler
// printed "BadWindow (X_TranslateCoords)" and ended the program with status 1.
TEST(XErrors, AQuestionAboutAWindowThatIsGoneEndsNothing)
{
    KitTest::TempDir dir;
    if (!KitTest::UnderXvfb(dir.Path(), "XErrors.AQuestionAboutAWindowThatIsGoneEndsNothing", false))
        return;
    // A window of the program: its making puts the program's error handler in place.
    Platform::WindowCreateInfo info;
    info.className = "TestWindow";
    info.title = "XErrorsTest";
    info.style = Platform::WS_POPUP;
    info.width = 160;
    info.height = 120;
    info.proc = Platform::DefWindowProc;
    Platform::Window* window = Platform::Window::Create(info);
    ASSERT_NE(window, nullptr);
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window->GetNativeHandle()), &wm));
    ASSERT_EQ(wm.subsystem, SDL_SYSWM_X11);
    Display* display = wm.info.x11.display;

    // Another client's window (a manager's frame), destroyed.
    ::Window gone = 0;
    {
        const std::unique_ptr<Display, XDisplayCloser> other(XOpenDisplay(nullptr));
        ASSERT_TRUE(other);
        gone = XCreateSimpleWindow(other.get(), DefaultRootWindow(other.get()), 0, 0, 10, 10, 0, 0, 0);
        XSync(other.get(), False);
        XDestroyWindow(other.get(), gone);
        XSync(other.get(), False);
    }

    // The questions SDL asks about a frame, on its own connection: each fails, and the program goes on.
    int x = 0, y = 0;
    ::Window child = 0;
    EXPECT_FALSE(XTranslateCoordinates(display, gone, DefaultRootWindow(display), 0, 0, &x, &y, &child));
    XWindowAttributes attributes;
    EXPECT_FALSE(XGetWindowAttributes(display, gone, &attributes));
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    EXPECT_FALSE(XQueryTree(display, gone, &root, &parent, &children, &count));
    XSync(display, False);
    Platform::Window::Destroy(window);
}

}  // namespace
