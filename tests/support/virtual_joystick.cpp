// The virtual joystick of the tests over SDL's virtual joystick driver.
#include "support/virtual_joystick.h"

#include <SDL.h>

namespace Platform {

VirtualJoystick::VirtualJoystick(int axes, int buttons)
{
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return;
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, 0);
    if (index < 0) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return;
    }
    // The instance id is kept because device indices shift as devices come and go. Unplug later
    // finds this device again by the id.
    mInstance = SDL_JoystickGetDeviceInstanceID(index);
    mJoystick = SDL_JoystickOpen(index);
    // When the open fails, Unplug detaches the device and gives back the subsystem, so Attached
    // reports false.
    if (!mJoystick)
        Unplug();
}

VirtualJoystick::~VirtualJoystick() { Unplug(); }

void VirtualJoystick::SetAxis(int axis, int value)
{
    if (mJoystick)
        SDL_JoystickSetVirtualAxis(mJoystick, axis, static_cast<Sint16>(value));
}

void VirtualJoystick::SetButton(int button, bool pressed)
{
    if (mJoystick)
        SDL_JoystickSetVirtualButton(mJoystick, button, pressed ? 1 : 0);
}

void VirtualJoystick::Unplug()
{
    // A second Unplug, or the destructor after one, returns here, so the detach and
    // SDL_QuitSubSystem run once per attached device.
    if (mInstance < 0)
        return;
    if (mJoystick)
        SDL_JoystickClose(mJoystick);
    mJoystick = nullptr;
    // Detaching takes a device index, so the index whose instance id matches is searched for.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == mInstance) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    mInstance = -1;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace Platform
