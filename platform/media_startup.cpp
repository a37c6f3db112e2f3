// SDL subsystem start-up and shut-down (SDL counts the starts, so other users may start them too).
#include "platform/media_startup.h"

#include <SDL.h>

namespace Platform {
namespace {
constexpr Uint32 kRequired = SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_JOYSTICK;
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
    if (SDL_InitSubSystem(kRequired) != 0) {
        mError = SDL_GetError();
        return false;
    }
    mStarted = true;
    mAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return true;
}

}  // namespace Platform
