// The board's pointer: when it is drawn at all (never beside the system arrow), when it is the plain menu arrow
// and when the aiming pointer, which frame points along a direction, and its colour by the stick-point link.
#include <gtest/gtest.h>

#include "space/flow/board.h"

namespace {

using BoardCursor::ECF_Menu;
using BoardCursor::ECF_None;
using BoardCursor::ECF_Play;
using BoardCursor::SCursorState;

TEST(BoardCursor, ShownOnlyWithThePointerInsideOrAJoystickAndPlainUntilTheGameRuns)
{
    struct Case {
        const char* what;
        void (*change)(SCursorState&);
        BoardCursor::ECursorForm form;
    };
    const Case cases[] = {
        {"playing, pointer inside", [](SCursorState&) {}, ECF_Play},
        {"pointer outside the window", [](SCursorState& s) { s.PointerInside = false; }, ECF_None},
        {"another application active", [](SCursorState& s) { s.AppActive = false; }, ECF_None},
        {"pointer outside but a joystick steers",
         [](SCursorState& s) {
             s.PointerInside = false;
             s.Joystick = true;
         },
         ECF_Play},
        {"replay with the pointer outside", [](SCursorState& s) {
             s.CinematicMode = 2;
             s.PointerInside = false;
         },
         ECF_Play},
        {"replay while logos show", [](SCursorState& s) {
             s.CinematicMode = 2;
             s.Logos = true;
         },
         ECF_None},
        {"loading", [](SCursorState& s) { s.Loading = true; }, ECF_Menu},
        {"logos", [](SCursorState& s) { s.Logos = true; }, ECF_Menu},
        {"finishing", [](SCursorState& s) { s.Finishing = true; }, ECF_Menu},
        {"paused by a dialog", [](SCursorState& s) { s.Paused = true; }, ECF_Menu},
        {"no drone (menu level)", [](SCursorState& s) { s.Player = false; }, ECF_Menu},
        {"before the first tick", [](SCursorState& s) { s.Ticked = false; }, ECF_Menu},
        // Without the game's cursor the system arrow shows where the mouse is: the board adds no second one.
        {"system arrow, playing", [](SCursorState& s) { s.GameCursor = false; }, ECF_None},
        {"system arrow, paused",
         [](SCursorState& s) {
             s.GameCursor = false;
             s.Paused = true;
         },
         ECF_None},
        {"system arrow, a joystick steers",
         [](SCursorState& s) {
             s.GameCursor = false;
             s.Joystick = true;
         },
         ECF_Play},
        {"system arrow, a joystick in a menu",
         [](SCursorState& s) {
             s.GameCursor = false;
             s.Joystick = true;
             s.Player = false;
         },
         ECF_None},
        {"system arrow, a replay", [](SCursorState& s) {
             s.GameCursor = false;
             s.CinematicMode = 2;
         },
         ECF_Play},
    };
    for (const Case& c : cases) {
        SCursorState state;
        c.change(state);
        EXPECT_EQ(BoardCursor::ChooseForm(state), c.form) << c.what;
    }
}

TEST(BoardCursor, FramePointsAlongTheDirectionClockwiseFromRightAndHoldsForTinyDirections)
{
    struct Case {
        Vector2 direction;  // screen pixels, y down
        int previous;
        int frame;
    };
    const Case cases[] = {
        {{10, 0}, 7, 0},          // right
        {{0, 10}, 7, 4},          // down: a quarter turn of 15 frames is 3.75
        {{-10, 0}, 7, 8},         // left: 7.5 rounds up
        {{0, -10}, 7, 11},        // up: 11.25
        {{10, -0.5f}, 7, 0},      // just above right wraps to frame 0, not 15
        {{0.001f, 0.0f}, 7, 7},   // shorter than 1/512: the frame stays
        {{0.002f, 0.0f}, 7, 0},   // 1/512 and more turns it
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoardCursor::FrameForDirection(c.direction, 15, c.previous), c.frame)
            << c.direction.x << ", " << c.direction.y;
}

TEST(BoardCursor, ColourFollowsTheLinkRamp)
{
    struct Case {
        int ramp;
        Kit::Color colour;
    };
    for (const Case& c : {Case{0, {0, 251, 251}}, Case{1, {255, 255, 255}}, Case{5, {255, 255, 255}},
                          Case{9, {255, 255, 255}}, Case{10, {255, 220, 68}}}) {
        const Kit::Color got = BoardCursor::ColorForLinkRamp(c.ramp);
        EXPECT_EQ(got.mRed, c.colour.mRed) << c.ramp;
        EXPECT_EQ(got.mGreen, c.colour.mGreen) << c.ramp;
        EXPECT_EQ(got.mBlue, c.colour.mBlue) << c.ramp;
    }
}

}  // namespace
