// SDL windows and events behind a window procedure and a message queue.
#include "platform/window.h"
#include "platform/window_test_hooks.h"

#include "platform/clock.h"
#include "platform/end_session.h"
#include "platform/keymap.h"
#include "platform/sdl_video.h"
#include "platform/window_internal.h"
#include "platform/x11_windows.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

namespace {

struct Timer {
    Window* window;
    uint32_t id;
    uint32_t periodMs;
    uint64_t dueNs;
};

struct State {
    std::recursive_mutex lock;
    std::vector<Window*> windows;
    std::deque<Message> queue;
    std::vector<Timer> timers;
    std::map<std::string, uint32_t> registered;
    uint32_t nextRegistered = WM_REGISTERED_FIRST;
    Window* active = nullptr;  // the window with the keyboard focus, if it is one of ours
    bool appActive = false;    // the focus is somewhere in this program's windows
    // Focus left one of our windows during this batch of events; it counts as leaving the program
    // unless another of our windows takes the focus before the batch ends.
    bool focusLossPending = false;
    Window* focusLeft = nullptr;
    Window* capture = nullptr;
    Window* clip = nullptr;
    Window* pointerWindow = nullptr;
    IntPoint cursor;
    bool keys[256] = {};
    uint32_t buttons = 0;  // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON
    int overrideScreenW = 0;
    int overrideScreenH = 0;
    IntRect overrideWork;
    // The pointer SetCursorPos put on a spot of a window, kept there while a window manager still places the
    // window: the client point, where the pointer then was on the desktop, and until when (SDL's ticks, ms).
    // Null window: nothing is kept.
    struct {
        Window* window = nullptr;
        IntPoint client;
        IntPoint desktop;
        uint64_t untilMs = 0;
    } placed;
};

// How long after its placement a pointer follows its window's moves (ms of real time: the window manager's,
// whatever clock the program runs on). A manager places a window just made within a fraction of that.
constexpr uint64_t kPlacedPointerKeepMs = 2000;

State& S()
{
    static State* state = new State;  // lives for the whole process: windows may outlive statics
    return *state;
}

volatile std::sig_atomic_t gEndSessionSignal = 0;
// Never cleared: the pump takes gEndSessionSignal, while a box shown after that must still know.
volatile std::sig_atomic_t gSessionEndAsked = 0;

void OnEndSessionSignal(int)
{
    gEndSessionSignal = 1;
    gSessionEndAsked = 1;
}

bool IsAlive(Window* w)
{
    auto& v = S().windows;
    return w && std::find(v.begin(), v.end(), w) != v.end();
}

Window* FromNativeId(uint32_t id)
{
    // 0 is an event for no window (SDL numbers its windows from 1); message-only windows have 0 as well.
    if (id == 0)
        return nullptr;
    for (Window* w : S().windows)
        if (w->GetNativeId() == id)
            return w;
    return nullptr;
}

// The window an event names, else the one with the keyboard focus (events may come without a window).
Window* KeyboardTarget(uint32_t nativeId)
{
    Window* w = FromNativeId(nativeId);
    return w ? w : S().active;
}

void Post(Window* w, uint32_t msg, uintptr_t wp, intptr_t lp) { S().queue.push_back({w, msg, wp, lp}); }

uintptr_t MouseKeyState()
{
    uintptr_t mk = S().buttons;
    if (S().keys[VK_SHIFT])
        mk |= MK_SHIFT;
    if (S().keys[VK_CONTROL])
        mk |= MK_CONTROL;
    return mk;
}

// Real window pixels to the logical client coordinates (inverse of the letterboxed presentation).
IntPoint RealToClient(const Window* w, int x, int y)
{
    IntRect pr = w->GetPresentationRect();
    IntRect cr = w->GetClientRect();
    if (pr.Width() <= 0 || pr.Height() <= 0)
        return {x, y};
    if (pr.Width() == cr.Width() && pr.Height() == cr.Height())
        return {x - pr.left, y - pr.top};
    auto map = [](int v, int origin, int real, int logical) {
        long long d = static_cast<long long>(v - origin) * logical;
        // floor division so that pixels left of the picture map to negative coordinates
        return static_cast<int>(d >= 0 ? d / real : -((-d + real - 1) / real));
    };
    return {map(x, pr.left, pr.Width(), cr.Width()), map(y, pr.top, pr.Height(), cr.Height())};
}

void TranslateKey(const SDL_KeyboardEvent& e)
{
    State& s = S();
    int vk = VirtualKeyFromSdl(e.keysym.sym, e.keysym.scancode);
    if (vk <= 0 || vk > 255)
        return;
    bool down = e.type == SDL_KEYDOWN;
    bool wasDown = s.keys[vk];
    bool altBefore = s.keys[VK_MENU];
    // The key state follows every event, even one for a window that is gone.
    s.keys[vk] = down;
    Window* w = KeyboardTarget(e.windowID);
    if (!w)
        return;
    bool alt = s.keys[VK_MENU];
    bool ctrl = s.keys[VK_CONTROL];
    // System keys: keys pressed while Alt is held (Ctrl+Alt is AltGr and stays normal), Alt itself and F10.
    bool sys = ((vk == VK_MENU ? altBefore || down : alt) && !ctrl) || vk == VK_F10;
    uint32_t msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    uint32_t lp = 1u | (static_cast<uint32_t>(e.keysym.scancode & 0xFF) << 16);
    if (alt)
        lp |= 1u << 29;
    if (wasDown || !down)
        lp |= 1u << 30;
    if (!down)
        lp |= 1u << 31;
    Post(w, msg, static_cast<uintptr_t>(vk), static_cast<intptr_t>(static_cast<int32_t>(lp)));
    if (down) {
        int cc = ControlCharFromKey(vk, ctrl && !alt);
        if (cc >= 0)
            Post(w, (alt && !ctrl) ? WM_SYSCHAR : WM_CHAR, static_cast<uintptr_t>(cc), static_cast<intptr_t>(lp));
    }
}

void TranslateText(const SDL_TextInputEvent& e)
{
    State& s = S();
    Window* w = KeyboardTarget(e.windowID);
    if (!w)
        return;
    bool alt = s.keys[VK_MENU];
    bool ctrl = s.keys[VK_CONTROL];
    if (ctrl && !alt)
        return;  // Ctrl+key produced its control character already
    for (unsigned char c : Latin1FromUtf8(e.text)) {
        if (c < 32 || c == 127)
            continue;
        Post(w, (alt && !ctrl) ? WM_SYSCHAR : WM_CHAR, c, 1);
    }
}

void UpdatePointer(Window* w, int realX, int realY)
{
    State& s = S();
    IntPoint c = RealToClient(w, realX, realY);
    s.cursor = w->ClientToScreen(c);
    s.pointerWindow = w;
}

// The pointer, over window w, is where the layer has it: the window that has the pointer captured, else w,
// hears of it in its client coordinates.
void PostPointerMove(Window* w)
{
    Window* target = S().capture ? S().capture : w;
    const IntPoint origin = target->ClientToScreen({0, 0});
    Post(target, WM_MOUSEMOVE, MouseKeyState(), MakeLParam(S().cursor.x - origin.x, S().cursor.y - origin.y));
}

void TranslateMouseMotion(const SDL_MouseMotionEvent& e)
{
    Window* w = FromNativeId(e.windowID);
    if (!w)
        return;
    UpdatePointer(w, e.x, e.y);
    PostPointerMove(w);
}

void TranslateMouseButton(const SDL_MouseButtonEvent& e)
{
    State& s = S();
    Window* w = FromNativeId(e.windowID);
    if (!w)
        return;
    UpdatePointer(w, e.x, e.y);
    Window* target = s.capture ? s.capture : w;
    IntPoint origin = target->ClientToScreen({0, 0});
    intptr_t lp = MakeLParam(s.cursor.x - origin.x, s.cursor.y - origin.y);
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    bool dbl = down && e.clicks >= 2 && (e.clicks % 2) == 0;
    uint32_t msg;
    uint32_t bit;
    switch (e.button) {
    case SDL_BUTTON_LEFT:
        msg = down ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
        bit = MK_LBUTTON;
        break;
    case SDL_BUTTON_RIGHT:
        msg = down ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
        bit = MK_RBUTTON;
        break;
    case SDL_BUTTON_MIDDLE:
        msg = down ? (dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
        bit = MK_MBUTTON;
        break;
    default:
        return;
    }
    if (down)
        s.buttons |= bit;
    else
        s.buttons &= ~bit;
    Post(target, msg, MouseKeyState(), lp);
}

void TranslateWheel(const SDL_MouseWheelEvent& e)
{
    State& s = S();
    Window* w = KeyboardTarget(e.windowID);
    if (!w)
        return;
    int notches = e.y;
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
    if (notches == 0)
        return;
    Post(w, WM_MOUSEWHEEL, MakeWParam(static_cast<int>(MouseKeyState()), notches * WHEEL_DELTA),
         MakeLParam(s.cursor.x, s.cursor.y));
}

bool PaintQueued(Window* w)
{
    for (const Message& m : S().queue)
        if (m.window == w && m.message == WM_PAINT)
            return true;
    return false;
}

void PostToAll(uint32_t msg, uintptr_t wp, intptr_t lp)
{
    for (Window* w : S().windows)
        Post(w, msg, wp, lp);
}

// The program as a whole lost the focus: every window hears of it once.
void LeaveProgram()
{
    State& s = S();
    s.focusLossPending = false;
    s.focusLeft = nullptr;
    if (s.appActive && !s.active) {
        s.appActive = false;
        PostToAll(WM_ACTIVATEAPP, 0, 0);
    }
}

void FinishFocusLoss()
{
    if (S().focusLossPending)
        LeaveProgram();
}

// Focus moving between our own windows is no news to the program; WM_ACTIVATEAPP goes to every
// window only when the focus comes in from another program (then true).
bool FocusGained(Window* w)
{
    State& s = S();
    // The same window losing and regaining the focus means it went to another program and came back.
    if (s.focusLeft == w)
        FinishFocusLoss();
    s.focusLossPending = false;
    s.focusLeft = nullptr;
    s.active = w;
    if (s.appActive)
        return false;
    s.appActive = true;
    PostToAll(WM_ACTIVATEAPP, 1, 0);
    return true;
}

void FocusLost(Window* w)
{
    State& s = S();
    if (s.active != w)
        return;  // another of our windows already took the focus
    s.active = nullptr;
    s.focusLossPending = true;
    s.focusLeft = w;
}

// Where the window system has the pointer now (desktop pixels); false where it cannot be asked.
bool QueryDesktopPointer(IntPoint& p)
{
    for (Window* w : S().windows)
        if (w->GetNativeHandle() && QueryNativePointer(w->GetNativeHandle(), p.x, p.y))
            return true;
    return false;
}

// Puts the pointer on the real pixel that shows a client point of a shown window, relative to the window: that
// lands right even while a window manager is still placing a window just made, whose place on the screen the
// program does not know yet. The spot is kept while the window moves (KeepPlacedPointer).
void WarpIntoWindow(Window* w, IntPoint client)
{
    State& s = S();
    const IntPoint real = w->ClientToReal(client);
    SDL_WarpMouseInWindow(static_cast<SDL_Window*>(w->GetNativeHandle()), real.x, real.y);
    s.cursor = w->ClientToScreen(client);
    s.placed.client = client;
    s.placed.window = QueryDesktopPointer(s.placed.desktop) ? w : nullptr;
}

// The window moved: a manager placed its frame after the pointer was put in it (the client area shifts by the
// frame's edges), or the program put the client area back where it asked for it. A pointer placed in it just
// before goes back to its spot of the window, unless it has moved since (the user's move is never undone) or
// the placement is older than the bound.
void KeepPlacedPointer(Window* w)
{
    State& s = S();
    if (s.placed.window != w)
        return;
    IntPoint now;
    if (SDL_GetTicks64() > s.placed.untilMs || !QueryDesktopPointer(now) || now.x != s.placed.desktop.x ||
        now.y != s.placed.desktop.y) {
        s.placed.window = nullptr;
        return;
    }
    WarpIntoWindow(w, s.placed.client);
}

// The desktop activated the program (a click on its window, a task switch) with the pointer resting on the
// window that took the focus: after the activation the window hears where the pointer is, as after a move. A
// window that ignored the pointer while inactive shows what lies under it from the activation on, not from the
// pointer's next move; a click's press comes after this.
void PostPointerAfterActivation(Window* w)
{
    if (S().pointerWindow == w)
        PostPointerMove(w);
}

void TranslateWindowEvent(const SDL_WindowEvent& e)
{
    State& s = S();
    Window* w = FromNativeId(e.windowID);
    if (!w)
        return;
    IntRect cr = w->GetClientRect();
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (FocusGained(w))
            PostPointerAfterActivation(w);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST: FocusLost(w); break;
    case SDL_WINDOWEVENT_MINIMIZED:
        WindowAccess::SetMinimized(w, true);
        Post(w, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        WindowAccess::SetMaximized(w, true);
        Post(w, WM_SIZE, SIZE_MAXIMIZED, MakeLParam(cr.Width(), cr.Height()));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        WindowAccess::SetMinimized(w, false);
        WindowAccess::SetMaximized(w, false);
        Post(w, WM_SIZE, SIZE_RESTORED, MakeLParam(cr.Width(), cr.Height()));
        break;
    case SDL_WINDOWEVENT_MOVED:
        if (!w->IsFullScreen())
            WindowAccess::Moved(w, e.data1, e.data2);
        KeepPlacedPointer(w);
        Post(w, WM_MOVE, 0, MakeLParam(w->ClientToScreen({0, 0}).x, w->ClientToScreen({0, 0}).y));
        break;
    case SDL_WINDOWEVENT_CLOSE: Post(w, WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_EXPOSED:
        if (!PaintQueued(w))
            Post(w, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_ENTER: s.pointerWindow = w; break;
    case SDL_WINDOWEVENT_LEAVE:
        if (s.pointerWindow == w && s.capture != w)
            s.pointerWindow = nullptr;
        break;
    default: break;
    }
}

void TranslateEvent(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(e.key); break;
    case SDL_TEXTINPUT: TranslateText(e.text); break;
    case SDL_MOUSEMOTION: TranslateMouseMotion(e.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateMouseButton(e.button); break;
    case SDL_MOUSEWHEEL: TranslateWheel(e.wheel); break;
    case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
    case SDL_SYSWMEVENT: NoteNativeWindowEvent(e.syswm.msg); break;
    case SDL_DISPLAYEVENT:
        for (Window* w : S().windows)
            if (!w->IsMessageOnly())
                Post(w, WM_DISPLAYCHANGE, 32, MakeLParam(GetScreenSize().x, GetScreenSize().y));
        break;
    default: break;
    }
}

bool SdlVideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// A window the desktop destroyed (not through Window::Destroy) asks to be closed, as its close button would:
// the program then ends or goes on as after any close. When the display itself went away, every window does.
void CloseLostWindows()
{
    if (TakeLostXConnection()) {
        for (Window* w : S().windows)
            if (!w->IsMessageOnly())
                Post(w, WM_CLOSE, 0, 0);
        return;
    }
    for (void* native : TakeLostNativeWindows())
        for (Window* w : S().windows)
            if (w->GetNativeHandle() == native)
                Post(w, WM_CLOSE, 0, 0);
}

}  // namespace

// ---- Window ----

Window* Window::Create(const WindowCreateInfo& info)
{
    auto* w = new Window;
    w->mClassName = info.className;
    w->mStyle = info.style;
    w->mExStyle = info.exStyle;
    w->mProc = info.proc;
    w->mClientWidth = std::max(info.width, 0);
    w->mClientHeight = std::max(info.height, 0);
    w->mX = info.x;
    w->mY = info.y;
    if (!info.messageOnly) {
        if (!EnsureSdlVideo()) {
            delete w;
            return nullptr;
        }
        uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
        if (info.style & WS_POPUP && !(info.style & WS_CAPTION))
            flags |= SDL_WINDOW_BORDERLESS;
        // Not made for OpenGL: the presenter is SDL's software renderer over the window's own surface, so a
        // program drawing in 2D never maps a GL driver (the 3D device has a hidden window of its own).
        SDL_Window* native = SDL_CreateWindow(info.title.c_str(), info.x, info.y, std::max(info.width, 1),
                                              std::max(info.height, 1), flags);
        if (!native) {
            delete w;
            return nullptr;
        }
        w->mNative = native;
        w->mNativeId = SDL_GetWindowID(native);
        SetUpNativeWindow(native);
        w->mPlacePending = true;
        w->mPlaceX = info.x;
        w->mPlaceY = info.y;
    }
    {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        S().windows.push_back(w);
    }
    if (info.style & WS_VISIBLE)
        w->Show(true);
    return w;
}

void Window::Destroy(Window* w)
{
    if (!IsAlive(w))
        return;
    SendMessage(w, WM_DESTROY, 0, 0);
    State& s = S();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(), [w](const Message& m) { return m.window == w; }),
                  s.queue.end());
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [w](const Timer& t) { return t.window == w; }),
                   s.timers.end());
    const bool hadFocus = s.active == w;
    if (hadFocus)
        s.active = nullptr;
    if (s.focusLeft == w)
        s.focusLeft = nullptr;
    if (s.capture == w)
        s.capture = nullptr;
    if (s.clip == w)
        s.clip = nullptr;
    if (s.pointerWindow == w)
        s.pointerWindow = nullptr;
    if (s.placed.window == w)
        s.placed.window = nullptr;
    s.windows.erase(std::find(s.windows.begin(), s.windows.end(), w));
    // The focus does not stay in a window that is gone: the program has none until one of its windows
    // takes it, and that window (one re-created for another screen mode, say) hears that the program is
    // active again. Without this a re-created main window would never learn it has the focus.
    if (hadFocus)
        LeaveProgram();
    WindowAccess::RunDestroyHooks(w);
    if (w->mNative) {
        UnwatchNativeWindow(w->mNative);
        SDL_DestroyWindow(static_cast<SDL_Window*>(w->mNative));
    }
    delete w;
}

void Window::Show(bool activate)
{
    if (mNative) {
        SDL_ShowWindow(static_cast<SDL_Window*>(mNative));
        if (activate)
            SDL_RaiseWindow(static_cast<SDL_Window*>(mNative));
    }
    mStyle |= WS_VISIBLE;
    if (activate) {
        std::lock_guard<std::recursive_mutex> g(S().lock);
        FocusGained(this);
    }
}

void Window::Hide()
{
    if (mNative) {
        PrepareNativeWindowHide(mNative);
        SDL_HideWindow(static_cast<SDL_Window*>(mNative));
    }
    mStyle &= ~WS_VISIBLE;
}

void Window::HideNow()
{
    if (mNative)
        HideNativeWindowNow(mNative);
    mStyle &= ~WS_VISIBLE;
}

void Window::Restore()
{
    const bool wasMinimized = mMinimized;
    if (mNative)
        SDL_RestoreWindow(static_cast<SDL_Window*>(mNative));
    mMinimized = false;
    // The window's procedure hears its own restore as it hears the desktop's: a WM_SIZE SIZE_RESTORED, as the
    // system sends while it restores a window. SDL does not tell of a restore the program asked for itself: under
    // X its restore maps the window and takes the server's map notice off the queue while it waits for it, and
    // its own "shown" then clears the minimised state unheard. The program would stay minimised (no update, no
    // sound) in a window that is back on the screen. When SDL does tell, its restore is one more WM_SIZE.
    if (wasMinimized) {
        const IntRect client = GetClientRect();
        PostMessage(this, WM_SIZE, SIZE_RESTORED, MakeLParam(client.Width(), client.Height()));
    }
}

bool Window::IsMinimized() const { return mMinimized; }
bool Window::IsMaximized() const { return mMaximized; }

IntRect Window::GetClientRect() const { return {0, 0, mClientWidth, mClientHeight}; }

IntPoint Window::ClientToScreen(IntPoint p) const
{
    if (mFullScreen)
        return p;
    return {p.x + mX, p.y + mY};
}

IntRect Window::GetNormalRect() const { return {mX, mY, mX + mClientWidth, mY + mClientHeight}; }

void Window::Move(int x, int y, int width, int height)
{
    mX = x;
    mY = y;
    mPlaceX = x;
    mPlaceY = y;
    mClientWidth = std::max(width, 0);
    mClientHeight = std::max(height, 0);
    if (mNative && !mFullScreen) {
        SDL_SetWindowSize(static_cast<SDL_Window*>(mNative), std::max(width, 1), std::max(height, 1));
        SDL_SetWindowPosition(static_cast<SDL_Window*>(mNative), x, y);
    }
}

void Window::SetTitle(const std::string& title)
{
    if (mNative)
        SDL_SetWindowTitle(static_cast<SDL_Window*>(mNative), title.c_str());
}

bool Window::SetIcon(const uint32_t* argb, int width, int height)
{
    if (!mNative || !argb || width <= 0 || height <= 0)
        return false;
    // SDL copies the pixels into the window's icon; the surface only borrows them for the call.
    struct SurfaceDeleter {
        void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    };
    std::unique_ptr<SDL_Surface, SurfaceDeleter> icon(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(argb), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888));
    if (!icon)
        return false;
    SDL_SetWindowIcon(static_cast<SDL_Window*>(mNative), icon.get());
    return true;
}

void Window::SetFullScreen(bool on)
{
    if (mFullScreen == on)
        return;
    mFullScreen = on;
    if (!mNative)
        return;
    auto* native = static_cast<SDL_Window*>(mNative);
    if (on) {
        // Without a window manager nobody acts on the full-screen request: SDL then takes the window for
        // display-sized while the X window keeps its size, and the picture is cut off. Sized to the
        // display first, the window covers it either way (a manager makes it full screen on top).
        SDL_GetWindowSize(native, &mWindowedWidth, &mWindowedHeight);
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(native), 0), &bounds) == 0) {
            SDL_SetWindowPosition(native, bounds.x, bounds.y);
            SDL_SetWindowSize(native, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(native, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_SetWindowFullscreen(native, 0);
    if (mWindowedWidth > 0 && mWindowedHeight > 0) {
        SDL_SetWindowSize(native, mWindowedWidth, mWindowedHeight);
        SDL_SetWindowPosition(native, mX, mY);
    }
}

void Window::SetTimer(uint32_t id, uint32_t periodMs)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    KillTimer(id);
    uint64_t period = uint64_t{std::max<uint32_t>(periodMs, 1)} * 1'000'000ull;
    S().timers.push_back({this, id, std::max<uint32_t>(periodMs, 1), GetClock().Nanoseconds() + period});
}

void Window::KillTimer(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    auto& t = S().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.window == this && x.id == id; }),
            t.end());
}

IntRect Window::GetPresentationRect() const
{
    int rw = mClientWidth;
    int rh = mClientHeight;
    if (mNative && mFullScreen)
        SDL_GetWindowSize(static_cast<SDL_Window*>(mNative), &rw, &rh);
    if (mClientWidth <= 0 || mClientHeight <= 0 || rw <= 0 || rh <= 0)
        return {0, 0, rw, rh};
    // Largest picture of the client's aspect that fits, centred.
    long long w = rw;
    long long h = static_cast<long long>(rw) * mClientHeight / mClientWidth;
    if (h > rh) {
        h = rh;
        w = static_cast<long long>(rh) * mClientWidth / mClientHeight;
    }
    int x = static_cast<int>((rw - w) / 2);
    int y = static_cast<int>((rh - h) / 2);
    return {x, y, x + static_cast<int>(w), y + static_cast<int>(h)};
}

IntPoint Window::ClientToReal(IntPoint client) const
{
    const IntRect pr = GetPresentationRect();
    const IntRect cr = GetClientRect();
    if (pr.Width() <= 0 || pr.Height() <= 0 || cr.Width() <= 0 || cr.Height() <= 0)
        return client;
    auto map = [](int v, int origin, int real, int logical) {
        const long long d = static_cast<long long>(v) * real;
        return origin + static_cast<int>(d >= 0 ? (d + logical - 1) / logical : -((-d) / logical));
    };
    return {map(client.x, pr.left, pr.Width(), cr.Width()), map(client.y, pr.top, pr.Height(), cr.Height())};
}

// ---- internal access for the display layer and the event translation ----

void WindowAccess::SetMinimized(Window* w, bool v) { w->mMinimized = v; }
void WindowAccess::SetMaximized(Window* w, bool v) { w->mMaximized = v; }
void WindowAccess::SetPosition(Window* w, int x, int y)
{
    w->mX = x;
    w->mY = y;
}

void WindowAccess::Moved(Window* w, int x, int y)
{
    auto* native = static_cast<SDL_Window*>(w->mNative);
    if (w->mPlacePending && native) {
        w->mPlacePending = false;
        // A manager that put its frame's corner where the client area was asked to be has moved the
        // client area by exactly the frame's left and top edges: the client goes back, once. A window
        // the user moves later, or one a manager placed by its own rules, stays where it is.
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(native, &top, &left, &bottom, &right) == 0 && (left > 0 || top > 0) &&
            x - w->mPlaceX == left && y - w->mPlaceY == top) {
            SDL_SetWindowPosition(native, w->mPlaceX, w->mPlaceY);
            SDL_GetWindowPosition(native, &x, &y);
        }
    }
    SetPosition(w, x, y);
}

namespace {
std::vector<void (*)(Window*)>& DestroyHooks()
{
    static std::vector<void (*)(Window*)> hooks;
    return hooks;
}
}  // namespace

void WindowAccess::AddDestroyHook(void (*hook)(Window*))
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    auto& h = DestroyHooks();
    if (std::find(h.begin(), h.end(), hook) == h.end())
        h.push_back(hook);
}

void WindowAccess::RunDestroyHooks(Window* w)
{
    for (auto hook : DestroyHooks())
        hook(w);
}

// ---- message queue ----

bool PeekMessage(Message& out)
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    if (gEndSessionSignal) {
        gEndSessionSignal = 0;
        for (Window* w : s.windows)
            Post(w, WM_ENDSESSION, 1, 0);
    }
    if (s.queue.empty() && SdlVideoRunning()) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            TranslateEvent(e);
        FinishFocusLoss();
        CloseLostWindows();
    }
    if (!s.queue.empty()) {
        out = s.queue.front();
        s.queue.pop_front();
        return true;
    }
    // Timers come last, as one message per timer however many periods passed.
    uint64_t now = GetClock().Nanoseconds();
    for (Timer& t : s.timers) {
        if (now >= t.dueNs) {
            t.dueNs = now + uint64_t{t.periodMs} * 1'000'000ull;
            out = {t.window, WM_TIMER, t.id, 0};
            // Rotate so that several timers due at once are served in turn.
            std::rotate(s.timers.begin(), s.timers.begin() + (&t - s.timers.data()) + 1, s.timers.end());
            return true;
        }
    }
    return false;
}

intptr_t DispatchMessage(const Message& m)
{
    if (!IsAlive(m.window))
        return 0;
    return SendMessage(m.window, m.message, m.wParam, m.lParam);
}

intptr_t SendMessage(Window* w, uint32_t msg, uintptr_t wp, intptr_t lp)
{
    if (!IsAlive(w))
        return 0;
    if (w->GetProc())
        return w->GetProc()(w, msg, wp, lp);
    return DefWindowProc(w, msg, wp, lp);
}

void PostMessage(Window* w, uint32_t msg, uintptr_t wp, intptr_t lp)
{
    std::lock_guard<std::recursive_mutex> g(S().lock);
    Post(w, msg, wp, lp);
}

intptr_t DefWindowProc(Window* w, uint32_t msg, uintptr_t wp, intptr_t lp)
{
    switch (msg) {
    case WM_CLOSE: Window::Destroy(w); return 0;
    case WM_SYSKEYDOWN:
        if (wp == VK_F4 && S().keys[VK_MENU])
            SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        if ((wp & 0xFFF0) == SC_CLOSE)
            SendMessage(w, WM_CLOSE, 0, 0);
        return 0;
    case WM_QUERYOPEN: return 1;
    default: return 0;
    }
}

uint32_t RegisterWindowMessage(const std::string& name)
{
    State& s = S();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    std::string key;
    for (char c : name)
        key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    auto it = s.registered.find(key);
    if (it != s.registered.end())
        return it->second;
    uint32_t id = s.nextRegistered++;
    s.registered[key] = id;
    return id;
}

// ---- pointer and keyboard state ----

Window* GetActiveWindow() { return S().active; }
IntPoint GetCursorPos() { return S().cursor; }

IntPoint GetDesktopCursorPos()
{
    IntPoint p;
    return QueryDesktopPointer(p) ? p : S().cursor;
}

void SetCursorPos(IntPoint p)
{
    State& s = S();
    s.cursor = p;
    s.placed.window = nullptr;
    if (!SdlVideoRunning())
        return;
    // The pointer goes into the shown window whose client area holds the point (a full-screen window holds every
    // point: its client coordinates are its screen coordinates).
    for (Window* w : s.windows) {
        auto* native = static_cast<SDL_Window*>(w->GetNativeHandle());
        if (!native || (SDL_GetWindowFlags(native) & SDL_WINDOW_SHOWN) == 0)
            continue;
        const IntPoint origin = w->ClientToScreen({0, 0});
        const IntPoint client = {p.x - origin.x, p.y - origin.y};
        if (!w->IsFullScreen() && !w->GetClientRect().Contains(client))
            continue;
        WarpIntoWindow(w, client);
        s.placed.untilMs = SDL_GetTicks64() + kPlacedPointerKeepMs;
        return;
    }
    SDL_WarpMouseGlobal(p.x, p.y);
}

Window* WindowFromPoint(IntPoint p)
{
    Window* w = S().pointerWindow;
    if (!w)
        return nullptr;
    IntPoint o = w->ClientToScreen({0, 0});
    IntRect r = w->GetClientRect();
    if (p.x >= o.x && p.y >= o.y && p.x < o.x + r.Width() && p.y < o.y + r.Height())
        return w;
    return nullptr;
}

void SetCapture(Window* w)
{
    S().capture = w;
    if (SdlVideoRunning())
        SDL_CaptureMouse(w ? SDL_TRUE : SDL_FALSE);
}

void ReleaseCapture() { SetCapture(nullptr); }
Window* GetCapture() { return S().capture; }

void ClipCursor(Window* w)
{
    State& s = S();
    if (s.clip == w)
        return;
    if (s.clip && s.clip->GetNativeHandle())
        SDL_SetWindowGrab(static_cast<SDL_Window*>(s.clip->GetNativeHandle()), SDL_FALSE);
    s.clip = w;
    if (w && w->GetNativeHandle())
        SDL_SetWindowGrab(static_cast<SDL_Window*>(w->GetNativeHandle()), SDL_TRUE);
}

Window* GetClipCursorWindow() { return S().clip; }

void ShowSystemCursor(bool show)
{
    if (SdlVideoRunning())
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool IsKeyDown(int vk) { return vk >= 0 && vk < 256 && S().keys[vk]; }

IntPoint GetScreenSize()
{
    State& s = S();
    if (s.overrideScreenW > 0)
        return {s.overrideScreenW, s.overrideScreenH};
    SDL_DisplayMode mode;
    if (EnsureSdlVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0)
        return {mode.w, mode.h};
    return {800, 600};
}

IntRect GetWorkArea()
{
    State& s = S();
    if (s.overrideScreenW > 0)
        return s.overrideWork;
    SDL_Rect r;
    if (EnsureSdlVideo() && SDL_GetDisplayUsableBounds(0, &r) == 0)
        return {r.x, r.y, r.x + r.w, r.y + r.h};
    IntPoint size = GetScreenSize();
    return {0, 0, size.x, size.y};
}

void InstallEndSessionSignals()
{
    // A launcher may have started the program with these signals blocked (the mask survives exec): the session's
    // end would wait unseen, and the run's saves with it. The threads made later take this thread's mask.
    sigset_t ends;
    sigemptyset(&ends);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&ends, signal);
    pthread_sigmask(SIG_UNBLOCK, &ends, nullptr);
    struct sigaction sa = {};
    sa.sa_handler = OnEndSessionSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // SIGHUP: the terminal that started the program was closed. A program started with nohup, which set it
    // ignored, keeps running then.
    struct sigaction hangUp = {};
    if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
        sigaction(SIGHUP, &sa, nullptr);
}

bool EndSessionRequested() { return gEndSessionSignal != 0; }

bool SessionEndAsked() { return gSessionEndAsked != 0; }

bool DisplayLost() { return XConnectionLost(); }

// ---- the seam of the tests (platform/window_test_hooks.h) ----

void WindowTestSeam::SetScreen(int width, int height, IntRect workArea)
{
    S().overrideScreenW = width;
    S().overrideScreenH = height;
    S().overrideWork = workArea;
}

void WindowTestSeam::SetCursorScreenPos(IntPoint p, Window* over)
{
    S().cursor = p;
    S().pointerWindow = over;
}

void WindowTestSeam::RaiseEndSession() { gEndSessionSignal = 1; }

}  // namespace Platform

namespace Platform {
void WindowSizeAccess::SetClientSize(Window* w, int width, int height)
{
    w->mClientWidth = std::max(width, 0);
    w->mClientHeight = std::max(height, 0);
}
}  // namespace Platform
