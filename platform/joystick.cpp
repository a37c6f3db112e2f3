// Game controllers through SDL's joystick subsystem; each open device holds one reference to the subsystem.
#include "platform/joystick.h"

#include <SDL.h>

namespace Platform {

std::unique_ptr<Joystick> Joystick::OpenFirst()
{
    // Each successful start adds one SDL reference to the joystick subsystem, which the destructor
    // or the failure path below releases.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return nullptr;
    SDL_JoystickUpdate();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (!joystick)
            continue;
        // Only a device with at least an X and a Y axis is kept; the returned object now owns both
        // the device and the subsystem reference.
        if (SDL_JoystickNumAxes(joystick) >= 2)
            return std::unique_ptr<Joystick>(new Joystick(joystick));
        SDL_JoystickClose(joystick);
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return nullptr;
}

Joystick::~Joystick()
{
    // The device is closed before its subsystem reference is released.
    SDL_JoystickClose(mJoystick);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool Joystick::IsAttached()
{
    // Refreshes SDL's joystick state, so Read's axis and button values are current too.
    SDL_JoystickUpdate();
    return SDL_JoystickGetAttached(mJoystick) == SDL_TRUE;
}

bool Joystick::Read(SJoystickState& state)
{
    if (!IsAttached())
        return false;
    const int axes = SDL_JoystickNumAxes(mJoystick);
    // A two-axis pad reads Axes[2] as 0, and a missing button reads false.
    for (int a = 0; a < 3; ++a)
        state.Axes[a] = a < axes ? SDL_JoystickGetAxis(mJoystick, a) : 0;
    const int buttons = SDL_JoystickNumButtons(mJoystick);
    for (int b = 0; b < 2; ++b)
        state.Buttons[b] = b < buttons && SDL_JoystickGetButton(mJoystick, b) != 0;
    return true;
}

}  // namespace Platform
