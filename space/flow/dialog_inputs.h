// The game-flow state the dialogs read: whether a joystick was found and the level script's pending
// message. A stand-in: the level rules and the level script will own these globals once they exist.
#pragma once

#include <string>

namespace Game {

struct SContext {
    bool Joystick = false;  // a joystick was found at start-up
};

extern SContext gContext;

}  // namespace Game

namespace LevelScript {

// Header and text of the next message window, set by the script's message functions.
extern std::string gMessageHeader;
extern std::string gMessageText;

}  // namespace LevelScript
