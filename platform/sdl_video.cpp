// Start-up of SDL's video subsystem, shared by windows and the display layer.
#include "platform/sdl_video.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace Platform {

bool EnsureSdlVideo()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        // The layer handles termination signals itself (as the end-of-session message), and closing
        // the last window is the program's decision, not SDL's.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            ok = true;
            return;
        }
        // No silent fall-back to a driver without a screen: a program nobody can see would run until it is
        // killed. Headless runs ask for the dummy driver themselves (SDL_VIDEODRIVER=dummy).
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        std::fprintf(stderr, "SDL video start-up failed (video driver %s, DISPLAY %s): %s\n",
                     driver ? driver : "not set", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "not set",
                     SDL_GetError());
    });
    return ok;
}

}  // namespace Platform
