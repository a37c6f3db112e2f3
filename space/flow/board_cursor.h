// The board's pointer: which look it takes (none, the menu arrow, the aiming pointer), where the aiming
// pointer turns and what colour it shows, and what it keeps from one draw to the next.
#pragma once

#include "framework/graphics/value_types.h"
#include "space/foundation/math_helpers.h"

namespace BoardCursor {

enum ECursorForm { ECF_None = 0, ECF_Menu = 1, ECF_Play = 2 };
struct SCursorState {
    bool PointerInside = true;  // the pointer is inside the window
    bool AppActive = true;      // the application has the input focus
    bool Joystick = false;      // a joystick steers
    int CinematicMode = 0;
    bool Logos = false;
    bool Loading = false;
    bool Finishing = false;
    bool Paused = false;
    bool Player = true;  // a drone exists
    bool Ticked = true;  // a tick ran since the level started
    bool ScreenSaver = false;  // the program runs as the desktop's screensaver: no pointer at all
    // The game draws its own pointer (the options' "Game cursor"); without it the system arrow shows where the
    // mouse is, and the board draws only the aim that the mouse does not place (a joystick's, a replay's).
    bool GameCursor = true;
};
ECursorForm ChooseForm(const SCursorState& state);
// The frame that points along a direction on the screen (pixels, y down), a frame count making a full turn
// clockwise from pointing right; a direction too short to tell keeps the previous frame.
int FrameForDirection(const Vector2& screenDirection, int frameCount, int previousFrame);
// Gold when fully linked to a stick point, white while the link ramps, else cyan.
Kit::Color ColorForLinkRamp(int linkRamp);

// What the pointer keeps between draws.
struct SMemory {
    // The look the last draw chose.
    ECursorForm Form = ECF_None;
    // The frame the aiming pointer showed last; it stays while the direction is too short to tell.
    int Frame = 0;
    // The aiming pointer was last drawn for a joystick: the menu pointer parks the system pointer first.
    bool DrawnForJoystick = false;
    // What the pointer last read of the joystick and the cinematic mode outside a load.
    bool Joystick = false;
    int CinematicMode = 0;
    // The last five aim targets of a replay (world units), averaged into the replay's pointer.
    Vector2 ReplayAims[5];
    int ReplayAimStart = 0;
    int ReplayAimCount = 0;
    // Number of the next captured replay frame.
    int CaptureCounter = 0;
};

}  // namespace BoardCursor
