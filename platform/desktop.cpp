// Idle provider default (the X server's screensaver timeout), the desktop screensaver's switch, and the web
// page opener over posix_spawnp.
#include "platform/desktop.h"
#include "platform/child_process.h"
#include "platform/desktop_test_hooks.h"
#include "platform/clock.h"
#include "platform/x11_windows.h"

#include <SDL.h>
#include <spawn.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would clash with names of the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

extern char** environ;

namespace Platform {

namespace {

std::mutex gMutex;
std::unique_ptr<IdleProvider> gProvider;
IdleProvider gDefaultProvider;
std::string gOpener;
std::function<bool(const std::string&)> gWebPageHook;

struct XDisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
// A connection of our own to the X server that SDL's window is on (SDL's own belongs to its event thread's
// use), opened at the first read and kept for the run. Only the main thread's idle poll reads through it.
std::mutex gXMutex;
std::unique_ptr<Display, XDisplayCloser> gXDisplay;
bool gXSaverHeld = false;  // the X server's screensaver held off through gXDisplay

// The X server's connection, or null while SDL's video runs on another driver or the server cannot be reached
// (tried again at the next read, every 10 s).
Display* XServer()
{
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver || std::strcmp(driver, "x11") != 0)
        return nullptr;
    if (!gXDisplay) {
        gXDisplay.reset(XOpenDisplay(nullptr));
        WatchXConnection(gXDisplay.get());
    }
    return gXDisplay.get();
}

}  // namespace

IdleProvider::~IdleProvider() = default;

bool IdleProvider::GetScreenSaverTimeout(int& seconds, bool& active)
{
    seconds = 0;
    active = false;
    std::lock_guard<std::mutex> lock(gXMutex);
    Display* display = XServer();
    if (!display)
        return false;
    int timeout = 0, interval = 0, preferBlanking = 0, allowExposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &preferBlanking, &allowExposures);
    // A timeout of 0 is the server's screensaver switched off.
    seconds = timeout;
    active = timeout > 0;
    return true;
}

bool IdleProvider::GetLastInputTick(uint32_t& tick)
{
    // The server's idle time counts the user's input anywhere on the desktop, not only in our window.
    std::lock_guard<std::mutex> lock(gXMutex);
    Display* display = XServer();
    int eventBase = 0, errorBase = 0;
    if (!display || !XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        return false;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info)
        return false;
    const bool read = XScreenSaverQueryInfo(display, DefaultRootWindow(display), info) != 0;
    const unsigned long idleMs = info->idle;
    XFree(info);
    if (!read)
        return false;
    tick = TickCount() - static_cast<uint32_t>(idleMs);
    return true;
}

bool IdleProvider::IsScreenSaverRunning() { return false; }

IdleProvider& GetIdleProvider()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gProvider ? *gProvider : gDefaultProvider;
}

std::unique_ptr<IdleProvider> SetIdleProvider(std::unique_ptr<IdleProvider> provider)
{
    std::lock_guard<std::mutex> lock(gMutex);
    std::swap(gProvider, provider);
    return provider;
}

// Whether the server's screensaver extension can hold its screensaver off for a client (version 1.1 on).
bool XCanHoldScreenSaver(Display* display)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XScreenSaverQueryExtension(display, &eventBase, &errorBase) &&
           XScreenSaverQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 1));
}

void AllowDesktopScreenSaver(bool allow)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    {
        // On X the server's screensaver is held off through our own connection: SDL's switch cannot lift
        // the hold it puts there itself where the session has no screensaver service on its message bus
        // (SDL 2.26), and would keep the desktop awake for the rest of the run.
        std::lock_guard<std::mutex> lock(gXMutex);
        Display* display = XServer();
        if (display && XCanHoldScreenSaver(display)) {
            if (gXSaverHeld != !allow) {
                gXSaverHeld = !allow;
                XScreenSaverSuspend(display, gXSaverHeld ? True : False);
                XFlush(display);
            }
            return;
        }
    }
    if (allow)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

void SetWebPageOpener(const std::string& program)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gOpener = program;
}

void SetWebPageHook(std::function<bool(const std::string& address)> hook)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gWebPageHook = std::move(hook);
}

bool OpenWebPage(const std::string& address)
{
    if (address.empty())
        return false;
    std::string program;
    std::function<bool(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        program = gOpener.empty() ? "xdg-open" : gOpener;
        hook = gWebPageHook;
    }
    if (hook)
        return hook(address);
    // The address is one argument vector entry: no shell sees it, so its characters mean nothing.
    std::vector<char> prog(program.begin(), program.end());
    prog.push_back('\0');
    std::vector<char> arg(address.begin(), address.end());
    arg.push_back('\0');
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, prog.data(), nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reap the opener when it ends so that it leaves no zombie; the program does not wait for it.
    std::thread([pid] {
        int status = 0;
        static_cast<void>(ReapChild(pid, status));
    }).detach();
    return true;
}

}  // namespace Platform
