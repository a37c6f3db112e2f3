// The program's X windows: a black background, and watching for a destroy from outside: Xlib's errors about a
// lost window are kept from its default handler (which prints them and exits with status 1), and the loss is
// handed on as a close; a broken connection to the server loses every window so. And the server's own answer
// where the pointer is.
#include "platform/x11_windows.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <array>
#include <atomic>
#include <cstring>

namespace Platform {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

// One X window of the program. The table is written on the main thread only; the error handler reads it
// wherever Xlib reports (it must not lock), hence the atomics. A slot stays after its window went, so that
// errors about it that are still on their way stay quiet.
struct SSlot {
    std::atomic<SDL_Window*> mSdl{nullptr};
    std::atomic<unsigned long> mXid{0};
    std::atomic<bool> mWatched{false};
    std::atomic<bool> mLost{false};
    std::atomic<bool> mReported{false};
    std::atomic<Display*> mDisplay{nullptr};
};

constexpr size_t kSlots = 64;
std::array<SSlot, kSlots> gSlots;
size_t gNextSlot = 0;
ErrorHandler gPreviousHandler = nullptr;
bool gHandlerInstalled = false;
// The connection HideNativeWindowNow withdraws windows through; null until the first watched window (or
// when it cannot be opened). It only ever sends: its replies and errors are never read.
std::atomic<Display*> gHideDisplay{nullptr};
bool gHideDisplayOpened = false;
// A connection to the server broke: set by Xlib's handlers wherever the break is met, taken by the message pump.
std::atomic<bool> gConnectionLost{false};
std::atomic<bool> gConnectionLossTaken{false};

SSlot* SlotOfXid(unsigned long xid)
{
    if (xid == 0)
        return nullptr;
    for (SSlot& s : gSlots)
        if (s.mXid.load(std::memory_order_acquire) == xid)
            return &s;
    return nullptr;
}

// Whether a window of ours on this connection was lost. SDL goes on asking the server about such a window
// (its place, after reading its parent from a tree query that failed and so left the parent's XID unset),
// so errors about windows that are gone may name an XID that never was ours.
bool LostWindowOn(const Display* display)
{
    for (const SSlot& s : gSlots)
        if (s.mDisplay.load(std::memory_order_acquire) == display && s.mLost.load(std::memory_order_acquire))
            return true;
    return false;
}

// Whether the request only asks about a window (its place, size, parent, a property, the pointer over it).
bool AsksAboutAWindow(unsigned char request)
{
    switch (request) {
    case X_GetWindowAttributes:
    case X_GetGeometry:
    case X_QueryTree:
    case X_GetProperty:
    case X_QueryPointer:
    case X_TranslateCoords:
        return true;
    default:
        return false;
    }
}

// An error about one of our windows that the desktop destroyed (or one we let go of) is expected: such a
// window is lost, and the error goes no further; so is any error about a window that is gone on the
// connection of a lost window of ours, and a question about a window that is gone wherever it came from: a
// manager destroys its frame around one of ours as it lets the window go (withdrawn, or hidden), and SDL,
// handling the events about it later (a busy machine's main thread pumps late), asks about the frame it
// remembers. The question has no answer and changed nothing. Every other error takes its usual way.
int OnXError(Display* display, XErrorEvent* error)
{
    const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (SSlot* s = SlotOfXid(error->resourceid)) {
        if (gone || s->mLost.load(std::memory_order_acquire) || !s->mWatched.load(std::memory_order_acquire)) {
            s->mLost.store(true, std::memory_order_release);
            return 0;
        }
    } else if (gone && (LostWindowOn(display) || AsksAboutAWindow(error->request_code))) {
        return 0;
    }
    return gPreviousHandler ? gPreviousHandler(display, error) : 0;
}

// A connection to the server broke (the server went away). Xlib's defaults print a line and end the process
// with status 1; these note the loss and return, and Xlib carries on with the connection marked dead: its calls
// on it return at once, as failures. The program ends its run itself, saving what it saves at any end.
int OnXIOError(Display*)
{
    gConnectionLost.store(true, std::memory_order_release);
    return 0;
}

void OnXIOErrorExit(Display*, void*)
{
    gConnectionLost.store(true, std::memory_order_release);
}

void InstallHandler()
{
    if (gHandlerInstalled)
        return;
    gHandlerInstalled = true;
    gPreviousHandler = XSetErrorHandler(&OnXError);
    XSetIOErrorHandler(&OnXIOError);
    // A destroy that no drawing runs into is heard through the window's DestroyNotify.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

}  // namespace

void SetUpNativeWindow(void* sdlWindow)
{
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    InstallHandler();
    // The exit handler is per connection (the handlers above are the library's): SDL's, set with each window.
    XSetIOErrorExitHandler(info.info.x11.display, &OnXIOErrorExit, nullptr);
    if (!gHideDisplayOpened) {
        gHideDisplayOpened = true;
        Display* hide = XOpenDisplay(DisplayString(info.info.x11.display));
        // A server gone at a crash must not end the process inside Xlib before the report either.
        if (hide)
            XSetIOErrorExitHandler(hide, &OnXIOErrorExit, nullptr);
        gHideDisplay.store(hide, std::memory_order_release);
    }
    // SDL makes its windows without a background, so the server leaves whatever was on the screen (a window
    // manager's white frame, growing to full screen) in every part the program has not drawn yet. Black
    // (pixel 0 of the true-colour visuals SDL picks) is what the program clears to.
    XSetWindowBackground(info.info.x11.display, info.info.x11.window, 0);
    // The oldest slot of a window that is gone makes room when the table is full.
    SSlot* slot = nullptr;
    for (size_t i = 0; i < kSlots && !slot; ++i) {
        SSlot& s = gSlots[(gNextSlot + i) % kSlots];
        if (!s.mWatched.load(std::memory_order_acquire)) {
            slot = &s;
            gNextSlot = (gNextSlot + i + 1) % kSlots;
        }
    }
    if (!slot)
        return;
    slot->mWatched.store(false, std::memory_order_release);
    slot->mXid.store(0, std::memory_order_release);
    slot->mSdl.store(window, std::memory_order_release);
    slot->mLost.store(false, std::memory_order_release);
    slot->mReported.store(false, std::memory_order_release);
    slot->mDisplay.store(info.info.x11.display, std::memory_order_release);
    slot->mXid.store(info.info.x11.window, std::memory_order_release);
    slot->mWatched.store(true, std::memory_order_release);
}

namespace {

// SDL hides a window (also before destroying it) and waits for the server's unmap, asking the server first
// whether the window is mapped; about a window that is gone the answer is an error and the wait would never
// end. The unmap it waits for is put in front of the queue (an unmap of a window SDL no longer knows is
// dropped if nobody waits).
void PutBackUnmapOfLost(const SSlot& s)
{
    Display* display = s.mDisplay.load(std::memory_order_acquire);
    if (!s.mLost.load(std::memory_order_acquire) || !display)
        return;
    XEvent unmap;
    std::memset(&unmap, 0, sizeof unmap);
    unmap.xunmap.type = UnmapNotify;
    unmap.xunmap.display = display;
    unmap.xunmap.event = s.mXid.load(std::memory_order_acquire);
    unmap.xunmap.window = unmap.xunmap.event;
    XPutBackEvent(display, &unmap);
}

SSlot* WatchedSlotOf(void* sdlWindow)
{
    for (SSlot& s : gSlots)
        if (s.mSdl.load(std::memory_order_acquire) == sdlWindow && s.mWatched.load(std::memory_order_acquire))
            return &s;
    return nullptr;
}

}  // namespace

void PrepareNativeWindowHide(void* sdlWindow)
{
    if (const SSlot* s = WatchedSlotOf(sdlWindow))
        PutBackUnmapOfLost(*s);
}

void HideNativeWindowNow(void* sdlWindow)
{
    Display* display = gHideDisplay.load(std::memory_order_acquire);
    const SSlot* s = WatchedSlotOf(sdlWindow);
    if (!display || !s)
        return;
    const unsigned long xid = s->mXid.load(std::memory_order_acquire);
    if (xid == 0)
        return;
    // Unmapped, and the window manager told to let it go (it no longer stands for the program).
    XWithdrawWindow(display, xid, DefaultScreen(display));
    XFlush(display);
}

void UnwatchNativeWindow(void* sdlWindow)
{
    while (SSlot* s = WatchedSlotOf(sdlWindow)) {
        PutBackUnmapOfLost(*s);
        s->mWatched.store(false, std::memory_order_release);
        s->mSdl.store(nullptr, std::memory_order_release);
    }
}

void NoteNativeWindowEvent(const void* sysWmMessage)
{
    const auto* message = static_cast<const SDL_SysWMmsg*>(sysWmMessage);
    if (!message || message->subsystem != SDL_SYSWM_X11 || message->msg.x11.event.type != DestroyNotify)
        return;
    if (SSlot* s = SlotOfXid(message->msg.x11.event.xdestroywindow.window))
        s->mLost.store(true, std::memory_order_release);
}

std::vector<void*> TakeLostNativeWindows()
{
    std::vector<void*> lost;
    for (SSlot& s : gSlots) {
        if (!s.mWatched.load(std::memory_order_acquire) || !s.mLost.load(std::memory_order_acquire) ||
            s.mReported.load(std::memory_order_acquire))
            continue;
        // SDL itself makes a window's X window anew at times (for a renderer the first one could not take): the
        // old one is gone, the window is not. It is watched under its new X window.
        SDL_Window* window = s.mSdl.load(std::memory_order_acquire);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
            info.info.x11.window != s.mXid.load(std::memory_order_acquire)) {
            s.mWatched.store(false, std::memory_order_release);
            SetUpNativeWindow(window);
            continue;
        }
        s.mReported.store(true, std::memory_order_release);
        lost.push_back(window);
    }
    return lost;
}

bool QueryNativePointer(void* sdlWindow, int& x, int& y)
{
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    ::Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    return XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &x, &y, &windowX, &windowY,
                         &buttons) != 0;
}

void WatchXConnection(void* display)
{
    if (!display)
        return;
    InstallHandler();
    XSetIOErrorExitHandler(static_cast<Display*>(display), &OnXIOErrorExit, nullptr);
}

bool TakeLostXConnection()
{
    if (!gConnectionLost.load(std::memory_order_acquire) || gConnectionLossTaken.exchange(true))
        return false;
    // Every window is gone with the server: errors about them stay quiet, hiding one waits for no unmap, and
    // none is reported again as lost on its own.
    for (SSlot& s : gSlots) {
        s.mLost.store(true, std::memory_order_release);
        s.mReported.store(true, std::memory_order_release);
    }
    return true;
}

bool XConnectionLost() { return gConnectionLost.load(std::memory_order_acquire); }

#else

bool QueryNativePointer(void*, int&, int&) { return false; }
void SetUpNativeWindow(void*) {}
void UnwatchNativeWindow(void*) {}
void PrepareNativeWindowHide(void*) {}
void HideNativeWindowNow(void*) {}
void NoteNativeWindowEvent(const void*) {}
std::vector<void*> TakeLostNativeWindows() { return {}; }
void WatchXConnection(void*) {}
bool TakeLostXConnection() { return false; }
bool XConnectionLost() { return false; }

#endif

}  // namespace Platform
