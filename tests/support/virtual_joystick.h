// For tests: a virtual joystick that SDL lists like a plugged-in device (the test-support library's, never
// part of the program).
#pragma once

#include <memory>

struct _SDL_Joystick;

namespace Platform {

class VirtualJoystick {
public:
    // Plugs in a device with the given numbers of axes and buttons.
    VirtualJoystick(int axes, int buttons);
    ~VirtualJoystick();
    VirtualJoystick(const VirtualJoystick&) = delete;
    VirtualJoystick& operator=(const VirtualJoystick&) = delete;

    bool Attached() const { return mJoystick != nullptr; }
    void SetAxis(int axis, int value);
    void SetButton(int button, bool pressed);
    // Pulls the device out.
    void Unplug();

private:
    int mInstance = -1;
    _SDL_Joystick* mJoystick = nullptr;
};

}  // namespace Platform
