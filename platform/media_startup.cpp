// SDL subsystem start-up and shut-down (SDL counts the starts, so other users may start them too).
#include "platform/media_startup.h"

#include "platform/sdl_video.h"

#include <SDL.h>

namespace Platform {
namespace {
// Video is started (and kept) by the shared video start-up; these join it.
constexpr Uint32 kRequired = SDL_INIT_TIMER | SDL_INIT_JOYSTICK;
}

MediaSubsystems::~MediaSubsystems()
{
    if (mAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (mStarted)
        SDL_QuitSubSystem(kRequired);
}

bool MediaSubsystems::Start()
{
    if (mStarted)
        return true;
    if (!EnsureSdlVideo()) {
        mError = SDL_GetError();
        mNoDisplay = VideoFailure() == EVideoFailure::NoDisplay;
        return false;
    }
    if (SDL_InitSubSystem(kRequired) != 0) {
        mError = SDL_GetError();
        return false;
    }
    mStarted = true;
    mAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return true;
}

}  // namespace Platform
