// Game controllers through SDL: the first attached joystick with an X and a Y axis, read raw.
#pragma once

#include <memory>

struct _SDL_Joystick;

namespace Platform {

// One reading: the first three axes (-32768 to 32767, 0 for an axis the device lacks) and the first two
// buttons.
struct SJoystickState {
    int Axes[3] = {};
    bool Buttons[2] = {};
};

class Joystick {
public:
    // Opens the first attached joystick with two or more axes; null when there is none.
    static std::unique_ptr<Joystick> OpenFirst();
    ~Joystick();
    Joystick(const Joystick&) = delete;
    Joystick& operator=(const Joystick&) = delete;

    // False when the device is no longer attached.
    bool IsAttached();
    // The device's current state; false (state unchanged) when it is no longer attached.
    bool Read(SJoystickState& state);

private:
    explicit Joystick(_SDL_Joystick* joystick) : mJoystick(joystick) {}
    _SDL_Joystick* mJoystick;
};

}  // namespace Platform
