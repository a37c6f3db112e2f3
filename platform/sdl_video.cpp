// Start-up of SDL's video subsystem, shared by windows and the display layer.
#include "platform/sdl_video.h"

#include "platform/shared_library.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace Platform {

namespace {

EVideoFailure gFailure = EVideoFailure::None;

// After a failed start: whether the driver asked for (or, with none asked, any driver that shows a screen)
// has a client library that loads. When one does, what failed was the display, not the installation.
EVideoFailure ClassifyFailure(const char* asked)
{
    const std::string driver = asked ? asked : "";
    struct SClientLibrary {
        const char* mDriver;
        const char* mLibrary;
    };
    static constexpr SClientLibrary kLibraries[] = {{"x11", "libX11.so.6"}, {"wayland", "libwayland-client.so.0"}};
    for (const SClientLibrary& l : kLibraries)
        if ((driver.empty() || driver == l.mDriver) && SharedLibrary::Open(l.mLibrary))
            return EVideoFailure::NoDisplay;
    return EVideoFailure::NoDisplayLibrary;
}

}  // namespace

EVideoFailure VideoFailure() { return gFailure; }

void SetSdlVideoHints()
{
    // The layer handles termination signals itself (as the end-of-session message), and closing the last
    // window is the program's decision, not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The click that activates a window acts in it, as any other click does: SDL would drop it (the press that
    // comes within a few milliseconds of the focus), and the release alone presses nothing.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Whether the desktop's screensaver may start is the program's decision (AllowDesktopScreenSaver), made as
    // its window is made: SDL does not hold it off by itself, on the X server nor on the session bus.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Windows' surfaces stay in memory (on X, shared with the server): SDL would otherwise put an accelerated
    // renderer, and with it the GL driver (some 75 MiB resident with Mesa's llvmpipe), behind them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
// SDL's video start opens the session bus; where none is named but a display is, the bus library tries to
// launch one for that display and, when it cannot, keeps its error for the process: an allocation of the
// library's own (some 1 KB, once), not a leak of this program's. A sanitizer build's leak check passes it,
// without a note of it on standard error, which is the program's own output.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif
#if __has_feature(thread_sanitizer)
// With a session bus, SDL's video start and the session screensaver's connection take the bus library's own
// locks, all on the main thread, in orders that the thread checker's deadlock detector reports as a cycle between
// three of them (none the program's). The thread build passes that report by the library's name, and prints no
// note of it either.
extern "C" const char* __tsan_default_suppressions()
{
    return "deadlock:libdbus-1.so\n";
}

extern "C" const char* __tsan_default_options()
{
    return "print_suppressions=0";
}
#endif
#endif

bool EnsureSdlVideo()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        SetSdlVideoHints();
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            // SDL may settle on a driver without a screen when no display answers; only a run that asked
            // for one (headless tests and tools) may use it, or nobody would see the program.
            const char* chosen = SDL_GetCurrentVideoDriver();
            const std::string name = chosen ? chosen : "";
            const bool screenless = name == "dummy" || name == "offscreen";
            if (!screenless || (asked && name == asked)) {
                ok = true;
                return;
            }
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_SetError("no display (only the %s video driver, which shows nothing, started)", name.c_str());
            gFailure = EVideoFailure::NoDisplay;
        } else {
            gFailure = ClassifyFailure(asked);
        }
        // No silent fall-back to a driver without a screen: a program nobody can see would run until it is
        // killed. Headless runs ask for the dummy driver themselves (SDL_VIDEODRIVER=dummy).
        std::fprintf(stderr, "SDL video start-up failed (video driver %s, DISPLAY %s): %s\n",
                     asked ? asked : "not set", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "not set",
                     SDL_GetError());
    });
    return ok;
}

}  // namespace Platform
