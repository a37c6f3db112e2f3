// The game-flow state the dialogs and the board read: whether a joystick was found, the level script's
// pending message, the difficulty, the play state and the level timer. A stand-in: the level rules and the
// level script will own these globals once they exist.
#pragma once

#include <string>

namespace Game {

// The level's play state.
enum GameState { EGS_WaitingForInput = 0, EGS_Playing = 1, EGS_Finishing = 2 };

struct SContext {
    bool Joystick = false;   // a joystick was found at start-up
    int Difficulty = 9;      // 0 to 9: how much real time a game tick takes
    bool MouseLook = false;  // the stored "MouseLook" setting
    bool LevelShot = false;  // the run makes level thumbnails ("-shots")
    std::string Back;        // the level's background, drawn from "bg/" + Back
    GameState State = EGS_WaitingForInput;
    bool GoalsEnabled = false;  // the level timer counts while playing
    bool KeepTimer = false;     // the level timer also counts while finishing
    int ElapsedTicks = 0;       // level timer, in ticks of 0.01 s
};

extern SContext gContext;

}  // namespace Game

namespace LevelScript {

// Header and text of the next message window, set by the script's message functions.
extern std::string gMessageHeader;
extern std::string gMessageText;

}  // namespace LevelScript
