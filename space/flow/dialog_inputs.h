// The game-flow state the dialogs read: whether a joystick was found, the fire button's edge state and the
// level script's pending message. A stand-in: the level rules, the joystick input and the level script
// will own these globals once they exist.
#pragma once

#include <string>

namespace Game {

struct SContext {
    bool Joystick = false;  // a joystick was found at start-up
};

extern SContext gContext;

}  // namespace Game

namespace Joystick {

// Edge states of a button, one per poll.
constexpr int kButtonUp = 0;
constexpr int kButtonPressed = 1;   // pressed in this update
constexpr int kButtonHeld = 2;
constexpr int kButtonReleased = 3;  // released in this update

extern int gButton0;  // the fire button
extern int gButton1;

}  // namespace Joystick

namespace LevelScript {

// Header and text of the next message window, set by the script's message functions.
extern std::string gMessageHeader;
extern std::string gMessageText;

}  // namespace LevelScript
