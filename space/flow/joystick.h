// The joystick: a stick position averaged over the last 25 polls and two buttons with press and release
// edges, read once per board update.
#pragma once

namespace Joystick {

// Stick axes, -1000 to 1000: moving averages of the last 25 polls (the first polls average in zeros).
extern int gX;
extern int gY;
extern int gZ;
// Button edge states.
enum EButtonState { EBS_Up = 0, EBS_Pressed = 1, EBS_Held = 2, EBS_Released = 3 };
extern int gButton0;
extern int gButton1;

// Opens the first joystick with an X and a Y axis; true when one is ready (also when one already was).
// Logs "Joystick enabled" or "Joystick not found". A recorded demo replays the recorded answer.
bool Init();
// Closes the device and forgets it; Poll then does nothing until the next Init.
void Release();
// Reads the device into the joystick state; nothing without one. A demo records each reading, so a replay
// gives the same state without the device.
void Poll();

}  // namespace Joystick
