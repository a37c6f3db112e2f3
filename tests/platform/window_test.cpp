// Window messages from SDL input: virtual keys, characters, pointer, wheel, window events and timers.
#include "support/window_inject.h"
#include "platform/clock.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "support/test_support.h"
#include "support/xvfb_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace Platform;

namespace {

std::vector<Message> gDispatched;

intptr_t RecordingProc(Window* w, uint32_t msg, uintptr_t wp, intptr_t lp)
{
    gDispatched.push_back({w, msg, wp, lp});
    if (msg == WM_CLOSE || msg == WM_SYSKEYDOWN || msg == WM_SYSCOMMAND)
        return DefWindowProc(w, msg, wp, lp);
    return 0;
}

intptr_t DefaultProc(Window* w, uint32_t msg, uintptr_t wp, intptr_t lp) { return DefWindowProc(w, msg, wp, lp); }

// A plain window for the runs under the X server: a pop-up of this client size, placed by the system.
Window* MakeXWindow(const char* title, int width, int height, WindowProc proc = DefaultProc)
{
    WindowCreateInfo info;
    info.className = "TestWindow";
    info.title = title;
    info.style = WS_POPUP;
    info.width = width;
    info.height = height;
    info.proc = proc;
    return Window::Create(info);
}

// A window with a title bar (a window manager frames it) whose client area is asked for at this place.
Window* MakeFramedWindow(const std::string& title, IntPoint at, int width, int height, WindowProc proc)
{
    WindowCreateInfo info;
    info.className = "TestWindow";
    info.title = title;
    info.style = WS_POPUP | WS_CAPTION;
    info.x = at.x;
    info.y = at.y;
    info.width = width;
    info.height = height;
    info.proc = proc;
    return Window::Create(info);
}

// Handles the program's messages for a while of real time, every 10 ms.
void PumpFor(std::chrono::milliseconds length)
{
    const auto until = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < until) {
        Message m;
        while (PeekMessage(m))
            DispatchMessage(m);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// How long the tests on a real X server wait at most for what the server, its window manager or a thread of
// the program is to do: a busy machine takes a few seconds at most, and each wait ends as soon as it came.
constexpr std::chrono::seconds kServerPatience{30};

// Handles the program's messages every 10 ms until the condition holds (true) or the patience ran out (false).
template <typename Condition>
bool PumpUntil(Condition condition)
{
    const auto until = std::chrono::steady_clock::now() + kServerPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        PumpFor(std::chrono::milliseconds(10));
    }
    return true;
}

// A captioned window, shown: by default a small one at (10, 10), as the tests on a real X server take.
Window* MakeShownWindow(const char* title, WindowProc proc, IntRect place = {10, 10, 170, 130})
{
    Window* window = MakeFramedWindow(title, {place.left, place.top}, place.Width(), place.Height(), proc);
    if (window)
        window->Show(true);
    return window;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mWindow = MakeShownWindow("test", RecordingProc, {100, 50, 420, 290});
        ASSERT_NE(mWindow, nullptr);
        Drain();
    }
    void TearDown() override
    {
        if (mWindow)
            Window::Destroy(mWindow);
        Drain();
    }
    // Every queued message, with the housekeeping ones SDL sends by itself left out.
    std::vector<Message> Drain()
    {
        std::vector<Message> out;
        Message m;
        while (PeekMessage(m)) {
            if (m.message == WM_PAINT || m.message == WM_MOVE || m.message == WM_SIZE || m.message == WM_TIMER)
                continue;
            out.push_back(m);
        }
        return out;
    }
    // A second window of the program, not shown.
    static Window* MakeWindow(const char* title, uint32_t style)
    {
        WindowCreateInfo info;
        info.className = "TestWindow";
        info.title = title;
        info.style = style;
        info.width = 100;
        info.height = 100;
        info.proc = RecordingProc;
        return Window::Create(info);
    }
    // The activate-application messages queued so far: window and wParam, in order.
    using Activations = std::vector<std::pair<Window*, uintptr_t>>;
    Activations DrainActivations()
    {
        Activations out;
        for (const Message& m : Drain())
            if (m.message == WM_ACTIVATEAPP)
                out.emplace_back(m.window, m.wParam);
        return out;
    }
    Window* mWindow = nullptr;
};

struct KeyCase {
    const char* name;
    std::vector<std::pair<int, bool>> keys;  // virtual key, down
    std::vector<std::pair<uint32_t, uintptr_t>> expected;
};

}  // namespace

TEST_F(WindowTest, KeysBecomeVirtualKeysAndCharacters)
{
    const KeyCase cases[] = {
        {"letter", {{'A', true}, {'A', false}}, {{WM_KEYDOWN, 65}, {WM_KEYUP, 65}}},
        {"F10 is a system key", {{VK_F10, true}, {VK_F10, false}}, {{WM_SYSKEYDOWN, 121}, {WM_SYSKEYUP, 121}}},
        {"numpad plus", {{VK_ADD, true}}, {{WM_KEYDOWN, 107}}},
        {"Alt+Enter",
         {{VK_MENU, true}, {VK_RETURN, true}, {VK_RETURN, false}, {VK_MENU, false}},
         {{WM_SYSKEYDOWN, 18}, {WM_SYSKEYDOWN, 13}, {WM_SYSCHAR, 13}, {WM_SYSKEYUP, 13}, {WM_SYSKEYUP, 18}}},
        {"Ctrl+C",
         {{VK_CONTROL, true}, {'C', true}, {'C', false}, {VK_CONTROL, false}},
         {{WM_KEYDOWN, 17}, {WM_KEYDOWN, 67}, {WM_CHAR, 3}, {WM_KEYUP, 67}, {WM_KEYUP, 17}}},
        {"Ctrl+Alt+D stays a normal key",
         {{VK_CONTROL, true}, {VK_MENU, true}, {int('D'), true}},
         {{WM_KEYDOWN, 17}, {WM_KEYDOWN, 18}, {WM_KEYDOWN, 68}}},
        {"Backspace", {{VK_BACK, true}}, {{WM_KEYDOWN, 8}, {WM_CHAR, 8}}},
    };
    for (const KeyCase& c : cases) {
        for (auto [vk, down] : c.keys)
            Inject::PushKey(mWindow, vk, down);
        std::vector<Message> got = Drain();
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].message, c.expected[i].first) << c.name << " #" << i;
            EXPECT_EQ(got[i].wParam, c.expected[i].second) << c.name << " #" << i;
        }
        for (int vk : {int(VK_CONTROL), int(VK_MENU), int('D'), int(VK_ADD), int(VK_BACK)})
            if (IsKeyDown(vk))
                Inject::PushKey(mWindow, vk, false);
        Drain();
    }
}

TEST_F(WindowTest, TextInputIsLatin1)
{
    Inject::PushText(mWindow, "a\xC3\xA9\xE2\x82\xAC");  // 'a', e-acute, euro sign (not Latin-1)
    std::vector<Message> got = Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_CHAR);
    EXPECT_EQ(got[0].wParam, uintptr_t('a'));
    EXPECT_EQ(got[1].wParam, 0xE9u);
}

TEST_F(WindowTest, PointerMessages)
{
    Inject::PushMouseMove(mWindow, 10, 20);
    Inject::PushMouseButton(mWindow, 1, true, 10, 20, 1);
    Inject::PushMouseButton(mWindow, 1, false, 10, 20, 1);
    Inject::PushMouseButton(mWindow, 1, true, 10, 20, 2);
    Inject::PushMouseButton(mWindow, 3, true, 11, 21, 1);
    Inject::PushWheel(mWindow, -2);
    std::vector<Message> got = Drain();
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(SignedLowWord(got[0].lParam), 10);
    EXPECT_EQ(SignedHighWord(got[0].lParam), 20);
    EXPECT_EQ(got[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(got[2].message, WM_LBUTTONUP);
    EXPECT_EQ(got[3].message, WM_LBUTTONDBLCLK);
    EXPECT_EQ(got[4].message, WM_RBUTTONDOWN);
    EXPECT_EQ(got[4].wParam & (MK_LBUTTON | MK_RBUTTON), uintptr_t(MK_LBUTTON | MK_RBUTTON));
    EXPECT_EQ(got[5].message, WM_MOUSEWHEEL);
    EXPECT_EQ(static_cast<int16_t>(HighWord(got[5].wParam)), -240);
    // The pointer is over the window's client area in screen coordinates.
    EXPECT_EQ(GetCursorPos().x, 111);  // the last event was at (11, 21)
    EXPECT_EQ(GetCursorPos().y, 71);
    EXPECT_EQ(WindowFromPoint(GetCursorPos()), mWindow);
    Inject::PushWindowEvent(mWindow, Inject::WindowEvent::Leave);
    Drain();
    EXPECT_EQ(WindowFromPoint(GetCursorPos()), nullptr);
    Inject::PushMouseButton(mWindow, 1, false, 10, 20, 1);
    Inject::PushMouseButton(mWindow, 3, false, 10, 20, 1);
    Drain();
}

// Input that names no window (SDL sends the pointer warped into a window without the pointer's focus so) never
// reaches a message-only window, whose own number is 0 as well: the pointer stays where the program put it,
// and a key goes to the window with the focus.
TEST_F(WindowTest, InputForNoWindowNeverReachesAMessageOnlyWindow)
{
    WindowCreateInfo info;
    info.className = "TestWindow";
    info.title = "messages";
    info.messageOnly = true;
    info.proc = RecordingProc;
    Window* messages = Window::Create(info);
    ASSERT_NE(messages, nullptr);
    mWindow->Show(true);
    Drain();
    SetCursorPos({150, 90});
    Inject::PushMouseMove(nullptr, 5, 6);
    Inject::PushKey(nullptr, 'A', true);
    Inject::PushKey(nullptr, 'A', false);
    std::vector<Message> got = Drain();
    for (const Message& m : got)
        EXPECT_NE(m.window, messages) << "message " << m.message;
    EXPECT_EQ(GetCursorPos().x, 150);
    EXPECT_EQ(GetCursorPos().y, 90);
    Window::Destroy(messages);
    Drain();
}

// In full screen the picture is letterboxed into the display: a test that means a client point pushes the
// window pixel that shows it, and the message carries that client point again.
TEST_F(WindowTest, AClientPointPushedThroughItsWindowPixelComesBackInFullScreen)
{
    mWindow->SetFullScreen(true);
    Drain();
    const IntRect picture = mWindow->GetPresentationRect();
    ASSERT_GT(picture.Width(), 320) << "the display should scale the picture up";
    for (IntPoint client : {IntPoint{0, 0}, IntPoint{319, 239}, IntPoint{160, 120}, IntPoint{1, 238}, IntPoint{77, 5}}) {
        const IntPoint real = Inject::ClientToReal(mWindow, client);
        EXPECT_TRUE(picture.Contains(real)) << real.x << "," << real.y;
        Inject::PushMouseMove(mWindow, real.x, real.y);
        std::vector<Message> got = Drain();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(SignedLowWord(got[0].lParam), client.x);
        EXPECT_EQ(SignedHighWord(got[0].lParam), client.y);
    }
    mWindow->SetFullScreen(false);
    Drain();
}

TEST_F(WindowTest, WindowEvents)
{
    Inject::PushWindowEvent(mWindow, Inject::WindowEvent::Minimized);
    Inject::PushWindowEvent(mWindow, Inject::WindowEvent::FocusLost);
    Inject::PushWindowEvent(mWindow, Inject::WindowEvent::FocusGained);
    Inject::PushDisplayChange();
    Message m;
    std::vector<Message> got;
    while (PeekMessage(m))
        got.push_back(m);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].message, WM_SIZE);
    EXPECT_EQ(got[0].wParam, uintptr_t(SIZE_MINIMIZED));
    EXPECT_TRUE(mWindow->IsMinimized());
    EXPECT_EQ(got[1].message, WM_ACTIVATEAPP);
    EXPECT_EQ(got[1].wParam, 0u);
    EXPECT_EQ(GetActiveWindow(), mWindow);
    EXPECT_EQ(got[2].wParam, 1u);
    EXPECT_EQ(got[3].message, WM_DISPLAYCHANGE);
}

// The program's own restore of a minimised window is heard as the desktop's is, once; a window that is not
// minimised hears nothing of it.
TEST_F(WindowTest, AMinimisedWindowsOwnRestoreIsHeardAsARestore)
{
    const auto sizes = [] {
        std::vector<uintptr_t> out;
        Message m;
        while (PeekMessage(m))
            if (m.message == WM_SIZE)
                out.push_back(m.wParam);
        return out;
    };
    Inject::PushWindowEvent(mWindow, Inject::WindowEvent::Minimized);
    EXPECT_EQ(sizes(), std::vector<uintptr_t>{SIZE_MINIMIZED});
    ASSERT_TRUE(mWindow->IsMinimized());
    mWindow->Restore();
    EXPECT_FALSE(mWindow->IsMinimized());
    EXPECT_EQ(sizes(), std::vector<uintptr_t>{SIZE_RESTORED});
    mWindow->Restore();
    EXPECT_TRUE(sizes().empty());
}

// The desktop activates the program with the pointer resting on the window that takes the focus (a click on it, a
// task switch): the window hears the activation and then where the pointer is, as after a move, in a window and
// in full screen alike. A window ignores the pointer while another program is active, so without this it knew
// the pointer only at its next move. With the pointer on no window of the program nothing is added.
TEST_F(WindowTest, AnActivationTellsTheWindowWhereThePointerRests)
{
    for (const bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "a window");
        mWindow->SetFullScreen(fullScreen);
        Inject::PushWindowEvent(mWindow, Inject::WindowEvent::FocusLost);
        const IntPoint client = {30, 40};
        const IntPoint real = Inject::ClientToReal(mWindow, client);
        Inject::PushMouseMove(mWindow, real.x, real.y);
        Drain();
        Inject::PushWindowEvent(mWindow, Inject::WindowEvent::FocusGained);
        std::vector<Message> got = Drain();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].message, WM_ACTIVATEAPP);
        EXPECT_EQ(got[0].wParam, 1u);
        EXPECT_EQ(got[1].message, WM_MOUSEMOVE);
        EXPECT_EQ(SignedLowWord(got[1].lParam), client.x);
        EXPECT_EQ(SignedHighWord(got[1].lParam), client.y);

        Inject::PushWindowEvent(mWindow, Inject::WindowEvent::FocusLost);
        Inject::PushWindowEvent(mWindow, Inject::WindowEvent::Leave);
        Drain();
        Inject::PushWindowEvent(mWindow, Inject::WindowEvent::FocusGained);
        got = Drain();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].message, WM_ACTIVATEAPP);
    }
    mWindow->SetFullScreen(false);
    Drain();
}

// With a second window (a tool window beside the game), focus moving between the two stays inside
// the program: only leaving both, or coming back from outside, is an activation change.
TEST_F(WindowTest, ActivateAppOnlyWhenFocusEntersOrLeavesTheProgram)
{
    Window* tool = MakeWindow("tool", WS_POPUP | WS_CAPTION);
    ASSERT_NE(tool, nullptr);
    tool->Show(false);
    Drain();
    auto activations = [this] { return DrainActivations(); };
    using Got = Activations;

    // Game window to tool window and back, as SDL reports it: the old window loses, the new one gains.
    Inject::PushWindowEvent(mWindow, Inject::WindowEvent::FocusLost);
    Inject::PushWindowEvent(tool, Inject::WindowEvent::FocusGained);
    EXPECT_EQ(activations(), Got{});
    EXPECT_EQ(GetActiveWindow(), tool);
    // Some desktops report the new window's gain before the old window's loss.
    Inject::PushWindowEvent(mWindow, Inject::WindowEvent::FocusGained);
    Inject::PushWindowEvent(tool, Inject::WindowEvent::FocusLost);
    EXPECT_EQ(activations(), Got{});
    EXPECT_EQ(GetActiveWindow(), mWindow);

    // Leaving from the tool window still tells the game window, once.
    Inject::PushWindowEvent(mWindow, Inject::WindowEvent::FocusLost);
    Inject::PushWindowEvent(tool, Inject::WindowEvent::FocusGained);
    Drain();
    Inject::PushWindowEvent(tool, Inject::WindowEvent::FocusLost);
    EXPECT_EQ(activations(), (Got{{mWindow, 0}, {tool, 0}}));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    Inject::PushWindowEvent(mWindow, Inject::WindowEvent::FocusLost);  // stale: nothing more
    EXPECT_EQ(activations(), Got{});

    // Coming back into either window activates once.
    Inject::PushWindowEvent(tool, Inject::WindowEvent::FocusGained);
    Inject::PushWindowEvent(tool, Inject::WindowEvent::FocusLost);
    Inject::PushWindowEvent(mWindow, Inject::WindowEvent::FocusGained);
    EXPECT_EQ(activations(), (Got{{mWindow, 1}, {tool, 1}}));
    EXPECT_EQ(GetActiveWindow(), mWindow);

    Window::Destroy(tool);
}

// A screen-mode switch destroys the focused window and shows a new one in its place: the new window must
// hear that the program is active, whether or not another of the program's windows is open.
TEST_F(WindowTest, AWindowMadeInPlaceOfTheFocusedOneHearsTheProgramIsActive)
{
    auto make = &WindowTest::MakeWindow;
    auto activations = [this] { return DrainActivations(); };
    using Got = Activations;
    for (bool withTool : {false, true}) {
        SCOPED_TRACE(withTool ? "beside a tool window" : "alone");
        Window* tool = withTool ? make("tool", WS_POPUP | WS_CAPTION) : nullptr;
        if (tool)
            tool->Show(false);
        Drain();

        Window::Destroy(mWindow);
        mWindow = nullptr;
        EXPECT_EQ(GetActiveWindow(), nullptr);
        EXPECT_EQ(activations(), tool ? (Got{{tool, 0}}) : Got{});

        // Windowed: shown activated after it is made; full screen: made visible, which activates it.
        for (uint32_t style : {uint32_t(WS_POPUP | WS_CAPTION), uint32_t(WS_POPUP | WS_VISIBLE)}) {
            if (mWindow) {
                Window::Destroy(mWindow);
                activations();
            }
            mWindow = make("remade", style);
            ASSERT_NE(mWindow, nullptr);
            mWindow->Show(true);
            EXPECT_EQ(activations(), tool ? (Got{{tool, 1}, {mWindow, 1}}) : (Got{{mWindow, 1}}));
            EXPECT_EQ(GetActiveWindow(), mWindow);
        }
        if (tool)
            Window::Destroy(tool);
        Drain();
    }
}

TEST_F(WindowTest, CloseAndAltF4GoThroughDefaultProcessing)
{
    gDispatched.clear();
    Inject::PushKey(mWindow, VK_MENU, true);
    Inject::PushKey(mWindow, VK_F4, true);
    Message m;
    while (PeekMessage(m))
        DispatchMessage(m);
    // Alt+F4 became a close, and the default close destroyed the window.
    bool sawDestroy = false;
    for (const Message& d : gDispatched)
        sawDestroy |= d.message == WM_DESTROY;
    EXPECT_TRUE(sawDestroy);
    mWindow = nullptr;
    Inject::PushKey(nullptr, VK_F4, false);
    Inject::PushKey(nullptr, VK_MENU, false);
    while (PeekMessage(m)) {
    }
}

TEST_F(WindowTest, TimersMergeTicksAndComeAfterInput)
{
    VirtualClock clock;
    ScopedClock use(clock);
    mWindow->SetTimer(100, 10);
    Message m;
    EXPECT_FALSE(PeekMessage(m));
    clock.AdvanceMs(35);  // three periods passed: still one message
    Inject::PushKey(mWindow, 'X', true);
    ASSERT_TRUE(PeekMessage(m));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    ASSERT_TRUE(PeekMessage(m));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 100u);
    EXPECT_FALSE(PeekMessage(m));
    clock.AdvanceMs(10);
    ASSERT_TRUE(PeekMessage(m));
    EXPECT_EQ(m.message, WM_TIMER);
    mWindow->KillTimer(100);
    clock.AdvanceMs(100);
    EXPECT_FALSE(PeekMessage(m));
    Inject::PushKey(mWindow, 'X', false);
    Drain();
}

TEST_F(WindowTest, EndSessionReachesEveryWindow)
{
    Inject::RaiseEndSession();
    Message m;
    bool got = false;
    while (PeekMessage(m))
        got |= m.message == WM_ENDSESSION && m.window == mWindow && m.wParam == 1;
    EXPECT_TRUE(got);
}

// SIGTERM, SIGINT and SIGHUP (the terminal that started the program closed) end the session at the next pump,
// also where the program was started with them blocked; a SIGHUP that nohup set ignored stays ignored, so that
// such a program outlives its terminal.
TEST_F(WindowTest, TheSessionEndsOnSigtermSigintAndSighupUnlessNohupIgnoredIt)
{
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction saved[3] = {};
    for (int i = 0; i < 3; ++i)
        sigaction(signals[i], nullptr, &saved[i]);
    sigset_t savedMask;
    pthread_sigmask(SIG_SETMASK, nullptr, &savedMask);
    auto sessionEnds = [this] {
        Message m;
        bool got = false;
        while (PeekMessage(m))
            got |= m.message == WM_ENDSESSION && m.window == mWindow;
        return got;
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(signals[i]);
        std::signal(signals[i], SIG_DFL);
        // As a launcher that blocked it left it.
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, signals[i]);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        InstallEndSessionSignals();
        std::raise(signals[i]);
        EXPECT_TRUE(sessionEnds());
    }
    std::signal(SIGHUP, SIG_IGN);
    InstallEndSessionSignals();
    struct sigaction hangUp = {};
    sigaction(SIGHUP, nullptr, &hangUp);
    EXPECT_EQ(hangUp.sa_handler, SIG_IGN);
    std::raise(SIGHUP);
    EXPECT_FALSE(sessionEnds());
    for (int i = 0; i < 3; ++i)
        sigaction(signals[i], &saved[i], nullptr);
    pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
}

TEST(WindowRegistry, RegisteredMessagesAreStablePerName)
{
    uint32_t a = RegisterWindowMessage("ZorvandelNotify");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("zorvandelnotify"), a);
    EXPECT_NE(RegisterWindowMessage("Other"), a);
}

// A window the desktop destroys behind the program's back (`xdotool windowclose`) while the program keeps
// drawing into it: the program hears a close and goes on, with no X error (Xlib's default handler printed
// "BadDrawable (X_ShmPutImage)" and ended the process with status 1). Runs itself again under Xvfb.
TEST(WindowOnX, AWindowTheDesktopDestroysIsClosedWithoutAnXError)
{
    if (!std::getenv("KIT_XVFB_FBDIR")) {
        KitTest::RunSelfWithAndWithoutWindowManager("WindowOnX.AWindowTheDesktopDestroysIsClosedWithoutAnXError");
        return;
    }
    static bool closed = false;
    const WindowProc proc = [](Window* w, uint32_t msg, uintptr_t wp, intptr_t lp) -> intptr_t {
        if (msg == WM_CLOSE)
            closed = true;
        return DefWindowProc(w, msg, wp, lp);
    };
    Window* window = MakeShownWindow("LostWindowTest", proc);
    ASSERT_NE(window, nullptr);
    std::vector<uint32_t> picture(160 * 120, 0xFF336699u);
    // Draws into the window and handles its messages for a while of real time.
    auto run = [&](std::chrono::milliseconds length) {
        const auto until = std::chrono::steady_clock::now() + length;
        while (std::chrono::steady_clock::now() < until && !closed) {
            Message m;
            while (PeekMessage(m))
                DispatchMessage(m);
            if (!closed)
                PresentToWindow(window, picture.data(), 160, 120);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    run(std::chrono::milliseconds(1000));
    ASSERT_FALSE(closed);
    ASSERT_EQ(std::system("xdotool search --name '^LostWindowTest$' windowclose"), 0);
    run(kServerPatience);
    EXPECT_TRUE(closed) << "the lost window was not closed";
    // The close destroyed the window; what the X server still answers about it arrives meanwhile.
    PumpFor(std::chrono::milliseconds(500));
}

// A crash handler's hide (HideNow) on another thread while the main thread draws and pumps the window's
// messages, as a crash on the music's or the sound's thread finds the program: the window is withdrawn at once
// and the call waits for nothing (SDL's own hide waited for an unmap that the main thread's pump could take
// first, for good). Runs itself again under Xvfb, with and without a window manager.
TEST(WindowOnX, AWindowHiddenNowOffTheMainLoopIsWithdrawnAtOnce)
{
    if (!std::getenv("KIT_XVFB_FBDIR")) {
        KitTest::RunSelfWithAndWithoutWindowManager("WindowOnX.AWindowHiddenNowOffTheMainLoopIsWithdrawnAtOnce");
        return;
    }
    Window* window = MakeShownWindow("HideNowTest", DefWindowProc);
    ASSERT_NE(window, nullptr);
    std::vector<uint32_t> picture(160 * 120, 0xFF336699u);
    std::atomic<bool> hidden{false};
    // Draws into the window and handles its messages until the condition holds, for the patience at most.
    auto runUntil = [&](auto condition) {
        const auto until = std::chrono::steady_clock::now() + kServerPatience;
        while (!condition() && std::chrono::steady_clock::now() < until) {
            Message m;
            while (PeekMessage(m))
                DispatchMessage(m);
            PresentToWindow(window, picture.data(), 160, 120);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    auto onScreen = [] { return std::system("xdotool search --onlyvisible --name '^HideNowTest$' > /dev/null") == 0; };
    runUntil(onScreen);
    ASSERT_TRUE(onScreen()) << "the window never came on the screen";
    std::thread crashing([&] {
        window->HideNow();
        hidden = true;
    });
    // The main thread draws and pumps on meanwhile; the hide's own thread ends without it.
    runUntil([&] { return hidden.load(); });
    EXPECT_TRUE(hidden.load()) << "the hide waits";
    crashing.join();
    EXPECT_EQ(window->GetStyle() & WS_VISIBLE, 0u);
    EXPECT_TRUE(PumpUntil([&] { return !onScreen(); })) << "the window is still on the screen";
    Window::Destroy(window);
    PumpFor(std::chrono::milliseconds(200));
}

// A minimised window that the program brings back itself (as a later copy's hand-over does) hears WM_SIZE
// SIZE_RESTORED, as after the desktop's restore, and is on the screen again. SDL told nothing of such a restore
// (under X it takes the server's map notice itself), and the program stayed minimised in a window that was back.
// A manager (openbox) minimises the window on request (`xdotool windowminimize`), which without one reaches
// nobody: there the window is taken off the screen as a manager does it (`xdotool windowunmap`). Runs itself
// again under Xvfb, with and without openbox.
TEST(WindowOnX, AMinimisedWindowTheProgramRestoresHearsItIsRestored)
{
    if (!std::getenv("KIT_XVFB_FBDIR")) {
        KitTest::RunSelfWithAndWithoutWindowManager("WindowOnX.AMinimisedWindowTheProgramRestoresHearsItIsRestored");
        return;
    }
    static std::vector<uintptr_t> sizes;
    const WindowProc proc = [](Window* w, uint32_t msg, uintptr_t wp, intptr_t lp) -> intptr_t {
        if (msg == WM_SIZE)
            sizes.push_back(wp);
        return DefWindowProc(w, msg, wp, lp);
    };
    const std::string title = "RestoreTest";
    Window* window = MakeShownWindow(title.c_str(), proc);
    ASSERT_NE(window, nullptr);
    const auto onScreen = [&] {
        return std::system(("xdotool search --onlyvisible --name '^" + title + "$' > /dev/null").c_str()) == 0;
    };
    PumpFor(std::chrono::milliseconds(500));
    ASSERT_TRUE(onScreen());
    const std::string minimise = KitTest::UnderWindowManager() ? "windowminimize" : "windowunmap";
    ASSERT_EQ(std::system(("xdotool search --name '^" + title + "$' " + minimise).c_str()), 0);
    for (int i = 0; i < 100 && !window->IsMinimized(); ++i)
        PumpFor(std::chrono::milliseconds(50));
    ASSERT_TRUE(window->IsMinimized()) << minimise;
    EXPECT_FALSE(onScreen());
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), uintptr_t(SIZE_MINIMIZED));
    sizes.clear();

    // The hand-over's way: restored, then shown and activated.
    window->Restore();
    window->Show(true);
    PumpFor(std::chrono::milliseconds(1000));
    EXPECT_FALSE(window->IsMinimized());
    EXPECT_TRUE(onScreen());
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), uintptr_t(SIZE_MINIMIZED)), 0);
    ASSERT_FALSE(sizes.empty()) << "the restore was not heard";
    EXPECT_EQ(sizes.back(), uintptr_t(SIZE_RESTORED));
    Window::Destroy(window);
    PumpFor(std::chrono::milliseconds(200));
}

// Under a window manager (openbox, whose frames are light), a window that goes full screen before the program
// has drawn anything shows black, never the frame's colour or anything else uncleared: the screen is sampled
// from the map through the switch to full screen, back to a window and to full screen again (Alt+Enter's way).
// Runs itself again under Xvfb with a black root window and a small screen (quick to sample), so that every
// light area is the window's; the server's pointer (a few light pixels) is below the limit.
TEST(WindowOnX, AWindowShowsNothingUnclearedOnTheWayToFullScreen)
{
    const char* fbdir = std::getenv("KIT_XVFB_FBDIR");
    if (!fbdir) {
        if (!KitTest::XvfbInstalled() || !KitTest::OnPath("openbox"))
            GTEST_SKIP() << "Xvfb or openbox is not installed";
        KitTest::TempDir dir;
        KitTest::SXvfbOptions options;
        options.mScreen = "320x240x24";
        options.mWindowManager = true;
        options.mLeakChecks = false;
        options.mServerArguments = "-br";
        std::string text;
        const int rc =
            KitTest::RunSelfUnderXvfb(dir.Path(), "WindowOnX.AWindowShowsNothingUnclearedOnTheWayToFullScreen", text, options);
        EXPECT_EQ(rc, 0) << text;
        EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
        return;
    }
    Window* window = MakeXWindow("FullScreenTest", 160, 120);
    ASSERT_NE(window, nullptr);
    // Whether the server shows the window covering its 320x240 screen, or at its own size.
    auto shown = [](bool fullScreen) {
        IntRect client;
        return KitTest::ServerShowsWindow("FullScreenTest", client) &&
               client.Width() == (fullScreen ? 320 : 160) && client.Height() == (fullScreen ? 240 : 120);
    };
    // The samples of the screen, taken as often as they can be with the messages handled between until the server
    // shows the window as `fullScreen` says and ten more samples were taken (for the patience at most), in which
    // more than a hundredth of the screen is light.
    auto lightSamplesUntilShown = [&](bool fullScreen) {
        int light = 0;
        int samplesSinceShown = -1;
        const auto until = std::chrono::steady_clock::now() + kServerPatience;
        while (samplesSinceShown < 10 && std::chrono::steady_clock::now() < until) {
            Message m;
            while (PeekMessage(m))
                DispatchMessage(m);
            if (samplesSinceShown < 0 && shown(fullScreen))
                samplesSinceShown = 0;
            int width = 0, height = 0;
            std::vector<uint32_t> screen;
            if (!KitTest::ReadXvfbScreen(std::string(fbdir) + "/Xvfb_screen0", width, height, screen))
                continue;
            samplesSinceShown += samplesSinceShown >= 0 ? 1 : 0;
            size_t lightPixels = 0;
            for (uint32_t p : screen)
                lightPixels += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0 ? 1 : 0;
            light += lightPixels * 100 > screen.size() ? 1 : 0;
        }
        EXPECT_GE(samplesSinceShown, 0) << "the server never showed the window "
                                        << (fullScreen ? "full screen" : "in a window");
        return light;
    };
    window->Show(true);
    window->SetFullScreen(true);
    EXPECT_EQ(lightSamplesUntilShown(true), 0) << "from the map to full screen";
    window->SetFullScreen(false);
    static_cast<void>(lightSamplesUntilShown(false));
    window->SetFullScreen(true);
    EXPECT_EQ(lightSamplesUntilShown(true), 0) << "from a window to full screen";
    Window::Destroy(window);
}

// A full-screen window's picture is scaled onto the display: a pointer the program places at a point of the
// picture lands on the real pixel that shows that point (it was put at the point's own coordinates, up and
// left of it), and the pointer's next position reads that point again. Runs itself again under Xvfb, whose
// 1024x768 screen scales a 320x240 picture 3.2 times.
TEST(WindowOnX, APointerPlacedInFullScreenLandsOnThePixelThatShowsItsPoint)
{
    if (!std::getenv("KIT_XVFB_FBDIR")) {
        KitTest::RunSelfWithAndWithoutWindowManager("WindowOnX.APointerPlacedInFullScreenLandsOnThePixelThatShowsItsPoint");
        return;
    }
    Window* window = MakeXWindow("PointerTest", 320, 240);
    ASSERT_NE(window, nullptr);
    window->Show(true);
    window->SetFullScreen(true);
    IntRect client;
    ASSERT_TRUE(PumpUntil([&] {
        return window->GetPresentationRect().Width() == 1024 && KitTest::ServerShowsWindow("PointerTest", client) &&
               client.left == 0 && client.top == 0 && client.Width() == 1024;
    })) << "the window never covered the screen";
    for (const IntPoint point : {IntPoint{100, 50}, IntPoint{319, 239}, IntPoint{7, 200}}) {
        SetCursorPos(point);
        const IntPoint real = window->ClientToReal(point);
        PumpUntil([&] {
            const IntPoint server = KitTest::ServerPointer();
            return server.x == real.x && server.y == real.y;
        });
        const IntPoint server = KitTest::ServerPointer();
        EXPECT_EQ(server.x, real.x) << point.x << "," << point.y;
        EXPECT_EQ(server.y, real.y) << point.x << "," << point.y;
        EXPECT_EQ(GetCursorPos().x, point.x);
        EXPECT_EQ(GetCursorPos().y, point.y);
    }
    Window::Destroy(window);
}

// A pointer placed in a window keeps its spot of the window while the window is placed: under a window manager
// the program places it in a window it has just shown, as after a switch from full screen, and the manager then
// frames the window (the client area shifts by the frame's edges) and the program puts the client area back where
// it asked for it; the pointer landed a title bar's height low. Without a manager a stand-in moves the window
// (`xdotool windowmove`). The pointer follows such moves for 2 s unless it was moved meanwhile: a move of the
// user's is never undone, nor one later than that. Runs itself again under Xvfb, with and without openbox.
TEST(WindowOnX, APlacedPointerKeepsItsSpotWhileTheWindowIsPlaced)
{
    if (!std::getenv("KIT_XVFB_FBDIR")) {
        KitTest::RunSelfWithAndWithoutWindowManager("WindowOnX.APlacedPointerKeepsItsSpotWhileTheWindowIsPlaced");
        return;
    }
    const std::string title = "PlacedPointerTest";
    Window* window = MakeFramedWindow(title, {200, 150}, 320, 240, DefaultProc);
    ASSERT_NE(window, nullptr);
    auto move = [&](int x, int y) {
        const std::string command =
            "xdotool search --name '^" + title + "$' windowmove " + std::to_string(x) + " " + std::to_string(y);
        ASSERT_EQ(std::system(command.c_str()), 0);
    };
    // Pumps until the server has the pointer at this client point of the window (for the patience at most); the
    // place.
    auto settleAt = [&](IntPoint client) {
        IntPoint expected;
        PumpUntil([&] {
            const IntPoint origin = KitTest::ServerClientOrigin(title);
            expected = {origin.x + client.x, origin.y + client.y};
            const IntPoint pointer = KitTest::ServerPointer();
            return pointer.x == expected.x && pointer.y == expected.y;
        });
        return expected;
    };
    // Pumps until the window has moved to this place (its client area there, or by a frame's edges further) and
    // the program has heard where.
    auto settleMovedTo = [&](int x, int y) {
        EXPECT_TRUE(PumpUntil([&] {
            const IntPoint origin = KitTest::ServerClientOrigin(title);
            const IntPoint heard = window->ClientToScreen({0, 0});
            return origin.x >= x && origin.x < x + 50 && origin.y >= y && origin.y < y + 50 && heard.x == origin.x &&
                   heard.y == origin.y;
        })) << "the window never moved to " << x << "," << y;
    };
    auto expectPointerAt = [](IntPoint expected, const char* what) {
        const IntPoint pointer = KitTest::ServerPointer();
        EXPECT_EQ(pointer.x, expected.x) << what;
        EXPECT_EQ(pointer.y, expected.y) << what;
    };

    // Shown, and the pointer placed at once, as after a switch to a window.
    window->Show(true);
    SetCursorPos(window->ClientToScreen({100, 80}));
    expectPointerAt(settleAt({100, 80}), "placed in a window just shown");
    PumpFor(std::chrono::milliseconds(300));
    expectPointerAt(settleAt({100, 80}), "placed in a window just shown, a little later");

    // Placed, then the window moves.
    SetCursorPos(window->ClientToScreen({50, 60}));
    move(300, 200);
    settleMovedTo(300, 200);
    expectPointerAt(settleAt({50, 60}), "placed, then the window moved");

    // Placed, then the user moves the pointer, then the window moves: the pointer stays where the user put it.
    SetCursorPos(window->ClientToScreen({120, 30}));
    PumpFor(std::chrono::milliseconds(100));
    ASSERT_EQ(std::system("xdotool mousemove 20 700"), 0);
    move(250, 180);
    settleMovedTo(250, 180);
    PumpFor(std::chrono::milliseconds(100));
    expectPointerAt({20, 700}, "moved by the user, then the window moved");

    // Placed, and the window moves only after the 2 s.
    SetCursorPos(window->ClientToScreen({10, 10}));
    const IntPoint placed = settleAt({10, 10});
    PumpFor(std::chrono::milliseconds(2100));
    move(200, 150);
    settleMovedTo(200, 150);
    PumpFor(std::chrono::milliseconds(100));
    expectPointerAt(placed, "placed, and the window moved 2 s later");
    Window::Destroy(window);
}
